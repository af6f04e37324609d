/*
 * Checks that a whole report file matches its stored golden copy. A header, a three-column line
 * layout and three sample rows go through ReportFile. The committed file is then compared byte for
 * byte with the golden file of the same name.
 */
#include "report/report_writer.h"

#include "support/golden.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

using report::Column;
using report::Format;

// The pending-work list of the start-up, written through the writer from a
// few rows as the query returns them: Tdate2, FTONumber, AmountRecd.
TEST(GoldenReport, PendingInKestalTool)
{
    QTemporaryDir dir;
    const QString rule = report::rule(81);
    report::ReportFile file(dir.path(), QStringLiteral("Processpending_in_Kestal_tool.txt"));
    file.setHeader(report::headers::oneBlankLine(
        QStringLiteral("FTOs pending for  processing  in Finacle Kestal Tool"), rule,
        {QStringLiteral(" Transdate |   FTO Number                                              | Amount |")}));
    // The date column turns the stored datetime texts into day-first dates. The amount column
    // accepts only values built by report::amount, so each amount is wrapped rather than passed as
    // a bare number.
    const report::LineLayout line{Column::left(13, Format::Date), Column::left(70), Column::money(12, report::AmountForm::Dotted)};
    const std::vector<QVariantList> rows{
        {QStringLiteral("2026-12-10 00:00:00"), QStringLiteral("AP1234567_101226FTO_000123"), report::amount(Money::fromPaise(150000))},
        {QStringLiteral("2026-12-11 00:00:00"), QStringLiteral("GPO-77  "), report::amount(Money::fromPaise(50))},
        {QStringLiteral("2026-12-11 00:00:00"), QStringLiteral("SignNREGA-2026-12-11-FTO-9"), report::amount(Money::fromPaise(1234567890))},
    };
    for (const QVariantList& row : rows)
        file.addRow(line.line(row));
    // commit() writes the file and returns its path, which the golden comparison reads back.
    test::expectMatchesGolden(file.commit(), QStringLiteral("Processpending_in_Kestal_tool.txt"));
}

} // namespace
} // namespace corvalis
