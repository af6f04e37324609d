#include "reports/missing_postings.h"

#include "db/app_context.h"
#include "platform/sql_values.h"
#include "reports/report_support.h"
#include "ui/report_writer.h"

#include <QMap>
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

// The headers a look-up takes its paid credits from: those processed on the
// day, and of one FTO number when one is given.
struct HeaderChoice {
    sqlvalue::DayRange day;
    std::optional<QString> ftoNumber;

    QString condition(const QString& alias) const
    {
        QString where = QStringLiteral("%1.DateUpd >= ? AND %1.DateUpd < ?").arg(alias);
        if (ftoNumber)
            where += QStringLiteral(" AND %1.FTONumber = ?").arg(alias);
        return where;
    }
    QVariantList binds() const
    {
        QVariantList values{day.from, day.until};
        if (ftoNumber)
            values << *ftoNumber;
        return values;
    }
};

// The paid credits of the chosen headers, live and archived; with an office
// code, only that office's.
QString paidCredits(const HeaderChoice& headers, const QString& columns, bool oneOffice)
{
    const QString select = QStringLiteral("SELECT %1 FROM dedaridiz.%2 w JOIN dedaridiz.%3 f ON f.MsgSerial = w.MsgSerial"
                                          " WHERE w.Flag = 'P' AND %4%5");
    const QString office = oneOffice ? QStringLiteral(" AND w.pocode = ?") : QString();
    return select.arg(columns, QStringLiteral("WorkerRecords_archive"), QStringLiteral("FilesReceived_archive"),
                      headers.condition(QStringLiteral("f")), office)
        + QStringLiteral(" UNION ALL ")
        + select.arg(columns, QStringLiteral("WorkerRecords"), QStringLiteral("FilesReceived"),
                     headers.condition(QStringLiteral("f")), office);
}

QStringList officesOf(SqlConnection& connection, const HeaderChoice& headers)
{
    QVariantList binds = headers.binds();
    binds += headers.binds();
    QStringList codes;
    connection.forEachRow(
        Sql(QStringLiteral("SELECT pocode FROM (%1) GROUP BY pocode ORDER BY pocode")
                .arg(paidCredits(headers, QStringLiteral("w.pocode"), false)),
            binds),
        [&](const Row& r) { codes << r.value(0).toString(); });
    return codes;
}

// The FTO numbers processed on the day, each once even when it is both live
// and archived.
QStringList ftosOf(SqlConnection& connection, const sqlvalue::DayRange& day)
{
    QStringList numbers;
    connection.forEachRow(Sql("SELECT FTONumber FROM dedaridiz.FilesReceived WHERE DateUpd >= ? AND DateUpd < ? AND Flag = 'P'"
                              " UNION SELECT FTONumber FROM dedaridiz.FilesReceived_archive"
                              " WHERE DateUpd >= ? AND DateUpd < ? AND Flag = 'P' ORDER BY 1",
                              {day.from, day.until, day.from, day.until}),
                          [&](const Row& r) { numbers << r.value(0).toString().trimmed(); });
    numbers.removeDuplicates();
    return numbers;
}

// The local store's office list (rows with ob = 1), by office code.
std::optional<Office> lookUpOffice(AppContext& context, const QString& pocode)
{
    const auto row = context.localStore().connection().firstRow(
        Sql("SELECT pocode, poname, dbname FROM main.pos WHERE pocode = ? AND ob = 1 ORDER BY rowid LIMIT 1",
            {pocode.trimmed()}));
    if (!row)
        return std::nullopt;
    return Office{row->value(0).toString().trimmed(), row->value(1).toString().trimmed(),
                  row->value(2).toString().trimmed()};
}

struct MissingCredit {
    QVariant account, name;
    std::optional<Money> amount;
};

class MissingPostings {
public:
    MissingPostings(AppContext& context, const QDate& day)
        : context_(context), connection_(sharedConnection(context)), day_(day), range_(sqlvalue::dayRange(day))
    {
    }

    QString officewise();
    QString ftoWise();

private:
    // The office's missing credits, or nothing when its ledger cannot be read
    // (the office is then noted for the closing list).
    std::optional<std::vector<MissingCredit>> missingCredits(const QString& pocode, const HeaderChoice& headers,
                                                             std::optional<Office>& office);
    void noteUncompared(const QString& pocode, const QString& why) { uncompared_.insert(pocode, why); }
    void writeUncompared(report::ReportFile& report);
    QStringList totals(const report::Tally& tally, const QString& ruleLine) const;

    AppContext& context_;
    SqlConnection& connection_;
    QDate day_;
    sqlvalue::DayRange range_;
    QMap<QString, QString> uncompared_;
};

