#pragma once

#include <QString>
#include <QTextStream>
#include <optional>

// The sa password of the stand-in's tools, given otherwise than on the
// command line, where every local user sees it in the process list and it
// stays in the shell's history.
namespace corvalis::admin {

class SecretInput {
public:
    virtual ~SecretInput() = default;
    // One secret; nothing once the input has ended. `prompt` is shown where
    // someone types the secret.
    virtual std::optional<QString> read(const QString& prompt) = 0;
    // Whether someone types it: a new password is then asked twice.
    virtual bool typed() const = 0;
};

// A file descriptor: at a terminal the prompt goes to `prompts` and what is
// typed is not shown; otherwise its next line is the secret (a script's
// pipe or a file).
class DescriptorInput final : public SecretInput {
public:
    DescriptorInput(int fd, QTextStream& prompts) : fd_(fd), prompts_(prompts) {}
    std::optional<QString> read(const QString& prompt) override;
    bool typed() const override;

private:
    int fd_;
    QTextStream& prompts_;
};

enum class PasswordUse { Existing, New };

// The sa password: the option's value when it was given, else read from
// `input`, twice for a new password someone types. Throws corvalis::Error
// when none is given or the two typed differ.
QString saPassword(const std::optional<QString>& option, SecretInput& input, PasswordUse use, const QString& server);

} // namespace corvalis::admin
