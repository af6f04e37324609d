/*
 * Builds and shows "ftostatus.txt" for four search windows: the FTO headers found by a serial or
 * by a piece of an FTO number, each with a status, then the matching payments, each with its own
 * status. runFtoStatusReport drives it. It checks the key and reads every FTO line of the live and
 * back trays first, collecting the serials of FTOs not processed. It then picks which payments to
 * list, possibly through the caller's chooser, and writes the FTO lines, an optional total and the
 * payments as one group. ftoQuery and paymentQuery merge both trays, so a row identical in both
 * prints once. The fto_status functions turn facts read from a row into status text, and Variant
 * holds the widths and texts by which the windows' reports differ.
 */
#include "reports/fto_status.h"

#include "context/actions.h"
#include "context/app_context.h"
#include "db/seals.h"
#include "db/text_keys.h"
#include "context/settings.h"
#include "platform/sql_values.h"
#include "reports/report_support.h"
#include "report/report_writer.h"

#include <QHash>
#include <QSet>

namespace corvalis::reports {

using report::AmountForm;
using report::Column;
using report::Format;
using report::LineLayout;

namespace fto_status {

// The checks run in a fixed order, so a differing seal shows "***" even on a fully processed FTO,
// and "FTO Helpup" is left for an FTO touched but not transmitted.
QString ftoStatus(const FtoFacts& facts)
{
    if (facts.sealDiffers)
        return QStringLiteral("***");
    if (facts.transmitted)
        return QStringLiteral("Processed fully");
    if (!facts.touched)
        return QStringLiteral("Not processed");
    return QStringLiteral("FTO Helpup");
}

// True only when both facts are unset; runFtoStatusReport collects such FTOs' serials before it
// reads any payment.
bool ftoNotProcessed(const FtoFacts& facts) { return !facts.transmitted && !facts.touched; }

// Same precedence as ftoStatus: seal, then the FTO not processed, then an incomplete row, and only
// then the flag; an unknown or empty flag yields the empty string QHash::value returns for a
// missing key.
QString paymentStatus(const PaymentFacts& facts, const QString& notProcessedText)
{
    if (facts.sealDiffers)
        return QStringLiteral("***");
    if (facts.ftoNotProcessed)
        return notProcessedText;
    if (facts.incomplete)
        return QStringLiteral("Incomplete Process");
    static const QHash<QString, QString> byFlag = {
        {QStringLiteral("P"), QStringLiteral("Processed")},
        {QStringLiteral("R"), QStringLiteral("Invalid Meridal Code")},
        {QStringLiteral("I"), QStringLiteral("Invalid Account Number")},
        {QStringLiteral("D"), QStringLiteral("Duplicate")},
        {QStringLiteral("M"), QStringLiteral("Manual Payment")},
    };
    // Exact: a lower-case flag is none of these.
    return byFlag.value(facts.flag);
}

} // namespace fto_status

namespace {

// How the report of one window differs from the others.
struct Variant {
    // Widths given to report::rule for the lines above and below the FTO column headings.
    int ruleAboveFtoHeadings;
    int ruleBelowFtoHeadings;
    bool widerFtoNumberHeading; // one blank wider, with the wider account column
    // Only the bank statement search sets this.
    bool printsTotal;
    // Either 14 or 20; paymentHeadings picks its wider form only at exactly 20.
    int accountWidth;
    // The FTO number search's text starts with a blank.
    QString notProcessedText;
};

// Values in the order of Variant's fields; for example, ByBankStatement draws a 139 rule above the
// FTO headings and a 140 rule below, prints the total and keeps the 14-wide account column.
Variant variantOf(FtoSearch search)
{
    switch (search) {
    case FtoSearch::BySerial:
        return {144, 144, false, false, 14, QStringLiteral("Not Processed")};
    case FtoSearch::ByFtoNumber:
        return {140, 140, true, false, 20, QStringLiteral(" Not Processed")};
    case FtoSearch::ByBankStatement:
        return {139, 140, false, true, 14, QStringLiteral("Not Processed")};
    case FtoSearch::ByPfmsBankStatement:
        return {104, 103, false, false, 14, QStringLiteral("Not Processed")};
    }
    return {};
}

// The title carries today's date, and the three heading lines sit between rules whose widths the
// variant sets.
QStringList ftoHeadings(const Variant& v, const QString& today)
{
    const QStringList columns =
        v.widerFtoNumberHeading
            ? QStringList{QStringLiteral(" Received  |                                                                                |    Received      |  Updated    |    Status   "),
                          QStringLiteral("   Date    |         FTO Number                                                             |------------------|   Date      |             "),
                          QStringLiteral("           |                                                                                | Nos  |    Amount |             |            ")}
            : QStringList{QStringLiteral(" Received  |                                                                               |    Received      |  Updated    |    Status   "),
                          QStringLiteral("   Date    |         FTO Number                                                            |------------------|   Date      |             "),
                          QStringLiteral("           |                                                                               | Nos  |    Amount |             |            ")};
    return officeLineHeader(QStringLiteral("FTO Status as on ") + today, report::rule(v.ruleAboveFtoHeadings), columns,
                            report::rule(v.ruleBelowFtoHeadings));
}

// Headings of the payment group: a blank line, a 118 rule, the column lines and a 116 rule.
QStringList paymentHeadings(const Variant& v)
{
    const QStringList columns =
        v.accountWidth == 20
            ? QStringList{QStringLiteral(" Post Office Name       |  Account No.         | Worker's Name &              | Amount     | Status                    "),
                          QStringLiteral("   Date                 |                      | Reference No.                |            |     ")}
            : QStringList{QStringLiteral(" Post Office Name       |  Account No.  | Worker's Name &              | Amount     | Status                    "),
                          QStringLiteral("   Date                 |               | Reference No.                |            |     ")};
    QStringList lines{QString(), report::rule(118)};
    lines += columns;
    lines += report::rule(116);
    return lines;
}

// The columns before the amount take 13 + 80 + 5 = 98 characters, which the total line matches.
const LineLayout& ftoLine()
{
    static const LineLayout layout{Column::left(13, Format::Date),         Column::left(80),
                                   Column::right(5, Format::Count),        Column::money(13, AmountForm::Plain),
                                   Column::right(13, Format::Date),        Column::blanks(2),
                                   Column::unpadded()};
    return layout;
}

// Built on each call rather than kept static, because the account width depends on the variant.
LineLayout paymentFirstLine(int accountWidth)
{
    // The status follows the two blanks as it is: one of its texts starts
    // with a blank of its own.
    return LineLayout{Column::left(27).cut(25), Column::left(accountWidth), Column::left(27).cut(25),
                      Column::money(15, AmountForm::Plain), Column::blanks(2)};
}

// The 41 blanks are the 27-wide office column plus a 14-wide account column; the reference number
// follows, cut to 25.
const LineLayout& paymentSecondLine()
{
    static const LineLayout layout{Column::blanks(41), Column::unpadded().cut(25)};
    return layout;
}

// The key of the FTO query of each search; the ReferenceNo-free condition
// over a header row `f`.
struct Condition {
    // Text with '?' placeholders, used inside a query that names the header row f or the payment
    // row w.
    QString sql;
    // Values for those placeholders, in order; the queries splice them after the salt bound for
    // each tray.
    QVariantList binds;
};

// For BySerial the key is already the guid form made in runFtoStatusReport and is compared
// exactly; any other search with key "1234" binds "%1234%".
Condition ftoCondition(FtoSearch search, const QString& key)
{
    if (search == FtoSearch::BySerial)
        return {QStringLiteral("f.MsgSerial = ?"), {key}};
    // The typed piece is matched anywhere in the FTO number; '%' and '_'
    // stay wildcards, as the users know them.
    return {QStringLiteral("f.FTONumber LIKE ?"), {QStringLiteral("%") + key + QStringLiteral("%")}};
}

// Both trays at once; a row standing identically in both prints once, and
// the lines come tray by tray in the order of their natural key.
Sql ftoQuery(const QString& salt, const Condition& condition)
{
    // UpdChkNew is the seal recomputed from the row, left NULL when no seal is stored.
    const auto select = [&](const QString& table, int tray) {
        return QStringLiteral("SELECT %1 AS Tray, f.Tdate2, f.FTONumber, f.NumberRecd, f.AmountRecd, f.DateUpd, f.Flag,"
                              " f.MsgSerial2, f.UpdChk, CASE WHEN f.UpdChk IS NULL THEN NULL ELSE %2 END AS UpdChkNew,"
                              " f.MsgSerial FROM dedaridiz.%3 f WHERE %4")
            .arg(tray)
            .arg(seals::ftoSealExpression(QStringLiteral("f")), table, condition.sql);
    };
    // Binds follow the placeholders' order: in each SELECT the seal expression precedes the WHERE,
    // so salt then condition, once for the live tray and once for the back tray.
    QVariantList binds{salt};
    binds += condition.binds;
    binds += salt;
    binds += condition.binds;
    // Grouping by every column merges a row present identically in both trays, and min(Tray) gives
    // it the live tray's place in the ORDER BY.
    return Sql(QStringLiteral("SELECT Tdate2, FTONumber, NumberRecd, AmountRecd, DateUpd, Flag, MsgSerial2, UpdChk,"
                              " UpdChkNew, MsgSerial, min(Tray) AS FirstTray FROM (")
                   + select(QStringLiteral("FilesReceived"), 0) + QStringLiteral(" UNION ALL ")
                   + select(QStringLiteral("FilesReceivedback"), 1)
                   + QStringLiteral(") GROUP BY Tdate2, FTONumber, NumberRecd, AmountRecd, DateUpd, Flag, MsgSerial2,"
                                    " UpdChk, UpdChkNew, MsgSerial ORDER BY FirstTray, FTONumber, MsgSerial"),
               binds);
}

// Payments of both trays with their office's name, the office found by its
// code without regard to case and trailing blanks; `masterWhere` and
// `backWhere` select the payments of a row `w` of each tray.
Sql paymentQuery(const QString& salt, const Condition& master, const Condition& back)
{
    // The LEFT JOIN keeps a payment whose office code matches no pos row, with a NULL office name;
    // both codes are compared through textkey::key.
    const auto select = [&](const QString& table, int tray, const QString& where) {
        return QStringLiteral("SELECT %1 AS Tray, p.poname AS OfficeName, w.WorkerAccount, w.WorkerName, w.ReferenceNo,"
                              " w.Amount, w.Flag, w.Formno, w.UpdateChk, w.ProcessDate,"
                              " CASE WHEN w.UpdateChk IS NULL THEN NULL ELSE %2 END AS UpdateNew, w.MsgSerial"
                              " FROM dedaridiz.%3 w LEFT JOIN dedaridiz.pos p ON %5 = %6 WHERE %4")
            .arg(tray)
            .arg(seals::workerSealExpression(QStringLiteral("w")), table, where,
                 textkey::key(QStringLiteral("p.pocode")), textkey::key(QStringLiteral("w.pocode")));
    };
    // Same order as in ftoQuery, but each tray gets its own condition and binds.
    QVariantList binds{salt};
    binds += master.binds;
    binds += salt;
    binds += back.binds;
    return Sql(QStringLiteral("SELECT OfficeName, WorkerAccount, WorkerName, ReferenceNo, Amount, Flag, Formno,"
                              " UpdateChk, ProcessDate, UpdateNew, MsgSerial, min(Tray) AS FirstTray FROM (")
                   + select(QStringLiteral("WorkerRecords"), 0, master.sql) + QStringLiteral(" UNION ALL ")
                   + select(QStringLiteral("WorkerRecordsback"), 1, back.sql)
                   + QStringLiteral(") GROUP BY OfficeName, WorkerAccount, WorkerName, ReferenceNo, Amount, Flag,"
                                    " Formno, UpdateChk, ProcessDate, UpdateNew, MsgSerial"
                                    " ORDER BY FirstTray, ReferenceNo, MsgSerial"),
               binds);
}

// Both trays are searched by the same exact serial.
Sql paymentsOfSerial(const QString& salt, const QString& serial)
{
    const Condition bySerial{QStringLiteral("w.MsgSerial = ?"), {serial}};
    return paymentQuery(salt, bySerial, bySerial);
}

// Payments of every FTO found, each from the tray that holds its header.
Sql paymentsOfFtosFound(const QString& salt, const Condition& ftos)
{
    // Each payment tray is matched only against the header table of the same tray.
    const auto inTray = [&](const QString& headers) {
        return Condition{QStringLiteral("w.MsgSerial IN (SELECT f.MsgSerial FROM dedaridiz.%1 f WHERE %2)")
                             .arg(headers, ftos.sql),
                         ftos.binds};
    };
    return paymentQuery(salt, inTray(QStringLiteral("FilesReceived")), inTray(QStringLiteral("FilesReceivedback")));
}

// A missing stored seal never counts as differing; both sides compare as 64-bit integers, so a
// stored text "42" equals a recomputed 42.
bool differs(const QVariant& stored, const QVariant& recomputed)
{
    return !stored.isNull() && stored.toLongLong() != recomputed.toLongLong();
}

// Treats an invalid QVariant like an SQL NULL.
bool isNull(const QVariant& v) { return v.isNull() || !v.isValid(); }

} // namespace

// The support address is read from the settings on each call.
QString ftoStatusFailureText(AppContext& context, const QString& description, const QString& statement)
{
    return failure_text::descriptionThenStatement(description, statement) + QStringLiteral("Contact ")
           + context.setting(setting::supportAddress);
}

// Returns false without writing anything when the key is blank, a serial is not valid or the
// chooser is dismissed; otherwise it writes and shows the report and returns true, even when
// nothing matched.
bool runFtoStatusReport(AppContext& context, FtoSearch search, const QString& typedKey, const FtoChooser& choose)
{
    QString key = typedKey.trimmed();
    if (key.isEmpty()) {
        context.prompter.info(QStringLiteral("Serial Number should not be blank...       "), titles::dataTransfer);
        return false;
    }
    // An empty result from sqlvalue::guid rejects the key; otherwise the guid form replaces it for
    // both the FTO and the payment queries.
    if (search == FtoSearch::BySerial) {
        key = sqlvalue::guid(key);
        if (key.isEmpty()) {
            context.prompter.info(QStringLiteral("Serial Number is not valid. Enter the Serial Number as shown in the "
                                                 "Meridal-> Dazod Report..."),
                                  titles::dataTransfer);
            return false;
        }
    }
    // Only the FTO number search asks for ConnectFailure::Thrown; the others ask for EndsProgram.
    SqlConnection& connection = sharedConnection(
        context, search == FtoSearch::ByFtoNumber ? ConnectFailure::Thrown : ConnectFailure::EndsProgram);
    const QString salt = context.setting(setting::sealSalt);
    const Variant variant = variantOf(search);
    const Condition condition = ftoCondition(search, key);

    // The FTO lines are read first: a choice among them may stop the run
    // before anything is written.
    struct FtoLine {
        // Rendered at once, so the row itself need not be kept.
        QString text;
        std::optional<Money> amount;
        // The serial, trimmed number and raw received date feed the chooser.
        QString serial;
        QString ftoNumber;
        QVariant received;
    };
    std::vector<FtoLine> lines;
    // Complete before any payment is read, since each payment's status depends on it.
    QSet<QString> notProcessed;
    connection.forEachRow(ftoQuery(salt, condition), [&](const Row& r) {
        // The facts are whether MsgSerial2 is set, whether DateUpd or Flag is set, and whether the
        // stored UpdChk differs from its recomputed seal.
        const fto_status::FtoFacts facts{!isNull(r.value(6)), !isNull(r.value(4)) || !isNull(r.value(5)),
                                         differs(r.value(7), r.value(8))};
        const QString serial = r.value(9).toString();
        if (fto_status::ftoNotProcessed(facts))
            notProcessed.insert(serial);
        const auto amount = sqlvalue::money(r.value(3));
        lines.push_back({ftoLine().line({r.value(0), r.value(1), r.value(2), report::amount(amount), r.value(4),
                                         fto_status::ftoStatus(facts)}),
                         amount, serial, r.value(1).toString().trimmed(), r.value(0)});
    });

    std::optional<Sql> payments;
    // With no FTO line there is no payment query; the report still gets its headings.
    if (!lines.empty()) {
        if (search == FtoSearch::ByFtoNumber) {
            // Without a chooser the last line's FTO is listed.
            QString chosen = lines.back().serial;
            // Distinct serials decide whether there is a choice: an FTO whose live and back rows
            // differ prints two lines but has one serial, so the chooser is not called.
            QSet<QString> serials;
            for (const FtoLine& l : lines)
                serials.insert(l.serial);
            if (serials.size() > 1 && choose) {
                std::vector<FtoMatch> matches;
                for (const FtoLine& l : lines)
                    matches.push_back({l.serial, l.ftoNumber, report::Column::left(0, Format::Date).render(l.received)});
                const auto picked = choose(matches);
                if (!picked)
                    return false;
                chosen = *picked;
            }
            payments = paymentsOfSerial(salt, chosen);
        } else if (search == FtoSearch::BySerial) {
            // The serial search lists payments by the key itself.
            payments = paymentsOfSerial(salt, key);
        } else {
            // Bank statement searches list the payments of every FTO the condition found.
            payments = paymentsOfFtosFound(salt, condition);
        }
    }

    report::ReportFile file(context.programFolder, QStringLiteral("ftostatus.txt"));
    file.setHeader(ftoHeadings(variant, sqlvalue::displayDate(context.clock.today())));
    report::Tally total;
    for (const FtoLine& l : lines) {
        file.addRow(l.text);
        total.add(l.amount);
    }
    // The 85 blanks plus "Total Amount " make 98 characters, as in the FTO line before its amount,
    // so the 13-wide total stands under the amounts.
    if (variant.printsTotal) {
        const QString totalLine = QString(85, QLatin1Char(' ')) + QStringLiteral("Total Amount ")
            + report::field(total.total.plain(), 13, report::Align::Right);
        QStringList totals = report::betweenRules(report::rule(140), {totalLine});
        totals << QString() << QString();
        file.addTotals(totals);
    }

    if (payments) {
        const LineLayout first = paymentFirstLine(variant.accountWidth);
        // Payments form one group, with its own headings, after the FTO lines and their total.
        file.startGroup(paymentHeadings(variant));
        connection.forEachRow(*payments, [&](const Row& r) {
            // The facts are the flag (empty when NULL), whether the payment's serial is among the
            // FTOs not processed, whether Flag, Formno, UpdateChk or ProcessDate is missing, and
            // whether the stored UpdateChk differs from its recomputed seal.
            const fto_status::PaymentFacts facts{
                isNull(r.value(5)) ? QString() : r.value(5).toString(), notProcessed.contains(r.value(10).toString()),
                isNull(r.value(5)) || isNull(r.value(6)) || isNull(r.value(7)) || isNull(r.value(8)),
                differs(r.value(7), r.value(9))};
            // Each payment is a two-line record: office, account, name, amount and status, then
            // the reference number.
            file.addRecord({first.line({r.value(0), r.value(1), r.value(2), report::amount(sqlvalue::money(r.value(4)))})
                                + fto_status::paymentStatus(facts, variant.notProcessedText),
                            paymentSecondLine().line({r.value(3)})});
        });
        // The note on "***" closes the group whether or not any line shows it.
        file.endGroup({QString(), QString(),
                       QStringLiteral("(***)- For this Status Kindly send your dedaridiz database backup with FTO "
                                      "details to ")
                           + context.setting(setting::supportAddress),
                       QStringLiteral("for solution")});
    }
    report::showReport(context, file.commit());
    return true;
}

} // namespace corvalis::reports
