// A full disk while the TTUM files are written: Generate and Re_Generate
// fail naming the file and the system's reason, and leave the earlier set,
// the rest of the folder and the staging rows as they were.

#include "full_disk/disk_faults.h"

#include "platform/errors.h"
#include "platform/parallel_read.h"
#include "transfer/reject_transactions.h"
#include "transfer/ttum_fixture.h"
#include "transfer/ttum_generate.h"

#include <algorithm>
#include <cerrno>
#include <map>

namespace corvalis::test {
namespace {

using disk::Fault;

const QDate day(2026, 12, 12);

class TtumFullDisk : public TransferTest, public ::testing::WithParamInterface<Fault> {
protected:
    TtumFullDisk()
    {
        // Two batches, two files.
        for (int i = 1; i <= 5; ++i)
            stage({QStringLiteral("REF%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("10000%1").arg(i, 5, 10, QLatin1Char('0'))});
        for (int i = 101; i <= 103; ++i) {
            Staged s{QStringLiteral("REF%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("20000%1").arg(i, 5, 10, QLatin1Char('0'))};
            s.filenumber = 2;
            stage(s);
        }
    }

    // An earlier set, one of its names the same as Generate's, and a file of another kind.
    void plantEarlierFiles()
    {
        for (const char* name : {"12345678_dazod_1_121220260000.txt", "12345678_dazod_1_111220260900.txt",
                                 "12345678_dazod_3_111220260900.txt", "Junk_ac.txt"})
            touch(env.path(QString::fromLatin1(name)), QByteArray("earlier ") + name + "\r\n");
    }

    std::map<QString, QByteArray> folderBytes()
    {
        std::map<QString, QByteArray> out;
        for (const QString& name : folderFiles()) {
            if (name.endsWith(QStringLiteral(".sqlite")))
                continue;
            QFile f(env.path(name));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            out[name] = f.readAll();
        }
        return out;
    }

    QStringList stagingRows()
    {
        QStringList out;
        for (const Row& row : db().rows(Sql("SELECT * FROM dedaridiz.FinacleTrantemp ORDER BY ReferenceNo")))
            out << texts(row).join(QLatin1Char('|'));
        return out;
    }
};

struct TtumWriter {
    const char* what;
    std::function<QStringList(AppContext&)> run;
    QStringList written; // the names of a whole run
};

TEST_P(TtumFullDisk, AFailedWriteLeavesTheEarlierSetAndSaysWhy)
{
    const std::vector<TtumWriter> writers = {
        {"Generate", [](AppContext& c) { return ttum::writeTtumFiles(c, day, QDateTime(day, QTime(0, 0))); },
         {QStringLiteral("12345678_dazod_1_121220260000.txt"), QStringLiteral("12345678_dazod_2_121220260000.txt")}},
        {"Re_Generate", [](AppContext& c) { return reject::rewriteTtumFiles(c, day); },
         {QStringLiteral("12345678_dazod_1_121220261030.txt"), QStringLiteral("12345678_dazod_2_121220261030.txt")}},
    };
    const QStringList rowsBefore = stagingRows();
    for (const TtumWriter& w : writers) {
        SCOPED_TRACE(w.what);
        plantEarlierFiles();
        const auto before = folderBytes();
        const int reached = disk::sweep(
            env.folder(), GetParam(),
            [&] {
                prompter().clear();
                try {
                    w.run(context());
                    return QString();
                } catch (const Error& e) {
                    return e.description();
                }
            },
            [&](const QString& failure) {
                // A file of the set, or the record of its placing, written last.
                const QString folder = QDir::toNativeSeparators(env.folder()) + QDir::separator();
                EXPECT_TRUE(failure.contains(folder + QStringLiteral("12345678_dazod_"))
                            || failure.contains(folder + QStringLiteral("ttum_files.placing")))
                    << failure.toStdString();
                EXPECT_TRUE(failure.contains(QStringLiteral("No space left on device"))) << failure.toStdString();
                EXPECT_EQ(prompter().texts(), QStringList()) << "no file is said to be created";
                EXPECT_EQ(folderBytes(), before);
                EXPECT_EQ(stagingRows(), rowsBefore);
            });
        EXPECT_GE(reached, 2) << "a fault in each file of the set";
        // The run the fault did not reach replaced the earlier set whole.
        QStringList expected = w.written;
        expected << QStringLiteral("Junk_ac.txt") << QStringLiteral("pcode.sqlite");
        expected.sort();
        EXPECT_EQ(folderFiles(), expected);
        EXPECT_EQ(readTtumFile(env.path(w.written[0])).credits.size(), 5u);
        EXPECT_EQ(readTtumFile(env.path(w.written[1])).credits.size(), 3u);
        for (const QString& name : w.written)
            QFile::remove(env.path(name));
    }
}

// Every file of the set is on the disk before any takes its name: a file
// that cannot be synced, the first, the last or one between, leaves the
// earlier set whole, though a new file shares its name.
TEST_F(TtumFullDisk, AFileThatCannotBeSyncedLeavesTheEarlierSetWhole)
{
    for (const char* runs : {"Generate", "Re_Generate"}) {
        SCOPED_TRACE(runs);
        plantEarlierFiles();
        const auto before = folderBytes();
        const QStringList rowsBefore = stagingRows();
        const auto run = [&] {
            return QString::fromLatin1(runs) == QLatin1String("Generate")
                ? ttum::writeTtumFiles(context(), day, QDateTime(day, QTime(0, 0)))
                : reject::rewriteTtumFiles(context(), day);
        };
        for (long n = 1; n <= 2; ++n) {
            SCOPED_TRACE("the sync of file " + std::to_string(n));
            prompter().clear();
            QString failure;
            bool fired = false;
            {
                disk::FailedSync sync(env.folder(), EIO, n);
                try {
                    run();
                } catch (const Error& e) {
                    failure = e.description();
                }
                fired = sync.fired();
            }
            EXPECT_TRUE(fired);
            EXPECT_TRUE(failure.contains(QStringLiteral("12345678_dazod_%1_").arg(n))) << failure.toStdString();
            EXPECT_TRUE(failure.contains(QStringLiteral("Input/output error"))) << failure.toStdString();
            EXPECT_EQ(prompter().texts(), QStringList()) << "no file is said to be created";
            EXPECT_EQ(folderBytes(), before);
            EXPECT_EQ(stagingRows(), rowsBefore);
        }
        for (const QString& name : ttumFilesInFolder())
            QFile::remove(env.path(name));
    }
}

// A file that cannot take its name takes the new files placed before it
// away again: none is left beside the earlier set.
TEST_F(TtumFullDisk, AFileThatCannotTakeItsNameLeavesNoNewFileBesideTheEarlierSet)
{
    for (const int refused : {1, 2}) {
        SCOPED_TRACE("file " + std::to_string(refused));
        plantEarlierFiles();
        const auto before = folderBytes();
        const QString name = env.path(QStringLiteral("12345678_dazod_%1_121220261030.txt").arg(refused));
        prompter().clear();
        try {
            disk::RefusedName refusedName(name);
            reject::rewriteTtumFiles(context(), day);
            ADD_FAILURE() << "the set was placed";
        } catch (const Error& e) {
            EXPECT_TRUE(e.description().contains(QDir::toNativeSeparators(name))) << e.description().toStdString();
        }
        EXPECT_EQ(prompter().texts(), QStringList());
        EXPECT_EQ(folderBytes(), before);
    }
}

// An earlier file that cannot be removed stays beside the new set: the clerk
// is told to remove it before the upload.
TEST_F(TtumFullDisk, AnEarlierFileThatCannotBeRemovedIsNamed)
{
    plantEarlierFiles();
    const QString stuck = env.path(QStringLiteral("12345678_dazod_3_111220260900.txt"));
    {
        disk::RefusedRemoval refused(stuck);
        ttum::writeTtumFiles(context(), day, QDateTime(day, QTime(0, 0)));
    }
    const QStringList texts = prompter().texts();
    ASSERT_EQ(texts.size(), 3) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("TTUM File is created in ")));
    EXPECT_TRUE(texts[2].contains(QDir::toNativeSeparators(stuck))) << texts[2].toStdString();
    EXPECT_TRUE(texts[2].contains(QStringLiteral("Operation not permitted"))) << texts[2].toStdString();
    EXPECT_TRUE(QFile::exists(stuck));
    EXPECT_FALSE(QFile::exists(env.path(QStringLiteral("12345678_dazod_1_111220260900.txt"))));
}

// The fixture's first batch fits; a value of the second does not. The
// refusal must come before the first file is written, so a disk that takes
// no byte at all is never asked to.
TEST_F(TtumFullDisk, ARefusalOfALaterBatchComesBeforeAnyWrite)
{
    struct Case {
        const char* what;
        Staged credit;
        const char* named;
    };
    Staged negative{QStringLiteral("REF00201"), QStringLiteral("3000000201")};
    negative.paise = -1;
    Staged wideAmount{QStringLiteral("REF00204"), QStringLiteral("3000000204")};
    wideAmount.paise = 10000000000000000;
    // Each fits its own line; only their sum is too wide for the debit.
    Staged halfSum{QStringLiteral("REF00205"), QStringLiteral("3000000205")};
    halfSum.paise = 5000000000000000;
    const Case cases[] = {{"a negative amount", negative, "reference number REF00201"},
                          {"an amount wider than its field", wideAmount, "reference number REF00204"},
                          {"a sum wider than the debit's field", halfSum, "the debit of batch 3"}};
    for (Case c : cases) {
        db().execute(Sql("DELETE FROM dedaridiz.FinacleTrantemp WHERE filenumber = 3"));
        c.credit.filenumber = 3;
        stage(c.credit);
        if (c.credit.paise == halfSum.paise) {
            c.credit.referenceNo = QStringLiteral("REF00206");
            stage(c.credit);
        }
        prompter().clear();
        bool fired = true;
        {
            disk::Armed armed(env.folder(), Fault::NoSpace, 1);
            EXPECT_TRUE(ttum::writeTtumFiles(context(), day, QDateTime(day, QTime(0, 0))).isEmpty()) << c.what;
            fired = armed.fired();
        }
        EXPECT_FALSE(fired) << c.what;
        ASSERT_EQ(prompter().texts().size(), 1) << c.what;
        EXPECT_TRUE(prompter().texts()[0].contains(QString::fromLatin1(c.named))) << c.what << ": "
                                                                                   << prompter().texts()[0].toStdString();
        EXPECT_TRUE(ttumFilesInFolder().isEmpty()) << c.what;
    }
}

// Batch 2's sum is 10^16 paise, one character too wide for the debit:
// 9999999999999996 and four credits of 1 paise, which a sum of floats
// leaves at 9999999999999996 (each 1 is half a step, rounded to even).
// The refusal must still come before batch 1, written first, reaches the
// disk. The credits stand in one part of the read, or one in each part.
TEST_F(TtumFullDisk, ADebitOneCharacterTooWideIsRefusedBeforeAnyWrite)
{
    const int parts = parallelReadParts();
    struct Case {
        const char* what;
        int rowsPerPart;
    };
    const Case cases[] = {{"in one part", 6}, {"a part each", 1}};
    const qint64 batch2[] = {9999999999999996, 1, 1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().execute(Sql("DELETE FROM dedaridiz.FinacleTrantemp"));
        // In rowid order: batch 1's credit of 0.00, batch 2's credits, then
        // credits of 0.00 of batch 2 to fill the parts.
        const int rows = std::max(c.rowsPerPart * parts, 6);
        for (int i = 0; i < rows; ++i) {
            Staged s{QStringLiteral("REF%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("3000000001")};
            s.filenumber = i == 0 ? 1 : 2;
            s.paise = i >= 1 && i <= 5 ? batch2[i - 1] : 0;
            stage(s);
        }
        prompter().clear();
        bool fired = true;
        {
            disk::Armed armed(env.folder(), Fault::NoSpace, 1);
            try {
                EXPECT_TRUE(ttum::writeTtumFiles(context(), day, QDateTime(day, QTime(0, 0))).isEmpty());
            } catch (const Error& e) {
                ADD_FAILURE() << e.description().toStdString();
            }
            fired = armed.fired();
        }
        EXPECT_FALSE(fired) << "a file was written before the refusal";
        const QString said = prompter().texts().join(QLatin1Char('\n'));
        EXPECT_EQ(prompter().texts().size(), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("the debit of batch 2"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("100000000000000.00"))) << said.toStdString();
        EXPECT_TRUE(ttumFilesInFolder().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, TtumFullDisk, ::testing::Values(Fault::NoSpace, Fault::ShortThenNoSpace),
                         [](const ::testing::TestParamInfo<Fault>& p) {
                             return std::string(p.param == Fault::NoSpace ? "NoSpace" : "ShortThenNoSpace");
                         });

} // namespace
} // namespace corvalis::test
