#include "reports/double_payments.h"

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

QString sortColumn(DoublePaymentOrder order)
{
    switch (order) {
    case DoublePaymentOrder::Account:
        return QStringLiteral("a.WorkerAccount");
    case DoublePaymentOrder::Reference:
        return QStringLiteral("a.ReferenceNo");
    case DoublePaymentOrder::FtoNumber:
        return textkey::key(QStringLiteral("h.FTONumber"));
    }
    return QStringLiteral("a.WorkerAccount");
}

// The references of one range paid more than once. References come from
// outside the tool: one is the same reference whatever its letter case and
// trailing blanks, as the server compared them. A reference found more than
// once, paid or not, is one found twice in either table or once in each, or
// one stored with a trailing blank, which may stand beside its other
// spellings: each table's references are read in their order from its
// reference index alone, so finding them needs no sort and no payment row.
// Only those few are then counted by the paid copies of their key ("+"
// keeps the flag's index, which nearly every payment matches, out of it),
// and the copies of the ones paid twice found through the reference (CROSS
// JOIN keeps the planner from reading every payment instead). A header kept
// both live and archived is taken once.
Sql doublePaymentQuery(DoublePaymentOrder order, const KeyRanges& references, int part)
{
    const QString range = references.condition(QStringLiteral("ReferenceNo"), part);
    const auto foundIn = [&](const QString& table) {
        return QStringLiteral("SELECT ReferenceNo FROM dedaridiz.%1 WHERE %2").arg(table, range);
    };
    const QString live = foundIn(QStringLiteral("WorkerRecords"));
    const QString archived = foundIn(QStringLiteral("WorkerRecords_archive"));
    const QString repeated =
        QStringLiteral(" GROUP BY ReferenceNo HAVING count(ReferenceNo) > 1 OR ReferenceNo GLOB '* '");
    const QString again = live + repeated + QStringLiteral(" UNION ") + archived + repeated
        + QStringLiteral(" UNION SELECT * FROM (") + live + QStringLiteral(" INTERSECT ") + archived
        + QStringLiteral(" ORDER BY 1)");
    // A reference that is no text (a damaged row's blob) is its own key.
    const QString keys = QStringLiteral("SELECT DISTINCT CASE WHEN typeof(ReferenceNo) = 'text'"
                                        " THEN rtrim(ReferenceNo, ' ') ELSE ReferenceNo END COLLATE NOCASE AS ReferenceNo"
                                        " FROM (%1)")
                             .arg(again);
    // Each payment of a key, found through the reference index: by the key
    // for a text, as it is for any other value.
    const auto ofKey = [](const QString& payment, const QString& key) {
        return QStringList{textkey::matches(payment, key),
                           QStringLiteral("typeof(%2) <> 'text' AND %1 = %2").arg(payment, key)};
    };
    QStringList paidCopies;
    for (const QString& table : {QStringLiteral("WorkerRecords"), QStringLiteral("WorkerRecords_archive")})
        for (const QString& found : ofKey(QStringLiteral("p.ReferenceNo"), QStringLiteral("c.ReferenceNo")))
            paidCopies << QStringLiteral("(SELECT count(*) FROM dedaridiz.%1 p WHERE %2 AND +p.Flag = 'P')")
                              .arg(table, found);
    const QString twice =
        QStringLiteral("SELECT ReferenceNo FROM (%1) c WHERE %2 > 1").arg(keys, paidCopies.join(QStringLiteral(" + ")));
    QStringList found;
    for (const QString& condition : ofKey(QStringLiteral("w.ReferenceNo"), QStringLiteral("b.ReferenceNo")))
        found << QStringLiteral("SELECT w.MsgSerial, w.ReferenceNo, w.pocode, w.ProcessDate, w.WorkerAccount,"
                                " w.WorkerName, w.Amount, b.ReferenceNo AS k FROM twice b"
                                " CROSS JOIN dedaridiz.%1 w ON %2")
                     .arg(QStringLiteral("%1"), condition);
    const QString payments = found.join(QStringLiteral(" UNION ALL "));
    const QString header = QStringLiteral("SELECT %1 AS FTONumber, MsgSerial FROM dedaridiz.%2"
                                          " WHERE MsgSerial IN (SELECT MsgSerial FROM a)")
                               .arg(textkey::key(QStringLiteral("FTONumber")));
    QVariantList binds;
    for (int select = 0; select < 4; ++select)
        binds << references.binds(part);
    return Sql(QStringLiteral("WITH twice AS MATERIALIZED (%4),"
                              " a AS MATERIALIZED (%1 UNION ALL %2)"
                              " SELECT a.ReferenceNo, a.pocode, a.ProcessDate, a.WorkerAccount, a.WorkerName,"
                              " a.Amount, h.FTONumber"
                              " FROM a JOIN (%5 UNION %6) h"
                              " ON h.MsgSerial = a.MsgSerial"
                              " ORDER BY a.k, %3, h.FTONumber COLLATE NOCASE, a.MsgSerial, a.ProcessDate")
                   .arg(payments.arg(QStringLiteral("WorkerRecords")),
                        payments.arg(QStringLiteral("WorkerRecords_archive")), sortColumn(order), twice,
                        header.arg(QStringLiteral("FilesReceived")), header.arg(QStringLiteral("FilesReceived_archive"))),
               binds);
}

