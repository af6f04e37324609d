/*
 * Reports PFMS FTOs, which are FilesReceived rows with a debit bank account, received within a
 * date range, into "PFMS_details.txt". Each FTO number goes through splitPfmsNumber, and its parts
 * fill their own columns. The date column, the variable-width FTO number field and the rest of the
 * line are built separately and joined. The order is received date, the FTO number's first part
 * compared without case, or processed date, with MsgSerial breaking ties. The file is shown even
 * when empty.
 */
#include "reports/pfms_details.h"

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

// The first part of the FTO number, which the FTO-wise order sorts by.
const QString firstPart = QStringLiteral(
    "(CASE WHEN instr(FTONumber, '-') > 0 THEN substr(FTONumber, 1, instr(FTONumber, '-') - 1) ELSE FTONumber END)"
    " COLLATE NOCASE");

QString orderColumns(PfmsOrder order)
{
    switch (order) {
    case PfmsOrder::ReceivedDate:
        return QStringLiteral("Tdate, MsgSerial");
    case PfmsOrder::FtoNumber:
        return firstPart + QStringLiteral(", MsgSerial");
    case PfmsOrder::ProcessedDate:
        return QStringLiteral("DateUpd, MsgSerial");
    }
    // Reached only for a value outside the three enumerators; the rows then come out in
    // message-serial order.
    return QStringLiteral("MsgSerial");
}

Sql pfmsQuery(const QDate& from, const QDate& to, PfmsOrder order)
{
    // The upper bound is the midnight after `to`, and it is exclusive: from day d to day d+2
    // selects Tdate ≥ d 00:00 and < (d+3) 00:00, which is three whole days.
    return Sql(QStringLiteral("SELECT Tdate, FTONumber, AmountRecd, MsgSerial, DrBBan, DrBICFI, DrBranchId, DateUpd,"
                              " DrName FROM dedaridiz.FilesReceived"
                              " WHERE DrBBan IS NOT NULL AND Tdate >= ? AND Tdate < ? ORDER BY %1")
                   .arg(orderColumns(order)),
               {sqlvalue::dateTime(from), sqlvalue::dateTime(to.addDays(1))});
}

// The FTO number is printed whole; a number of up to 35 characters fills 37,
// a longer one keeps two blanks after it and moves the rest of the line.
QString ftoNumberField(const QString& number)
{
    // For example, a 10-character number gets 27 blanks and fills 37 characters; a 40-character
    // number gets 37 − 35 = 2 blanks and fills 42.
    return number + QString(37 - std::min<qsizetype>(number.size(), 35), QLatin1Char(' '));
}

const report::LineLayout& dateColumn()
{
    static const report::LineLayout layout{Column::left(12, Format::Date)};
    return layout;
}

const report::LineLayout& restOfLine()
{
    // The blanks column takes no value. The ten values passed for each row fill the other ten
    // columns in order: the debit, credit and Ovra code parts, the amount, then MsgSerial, DrBBan,
    // DrBICFI, DrBranchId, DateUpd and DrName.
    static const report::LineLayout layout{
        Column::left(15),  Column::left(15), Column::left(13), Column::money(13, AmountForm::Plain),
        Column::blanks(2), Column::left(40), Column::left(14), Column::left(6),
        Column::left(15),  Column::left(12, Format::Date),    Column::unpadded().cut(70)};
    return layout;
}

QStringList pfmsHeader(const QDate& from, const QDate& to, PfmsOrder order)
{
    return officeLineHeader(
        QStringLiteral("PFMS FTO's details for the period from ") + sqlvalue::displayDate(from) + QStringLiteral(" to ")
            + sqlvalue::displayDate(to) + QStringLiteral(" Order by ") + ftoOrderWords(order),
        report::rule(250),
        {QStringLiteral(" Received  |                                    | Debit_PFMS   | Credit _PFMS |  Ovra Code  |  Amount    |      MsgSerial                         | Bank A/c  | PFMS  |Bank Code    | Process   |                       Details  "),
         QStringLiteral("   Date    |         FTO Number                 |              |              |             |            |                                        |     No.   | Code  |             |  Date     | ")},
        report::rule(251));
}

} // namespace

PfmsNumber splitPfmsNumber(const QString& ftoNumber)
{
    const QStringList parts = ftoNumber.split(QLatin1Char('-'));
    // `part` is 1-based and returns an empty string for a part that is not there, so "F1" alone
    // gives empty debit, credit and Ovra code. Parts beyond the fourth are ignored.
    const auto part = [&](int n) { return n <= parts.size() ? parts.at(n - 1).trimmed() : QString(); };
    PfmsNumber number{part(1), part(2), part(3), part(4)};
    // The credit is copied before the "POST" check clears it. "F1-D1-POST9" therefore gives credit
    // "" and Ovra code "POST9".
    if (parts.size() < 4)
        number.ovraCode = number.credit;
    if (textkey::same(number.credit.left(4), QStringLiteral("POST")))
        number.credit.clear();
    return number;
}

void runPfmsDetailsReport(AppContext& context, const QDate& from, const QDate& to, PfmsOrder order)
{
    // A From date after the To date leaves no moment between the bounds:
    // the report is empty, as for a period without PFMS FTOs.
    SqlConnection& connection = sharedConnection(context);
    report::ReportFile report(context.programFolder, QStringLiteral("PFMS_details.txt"));
    report.setHeader(pfmsHeader(from, to, order));
    connection.forEachRow(pfmsQuery(from, to, order), [&](const Row& r) {
        const PfmsNumber number = splitPfmsNumber(r.value(1).toString());
        // r.value(1) is the whole FTO number; only its first part is printed in the FTO number
        // field.
        report.addRow(dateColumn().line({r.value(0)}) + ftoNumberField(number.fto)
                      + restOfLine().line({number.debit, number.credit, number.ovraCode,
                                           report::amount(sqlvalue::money(r.value(2))), r.value(3), r.value(4),
                                           r.value(5), r.value(6), r.value(7), r.value(8)}));
    });
    report::showReport(context, report.commit());
}

} // namespace corvalis::reports
