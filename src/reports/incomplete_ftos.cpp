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
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvalis::reports {

using report::AmountForm;
using report::Column;
using report::Format;

namespace {

// What decides whether a closed, untransmitted FTO of the master tray is
// reported: its header's side is judged by the server as the header is read,
// its payments are tallied apart.
struct FtoTally {
    qint64 id = 0;
    bool received = false;          // NumberRecd is known
    bool owed = false;              // NumberRecd > 0
    std::optional<qint64> expected; // NumberRecd when it is a whole number
    bool sealBroken = false;
    qint64 payments = 0;
    qint64 accounted = 0; // paid or returned
    qint64 brokenPayments = 0;

    // Counts that do not add up to the received number; an FTO without a
    // single payment row is incomplete when it should have some.
    bool incomplete() const
    {
        if (!received)
            return false;
        return payments == 0 ? owed : expected != accounted;
    }
    // A clean FTO is settled on the server.
    bool reported() const { return incomplete() || sealBroken || brokenPayments > 0; }
};

Sql closedFtoHeaderQuery(const QString& salt)
{
    return Sql(QStringLiteral("SELECT f.rowid, f.MsgSerial, f.NumberRecd IS NOT NULL, f.NumberRecd > 0,"
                              " CASE WHEN typeof(f.NumberRecd) = 'integer' THEN f.NumberRecd END,"
                              " f.UpdChk IS NOT NULL AND f.UpdChk <> %1"
                              " FROM dedaridiz.FilesReceived f WHERE %2 AND f.Flag = 'P'")
                   .arg(seals::ftoSealExpression(QStringLiteral("f")), states::ftoNotTransmitted(QStringLiteral("f"))),
               {salt});
}

// Every payment once, in the order it is stored: one pass over the table
// costs far less than a look-up and a row read for each payment. The
// payments of an FTO lie together, so its serial is looked up once.
Sql paymentCheckQuery(const QString& salt)
{
    return Sql(QStringLiteral("SELECT w.MsgSerial, w.Flag IS NOT NULL,"
                              " w.UpdateChk IS NOT NULL AND w.UpdateChk <> %1"
                              " FROM dedaridiz.WorkerRecords w NOT INDEXED")
                   .arg(seals::workerSealExpression(QStringLiteral("w"))),
               {salt});
}

// A serial as the join compares it: its bytes, and whether they are text.
// The key is written into a buffer kept from row to row.
void readSerialKey(const RawRow& row, int column, std::string& key)
{
    const QByteArrayView bytes = row.utf8(column);
    key.assign(bytes.data(), size_t(bytes.size()));
    key.push_back(row.isText(column) ? 't' : 'b');
}

// The payments of the FTOs to check, each FTO's found through the index:
// cheaper than reading every payment once those FTOs hold few of them.
void tallyByFto(SqlConnection& connection, const QString& salt, std::vector<FtoTally>& tallies)
{
    std::unordered_map<qint64, FtoTally*> byId;
    byId.reserve(tallies.size());
    for (FtoTally& tally : tallies)
        byId.emplace(tally.id, &tally);
    connection.forEachRawRow(
        Sql(QStringLiteral("SELECT f.rowid, count(w.MsgSerial), sum(w.Flag IS NOT NULL),"
                           " sum(w.UpdateChk IS NOT NULL AND w.UpdateChk <> %1)"
                           " FROM dedaridiz.FilesReceived f JOIN dedaridiz.WorkerRecords w ON w.MsgSerial = f.MsgSerial"
                           " WHERE %2 AND f.Flag = 'P' GROUP BY f.rowid")
                .arg(seals::workerSealExpression(QStringLiteral("w")), states::ftoNotTransmitted(QStringLiteral("f"))),
            {salt}),
        [&](const RawRow& r) {
            const auto found = byId.find(r.integer(0));
            if (found == byId.end())
                return;
            found->second->payments = r.integer(1);
            found->second->accounted = r.integer(2);
            found->second->brokenPayments = r.integer(3);
        });
}

// Every payment once, in stored order, each tallied to its FTO when it is
// one to check.
void tallyEveryPayment(SqlConnection& connection, const QString& salt, std::vector<FtoTally>& tallies,
                       std::vector<std::string>& serials)
{
    std::unordered_map<std::string, FtoTally*> bySerial;
    bySerial.reserve(serials.size());
    for (size_t i = 0; i < serials.size(); ++i)
        bySerial.emplace(std::move(serials[i]), &tallies[i]);
    serials = {};

    std::string serial, lastSerial;
    FtoTally* current = nullptr;
    connection.forEachRawRow(paymentCheckQuery(salt), [&](const RawRow& r) {
        if (r.isNull(0))
            return;
        readSerialKey(r, 0, serial);
        if (serial != lastSerial) {
            const auto found = bySerial.find(serial);
            current = found == bySerial.end() ? nullptr : found->second;
            std::swap(serial, lastSerial);
        }
        if (!current)
            return;
        ++current->payments;
        current->accounted += r.integer(1);
        current->brokenPayments += r.integer(2);
    });
}

// Reading every payment pays off when the FTOs to check hold a good share of
// the payments; on a site where most FTOs went out long ago, a look-up per
// FTO reads far less. Rowids stand for the table's size: never fewer.
bool readEveryPayment(SqlConnection& connection, const std::vector<FtoTally>& tallies, PaymentRead read)
{
    if (read != PaymentRead::Chosen)
        return read == PaymentRead::EveryPayment;
    qint64 expected = 0;
    for (const FtoTally& tally : tallies)
        expected += tally.expected.value_or(0);
    const qint64 stored = connection.scalar(Sql("SELECT max(rowid) FROM dedaridiz.WorkerRecords")).toLongLong();
    return expected * 2 >= stored;
}

std::vector<FtoTally> tallyClosedFtos(SqlConnection& connection, const QString& salt, PaymentRead read)
{
    std::vector<FtoTally> tallies;
    std::vector<std::string> serials;
    connection.forEachRawRow(closedFtoHeaderQuery(salt), [&](const RawRow& r) {
        FtoTally tally;
        tally.id = r.integer(0);
        tally.received = r.integer(2) != 0;
        tally.owed = r.integer(3) != 0;
        if (!r.isNull(4))
            tally.expected = r.integer(4);
        tally.sealBroken = r.integer(5) != 0;
        readSerialKey(r, 1, serials.emplace_back());
        tallies.push_back(tally);
    });
    if (readEveryPayment(connection, tallies, read))
        tallyEveryPayment(connection, salt, tallies, serials);
    else
        tallyByFto(connection, salt, tallies);
    return tallies;
}

// The reported FTOs with their payments counted by outcome (null counts
// when it has no payment) and their seal recomputed. The counts are taken
// over the few FTOs reported only.
Sql closedFtoQuery(const QString& salt, IncompleteOrder order, const std::vector<FtoTally>& tallies)
{
    std::vector<Row> reported;
    for (const FtoTally& tally : tallies)
        if (tally.reported())
            reported.push_back({tally.id, tally.incomplete(), tally.brokenPayments});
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
    return Sql(QStringLiteral("WITH reported AS MATERIALIZED (SELECT json_extract(value, '$[0]') AS id,"
                              " json_extract(value, '$[1]') AS Incomplete, json_extract(value, '$[2]') AS BrokenPayments"
                              " FROM json_each(?))"
                              " SELECT f.Tdate, f.FTONumber, f.NumberRecd, f.AmountRecd, %1, %2, %3, %4, %5, %6,"
                              " f.DateUpd, f.MsgSerial, f.UpdChk, %7 AS UpdChkNew, f.cntrname, f.clerkname, f.Formno,"
                              " r.Incomplete, r.BrokenPayments"
                              " FROM reported r JOIN dedaridiz.FilesReceived f ON f.rowid = r.id"
                              " LEFT JOIN dedaridiz.WorkerRecords w ON w.MsgSerial = f.MsgSerial"
                              " GROUP BY f.rowid"
                              " ORDER BY %8, f.MsgSerial")
                   .arg(nos(paid), amount(paid), nos(returned), amount(returned), nos(open), amount(open),
                        seals::ftoSealExpression(QStringLiteral("f")), incompleteOrderColumn(order)),
               {boundRows(reported), salt});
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

void runIncompleteFtoReport(AppContext& context, IncompleteOrder order, const QDate& asOn, PaymentRead read)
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
    for (const Row& r : connection.rows(closedFtoQuery(salt, order, tallyClosedFtos(connection, salt, read)))) {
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