const report::LineLayout& doublePaymentLine()
{
    static const report::LineLayout layout{
        Column::left(32).cutBeforeTrim(30), Column::left(16),
        Column::left(13, Format::Date),     Column::left(13).cutBeforeTrim(12),
        Column::left(32).cutBeforeTrim(30), Column::money(10, AmountForm::Dotted),
        Column::blanks(2),                  Column::unpadded()};
    return layout;
}

const QString doublePaymentRule = report::rule(166);

QStringList doublePaymentHeader(DoublePaymentOrder order, const QDate& asOn)
{
    return officeLineHeader(
        QStringLiteral("Double payment made on FTO as on ") + sqlvalue::displayDate(asOn)
            + QStringLiteral(" Order By ") + doublePaymentOrderWords(order),
        doublePaymentRule,
        {QStringLiteral(" Reference Number              | Pocode        | Processed |Meridal     |         Holder Name            | Amount   |          FTONumber        "),
         QStringLiteral("                               |               |   Date    |Account No. |                                |          |                              ")},
        doublePaymentRule);
}

} // namespace

QString doublePaymentOrderWords(DoublePaymentOrder order)
{
    switch (order) {
    case DoublePaymentOrder::Account:
        return QStringLiteral("Account Numberwise");
    case DoublePaymentOrder::Reference:
        return QStringLiteral("Reference Numberwise");
    case DoublePaymentOrder::FtoNumber:
        return QStringLiteral("FTONumberwise");
    }
    return {};
}

void runDoublePaymentReport(AppContext& context, DoublePaymentOrder order, const QDate& asOn, int parts)
{
    SqlConnection& connection = sharedConnection(context);
    // Every payment's reference is grouped: the references are cut into
    // ranges read side by side, each range's lines following the one
    // before it as the reference order demands.
    const KeyRanges references = paymentKeyRanges(connection, QStringLiteral("ReferenceNo"), std::nullopt, parts);
    const auto ranges = readPartsInParallel(connection, references.count(), [&](SqlConnection& reader, int part) {
        return reader.rows(doublePaymentQuery(order, references, part));
    });
    report::ReportFile report(context.programFolder, QStringLiteral("DuplicatePayment.txt"));
    report.setHeader(doublePaymentHeader(order, asOn));
    for (const std::vector<Row>& rows : ranges)
        for (const Row& r : rows)
            report.addRow(doublePaymentLine().line({r.value(0), r.value(1), r.value(2), r.value(3), r.value(4),
                                                    report::amount(sqlvalue::money(r.value(5))), r.value(6)}));
    report.addTotals({doublePaymentRule});
    report::showReport(context, report.commit());
}

} // namespace corvalis::reports
