#include "admin/secret_input.h"

#include "platform/errors.h"

#include <QByteArray>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace corvalis::admin {

namespace {

// The terminal whose echo is off, and how it was, so that an interrupt
// does not leave the user's terminal without echo.
std::atomic<int> mutedFd{-1};
struct termios mutedSettings;

extern "C" void restoreEchoThenStop(int signal)
{
    const int fd = mutedFd.exchange(-1);
    if (fd >= 0)
        tcsetattr(fd, TCSAFLUSH, &mutedSettings);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Turns the terminal's echo off for as long as it lives.
class EchoOff {
public:
    explicit EchoOff(int fd) : fd_(fd)
    {
        if (tcgetattr(fd_, &mutedSettings) != 0)
            throw Error(QStringLiteral("Cannot turn off the terminal's echo to read the password."));
        struct termios quiet = mutedSettings;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        mutedFd = fd_;
        previousInt_ = std::signal(SIGINT, restoreEchoThenStop);
        previousTerm_ = std::signal(SIGTERM, restoreEchoThenStop);
        previousHup_ = std::signal(SIGHUP, restoreEchoThenStop);
        if (tcsetattr(fd_, TCSAFLUSH, &quiet) != 0) {
            restore();
            throw Error(QStringLiteral("Cannot turn off the terminal's echo to read the password."));
        }
    }
    ~EchoOff() { restore(); }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    void restore()
    {
        if (mutedFd.exchange(-1) >= 0)
            tcsetattr(fd_, TCSAFLUSH, &mutedSettings);
        std::signal(SIGINT, previousInt_);
        std::signal(SIGTERM, previousTerm_);
        std::signal(SIGHUP, previousHup_);
    }
    int fd_;
    void (*previousInt_)(int) = SIG_DFL;
    void (*previousTerm_)(int) = SIG_DFL;
    void (*previousHup_)(int) = SIG_DFL;
};

// The next line of `fd` without its line end (LF or CR LF), read a byte at
// a time so that nothing after it is taken from the input; nothing when
// the input ends before a character.
std::optional<QByteArray> readLine(int fd)
{
    QByteArray line;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Error(QStringLiteral("Cannot read the password: %1").arg(QString::fromLocal8Bit(strerror(errno))));
        if (n == 0) {
            if (line.isEmpty())
                return std::nullopt;
            break;
        }
        if (c == '\n')
            break;
        line.append(c);
    }
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

bool DescriptorInput::typed() const { return isatty(fd_) == 1; }

std::optional<QString> DescriptorInput::read(const QString& prompt)
{
    if (!typed()) {
        const auto line = readLine(fd_);
        return line ? std::optional<QString>(QString::fromLocal8Bit(*line)) : std::nullopt;
    }
    prompts_ << prompt;
    prompts_.flush();
    std::optional<QByteArray> line;
    {
        EchoOff quiet(fd_);
        line = readLine(fd_);
    }
    return line ? std::optional<QString>(QString::fromLocal8Bit(*line)) : std::nullopt;
}

QString saPassword(const std::optional<QString>& option, SecretInput& input, PasswordUse use, const QString& server)
{
    if (option)
        return *option;
    const auto first = input.read(QStringLiteral("sa password of server %1: ").arg(server.trimmed()));
    if (!first || first->trimmed().isEmpty())
        throw Error(QStringLiteral("No sa password was given: type it when asked, give it on standard input"
                                   " or with --sa-password."));
    if (use == PasswordUse::New && input.typed()) {
        const auto again = input.read(QStringLiteral("The same again: "));
        if (!again || *again != *first)
            throw Error(QStringLiteral("The two passwords typed differ; nothing was made."));
    }
    return *first;
}

} // namespace corvalis::admin
