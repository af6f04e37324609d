/*
 * Builds "Fin_processed.txt" from Finacle transactions prepared on one day. They are filtered by
 * outcome: 'P', neither 'E' nor 'P', or anything but 'E'. They are sorted by Meridal number,
 * Finacle number or office. Listing both outcomes changes the header, the regroup heading and the
 * columns, adding Status and Reason. Officewise order keys each row by SOL ID so the file can
 * repeat the regroup heading at each new office, while a tally collects the count and total for
 * the closing block. Missing choices return before any query runs.
 */
#include "reports/processed_credits.h"

#include "context/app_context.h"
#include "db/text_keys.h"
#include "platform/sql_values.h"
#include "reports/report_support.h"
#include "report/report_writer.h"

namespace corvalis::reports {

using report::AmountForm;
using report::Column;
using report::Format;

namespace {

// 'E' is the status the pending report lists, so every outcome here leaves it out; Rejected is any
// other status except 'P'.
QString statusCondition(CreditOutcome outcome)
{
    switch (outcome) {
    case CreditOutcome::Processed:
        return QStringLiteral("Status = 'P'");
    case CreditOutcome::Rejected:
        return QStringLiteral("Status <> 'E' AND Status <> 'P'");
    case CreditOutcome::Both:
        break;
    }
    // Both, and any value outside the enum, take every status except 'E'.
    return QStringLiteral("Status <> 'E'");
}

QString statusWords(CreditOutcome outcome)
{
    switch (outcome) {
    case CreditOutcome::Processed:
        return QStringLiteral("Processed");
    case CreditOutcome::Rejected:
        return QStringLiteral("Rejected");
    case CreditOutcome::Both:
        break;
    }
    return QStringLiteral("All status");
}

// The reference number settles ties, so equal keys come out the same way
// on every run. An office's credits stand together however its SOL ID is
// spelt.
QString orderColumns(CreditOrder order)
{
    switch (order) {
    case CreditOrder::MeridalNo:
        return QStringLiteral("MeridalNo, ReferenceNo");
    case CreditOrder::FinacleNo:
        return QStringLiteral("FinacleNo, ReferenceNo");
    case CreditOrder::Officewise:
        break;
    }
    return textkey::key(QStringLiteral("Sol_ID")) + QStringLiteral(", FinacleNo, ReferenceNo");
}

QString orderWords(CreditOrder order)
{
    switch (order) {
    case CreditOrder::MeridalNo:
        return QStringLiteral("Meridal Account Numberwise");
    case CreditOrder::FinacleNo:
        return QStringLiteral("Finacle Account Numberwise");
    case CreditOrder::Officewise:
        break;
    }
    return QStringLiteral("Solidwise");
}

// PreparedDate holds the day at midnight; the whole day is taken all the
// same, so a credit stamped later that day still belongs to it.
Sql creditsQuery(CreditOutcome outcome, CreditOrder order, const QDate& day)
{
    // The day's range supplies both bounds: from the day's start, inclusive, up to `until`,
    // exclusive.
    const sqlvalue::DayRange range = sqlvalue::dayRange(day);
    return Sql(QStringLiteral("SELECT TransDate, FTONumber, Sol_ID, MeridalNo, ifnull(FinacleNumber, '') AS FinacleNo,"
                              " Amount, Status, Remarks, ProcessedDate FROM dedaridiz.FinacleTransactions"
                              " WHERE %1 AND PreparedDate >= ? AND PreparedDate < ? ORDER BY %2")
                   .arg(statusCondition(outcome), orderColumns(order)),
               {range.from, range.until});
}

QString title(CreditOutcome outcome, CreditOrder order, const QDate& day, const QString& toolWords)
{
    return QStringLiteral("FTO transactions ") + statusWords(outcome) + toolWords + sqlvalue::displayDate(day)
        + QStringLiteral(" Order By ") + orderWords(order);
}

QString padded(const QString& text, int length) { return report::field(text, length); }

// `header` opens the file, `regroup` is repeated at each SOL ID change in Officewise order, and
// `line` formats one transaction.
struct Layout {
    QStringList header;
    QStringList regroup;
    report::LineLayout line;
};

Layout singleOutcomeLayout(const QString& firstTitle, const QString& regroupTitle)
{
    // Seven values fill eight columns here: the six common ones, then ProcessedDate after 18
    // blanks. The header rules are padded to 119 and 117 characters.
    return {{QString(), firstTitle, padded(report::rule(115), 119),
             QStringLiteral(" Transdate |FTO Number            | SOL ID | Meridal     | Finacle    |  Amount     |"
                            " Reason          | Process Date "),
             QStringLiteral("           |                      |        |  Number     | Number     |             |"
                            "                 |"),
             padded(report::rule(116), 117)},
            {report::rule(73), QString(), QString(), QString(), regroupTitle, padded(report::rule(115), 120),
             QStringLiteral(" Transdate |FTO Number            | SOL ID | Meridal     | Finacle    |  Amount     |"
                            " Reason             | Processed    "),
             QStringLiteral("           |                      |        |  Number     | Number     |             |"
                            "                    |   date      "),
             report::rule(117)},
            // The reason column stays blank here: remarks show only when both
            // outcomes are listed.
            report::LineLayout{Column::left(13, Format::Date), Column::left(23), Column::left(9), Column::left(16),
                               Column::left(11), Column::money(12, AmountForm::Dotted), Column::blanks(18),
                               Column::unpadded(Format::Date)}};
}

Layout bothOutcomesLayout(const QString& firstTitle, const QString& regroupTitle)
{
    // Nine values fill ten columns: the six common ones, then after two blanks the status word,
    // the remarks in 19 characters cut at 17, and ProcessedDate.
    return {{QString(), firstTitle, report::rule(112),
             QStringLiteral(" Transdate |FTO Number            | SOL ID | Meridal     | Finacle    |  Amount     |"
                            "   Status     | Reason      "),
             QStringLiteral("           |                      |        |  Number     | Number     |             |"
                            "              |             "),
             report::rule(112)},
            {report::rule(73), QString(), QString(), QString(), regroupTitle, report::rule(132),
             QStringLiteral(" Transdate |FTO Number            | SOL ID | Meridal     | Finacle    |  Amount     |"
                            "   Status     | Reason              |Process Date "),
             QStringLiteral("           |                      |        |  Number     | Number     |             |"
                            "              |                     | "),
             report::rule(134)},
            report::LineLayout{Column::left(13, Format::Date), Column::left(23), Column::left(9), Column::left(16),
                               Column::left(12), Column::money(12, AmountForm::Dotted), Column::blanks(2),
                               Column::left(10), Column::left(19).cut(17), Column::unpadded(Format::Date)}};
}

Layout layoutFor(CreditOutcome outcome, CreditOrder order, const QDate& day)
{
    // The two titles differ only in the extra space before "in" in the regroup title.
    const QString firstTitle = title(outcome, order, day, QStringLiteral(" in FincaleKestal Tool  on "));
    const QString regroupTitle = title(outcome, order, day, QStringLiteral("  in FincaleKestal Tool  on "));
    return outcome == CreditOutcome::Both ? bothOutcomesLayout(firstTitle, regroupTitle)
                                          : singleOutcomeLayout(firstTitle, regroupTitle);
}

// The order of values must match the column order of both layouts: six common values, then status
// and remarks only for Both, then ProcessedDate.
QVariantList lineValues(const Row& r, CreditOutcome outcome)
{
    QVariantList values{r.value(0), r.value(1), r.value(2), r.value(3), r.value(4),
                        report::amount(sqlvalue::money(r.value(5)))};
    if (outcome == CreditOutcome::Both) {
        // Under Both the query has already excluded 'E', so every status other than 'P' is shown
        // as "Rejected".
        const bool posted = r.value(6).toString() == QLatin1String("P");
        values << (posted ? QStringLiteral("Processed") : QStringLiteral("Rejected")) << r.value(7);
    }
    values << r.value(8);
    return values;
}

QStringList totals(const report::Tally& tally)
{
    // The total line starts with 35 blanks and sits between two 85-character rules.
    return report::betweenRules(report::rule(85), {QString(35, QLatin1Char(' ')) + QStringLiteral("Total Nos: ")
                                                   + QString::number(tally.count) + QStringLiteral("  Total amount:  ")
                                                   + tally.total.dotted()});
}

} // namespace

ProcessedCredits runProcessedCreditsReport(AppContext& context, std::optional<CreditOutcome> outcome,
                                           std::optional<CreditOrder> order, const QDate& day)
{
    SqlConnection& connection = sharedConnection(context);
    // The outcome is checked first, so with both choices missing only the Filter By message
    // appears and NoFilter is returned.
    if (!outcome) {
        context.prompter.info(QStringLiteral("Kindly select any one option in Filter By "));
        return ProcessedCredits::NoFilter;
    }
    if (!order) {
        context.prompter.info(QStringLiteral("Kindly select any one option in Sort By "));
        return ProcessedCredits::NoSort;
    }
    const Layout layout = layoutFor(*outcome, *order, day);
    report::ReportFile file(context.programFolder, QStringLiteral("Fin_processed.txt"));
    file.setHeader(layout.header);
    // Only Officewise gets a heading callback; the callback ignores the key and returns the same
    // regroup block every time.
    if (*order == CreditOrder::Officewise)
        file.headingOnKeyChange([&](const QString&) { return layout.regroup; });
    report::Tally tally;
    connection.forEachRow(creditsQuery(*outcome, *order, day), [&](const Row& r) {
        // A key is set for every order. textkey::keyOf is applied to the SOL ID, matching the
        // textkey-based sort, so spellings that differ only in the way the ORDER BY key ignores
        // fall under one heading.
        file.setKey(textkey::keyOf(r.value(2).toString()));
        file.addRow(layout.line.line(lineValues(r, *outcome)));
        tally.add(sqlvalue::money(r.value(5)));
    });
    // The totals are added before the empty check, so they are in place whichever path commits the
    // file.
    file.addTotals(totals(tally));
    if (!file.hasRows()) {
        // The day's file is emptied, so no earlier day's credits stand in it.
        file.commit();
        context.prompter.info(QStringLiteral("No data found for this date"));
        return ProcessedCredits::NoRows;
    }
    report::showReport(context, file.commit());
    return ProcessedCredits::Shown;
}

} // namespace corvalis::reports
