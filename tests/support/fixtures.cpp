/*
 * Implements the test doubles and the program-folder fixture. ScriptedPrompter records each
 * message and answers questions from a queue. RecordingWindowHost records requested reports and
 * server-settings openings. ProgramFolderFixture builds the local store, server and context in a
 * temporary folder. connectToFixtureServer signs a context in to that server, both for the fixture
 * and for SecondCopy.
 */
#include "support/fixtures.h"

#include "db/server_connection.h"

#include <QDir>
#include <gtest/gtest.h>

namespace corvalis::test {

MessageAnswer ScriptedPrompter::show(const Message& message)
{
    // Recorded before onShow runs, so the hook already sees this message in messages().
    messages_.push_back(message);
    if (onShow)
        onShow(message);
    // Messages with only OK never consume a scripted answer.
    if (message.buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    // A question with nothing scripted fails the test and is answered No, so the code under test
    // still gets a reply.
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected question: " << message.text.toStdString();
        return MessageAnswer::No;
    }
    // Answers are used in the order answer() queued them.
    const MessageAnswer a = answers_.front();
    answers_.pop_front();
    return a;
}

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const Message& m : messages_)
        out.append(m.text);
    return out;
}

void RecordingWindowHost::showReport(const QString& reportFile) { reports.append(reportFile); }

void RecordingWindowHost::showServerSettings()
{
    ++serverSettingsShown;
    if (onServerSettings)
        onServerSettings();
}

// The clock stops at 10:30 on 12 December 2026; members are built in declaration order, so dir_
// exists before the body uses its path.
ProgramFolderFixture::ProgramFolderFixture()
    : clock_(QDateTime(QDate(2026, 12, 12), QTime(10, 30))),
      locale_(QStringLiteral("dd/MM/yyyy"), QStringLiteral("hoserver"))
{
    LocalStore::create(dir_.path());
    server_ = std::make_unique<seed::ServerBuilder>(dir_.path(), QString::fromLatin1(serverName),
                                                    QString::fromLatin1(saPassword), HashCost::Minimum);
    context_ = std::make_unique<AppContext>(dir_.path(), clock_, prompter_, locale_, windows_,
                                            QDir(dir_.path()).filePath(QStringLiteral("keys/serinfo.key")));
}

ProgramFolderFixture::~ProgramFolderFixture() = default;

QString ProgramFolderFixture::path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

SqlConnection& ProgramFolderFixture::connect()
{
    connectToFixtureServer(*context_);
    return context_->connection();
}

// Shares the first copy's folder, clock, locale and key file; prompter_ and windows_ are declared
// before context_, so they exist when it takes them.
SecondCopy::SecondCopy(ProgramFolderFixture& first)
    : context_(first.folder(), first.clock(), prompter_, first.locale(), windows_, first.context().keyFile)
{
    connectToFixtureServer(context_);
}

void connectToFixtureServer(AppContext& context)
{
    context.serverName = QString::fromLatin1(ProgramFolderFixture::serverName);
    context.saPassword = QString::fromLatin1(ProgramFolderFixture::saPassword);
    // The typed password is set to the stored one, as if the clerk had typed it correctly.
    context.typedSaPassword = context.saPassword;
    ConnectServer(context);
}

} // namespace corvalis::test
