#include "reports/missing_postings.h"

#include "context/app_context.h"
#include "db/text_keys.h"
#include "platform/errors.h"
#include "platform/sql_values.h"
#include "reports/report_support.h"
#include "report/report_writer.h"

#include <QSet>
#include <algorithm>
#include <optional>
#include <vector>

namespace corvalis::reports {

using report::AmountForm;
using report::Column;

namespace {

// One office of the local store's office list.
struct Office {
    QString pocode;
    QString poname;
    QString dbname;
};

// A header processed on the day, live or archived.
struct DayHeader {
    bool archived = false;
    QString serial;
    QString ftoNumber; // as stored
    bool closed = false; // Flag 'P'
};

std::vector<DayHeader> headersOfDay(SqlConnection& connection, const sqlvalue::DayRange& day)
{
    std::vector<DayHeader> headers;
    connection.forEachRow(Sql("SELECT 0, MsgSerial, FTONumber, Flag = 'P' FROM dedaridiz.FilesReceived"
                              " WHERE DateUpd >= ? AND DateUpd < ?"
                              " UNION ALL SELECT 1, MsgSerial, FTONumber, Flag = 'P' FROM dedaridiz.FilesReceived_archive"
                              " WHERE DateUpd >= ? AND DateUpd < ?",
                              {day.from, day.until, day.from, day.until}),
                          [&](const Row& r) {
                              headers.push_back({r.value(0).toInt() == 1, r.value(1).toString(),
                                                 r.value(2).toString(), r.value(3).toInt() == 1});
                          });
    return headers;
}

// The serials of the live and of the archived headers, each as one bound list.
QVariantList serialLists(const std::vector<DayHeader>& headers)
{
    QStringList live, archived;
    for (const DayHeader& h : headers)
        (h.archived ? archived : live) << h.serial;
    return {boundList(archived), boundList(live)};
}

// The paid credits of the day's headers, archived then live; with an office
// code bound after each list, only that office's, however its code is
// spelt (case, trailing blanks).
QString paidCredits(const QString& columns, bool oneOffice)
{
    // The flag and the office are tested on the rows the serials find ("+"
    // keeps the flag's index, which nearly every payment matches, out of it).
    const QString select = QStringLiteral("SELECT %1 FROM dedaridiz.%2 w WHERE +w.Flag = 'P' AND w.MsgSerial %3%4");
    const QString office =
        oneOffice ? QStringLiteral(" AND %1 = ?").arg(textkey::key(QStringLiteral("w.pocode"))) : QString();
    return select.arg(columns, QStringLiteral("WorkerRecords_archive"), inBoundList, office)
        + QStringLiteral(" UNION ALL ") + select.arg(columns, QStringLiteral("WorkerRecords"), inBoundList, office);
}

// The offices of the paid credits, each once however its code is spelt,
// without trailing blanks.
QStringList officesOf(SqlConnection& connection, const QVariantList& serials)
{
    QStringList codes;
    connection.forEachRow(Sql(QStringLiteral("SELECT %2 FROM (%1) GROUP BY %3 ORDER BY %3")
                                  .arg(paidCredits(QStringLiteral("w.pocode"), false),
                                       textkey::spelling(QStringLiteral("pocode")),
                                       textkey::key(QStringLiteral("pocode"))),
                              serials),
                          [&](const Row& r) { codes << r.value(0).toString(); });
    return codes;
}

// The FTO numbers closed on the day, as stored, each once even when it is
// both live and archived or spelt in two ways, in the order of their key.
QStringList closedFtoNumbers(const std::vector<DayHeader>& headers)
{
    QStringList numbers;
    QSet<QString> keys;
    for (const DayHeader& h : headers)
        if (h.closed && !keys.contains(textkey::keyOf(h.ftoNumber))) {
            keys.insert(textkey::keyOf(h.ftoNumber));
            numbers << h.ftoNumber;
        }
    std::sort(numbers.begin(), numbers.end(),
              [](const QString& a, const QString& b) { return textkey::compare(a, b) < 0; });
    return numbers;
}

// The local store's office list (rows with ob = 1), by office code: a
// code with a leading blank is another office.
std::optional<Office> lookUpOffice(AppContext& context, const QString& pocode)
{
    const auto row = context.localStore().connection().firstRow(
        Sql(QStringLiteral("SELECT pocode, poname, dbname FROM main.pos WHERE %1 = ? AND ob = 1 ORDER BY rowid LIMIT 1")
                .arg(textkey::key(QStringLiteral("pocode"))),
            {textkey::withoutTrailingBlanks(pocode)}));
    if (!row)
        return std::nullopt;
    return Office{row->value(0).toString().trimmed(), row->value(1).toString().trimmed(),
                  row->value(2).toString().trimmed()};
}

struct MissingCredit {
    QVariant account, name;
    std::optional<Money> amount;
    QString serial;
};

// The missing credits of one office that could be compared with its ledger.
struct OfficeCredits {
    Office office;
    std::vector<MissingCredit> credits;
};

class MissingPostings {
public:
    MissingPostings(AppContext& context, const QDate& day)
        : context_(context), connection_(sharedConnection(context)), day_(day), range_(sqlvalue::dayRange(day)),
          headers_(headersOfDay(connection_, range_))
    {
        const QVariantList serials = serialLists(headers_);
        for (const QString& pocode : officesOf(connection_, serials))
            if (auto compared = compare(pocode, serials))
                offices_.push_back(std::move(*compared));
    }

