// A full disk under every kind of file the tool writes by itself: a text
// file, a report, an enciphered and a deciphered file. Each write in turn
// fails (or takes only half its bytes); the run must fail naming the file
// and the system's reason, and leave the folder as it was. A write cut
// short or interrupted, or a failed sync, in the same way.

#include "full_disk/disk_faults.h"

#include "platform/errors.h"
#include "platform/file_writer.h"
#include "platform/server_catalog.h"
#include "platform/server_folder.h"
#include "platform/text_file.h"
#include "support/fixtures.h"
#include "trays/file_cipher.h"
#include "report/report_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace corvalis::test {
namespace {

using disk::Fault;

const QString key = QStringLiteral("wpfk@7361");

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

std::map<QString, QByteArray> folderBytes(const QString& folder)
{
    std::map<QString, QByteArray> out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        out[name] = readAll(QDir(folder).filePath(name));
    return out;
}

// Long enough to take several writes.
QStringList manyLines()
{
    QStringList lines;
    for (int i = 1; i <= 3000; ++i)
        lines << QStringLiteral("%1 %2").arg(i, 6).arg(QString(90, QLatin1Char('x')));
    return lines;
}

QByteArray crlfJoined(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines)
        out += line.toLatin1() + "\r\n";
    return out;
}

QByteArray plainBytes() { return crlfJoined(manyLines()); }

// The bytes a file holds, deciphered when it is enciphered.
QByteArray contentOf(const QString& path)
{
    if (path.endsWith(QStringLiteral(".moh")))
        return decipheredData(path, key).value_or(QByteArray("<not deciphered>"));
    return readAll(path);
}

struct Writer {
    const char* what;
    QString file;                                   // the file it writes
    std::function<void(const QString& folder)> run; // throws corvalis::Error
    QByteArray whole;                               // its content when written whole
};

std::vector<Writer> writers()
{
    const QStringList lines = manyLines();
    const QStringList header{QString(), QStringLiteral("Title"), QStringLiteral("-----")};
    return {
        {"a text file", QStringLiteral("list.txt"),
         [lines](const QString& folder) { writeTextFile(QDir(folder).filePath(QStringLiteral("list.txt")), lines); },
         crlfJoined(lines)},
        {"a report", QStringLiteral("Junk_ac.txt"),
         [lines, header](const QString& folder) {
             report::ReportFile file(folder, QStringLiteral("Junk_ac.txt"));
             file.setHeader(header);
             for (const QString& line : lines)
                 file.addRow(line);
             file.commit();
         },
         crlfJoined(header + lines)},
        {"an enciphered file", QStringLiteral("out.moh"),
         [](const QString& folder) {
             encipherFile(QDir(folder).filePath(QStringLiteral("plain.xml")), QDir(folder).filePath(QStringLiteral("out.moh")),
                          key, 7);
         },
         plainBytes()},
        {"a deciphered file", QStringLiteral("back.xml"),
         [](const QString& folder) {
             ScriptedPrompter quiet;
             int kind = 1;
             encipherOrDecipherFile(quiet, QDir(folder).filePath(QStringLiteral("sealed.moh")),
                                    QDir(folder).filePath(QStringLiteral("back.xml")), key, kind);
         },
         plainBytes()},
    };
}

// What the writers read: a plain file and its enciphered form.
void writeSources(const QString& folder)
{
    writeTextFile(QDir(folder).filePath(QStringLiteral("plain.xml")), manyLines());
    encipherFile(QDir(folder).filePath(QStringLiteral("plain.xml")), QDir(folder).filePath(QStringLiteral("sealed.moh")), key,
                 99);
}

QString failureOf(const std::function<void()>& run)
{
    try {
        run();
        return {};
    } catch (const Error& e) {
        return e.description();
    }
}

class FullDisk : public ::testing::TestWithParam<Fault> {
protected:
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QTemporaryDir dir;
};

TEST_P(FullDisk, AFailedWriteLeavesTheEarlierFileAndSaysWhy)
{
    writeSources(dir.path());
    for (const char* name : {"list.txt", "Junk_ac.txt", "out.moh", "back.xml"})
        writeWholeFile(path(QString::fromLatin1(name)), QByteArray("earlier ") + name + "\r\n");
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        const auto before = folderBytes(dir.path());
        const int reached = disk::sweep(
            dir.path(), GetParam(), [&] { return failureOf([&] { w.run(dir.path()); }); },
            [&](const QString& failure) {
                EXPECT_TRUE(failure.contains(QDir::toNativeSeparators(path(w.file)))) << failure.toStdString();
                EXPECT_TRUE(failure.contains(QStringLiteral("No space left on device"))) << failure.toStdString();
                EXPECT_EQ(folderBytes(dir.path()), before) << "the earlier file and nothing else";
            });
        EXPECT_GE(reached, 2) << "each writer writes more than once";
        EXPECT_EQ(contentOf(path(w.file)), w.whole) << "the run the fault did not reach";
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FullDisk, ::testing::Values(Fault::NoSpace, Fault::ShortThenNoSpace),
                         [](const ::testing::TestParamInfo<Fault>& p) {
                             return std::string(p.param == Fault::NoSpace ? "NoSpace" : "ShortThenNoSpace");
                         });

