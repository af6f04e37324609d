#pragma once

#include "context/app_context.h"
#include "platform/clock.h"
#include "platform/locale_info.h"
#include "platform/prompter.h"
#include "seed/server_builder.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace corvalis::test {

// What the clerk is told wherever a database is held past the wait.
inline const QString inUseMessage = QStringLiteral(
    "The database is in use by another program or another copy of the tool, which is holding it locked; this step"
    " was not done and changed nothing. Try again once the other program or copy has finished with it.");

// Records every message and answers from a script; a question with no
// scripted answer fails the test.
class ScriptedPrompter final : public Prompter {
public:
    MessageAnswer show(const Message& message) override;
    void answer(MessageAnswer a) { answers_.push_back(a); }
    const std::vector<Message>& messages() const { return messages_; }
    QStringList texts() const;
    void clear() { messages_.clear(); }
    // Runs as each message is shown, to look at the windows at that moment.
    std::function<void(const Message&)> onShow;

private:
    std::vector<Message> messages_;
    std::deque<MessageAnswer> answers_;
};

// Records the windows the logic opened; an optional action runs in place of
// the server settings window.
class RecordingWindowHost final : public WindowHost {
public:
    void showReport(const QString& reportFile) override;
    void showServerSettings() override;
    QStringList reports;
    int serverSettingsShown = 0;
    std::function<void()> onServerSettings;
};

// A program folder in a temporary directory with a local store, a server of
// the stand-in and an application context over them. Passwords are hashed at
// the lowest cost so that tests stay quick.
class ProgramFolderFixture {
public:
    static constexpr const char* serverName = "HOSERVER";
    static constexpr const char* saPassword = "Sa#Pass 1";

    ProgramFolderFixture();
    ~ProgramFolderFixture();

    QString folder() const { return dir_.path(); }
    QString path(const QString& name) const;
    seed::ServerBuilder& server() { return *server_; }
    AppContext& context() { return *context_; }
    ScriptedPrompter& prompter() { return prompter_; }
    RecordingWindowHost& windows() { return windows_; }
    FixedClock& clock() { return clock_; }
    FixedLocaleInfo& locale() { return locale_; }

    // Sets ServerName and SaPassword and opens the shared connection.
    SqlConnection& connect();

private:
    QTemporaryDir dir_;
    FixedClock clock_;
    FixedLocaleInfo locale_;
    ScriptedPrompter prompter_;
    RecordingWindowHost windows_;
    std::unique_ptr<seed::ServerBuilder> server_;
    std::unique_ptr<AppContext> context_;
};

// Signs the context in to the fixture's server with its sa password, as the
// tool's start does, and opens the shared connection.
void connectToFixtureServer(AppContext& context);

// A run of the tool on a program folder as a fresh process would open it: its
// own connection, a counter clerk signed in, the clock stopped at `at`.
template <class PrompterType, class WindowHostType>
struct FreshRun {
    FreshRun(const QString& folder, const QDateTime& at)
        : clock(at), locale(QStringLiteral("dd/MM/yyyy"), QStringLiteral("hoserver")),
          context(folder, clock, prompter, locale, windows, QDir(folder).filePath(QStringLiteral("keys/serinfo.key")))
    {
        context.loggedInUser = QStringLiteral("Ravi Kumar");
        connectToFixtureServer(context);
    }
    FixedClock clock;
    FixedLocaleInfo locale;
    PrompterType prompter;
    WindowHostType windows;
    AppContext context;
};

// Another copy of the tool started on the same program folder: its own
// local store and server connections, prompter and windows, over the same
// files. Its shared connection is open.
class SecondCopy {
public:
    explicit SecondCopy(ProgramFolderFixture& first);
    AppContext& context() { return context_; }
    ScriptedPrompter& prompter() { return prompter_; }
    RecordingWindowHost& windows() { return windows_; }

private:
    ScriptedPrompter prompter_;
    RecordingWindowHost windows_;
    AppContext context_;
};

} // namespace corvalis::test
