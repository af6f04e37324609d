#include "reports/double_receipts.h"

#include "compare_fixture.h"

#include <QFile>

namespace corvalis {
namespace {

using test::at;
using test::stamp;

const QString signStem = QStringLiteral("SignGJ3806001_011226FTO_0000000000000000000000000"); // 49 characters

class DoubleReceipts : public test::CompareTest {
protected:
    seed::FtoSpec processed(const QString& day, const QVariant& flag = {})
    {
        seed::FtoSpec spec;
        spec.dateUpd = day;
        spec.flag = flag;
        return spec;
    }

    void buildReceipts()
    {
        header(QStringLiteral("GPO-9"), at(2026, 12, 1), 2, 20000);
        sendToBackupTray(header(QStringLiteral("gpo-9"), at(2026, 11, 30), 2, 75, processed(stamp(2026, 12, 5))));
        archive(header(QStringLiteral("GPO-9"), at(2026, 11, 28), 2, 20000, processed(stamp(2026, 11, 10), "P")));
        // Sign numbers repeat in their first 50 characters.
        header(signStem + QStringLiteral("1-A"), at(2026, 12, 1), 1, 100);
        archive(header(signStem + QStringLiteral("1-B"), at(2026, 12, 1), 1, 100, processed(stamp(2026, 12, 2), "P")));
        header(signStem + QStringLiteral("2-A"), at(2026, 12, 1), 1, 100); // same 49, differs at the 50th
        // Two unprocessed live copies: offered twice.
        header(QStringLiteral("GPO-6"), at(2026, 12, 1), 1, 100);
        header(QStringLiteral("GPO-6"), at(2026, 12, 1), 1, 100);
        // Received twice but every live copy processed: not offered.
        const QString eight = header(QStringLiteral("GPO-8"), at(2026, 12, 1), 1, 100, processed(stamp(2026, 12, 2), "P"));
        copyToBackupTray(eight);
        header(QStringLiteral("GPO-7"), at(2026, 12, 1), 1, 100); // once
        header(QStringLiteral("XYZ-1"), at(2026, 12, 1), 1, 100); // neither Sign nor GPO
        header(QStringLiteral("XYZ-1"), at(2026, 12, 1), 1, 100);
    }
};

// Every unprocessed live copy of an FTO received twice, the Sign numbers
// first, then the GPO numbers, each in the order received.
TEST_F(DoubleReceipts, OffersEachUnprocessedCopySignNumbersFirstAsReceived)
{
    buildReceipts();
    EXPECT_EQ(reports::doubleReceivedFtos(context()),
              QStringList({signStem + QStringLiteral("1-A"), QStringLiteral("GPO-9"), QStringLiteral("GPO-6"),
                           QStringLiteral("GPO-6")}));
}

// The copies are ordered by the processed date as the report prints it,
// dd/mm/yyyy, descending as text: 10/11 comes before 05/12, and a copy never
// processed comes last.
TEST_F(DoubleReceipts, ListsEveryCopyByItsProcessedDateTextDescending)
{
    buildReceipts();
    reports::runDoubleReceiptReport(context(), QStringLiteral(" GPO-9 "));
    test::expectMatchesGolden(file("DoubleFTORecd.txt"), QStringLiteral("DoubleFTORecd.txt"));
    expectShown("DoubleFTORecd.txt");
}

TEST_F(DoubleReceipts, SignNumberListsTheCopiesOfItsFirstFiftyCharacters)
{
    buildReceipts();
    reports::runDoubleReceiptReport(context(), signStem + QStringLiteral("1-A"));
    const QStringList lines = readTextFile(file("DoubleFTORecd.txt"));
    ASSERT_EQ(lines.size(), 8);
    EXPECT_TRUE(lines.at(6).startsWith(signStem + QStringLiteral("1-B")));
    EXPECT_TRUE(lines.at(7).startsWith(signStem + QStringLiteral("1-A")));
}

// A number begins "Sign" as the server compared it: a long s is no S, so
// such a number is found whole, not by its first 50 characters.
TEST_F(DoubleReceipts, ANumberBeginningWithALongSIsFoundWhole)
{
    const QString stem = QStringLiteral("\u017f") + signStem.mid(1);
    header(stem + QStringLiteral("1-A"), at(2026, 12, 1), 1, 100);
    header(stem + QStringLiteral("1-B"), at(2026, 12, 1), 1, 100);
    reports::runDoubleReceiptReport(context(), stem + QStringLiteral("1-A"));
    const QStringList lines = readTextFile(file("DoubleFTORecd.txt"));
    ASSERT_EQ(lines.size(), 7);
    // The file's code page has no long s.
    EXPECT_TRUE(lines.at(6).startsWith(QStringLiteral("?") + signStem.mid(1) + QStringLiteral("1-A")));
}

TEST_F(DoubleReceipts, NumberMatchingNothingWritesAndShowsNothing)
{
    buildReceipts();
    reports::runDoubleReceiptReport(context(), QStringLiteral("GPO-404"));
    EXPECT_FALSE(QFile::exists(file("DoubleFTORecd.txt")));
    EXPECT_TRUE(env.windows().reports.isEmpty());
}

// Copies are the same FTO whatever their letter case and trailing blanks;
// the list shows each unprocessed copy as it is spelt, and the report finds
// every copy from any spelling typed.
TEST_F(DoubleReceipts, CopiesCompareWithoutCaseOrTrailingBlanks)
{
    enum class Where { Archive, BackupTray };
    struct Case {
        const char* live;
        const char* other;
        Where where;
        const char* offered; // nothing when not received twice
        const char* typed;
    };
    const Case cases[] = {
        {"GPO-1", "GPO-1 ", Where::Archive, "GPO-1", "GPO-1"},             // trailing blank
        {"gpo-2", "GPO-2", Where::BackupTray, "gpo-2", "GPO-2"},           // letter case
        {"GPO-3  ", "gpo-3", Where::Archive, "GPO-3", "gpo-3 "},           // both
        {"SignAB-1", "SIGNab-1   ", Where::BackupTray, "SignAB-1", "signab-1"}, // a short Sign number, both
        {"GPO-4", "GPO-44", Where::Archive, nullptr, nullptr},             // another number
        {"GPO-5", "GPO-5 X", Where::BackupTray, nullptr, nullptr},
    };
    QStringList signs, others;
    for (const Case& c : cases) {
        header(QString::fromLatin1(c.live), at(2026, 12, 1), 1, 100);
        const QString other = header(QString::fromLatin1(c.other), at(2026, 11, 2), 1, 100, processed(stamp(2026, 11, 3)));
        c.where == Where::Archive ? archive(other) : sendToBackupTray(other);
        if (c.offered)
            (QString::fromLatin1(c.live).startsWith(QLatin1String("Sign")) ? signs : others)
                << QString::fromLatin1(c.offered);
    }
    EXPECT_EQ(reports::doubleReceivedFtos(context()), signs + others);

    for (const Case& c : cases) {
        if (!c.typed)
            continue;
        QFile::remove(file("DoubleFTORecd.txt"));
        reports::runDoubleReceiptReport(context(), QString::fromLatin1(c.typed));
        const QStringList lines = readTextFile(file("DoubleFTORecd.txt"));
        ASSERT_EQ(lines.size(), 8) << c.typed;
        EXPECT_EQ(lines.at(6).left(55), QString::fromLatin1(c.other).trimmed().leftJustified(55)) << c.typed;
        EXPECT_EQ(lines.at(7).left(55), QString::fromLatin1(c.live).trimmed().leftJustified(55)) << c.typed;
    }
}

TEST_F(DoubleReceipts, NothingReceivedTwiceOffersNothing)
{
    header(QStringLiteral("GPO-1"), at(2026, 12, 1), 1, 100);
    EXPECT_EQ(reports::doubleReceivedFtos(context()), QStringList());
}

} // namespace
} // namespace corvalis
