#include "reports/junk_accounts.h"

#include "context/app_context.h"
#include "db/fto_changes.h"
#include "context/settings.h"
#include "db/states.h"
#include "platform/sql_values.h"
#include "reports/report_support.h"
#include "report/report_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace corvalis::reports {

using report::AmountForm;
using report::Column;

bool serverIsNumeric(const QString& text)
{
    // A sign and a currency symbol in either order, then digits with commas
    // anywhere before the point; or a float with its exponent ('d' too).
    static const QRegularExpression money(
        QStringLiteral(R"(^(?:[+-][$£¥€¢¤]?|[$£¥€¢¤][+-]?)?[0-9,]*(?:\.[0-9]*)?$)"));
    static const QRegularExpression floating(QStringLiteral(R"(^[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)[eEdD][+-]?[0-9]+$)"));
    const QString value = text.trimmed();
    if (value.isEmpty())
        return false;
    return money.match(value).hasMatch() || floating.match(value).hasMatch();
}

bool isJunkAccount(const QString& account)
{
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    return !serverIsNumeric(account) || sqlvalue::rightTrimmed(account).size() > 10 || !account.contains(digit);
}

namespace {

struct JunkPayment {
    qint64 rowId;
    QString referenceNo;
    QVariantList printed;
};

// The open payments of untransmitted FTOs whose account may be junk; an
// account of at most 10 digits alone never is, so those stay on the server.
// An FTO with credits still with Finacle keeps its accounts: the posting
// finds each payment by the account its credit was staged with.
// The open payments lead, few beside the FTOs not yet transmitted, each
// joined to its FTO by the key; they are then sorted (the + keeps the index
// of every payment's reference from being read whole for its order).
const Sql& candidateQuery()
{
    static const Sql query(
        QStringLiteral(
            "SELECT w.rowid, w.ReferenceNo, w.WorkerAccount, f.FTONumber, w.TransDate, w.WorkerName, w.Poname, w.Amount"
            " FROM dedaridiz.WorkerRecords w CROSS JOIN dedaridiz.FilesReceived f ON f.MsgSerial = w.MsgSerial"
            " WHERE %1 AND %2 AND NOT %3"
            " AND (w.WorkerAccount IS NULL OR w.WorkerAccount = '' OR length(w.WorkerAccount) > 10"
            " OR w.WorkerAccount GLOB '*[^0-9]*')"
            " ORDER BY +w.ReferenceNo, w.MsgSerial, w.rowid")
            .arg(states::ftoNotTransmitted(QStringLiteral("f")), states::paymentOpen(QStringLiteral("w")),
                 states::ftoHasCreditsWithFinacle(QStringLiteral("f.MsgSerial"))));
    return query;
}

std::vector<JunkPayment> junkPayments(SqlConnection& connection)
{
    std::vector<JunkPayment> found;
    connection.forEachRow(candidateQuery(), [&](const Row& r) {
        if (!isJunkAccount(r.value(2).toString()))
            return;
        found.push_back({r.value(0).toLongLong(), r.value(1).toString(),
                         {r.value(3), r.value(4), r.value(1), r.value(5), r.value(6), r.value(2),
                          report::amount(sqlvalue::money(r.value(7)))}});
    });
    return found;
}

const report::LineLayout& junkLine()
{
    static const report::LineLayout layout{
        Column::right(37).cut(35), Column::right(12),        Column::blanks(2),
        Column::left(30),          Column::left(17).cut(15), Column::left(17).cut(15),
        Column::right(20),         Column::blanks(2),        Column::money(0, AmountForm::Plain, report::Align::Left)};
    return layout;
}

QString writeJunkReport(AppContext& context, const std::vector<JunkPayment>& payments, const QDate& asOn)
{
    report::ReportFile file(context.programFolder, QStringLiteral("Junk_ac.txt"));
    file.setHeader(report::headers::oneBlankLine(
        QStringLiteral("FTO's  Received with Junk account Number as on ") + sqlvalue::displayDate(asOn),
        report::rule(148),
        {QStringLiteral(" FTOnumber                            |Transdate |Referenceno                  |Workername     | Poname      | Workeraccount         | Amount                                          |    Amount        |")}));
    for (const JunkPayment& p : payments)
        file.addRow(junkLine().line(p.printed));
    return file.commit();
}

// Exactly the rows listed, each still open and still the payment of its
// reference number, and not staged since; rows added or settled since the
// listing stay as they are.
void replaceListedAccounts(AppContext& context, SqlConnection& connection, const std::vector<JunkPayment>& payments)
{
    QJsonArray listed;
    for (const JunkPayment& p : payments)
        listed.append(QJsonArray{p.rowId, p.referenceNo});
    Transaction transaction(connection);
    connection.execute(Sql(QStringLiteral("UPDATE dedaridiz.WorkerRecords SET WorkerAccount = ?"
                                          " WHERE rowid IN (SELECT json_extract(j.value, '$[0]') FROM json_each(?) j)"
                                          " AND %1 AND NOT %2 AND (rowid, ReferenceNo) IN (SELECT json_extract(j.value,"
                                          " '$[0]'), json_extract(j.value, '$[1]') FROM json_each(?) j)")
                               .arg(states::paymentOpen(),
                                    states::ftoHasCreditsWithFinacle(QStringLiteral("WorkerRecords.MsgSerial"))),
                           {placeholderAccount, QString::fromUtf8(QJsonDocument(listed).toJson(QJsonDocument::Compact)),
                            QString::fromUtf8(QJsonDocument(listed).toJson(QJsonDocument::Compact))}));
    fto::recordSealOpenPaymentsTo(connection, placeholderAccount, context.setting(setting::recordSalt));
    transaction.commit();
}

} // namespace

void runJunkAccountReport(AppContext& context, const QDate& asOn)
{
    SqlConnection& connection = sharedConnection(context, ConnectFailure::Thrown);
    const std::vector<JunkPayment> payments = junkPayments(connection);
    if (!payments.empty())
        context.prompter.critical(
            QStringLiteral("Kindly take printout and ask the  State Government authority to correct with correct account "
                           "number. For error handling this account numbers are changed to 123456789 "),
            titles::utility);
    report::showReport(context, writeJunkReport(context, payments, asOn));
    replaceListedAccounts(context, connection, payments);
}

} // namespace corvalis::reports