// A write that takes only part of its bytes, or none because a signal
// interrupted it, is followed by another for the rest: each in turn, and
// the file still comes out whole.
class WriteCutShort : public ::testing::TestWithParam<Fault> {};

TEST_P(WriteCutShort, IsFollowedUntilTheWholeFileIsWritten)
{
    QTemporaryDir dir;
    writeSources(dir.path());
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.what);
        const QString file = QDir(dir.path()).filePath(w.file);
        const int reached = disk::sweep(
            dir.path(), GetParam(), [&] { return failureOf([&] { w.run(dir.path()); }); },
            [&](const QString& failure) {
                EXPECT_EQ(failure, QString());
                EXPECT_EQ(contentOf(file), w.whole);
            });
        EXPECT_GE(reached, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, WriteCutShort, ::testing::Values(Fault::ShortThenWhole, Fault::Interrupted),
                         [](const ::testing::TestParamInfo<Fault>& p) {
                             return std::string(p.param == Fault::ShortThenWhole ? "Short" : "Interrupted");
                         });

// A sync the disk fails (EIO) refuses the file, naming it and the reason,
// and leaves the earlier file: the bytes may be nowhere but in memory. A
// sync a signal interrupted is tried again.
TEST(FailedSync, RefusesTheFileUnlessItWasOnlyInterrupted)
{
    struct Case {
        const char* what;
        int code;
        const char* reason; // empty: the file is written whole
    };
    const Case cases[] = {
        {"the disk failed", EIO, "Input/output error"},
        {"a signal interrupted it", EINTR, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        writeSources(dir.path());
        for (const Writer& w : writers()) {
            SCOPED_TRACE(w.what);
            const QString file = QDir(dir.path()).filePath(w.file);
            writeWholeFile(file, QByteArray("earlier ") + w.what + "\r\n");
            const auto before = folderBytes(dir.path());
            QString failure;
            {
                disk::FailedSync sync(dir.path(), c.code);
                failure = failureOf([&] { w.run(dir.path()); });
                EXPECT_TRUE(sync.fired()) << "the file was never synced";
            }
            if (*c.reason == 0) {
                EXPECT_EQ(failure, QString());
                EXPECT_EQ(contentOf(file), w.whole);
                continue;
            }
            EXPECT_TRUE(failure.contains(QDir::toNativeSeparators(file))) << failure.toStdString();
            EXPECT_TRUE(failure.contains(QString::fromLatin1(c.reason))) << failure.toStdString();
            EXPECT_EQ(folderBytes(dir.path()), before) << "the earlier file and nothing else";
        }
    }
}

// A file that cannot be written says which, why, and whether the disk was
// full: no space left or the user's quota spent, on a write or at the sync
// (some network shares say so only there), as the system's error number
// says, whatever words the system uses.
TEST(FileError, CarriesTheFileTheReasonAndWhetherTheDiskWasFull)
{
    struct Case {
        const char* what;
        std::optional<Fault> write; // the first write meets it
        int sync;                   // the sync fails with it; 0: it syncs
        const char* reason;
        bool diskFull;
    };
    const Case cases[] = {
        {"no space left, on a write", Fault::NoSpace, 0, "No space left on device", true},
        {"the quota spent, on a write", Fault::QuotaExceeded, 0, "Disk quota exceeded", true},
        {"the quota spent, at the sync", std::nullopt, EDQUOT, "Disk quota exceeded", true},
        {"no space left, at the sync", std::nullopt, ENOSPC, "No space left on device", true},
        {"the disk failed, at the sync", std::nullopt, EIO, "Input/output error", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("list.txt"));
        std::optional<disk::Armed> failedWrite;
        if (c.write)
            failedWrite.emplace(dir.path(), *c.write, 1);
        std::optional<disk::FailedSync> failedSync;
        if (c.sync != 0)
            failedSync.emplace(dir.path(), c.sync);
        try {
            writeWholeFile(path, plainBytes());
            ADD_FAILURE() << "the file was written";
        } catch (const FileError& e) {
            EXPECT_EQ(e.path(), path);
            EXPECT_EQ(e.reason(), QString::fromLatin1(c.reason));
            EXPECT_EQ(e.diskFull(), c.diskFull);
            EXPECT_EQ(isDiskFull(e), c.diskFull);
            EXPECT_EQ(e.description(), QStringLiteral("The file %1 cannot be written: %2")
                                           .arg(QDir::toNativeSeparators(path), QString::fromLatin1(c.reason)));
        }
    }
}

// A file already on its way to the disk, its written pages given back,
// still takes more bytes, and its name only when it is committed: the
// earlier file stays till then.
TEST(StartedSync, KeepsTheFileOpenAndUnnamedUntilCommit)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("set.txt"));
    writeWholeFile(path, "earlier");
    const QByteArray first = plainBytes();
    FileWriter writer(path);
    writer.write(first);
    writer.startSync();
    writer.releaseWritten();
    writer.write("tail\r\n");
    writer.startSync();
    EXPECT_EQ(readAll(path), QByteArray("earlier"));
    writer.finish();
    writer.releaseWritten();
    writer.commit();
    EXPECT_EQ(readAll(path), first + "tail\r\n");
}

