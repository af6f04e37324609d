/*
 * Writes "dazodupdate.txt" from received FTOs not yet updated (UpdChk and DateUpd null) that have
 * at least one payment in a mapped office that is unnumbered, open, unsealed and unrejected. For
 * each such FTO it lists every payment in a mapped office under a repeated heading and closes the
 * group with a count and total. The query orders rows so that each MsgSerial's payments are
 * contiguous, and the loop opens and closes groups when the serial changes. With no rows the user
 * is told, nothing is committed, and false is returned.
 */
#include "reports/received_data.h"

#include "context/app_context.h"
#include "db/states.h"
#include "db/text_keys.h"
#include "platform/sql_values.h"
#include "reports/report_support.h"
#include "report/report_writer.h"

namespace corvalis::reports {

using report::AmountForm;
using report::Column;

namespace {

// The payment `payment` belongs to an office with a SOL ID, its office
// code compared without regard to case and trailing blanks. Asked of each
// payment the FTO leads to, so the office list is never the outer loop.
QString inMappedOffice(const QString& payment)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM dedaridiz.Poinfo p WHERE %1 AND p.Sol_id IS NOT NULL)")
        .arg(textkey::matches(QStringLiteral("p.Pocode"), QStringLiteral("rtrim(%1.pocode, ' ')").arg(payment)));
}

// Every payment in a mapped office of the FTOs that qualify, FTO by FTO in
// FTO number order, each FTO's payments by office and account.
const Sql& receivedPaymentsQuery()
{
    // The listed payments `w` need only be in a mapped office; the state and rejection conditions
    // apply to `o`, which only decides whether the FTO qualifies. Sorting by MsgSerial after
    // FTONumber keeps two messages that share an FTO number in separate, contiguous runs, and the
    // grouping loop relies on that.
    static const Sql query(QStringLiteral(
        "SELECT f.MsgSerial, w.pocode, w.WorkerAccount, w.Amount"
        " FROM dedaridiz.FilesReceived f"
        " JOIN dedaridiz.WorkerRecords w ON w.MsgSerial = f.MsgSerial"
        " WHERE f.UpdChk IS NULL AND f.DateUpd IS NULL AND %4"
        " AND EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords o"
        "  WHERE o.MsgSerial = f.MsgSerial AND %1 AND %2 AND %3"
        "  AND o.RejectionReason IS NULL AND %5)"
        " ORDER BY f.FTONumber, f.MsgSerial, %6, w.WorkerAccount")
                               .arg(states::paymentUnnumbered(QStringLiteral("o")), states::paymentOpen(QStringLiteral("o")),
                                    states::paymentUnsealed(QStringLiteral("o")), inMappedOffice(QStringLiteral("w")),
                                    inMappedOffice(QStringLiteral("o")), textkey::key(QStringLiteral("w.pocode"))));
    return query;
}

const QStringList& ftoHeading()
{
    static const QStringList heading{QString(),
                                     QStringLiteral("Dazod Data received for CBS Offices "),
                                     report::rule(47),
                                     QStringLiteral(" Meridal            Account          Amount   "),
                                     QStringLiteral(" Code                Number              "),
                                     report::rule(47)};
    return heading;
}

const report::LineLayout& paymentLine()
{
    // The closing line reuses this layout: an empty code column, the count in the account column,
    // and the total in the amount column.
    static const report::LineLayout layout{Column::left(16), Column::right(14), Column::money(15, AmountForm::Plain)};
    return layout;
}

QStringList closing(const report::Tally& tally)
{
    return report::betweenRules(report::rule(47),
                                {paymentLine().line({QString(), tally.count, report::amount(tally.total)})});
}

} // namespace

bool runReceivedDataReport(AppContext& context)
{
    report::ReportFile file(context.programFolder, QStringLiteral("dazodupdate.txt"));
    // Holds the MsgSerial of the group being written; it stays empty until the first row arrives.
    QString currentFto;
    report::Tally tally;
    sharedConnection(context).forEachRow(receivedPaymentsQuery(), [&](const Row& r) {
        const QString serial = r.value(0).toString();
        if (serial != currentFto) {
            // The first row has no earlier group to close.
            if (!currentFto.isEmpty())
                file.endGroup(closing(tally));
            currentFto = serial;
            // The tally restarts for each FTO, so each closing block counts only that FTO's
            // payments.
            tally = {};
            file.startGroup(ftoHeading());
        }
        const auto amount = sqlvalue::money(r.value(3));
        file.addRow(paymentLine().line({r.value(1), r.value(2), report::amount(amount)}));
        tally.add(amount);
    });
    // Returns without committing, unlike the credits reports, which commit an empty file.
    if (!file.hasRows()) {
        context.prompter.info(QStringLiteral("No Data received for CBS offices for processing..."),
                              QStringLiteral("Export NIC Data"));
        return false;
    }
    // The last group sees no later serial change, so it is closed here before the commit.
    file.endGroup(closing(tally));
    report::showReport(context, file.commit());
    return true;
}

} // namespace corvalis::reports
