/*
 * Finds and reports payments that name an old FTO number, the mark of a re-generated payment, in
 * two trays: a master and a backup pair of FTO-header and payment tables. regeneratedFtosToTrack
 * lists the unextracted FTOs holding such payments for a chooser. The serial picked there goes to
 * runRegeneratedFtoStatus, which lists that FTO's payments from the first tray holding it.
 * runRegeneratedFtoSummary groups the open re-generated payments of the master tray per FTO. The
 * `regenerated` condition and the line layouts are shared, and the layouts are built once, on
 * first use.
 */
#include "reports/regenerated_ftos.h"

#include "context/app_context.h"
#include "db/states.h"
#include "db/text_keys.h"
#include "platform/sql_values.h"
#include "reports/report_support.h"
#include "report/report_writer.h"

#include <QHash>

namespace corvalis::reports {

using report::AmountForm;
using report::Column;
using report::Format;

namespace {

// A payment is re-generated when it names the FTO it failed in before
// (blanks alone name none).
const QString regenerated =
    QStringLiteral("w.OldFTONumber IS NOT NULL AND %1 <> ''").arg(textkey::key(QStringLiteral("w.OldFTONumber")));

// One tray: the table of FTO headers and the table of their payments, joined by MsgSerial.
struct Tray {
    QString headers;
    QString payments;
};
// The master tray comes first and the backup second: the status report searches in this order, and
// the tracking query tags each tray by this position.
const Tray trays[] = {{QStringLiteral("FilesReceived"), QStringLiteral("WorkerRecords")},
                      {QStringLiteral("FilesReceivedback"), QStringLiteral("WorkerRecordsback")}};

Sql trackableFtoQuery()
{
    // Builds one tray's SELECT, tagged with the tray's position; the payments are aliased w
    // because `regenerated` names w.OldFTONumber.
    const auto select = [](const Tray& tray, int order) {
        return QStringLiteral("SELECT %1 AS Tray, f.MsgSerial, f.FTONumber FROM dedaridiz.%2 f WHERE f.DateUpd IS NULL"
                              " AND EXISTS (SELECT 1 FROM dedaridiz.%3 w WHERE w.MsgSerial = f.MsgSerial AND %4)")
            .arg(order)
            .arg(tray.headers, tray.payments, regenerated);
    };
    // UNION ALL keeps a serial found in both trays twice, and ordering on the tag first puts every
    // master FTO before any backup one.
    return Sql(select(trays[0], 0) + QStringLiteral(" UNION ALL ") + select(trays[1], 1)
               + QStringLiteral(" ORDER BY Tray, FTONumber, MsgSerial"));
}

// The first printed line of a payment: office name cut to 20 in a 22-wide column, account in 14,
// worker name cut to 25 in 27, amount with two decimals in 12, two blanks, then the old FTO number
// up to 80 characters.
const report::LineLayout& paymentFirstLine()
{
    static const report::LineLayout layout{Column::left(22).cut(20), Column::left(14), Column::left(27).cut(25),
                                           Column::money(12, AmountForm::Fixed2), Column::blanks(2),
                                           Column::unpadded().cut(80)};
    return layout;
}

// The second line pairs with the first as the two heading lines do: the date under the office
// name, the reference number under the worker name and the old reference number under the old FTO
// number.
const report::LineLayout& paymentSecondLine()
{
    static const report::LineLayout layout{Column::left(22), Column::blanks(14), Column::left(27).cut(25),
                                           Column::blanks(13), Column::unpadded()};
    return layout;
}

const report::RecordLayout& paymentRecord()
{
    static const report::RecordLayout record{paymentFirstLine(), paymentSecondLine()};
    return record;
}

// Received date, FTO number cut to 70, old FTO number cut to 35, the count right-aligned in 5 and
// the plain sum in 13.
const report::LineLayout& summaryLine()
{
    static const report::LineLayout layout{Column::left(13, Format::Date), Column::left(72).cut(70),
                                           Column::left(37).cut(35), Column::right(5, Format::Count),
                                           Column::money(13, AmountForm::Plain)};
    return layout;
}

} // namespace

// Numbers are trimmed and counted in a first pass, because a label can only be chosen once every
// number has been seen. Example: "A1" in both trays with serials S1 and S2 gives "A1  (S1)" and
// "A1  (S2)"; a lone "B2" stays "B2".
std::vector<RegeneratedFto> regeneratedFtosToTrack(AppContext& context)
{
    std::vector<RegeneratedFto> ftos;
    QHash<QString, int> uses;
    for (const Row& r : sharedConnection(context).rows(trackableFtoQuery())) {
        ftos.push_back({r.value(1).toString(), r.value(2).toString().trimmed(), {}});
        ++uses[ftos.back().ftoNumber];
    }
    for (RegeneratedFto& fto : ftos)
        fto.label = uses.value(fto.ftoNumber) > 1 ? fto.ftoNumber + QStringLiteral("  (") + fto.msgSerial
                                                        + QStringLiteral(")")
                                                  : fto.ftoNumber;
    // The empty list is still returned after the message, so the caller has nothing to offer.
    if (ftos.empty())
        context.prompter.info(QStringLiteral("No Re-generated FTOs received for processing ...       "),
                              titles::dataTransfer);
    return ftos;
}

bool runRegeneratedFtoStatus(AppContext& context, const QString& msgSerial)
{
    SqlConnection& connection = sharedConnection(context);
    // An empty converted serial skips both lookups, so the function returns false.
    const QString serial = sqlvalue::guid(msgSerial);
    // The master tray first; the backup tray only when the FTO is not there.
    const Tray* found = nullptr;
    // The loop visits both trays, but once a tray is found the test stops at !found, so the master
    // tray wins when the FTO is in both.
    for (const Tray& tray : trays)
        if (!found && !serial.isEmpty()
            && connection.hasRow(Sql(QStringLiteral("SELECT 1 FROM dedaridiz.%1 WHERE MsgSerial = ?").arg(tray.headers),
                                     {serial})))
            found = &tray;
    if (!found)
        return false;

    report::ReportFile file(context.programFolder, QStringLiteral("Regeneratedftostatus.txt"));
    file.setHeader({QString(), report::rule(149),
                    QStringLiteral(" Post Office Name |  Account No.  | Worker's Name &           |    Amount  |  Old FTO Number                                               "),
                    QStringLiteral("   Date           |               | Reference No.             |            |  Old Reference No   "),
                    report::rule(149)});
    // Only the payments of the tray holding the header are read, ordered by reference number.
    connection.forEachRow(
        Sql(QStringLiteral("SELECT w.Poname, w.WorkerAccount, w.WorkerName, w.Amount, w.OldFTONumber, w.TransDate,"
                           " w.ReferenceNo, w.OldReferenceNo FROM dedaridiz.%1 w WHERE w.MsgSerial = ?"
                           " ORDER BY w.ReferenceNo")
                .arg(found->payments),
            {serial}),
        [&](const Row& r) {
            file.addRecord(paymentRecord(), {r.value(0), r.value(1), r.value(2), report::amount(sqlvalue::money(r.value(3))),
                                             r.value(4), r.value(5), r.value(6), r.value(7)});
        });
    // An FTO with no payment rows returns false before commit and shows no message.
    if (!file.hasRows())
        return false;
    // The totals block is two empty lines; this report prints no sum.
    file.addTotals({QString(), QString()});
    report::showReport(context, file.commit());
    return true;
}

void runRegeneratedFtoSummary(AppContext& context, const QDate& asOn)
{
    report::ReportFile file(context.programFolder, QStringLiteral("RegeneratedFTOs.txt"));
    // asOn enters only the title; the query below takes open payments of any date.
    file.setHeader(
        {QString(),
         QStringLiteral("Re-generated FTOs received for processing  as on ") + sqlvalue::displayDate(asOn),
         report::rule(144),
         QStringLiteral(" Received  |                                                                     |      Old FTO Number                      |    Received      |"),
         QStringLiteral("   Date    |         FTO Number                                                  |                                          |------------------| "),
         QStringLiteral("           |                                                                     |                                          | Nos  |    Amount |"),
         report::rule(145)});
    // Open re-generated payments of the master tray, grouped per FTO and old
    // FTO number, of FTOs not closed or not yet extracted. The open payments
    // lead, few beside those FTOs, each joined to its FTO by the key.
    sharedConnection(context).forEachRow(
        Sql(QStringLiteral("SELECT f.Tdate, f.FTONumber, %2 AS old, count(w.OldFTONumber), exact_sum(w.Amount)"
                           " FROM dedaridiz.WorkerRecords w CROSS JOIN dedaridiz.FilesReceived f ON f.MsgSerial = w.MsgSerial"
                           " WHERE (%4 OR f.DateUpd IS NULL) AND %5 AND %1"
                           " GROUP BY f.MsgSerial, %3 ORDER BY f.FTONumber, %3, f.MsgSerial")
                .arg(regenerated, textkey::spelling(QStringLiteral("w.OldFTONumber")),
                     textkey::key(QStringLiteral("w.OldFTONumber")), states::ftoUnflagged(QStringLiteral("f")),
                     states::paymentOpen(QStringLiteral("w")))),
        [&](const Row& r) {
            // One line per group: the header's date and FTO number, the old FTO number as
            // textkey::spelling gives it, and the group's count and sum. Old numbers that share
            // one text key form one group.
            file.addRow(summaryLine().line(
                {r.value(0), r.value(1), r.value(2), r.value(3), report::amount(sqlvalue::moneyTotal(r.value(4)))}));
        });
    // The file is committed and shown even when no group was found.
    report::showReport(context, file.commit());
}

} // namespace corvalis::reports