// A name given or taken is done only once the folder holds it on the disk:
// a rename and a removal are each followed by a sync of the folder, and one
// whose folder cannot be synced is reported as not done, with the reason.
TEST(FolderSync, FollowsEveryRenameAndRemovalAndItsFailureIsReported)
{
    QTemporaryDir dir;
    const QString a = QDir(dir.path()).filePath(QStringLiteral("a.txt"));
    const QString b = QDir(dir.path()).filePath(QStringLiteral("b.txt"));
    writeWholeFile(a, "a\r\n");
    {
        disk::FolderEntries entries(dir.path());
        QString reason;
        EXPECT_TRUE(renameReplacing(a, b, reason)) << reason.toStdString();
        EXPECT_TRUE(removeFile(b, reason)) << reason.toStdString();
        EXPECT_EQ(entries.events(), (QStringList{"rename b.txt", "sync", "remove b.txt", "sync"}));
    }

    struct Case {
        const char* what;
        std::function<bool(QString& reason)> change;
    };
    const Case cases[] = {
        {"a rename", [&](QString& reason) { return renameReplacing(a, b, reason); }},
        {"a removal", [&](QString& reason) { return removeFile(a, reason); }},
        {"a file taking its name",
         [&](QString& reason) {
             try {
                 writeWholeFile(b, "b\r\n");
                 return true;
             } catch (const FileError& e) {
                 reason = e.reason();
                 return false;
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeWholeFile(a, "a\r\n");
        disk::FolderEntries failing(dir.path(), EIO, 1);
        QString reason;
        EXPECT_FALSE(c.change(reason));
        EXPECT_EQ(reason, QStringLiteral("Input/output error"));
        EXPECT_TRUE(failing.fired());
    }
}

// The admin tool's restore puts the copy on the disk before it takes the
// database's name: a copy that cannot be synced leaves the earlier database
// as it was.
TEST(RestoreDatabase, TheCopyIsOnTheDiskBeforeItTakesTheDatabasesName)
{
    QTemporaryDir dir;
    const ServerFolder server(QDir(dir.path()).filePath(QStringLiteral("hoserver")));
    ASSERT_TRUE(QDir().mkpath(server.path()));
    const QString database = server.databaseFile(QStringLiteral("post"));
    writeWholeFile(database, "the earlier database");
    const QString backup = QDir(dir.path()).filePath(QStringLiteral("post.bak"));
    // One byte past whole megabytes, the pieces the copy reads.
    const QByteArray copied = QByteArray(3 << 20, 'b') + 'c';
    writeWholeFile(backup, copied);

    {
        disk::FailedSync sync(server.path(), EIO);
        try {
            server_admin::restoreDatabase(server, QStringLiteral("post"), backup);
            ADD_FAILURE() << "restored though the copy could not be synced";
        } catch (const Error& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("Input/output error"))) << e.description().toStdString();
        }
        EXPECT_TRUE(sync.fired()) << "the copy was never synced";
    }
    EXPECT_EQ(readAll(database), QByteArray("the earlier database"));
    EXPECT_EQ(QDir(server.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("post.sqlite")});

    server_admin::restoreDatabase(server, QStringLiteral("post"), backup);
    EXPECT_EQ(readAll(database), copied);
}

} // namespace
} // namespace corvalis::test