    QString officewise();
    QString ftoWise();

private:
    // The office's missing credits, or nothing when the office list does
    // not give the office. A ledger database or table that is not there
    // throws: a report without that office's credits would look complete.
    // The ledger database is attached for this look-up only.
    std::optional<OfficeCredits> compare(const QString& pocode, const QVariantList& serials);
    QStringList totals(const report::Tally& tally, const QString& ruleLine) const;

    AppContext& context_;
    SqlConnection& connection_;
    QDate day_;
    sqlvalue::DayRange range_;
    std::vector<DayHeader> headers_;
    std::vector<OfficeCredits> offices_;
};

std::optional<OfficeCredits> MissingPostings::compare(const QString& pocode, const QVariantList& serials)
{
    const auto office = lookUpOffice(context_, pocode);
    if (!office)
        return std::nullopt;
    if (office->dbname.isEmpty() || !connection_.databaseExists(office->dbname))
        throw Error(QStringLiteral("The ledger database \"%1\" of office %2 (%3) does not exist on the server.")
                        .arg(office->dbname, office->pocode, office->poname));
    auto ledger = connection_.attach(office->dbname, Access::ReadOnly);
    if (!connection_.tableExists(ledger.alias(), QStringLiteral("ledger")))
        throw Error(QStringLiteral("The ledger database \"%1\" of office %2 (%3) has no table \"ledger\".")
                        .arg(office->dbname, office->pocode, office->poname));
    const QVariantList binds{range_.from, range_.until, serials.at(0), pocode, serials.at(1), pocode};
    OfficeCredits result{*office, {}};
    // The ledger's accounts and kinds are Meridal's texts, compared as the
    // server compared them (trailing blanks and case aside); the day's
    // postings are taken once, keyed, so that the join can be indexed.
    connection_.forEachRow(
        Sql(QStringLiteral("WITH b AS MATERIALIZED (SELECT %3 AS acctno, Amount FROM %2.ledger"
                           " WHERE lotdate >= ? AND lotdate < ? AND %4 = 'DN'"
                           " AND substr(remarks, 1, 5) = 'DAZOD' COLLATE NOCASE)"
                           " SELECT a.WorkerAccount, a.WorkerName, a.Amount, a.MsgSerial FROM (%1) a"
                           " LEFT JOIN b ON a.WorkerAccount = b.acctno AND a.Amount = b.Amount"
                           " WHERE b.acctno IS NULL ORDER BY a.WorkerAccount, a.ReferenceNo, a.MsgSerial")
                .arg(paidCredits(QStringLiteral("w.WorkerAccount, w.WorkerName, w.Amount, w.ReferenceNo, w.MsgSerial"),
                                 true),
                     quoteIdentifier(ledger.alias()), textkey::keyColumn(QStringLiteral("acctno")),
                     textkey::key(QStringLiteral("transtype"))),
            binds),
        [&](const Row& r) {
            result.credits.push_back({r.value(0), r.value(1), sqlvalue::money(r.value(2)), r.value(3).toString()});
        });
    ledger.close();
    return result;
}

QStringList MissingPostings::totals(const report::Tally& tally, const QString& ruleLine) const
{
    return report::betweenRules(ruleLine, {QStringLiteral("   No. of Accounts : %1 for Rs. %2")
                                               .arg(tally.count)
                                               .arg(tally.total.fixed2())});
}

QString MissingPostings::officewise()
{
    report::ReportFile report(context_.programFolder, QStringLiteral("Diff_pocodewise.txt"));
    const QString ruleLine = report::rule(77);
    const report::LineLayout line{Column::right(14).cut(12), Column::blanks(2), Column::left(37).cut(35),
                                  Column::money(12, AmountForm::Plain)};
    for (const OfficeCredits& office : offices_) {
        report.startGroup(report::headers::oneBlankLine(
            QStringLiteral("FTO's  Processed but not posted in ") + office.office.dbname
                + QStringLiteral(" office for ") + sqlvalue::displayDate(day_),
            ruleLine,
            {QStringLiteral(" Account       |                                          |    Amount        |"),
             QStringLiteral("   Number      |         Depositor's Name                     |                  |")}));
        report::Tally tally;
        for (const MissingCredit& credit : office.credits) {
            report.addRow(line.line({credit.account, credit.name, report::amount(credit.amount)}));
            tally.add(credit.amount);
        }
        report.endGroup(totals(tally, ruleLine));
    }
    return report.commit();
}

QString MissingPostings::ftoWise()
{
    report::ReportFile report(context_.programFolder, QStringLiteral("Diff_FTOwise.txt"));
    const QString ruleLine = report::rule(92);
    const report::LineLayout line{Column::left(22), Column::right(14).cut(12), Column::blanks(2),
                                  Column::left(37).cut(35), Column::money(12, AmountForm::Plain)};
    for (const QString& ftoNumber : closedFtoNumbers(headers_)) {
        QSet<QString> serials;
        for (const DayHeader& h : headers_)
            if (textkey::same(h.ftoNumber, ftoNumber))
                serials.insert(h.serial);
        report.startGroup(report::headers::oneBlankLine(
            QStringLiteral("Posting missing  for FTO : ") + report::withoutBlanks(ftoNumber).toString() + QStringLiteral(" for ")
                + sqlvalue::displayDate(day_),
            ruleLine,
            {QStringLiteral(" Po Name          |     Account      |                                    |    Amount      |"),
             QStringLiteral("                  |       Number     |         Depositor's Name               |                |")}));
        report::Tally tally;
        for (const OfficeCredits& office : offices_)
            for (const MissingCredit& credit : office.credits) {
                if (!serials.contains(credit.serial))
                    continue;
                report.addRow(
                    line.line({office.office.poname, credit.account, credit.name, report::amount(credit.amount)}));
                tally.add(credit.amount);
            }
        // An FTO's block gets its totals only when its missing credits add up to more than nothing.
        report.endGroup(tally.total > MoneyTotal() ? totals(tally, ruleLine) : QStringList());
    }
    return report.commit();
}

} // namespace

QString runMissingPostingsReport(AppContext& context, const QDate& day, MissingPostingsGrouping grouping)
{
    MissingPostings run(context, day);
    const QString path = grouping == MissingPostingsGrouping::Officewise ? run.officewise() : run.ftoWise();
    report::showReport(context, path);
    return path;
}

} // namespace corvalis::reports
