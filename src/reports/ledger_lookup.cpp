/*
 * Builds a ledger report for one Meridal account or for a beneficiary-ID prefix. runLedgerLookup
 * trims the typed key and runs the statement from lookupQuery on the shared connection. Each row
 * is formatted through the shared ledgerLine layout into a ReportFile, which is then committed and
 * either shown or replaced by a message. The left join keeps payments that have no Finacle credit,
 * showing blank SOL ID and number for them.
 */
#include "reports/ledger_lookup.h"

#include "context/app_context.h"
#include "platform/sql_values.h"
#include "reports/report_support.h"
#include "report/report_writer.h"

namespace corvalis::reports {

using report::AmountForm;
using report::Column;
using report::Format;

namespace {

// The payments of the key with the Finacle credit of the same reference
// and account, if any; unprocessed ones first, as a missing date sorts.
Sql lookupQuery(LedgerKey kind, const QString& key)
{
    // A beneficiary ID is the beginning of a reference number, matched as
    // typed: the reference-number index serves the prefix.
    const QString which = kind == LedgerKey::MeridalAccount
        ? QStringLiteral("w.WorkerAccount = ?")
        : QStringLiteral("w.ReferenceNo LIKE ? ESCAPE '\\'");
    // For a beneficiary ID, the key is made literal for the ESCAPE clause and "%" is appended, so
    // any wildcard characters the user typed match only as themselves.
    const QVariant bound =
        kind == LedgerKey::MeridalAccount ? QVariant(key) : QVariant(sqlvalue::likeLiteral(key) + QStringLiteral("%"));
    return Sql(QStringLiteral("SELECT w.ProcessDate, coalesce(t.Sol_ID, ''), coalesce(t.FinacleNumber, ''),"
                              " w.WorkerAccount, w.ReferenceNo, w.pocode, w.Amount, w.Flag, w.RejectionReason"
                              " FROM dedaridiz.WorkerRecords w LEFT JOIN dedaridiz.FinacleTransactions t"
                              " ON t.ReferenceNo = w.ReferenceNo AND t.MeridalNo = w.WorkerAccount"
                              " WHERE %1 ORDER BY w.ProcessDate, w.ReferenceNo, w.rowid")
                   .arg(which),
               {bound});
}

const report::LineLayout& ledgerLine()
{
    // Built once and reused for every row. Reference No. and Rejection Reason are cut to 28
    // characters before trimming.
    static const report::LineLayout layout{
        Column::left(13, Format::Date), Column::left(9),  Column::left(11),
        Column::left(16),               Column::left(30).cutBeforeTrim(28),
        Column::left(15),               Column::money(10, AmountForm::Dotted),
        Column::blanks(2),              Column::left(7),  Column::unpadded().cutBeforeTrim(28)};
    return layout;
}

} // namespace

bool runLedgerLookup(AppContext& context, LedgerKey kind, const QString& typedKey, const QDate& asOn)
{
    // Blanks typed around the key are dropped, so " 123 " looks up 123.
    const QString key = typedKey.trimmed();
    report::ReportFile file(context.programFolder, QStringLiteral("Ledger_beneficiary.txt"));
    file.setHeader(report::headers::oneBlankLine(
        QStringLiteral("Ledger details according to ")
            + (kind == LedgerKey::MeridalAccount ? QStringLiteral("Account Number ") : QStringLiteral("Beneficiary ID "))
            + QStringLiteral(" as on   ") + sqlvalue::displayDate(asOn),
        report::rule(160),
        {QStringLiteral(" Processed | SOL ID | Finacle    | Meridal     | Reference No.              | Pocode           | Amount  | Status |  Rejection Reason"),
         QStringLiteral("  Date     |        |  Number    | Number      |                            |                  |         |        | ")}));
    sharedConnection(context).forEachRow(lookupQuery(kind, key), [&](const Row& r) {
        // Values follow the SELECT's column order. The amount goes through money and
        // report::amount for the dotted money column.
        file.addRow(ledgerLine().line({r.value(0), r.value(1), r.value(2), r.value(3), r.value(4), r.value(5),
                                       report::amount(sqlvalue::money(r.value(6))), r.value(7), r.value(8)}));
    });
    // Committed even when no row came, so the file is written either way; the row check only
    // chooses between the viewer and the message.
    const QString path = file.commit();
    if (!file.hasRows()) {
        context.prompter.info(QStringLiteral("No Account Number / Beneficiary found"));
        return false;
    }
    report::showReport(context, path);
    return true;
}

} // namespace corvalis::reports
