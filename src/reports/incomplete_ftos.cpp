#include "reports/incomplete_ftos.h"

#include "context/app_context.h"
#include "db/credential_shift.h"
#include "db/seals.h"
#include "context/settings.h"
#include "db/states.h"
#include "platform/money.h"
#include "platform/sql_values.h"
#include "platform/text_file.h"
#include "reports/report_support.h"
#include "report/report_writer.h"

#include <QDir>
#include <vector>

namespace corvalis::reports {

using report::AmountForm;
using report::Column;
using report::Format;

namespace {

// Every closed, untransmitted FTO of the master tray that has something to
// report, with its payments counted by outcome (null counts when it has no
// payment), its seal recomputed, whether it is incomplete and how many of
// its payments' seals no longer match. Only those rows come back: a clean
// FTO is settled on the server.
// Every payment of every such FTO is read once, for the little that decides
// whether its FTO is reported; the counts by outcome are taken again over
// the few FTOs reported. Grouping by rowid follows the order the headers
// are read in, so no temporary tree is built.
Sql closedFtoQuery(const QString& salt, IncompleteOrder order)
{
    const QString counted = QStringLiteral("CASE WHEN count(w.MsgSerial) = 0 THEN NULL ELSE sum(%1) END");
    const QString paid = QStringLiteral("w.Flag = 'P'");
    const QString returned = QStringLiteral("w.Flag <> 'P'");
    const QString open = QStringLiteral("w.MsgSerial IS NOT NULL AND ") + states::paymentOpen(QStringLiteral("w"));
    const auto nos = [&](const QString& when) {
        return counted.arg(QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END").arg(when));
    };
    const auto amount = [&](const QString& when) {
        return counted.arg(QStringLiteral("CASE WHEN %1 THEN w.Amount ELSE 0 END").arg(when));
    };
    // Counts that do not add up to the received number; an FTO without a
    // single payment row is incomplete when it should have some.
    const QString incomplete = QStringLiteral(
        "f.NumberRecd IS NOT NULL AND CASE WHEN count(w.MsgSerial) = 0 THEN f.NumberRecd > 0"
        " ELSE sum(CASE WHEN %1 OR %2 THEN 1 ELSE 0 END) <> f.NumberRecd END")
                                   .arg(paid, returned);
    const QString brokenPayments =
        QStringLiteral("sum(CASE WHEN w.UpdateChk IS NOT NULL AND w.UpdateChk <> %1 THEN 1 ELSE 0 END)")
            .arg(seals::workerSealExpression(QStringLiteral("w")));
    const QString ftoSeal = seals::ftoSealExpression(QStringLiteral("f"));
    const QString reported = QStringLiteral(
        "SELECT f.rowid AS id, %1 AS Incomplete, %2 AS BrokenPayments"
        " FROM dedaridiz.FilesReceived f"
        " LEFT JOIN dedaridiz.WorkerRecords w ON w.MsgSerial = f.MsgSerial"
        " WHERE %3 AND f.Flag = 'P'"
        " GROUP BY f.rowid"
        " HAVING Incomplete OR (f.UpdChk IS NOT NULL AND f.UpdChk <> %4) OR BrokenPayments > 0")
                                 .arg(incomplete, brokenPayments, states::ftoNotTransmitted(QStringLiteral("f")), ftoSeal);
    return Sql(QStringLiteral("WITH reported AS MATERIALIZED (%1)"
                              " SELECT f.Tdate, f.FTONumber, f.NumberRecd, f.AmountRecd, %2, %3, %4, %5, %6, %7,"
                              " f.DateUpd, f.MsgSerial, f.UpdChk, %8 AS UpdChkNew, f.cntrname, f.clerkname, f.Formno,"
                              " r.Incomplete, r.BrokenPayments"
                              " FROM reported r JOIN dedaridiz.FilesReceived f ON f.rowid = r.id"
                              " LEFT JOIN dedaridiz.WorkerRecords w ON w.MsgSerial = f.MsgSerial"
                              " GROUP BY f.rowid"
                              " ORDER BY %9, f.MsgSerial")
                   .arg(reported, nos(paid), amount(paid), nos(returned), amount(returned), nos(open), amount(open),
                        ftoSeal, incompleteOrderColumn(order)),
               {salt, salt, salt});
}

// The payments of one FTO whose stored seal no longer matches.
Sql brokenPaymentSealQuery(const QString& salt, const QString& serial)
{
    const QString seal = seals::workerSealExpression(QStringLiteral("w"));
    return Sql(QStringLiteral("SELECT w.ReferenceNo, w.WorkerName, w.pocode, w.Amount, w.Flag,"
                              " w.ProcessDate, w.RejectionReason, w.UpdateChk, w.WorkerAccount, w.Formno, %1"
                              " FROM dedaridiz.WorkerRecords w WHERE w.MsgSerial = ? AND w.UpdateChk IS NOT NULL"
                              " AND w.UpdateChk <> %1 ORDER BY w.ReferenceNo, w.rowid")
                   .arg(seal),
               {salt, serial, salt});
}

// A value in the text form the server hands back: money as its plain
// amount, everything else as stored; a null as nothing.
QString asText(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    return value.toString();
}

QString amountText(const QVariant& value)
{
    const auto amount = sqlvalue::money(value);
    return amount ? amount->plain() : QString();
}

const report::LineLayout& incompleteLine()
{
    static const report::LineLayout layout{
        Column::left(13, Format::Date),  Column::left(72),
        Column::right(5, Format::Count), Column::money(13, AmountForm::Plain),
        Column::right(5, Format::Count), Column::money(13, AmountForm::Plain),
        Column::right(5, Format::Count), Column::money(13, AmountForm::Plain),
        Column::right(5, Format::Count), Column::money(13, AmountForm::Plain),
        Column::blanks(2),               Column::unpadded(Format::Date)};
    return layout;
}

QStringList incompleteHeader(IncompleteOrder order, const QDate& asOn)
{
    return officeLineHeader(
        QStringLiteral("Incomplete Processed FTO's held up as on ") + sqlvalue::displayDate(asOn)
            + QStringLiteral(" Order By ") + ftoOrderWords(order),
        report::rule(143),
        {QStringLiteral(" Received  |                                                        |    Received      |  Accounted      |   Returned       |  Un Processed   |Processed | "),
         QStringLiteral("   Date    |         FTO Number                                     |------------------|-----------------|------------------|-----------------|  Date    | "),
         QStringLiteral("           |                                                        | Nos  |    Amount | Nos |     Amount| Nos |      Amount| Nos |     Amount|          |")},
        report::rule(143));
}

} // namespace

QString incompleteOrderColumn(IncompleteOrder order)
{
    switch (order) {
    case IncompleteOrder::ReceivedDate:
        return QStringLiteral("f.Tdate");
    case IncompleteOrder::FtoNumber:
        return QStringLiteral("f.FTONumber");
    case IncompleteOrder::ProcessedDate:
        return QStringLiteral("f.DateUpd");
    }
    return QStringLiteral("f.FTONumber");
}

QString discrepancyLine(const QStringList& values, int& length)
{
    QStringList fields;
    fields.reserve(values.size());
    for (QString value : values) {
        for (QChar& c : value)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                c = QLatin1Char(' ');
        fields.append(value.trimmed());
    }
    const QString line = fields.join(QLatin1Char(',')).trimmed();
    length = int(line.size());
    return encrypts(line, credentialShift, length);
}

void runIncompleteFtoReport(AppContext& context, IncompleteOrder order, const QDate& asOn)
{
    SqlConnection& connection = sharedConnection(context);
    const QString salt = context.setting(setting::sealSalt);

    report::ReportFile report(context.programFolder, QStringLiteral("Incomplete.txt"));
    report.setHeader(incompleteHeader(order, asOn));
    const QString discrepancyPath = QDir(context.programFolder).filePath(QStringLiteral("Nottransmite.txt"));
    TextFileWriter discrepancies(discrepancyPath);
    const auto writeDiscrepancy = [&](const QStringList& values) {
        discrepancies.writeLine(discrepancyLine(values, context.cryptLength));
    };

    // The rows are read whole first: the payments of an FTO are read after it.
    for (const Row& r : connection.rows(closedFtoQuery(salt, order))) {
        if (r.value(17).toBool()) {
            const auto money = [&](int column) { return report::amount(sqlvalue::money(r.value(column))); };
            report.addRow(incompleteLine().line({r.value(0), r.value(1), r.value(2), money(3), r.value(4), money(5),
                                                 r.value(6), money(7), r.value(8), money(9), r.value(10)}));
            continue;
        }
        const QString serial = r.value(11).toString();
        writeDiscrepancy({asText(r.value(0)), serial, asText(r.value(2)), amountText(r.value(3)), asText(r.value(10)),
                          asText(r.value(12)), asText(r.value(14)), asText(r.value(15)), asText(r.value(16)),
                          asText(r.value(1)), asText(r.value(13))});
        if (r.value(18).toLongLong() == 0)
            continue;
        connection.forEachRow(brokenPaymentSealQuery(salt, serial), [&](const Row& p) {
            writeDiscrepancy({asText(p.value(0)), asText(p.value(1)), asText(p.value(2)), amountText(p.value(3)),
                              asText(p.value(4)), asText(p.value(5)), asText(p.value(6)), asText(p.value(7)),
                              asText(p.value(8)), asText(p.value(9)), asText(p.value(10))});
        });
    }

    discrepancies.commit();
    const QString reportPath = report.commit();
    if (discrepancies.lineCount() > 0)
        context.prompter.info(QStringLiteral("There are some Critical Discrpancies. Send this ")
                              + QDir::toNativeSeparators(discrepancyPath) + QStringLiteral(" file to ")
                              + context.setting(setting::supportAddress) + QStringLiteral(" for solution....."));
    if (report.hasRows())
        context.prompter.info(QStringLiteral("Kindly run the Diagnostic Option under Tool menu to clear this issue....."));
    report::showReport(context, reportPath);
}

} // namespace corvalis::reports
