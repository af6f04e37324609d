// A full disk while the extraction writes a report (no space left, or the
// user's quota spent): the run says the disk is full and that nothing was
// done, and leaves the tables and the folder as they were; the clerk only has
// to extract again.

#include "full_disk/disk_faults.h"

#include "transfer/daily_work_fixture.h"
#include "transfer/extraction.h"

namespace corvalis::test {
namespace {

using disk::Fault;
using Outcome = transfer::Extraction::Outcome;

struct ReportOfTheRun {
    const char* what;
    std::function<void()> arrange;
    const char* file;  // the report's name begins so
    Outcome outcome;   // of the run the fault did not reach
};

class ExtractionFullDisk : public DailyWorkTest, public ::testing::WithParamInterface<Fault> {
protected:
    std::vector<ReportOfTheRun> reports()
    {
        return {
            {"the refused accounts", [this] { addFto({{QStringLiteral("3880000001")}}); },
             "invalid_ac_no_", Outcome::Extracted},
            {"the held-up FTOs",
             [this] {
                 addFto({{QStringLiteral("3880000001"), QStringLiteral("SO1"), 10000, {}, {}, QStringLiteral("P")}},
                        {.dateUpd = midnightOf(2026, 12, 11)});
                 addFto({{QStringLiteral("3880000002")}});
             },
             "heldup_FTOs", Outcome::HeldUp},
            {"the payments staged twice",
             [this] {
                 addFto({{QStringLiteral("3880000001"), QStringLiteral("SO1"), 10000, {}, QStringLiteral("REF-SAME")}});
                 addFto({{QStringLiteral("3880000002"), QStringLiteral("SO1"), 10000, {}, QStringLiteral("REF-SAME")}});
             },
             "duplicate_ref_", Outcome::DuplicateReferences},
        };
    }
};

TEST_P(ExtractionFullDisk, SaysTheDiskIsFullAndChangesNothing)
{
    for (const ReportOfTheRun& r : reports()) {
        SCOPED_TRACE(r.what);
        for (const char* table : {"FinacleTrantemp", "WorkerRecords", "FilesReceived"})
            db().execute(Sql(QStringLiteral("DELETE FROM dedaridiz.%1").arg(QString::fromLatin1(table))));
        r.arrange();
        const QString prefix = QString::fromLatin1(r.file);
        const QStringList before = snapshot();
        Outcome outcome{};
        const int reached = disk::sweep(
            env.folder(), GetParam(),
            [&] {
                prompter().clear();
                env.windows().reports.clear();
                outcome = transfer::Extraction(context()).run();
                return outcome == Outcome::Failed ? prompter().texts().join(QLatin1Char('\n')) : QString();
            },
            [&](const QString& failure) {
                EXPECT_EQ(prompter().messages().size(), 1u) << failure.toStdString();
                EXPECT_TRUE(failure.startsWith(QStringLiteral("There is no space left on the disk. Nothing is "
                                                              "extracted and nothing was changed: free some space on "
                                                              "the disk, then try again. (The file ")
                                               + QDir::toNativeSeparators(env.path(prefix))))
                    << failure.toStdString();
                EXPECT_TRUE(failure.contains(QString::fromLatin1(disk::reasonOf(GetParam())))) << failure.toStdString();
                EXPECT_EQ(snapshot(), before);
                EXPECT_TRUE(reportFiles(prefix).isEmpty());
                EXPECT_TRUE(env.windows().reports.isEmpty());
            });
        EXPECT_GE(reached, 1);
        EXPECT_EQ(outcome, r.outcome);
        EXPECT_EQ(reportFiles(prefix).size(), 1);
        for (const QString& name : reportFiles(prefix))
            QFile::remove(env.path(name));
    }
}

// The report of refused accounts takes its name only once the run's credits
// are staged. Should it then fail to take it, the credits stay extracted:
// the clerk is told the outcome, then that the report could not be written.
TEST_F(DailyWorkTest, AReportThatCannotTakeItsNameAfterTheCommitLeavesTheRunDone)
{
    addFto({{QStringLiteral("3880000001")}});
    const QString name = env.path(QStringLiteral("invalid_ac_no_121220261030.txt"));
    Outcome outcome{};
    {
        disk::RefusedName refused(name);
        outcome = transfer::Extraction(context()).run();
    }
    EXPECT_EQ(outcome, Outcome::Extracted);
    const QStringList texts = prompter().texts();
    ASSERT_EQ(texts.size(), 2) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("All Transactions are rejected."))) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("The file %1 cannot be written: ").arg(QDir::toNativeSeparators(name))))
        << texts[1].toStdString();
    EXPECT_EQ(prompter().messages()[1].icon, MessageIcon::Critical);
    EXPECT_FALSE(QFile::exists(name));
    EXPECT_TRUE(env.windows().reports.isEmpty());
    EXPECT_EQ(db().scalar(Sql("SELECT count(*) FROM dedaridiz.FinacleTrantemp WHERE Status = 'I'")).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, ExtractionFullDisk,
                         ::testing::Values(Fault::NoSpace, Fault::ShortThenNoSpace, Fault::QuotaExceeded),
                         [](const ::testing::TestParamInfo<Fault>& p) { return disk::nameOf(p.param); });

} // namespace
} // namespace corvalis::test