std::optional<std::vector<MissingCredit>> MissingPostings::missingCredits(const QString& pocode,
                                                                          const HeaderChoice& headers,
                                                                          std::optional<Office>& office)
{
    office = lookUpOffice(context_, pocode);
    if (!office) {
        noteUncompared(pocode, QStringLiteral("not in the office list"));
        return std::nullopt;
    }
    if (office->dbname.isEmpty() || !connection_.databaseExists(office->dbname)) {
        noteUncompared(pocode, QStringLiteral("ledger database %1 not found").arg(office->dbname));
        return std::nullopt;
    }
    auto ledger = connection_.attach(office->dbname, Access::ReadOnly);
    if (!connection_.tableExists(ledger.alias(), QStringLiteral("ledger"))) {
        noteUncompared(pocode, QStringLiteral("no ledger in database %1").arg(office->dbname));
        return std::nullopt;
    }
    QVariantList binds = headers.binds() + QVariantList{pocode};
    binds += headers.binds() + QVariantList{pocode};
    binds += QVariantList{range_.from, range_.until};
    std::vector<MissingCredit> credits;
    connection_.forEachRow(
        Sql(QStringLiteral("SELECT a.WorkerAccount, a.WorkerName, a.Amount FROM (%1) a"
                           " LEFT JOIN (SELECT acctno, Amount FROM %2.ledger WHERE lotdate >= ? AND lotdate < ?"
                           " AND transtype = 'DN' AND substr(remarks, 1, 5) = 'DAZOD' COLLATE NOCASE) b"
                           " ON a.WorkerAccount = b.acctno AND a.Amount = b.Amount"
                           " WHERE b.acctno IS NULL ORDER BY a.WorkerAccount, a.ReferenceNo, a.MsgSerial")
                .arg(paidCredits(headers,
                                 QStringLiteral("w.WorkerAccount, w.WorkerName, w.Amount, w.ReferenceNo, w.MsgSerial"),
                                 true),
                     quoteIdentifier(ledger.alias())),
            binds),
        [&](const Row& r) { credits.push_back({r.value(0), r.value(1), sqlvalue::money(r.value(2))}); });
    ledger.close();
    return credits;
}

QStringList MissingPostings::totals(const report::Tally& tally, const QString& ruleLine) const
{
    return report::betweenRules(ruleLine, {QStringLiteral("   No. of Accounts : %1 for Rs. %2")
                                               .arg(tally.count)
                                               .arg(tally.total.fixed2())});
}

void MissingPostings::writeUncompared(report::ReportFile& report)
{
    if (uncompared_.isEmpty())
        return;
    const QString ruleLine = report::rule(77);
    report.startGroup(report::headers::oneBlankLine(
        QStringLiteral("Offices whose credits were not compared with Meridal for ") + sqlvalue::displayDate(day_),
        ruleLine, {QStringLiteral(" Office Code     | Reason")}));
    const report::LineLayout line{Column::left(18), Column::unpadded()};
    for (auto it = uncompared_.cbegin(); it != uncompared_.cend(); ++it)
        report.addRow(line.line({it.key(), it.value()}));
    report.endGroup({ruleLine});
}

QString MissingPostings::officewise()
{
    report::ReportFile report(context_.programFolder, QStringLiteral("Diff_pocodewise.txt"));
    const QString ruleLine = report::rule(77);
    const report::LineLayout line{Column::right(14).cut(12), Column::blanks(2), Column::left(37).cut(35),
                                  Column::money(12, AmountForm::Plain)};
    const HeaderChoice headers{range_, std::nullopt};
    for (const QString& pocode : officesOf(connection_, headers)) {
        std::optional<Office> office;
        const auto credits = missingCredits(pocode, headers, office);
        if (!credits || credits->empty())
            continue;
        report.startGroup(report::headers::oneBlankLine(
            QStringLiteral("FTO's  Processed but not posted in ") + office->dbname + QStringLiteral(" office for ")
                + sqlvalue::displayDate(day_),
            ruleLine,
            {QStringLiteral(" Account       |                                          |    Amount        |"),
             QStringLiteral("   Number      |         Depositor's Name                     |                  |")}));
        report::Tally tally;
        for (const MissingCredit& credit : *credits) {
            report.addRow(line.line({credit.account, credit.name, report::amount(credit.amount)}));
            tally.add(credit.amount);
        }
        report.endGroup(totals(tally, ruleLine));
    }
    writeUncompared(report);
    return report.commit();
}

QString MissingPostings::ftoWise()
{
    report::ReportFile report(context_.programFolder, QStringLiteral("Diff_FTOwise.txt"));
    const QString ruleLine = report::rule(92);
    const report::LineLayout line{Column::left(22), Column::right(14).cut(12), Column::blanks(2),
                                  Column::left(37).cut(35), Column::money(12, AmountForm::Plain)};
    for (const QString& ftoNumber : ftosOf(connection_, range_)) {
        const HeaderChoice headers{range_, ftoNumber};
        report.startGroup(report::headers::oneBlankLine(
            QStringLiteral("Posting missing  for FTO : ") + ftoNumber + QStringLiteral(" for ")
                + sqlvalue::displayDate(day_),
            ruleLine,
            {QStringLiteral(" Po Name          |     Account      |                                    |    Amount      |"),
             QStringLiteral("                  |       Number     |         Depositor's Name               |                |")}));
        report::Tally tally;
        for (const QString& pocode : officesOf(connection_, headers)) {
            std::optional<Office> office;
            const auto credits = missingCredits(pocode, headers, office);
            if (!credits)
                continue;
            for (const MissingCredit& credit : *credits) {
                report.addRow(line.line({office->poname, credit.account, credit.name, report::amount(credit.amount)}));
                tally.add(credit.amount);
            }
        }
        report.endGroup(totals(tally, ruleLine));
    }
    writeUncompared(report);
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
