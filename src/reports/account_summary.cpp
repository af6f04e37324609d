#include "reports/account_summary.h"

#include "context/app_context.h"
#include "platform/parallel_read.h"
#include "platform/sql_values.h"
#include "reports/report_support.h"
#include "report/report_writer.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

namespace corvalis::reports {

using report::AmountForm;
using report::Column;
using report::Format;

namespace {

// The paid payments of one office range of one half of the tables (current
// or archive) within the year: the payment itself and its FTO's processing
// both inside it.
// - Read whole, the year's FTOs are listed once and their payments found
//   through them.
// - Read in office ranges, each range would list every FTO again: its
//   payments are found by their date instead, the range read from the same
//   index (the unary + keeps the planner from taking every paid payment of
//   all years), and each one's FTO by its key.
QString paidInYear(const QString& payments, const QString& ftos, const KeyRanges& offices, int part)
{
    const QString ftoInYear = QStringLiteral("f.FTONumber LIKE 'Sign%' AND f.DateUpd >= ? AND f.DateUpd < ?");
    const QString paidOfFto = offices.count() == 1
        ? QStringLiteral("w.Flag = 'P' AND w.MsgSerial IN (SELECT f.MsgSerial FROM dedaridiz.%1 f WHERE %2)")
        : QStringLiteral("+w.Flag = 'P' AND EXISTS (SELECT 1 FROM dedaridiz.%1 f WHERE f.MsgSerial = w.MsgSerial AND %2)");
    return QStringLiteral("SELECT w.pocode AS pocode, w.WorkerAccount AS account, w.Amount AS amount"
                          " FROM dedaridiz.%1 w WHERE w.ProcessDate >= ? AND w.ProcessDate < ? AND %2 AND %3")
        .arg(payments, offices.condition(QStringLiteral("w.pocode"), part), paidOfFto.arg(ftos, ftoInYear));
}

// The year's paid payments of one office range from both halves: office,
// account and amount of each, in no particular order.
Sql paidPaymentsQuery(const sqlvalue::DayRange& inYear, const KeyRanges& offices, int part)
{
    const QString both = paidInYear(QStringLiteral("WorkerRecords"), QStringLiteral("FilesReceived"), offices, part)
        + QStringLiteral(" UNION ALL ")
        + paidInYear(QStringLiteral("WorkerRecords_archive"), QStringLiteral("FilesReceived_archive"), offices, part);
    // Each half bounds the payment, keeps the office range, then bounds its FTO.
    QVariantList binds;
    for (int half = 0; half < 2; ++half)
        binds << inYear.from << inYear.until << offices.binds(part) << inYear.from << inYear.until;
    return Sql(both, binds);
}

QString period(int year)
{
    return QStringLiteral(" for the period from 01/04/") + QString::number(year) + QStringLiteral(" to 31/03/")
        + QString::number(year + 1);
}

QStringList summaryHeader(int year)
{
    return report::headers::threeBlankLines(
        QStringLiteral("POCode wise Dazod Account Summary") + period(year), report::rule(56),
        {QStringLiteral(" POCode        | No.of A/c | Total Amount"),
         QStringLiteral("               |           |             ")},
        report::rule(56));
}

QStringList detailHeader(int year)
{
    return report::headers::threeBlankLines(
        QStringLiteral("Dazod Accountwise Transactions Details") + period(year), report::rule(70),
        {QStringLiteral(" POCode                 | Account     |   No. of      | Total Amount"),
         QStringLiteral("                        |  Number     | Transactions  |          ")},
        report::rule(69));
}

const report::LineLayout& summaryLine()
{
    static const report::LineLayout layout{Column::left(16), Column::right(11, Format::Count),
                                           Column::money(15, AmountForm::Plain)};
    return layout;
}

const report::LineLayout& detailLine()
{
    static const report::LineLayout layout{Column::left(16), Column::right(21), Column::right(15, Format::Count),
                                           Column::money(15, AmountForm::Plain)};
    return layout;
}

QString spaces(int n) { return QString(n, QLatin1Char(' ')); }

QString summaryTotal(qint64 accounts, Money total)
{
    return QStringLiteral("Total ") + spaces(10) + report::field(QString::number(accounts), 11, report::Align::Right)
        + report::field(total.plain(), 15, report::Align::Right);
}

QString detailTotal(qint64 lines, Money total)
{
    return QStringLiteral("Total ") + spaces(25) + report::field(QString::number(lines), 11) + spaces(10)
        + report::field(total.plain(), 15, report::Align::Right);
}

} // namespace

namespace {

// A year's payments are grouped here rather than by the database, which
// would sort every one of them for it where only the groups need an order.
// Offices and accounts are grouped and ordered as their columns' collation
// (NOCASE) compares them: ASCII letters without regard to case, every other
// byte as it is, a null apart from every text and before it. A group shows
// the first of its spellings read, as the database's sorted grouping does.
struct Text {
    bool null = true;
    std::string bytes;

    QVariant value() const
    {
        return null ? QVariant() : QVariant(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
    }
};

char folded(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

Text textOf(const RawRow& r, int column)
{
    return r.isNull(column) ? Text() : Text{false, std::string(r.utf8(column))};
}

// Appends a column's value to a grouping key, so that two keys are equal
// exactly when the collation holds their values equal.
void appendKey(std::string& key, const RawRow& r, int column)
{
    if (r.isNull(column)) {
        key += 'N';
        return;
    }
    const std::string_view text = r.utf8(column);
    key += std::to_string(text.size());
    key += ':';
    for (const char c : text)
        key += folded(c);
}

bool before(const Text& a, const Text& b)
{
    if (a.null || b.null)
        return a.null && !b.null;
    return std::lexicographical_compare(a.bytes.begin(), a.bytes.end(), b.bytes.begin(), b.bytes.end(),
                                        [](char x, char y) { return uchar(folded(x)) < uchar(folded(y)); });
}

qint64 paiseOf(const RawRow& r, int column) { return r.isNull(column) ? 0 : r.integer(column); }

struct AccountGroup {
    Text office;
    Text account;
    qint64 payments = 0;
    qint64 paise = 0;
};

struct OfficeGroup {
    Text office;
    qint64 accounts = 0;
    qint64 paise = 0;
};

template <class Group>
std::vector<Group> inOfficeOrder(std::unordered_map<std::string, Group>& groups)
{
    std::vector<Group> ordered;
    ordered.reserve(groups.size());
    for (auto& [key, group] : groups)
        ordered.push_back(std::move(group));
    std::sort(ordered.begin(), ordered.end(), [](const Group& a, const Group& b) {
        if constexpr (std::is_same_v<Group, AccountGroup>) {
            if (!before(a.office, b.office) && !before(b.office, a.office))
                return before(a.account, b.account);
        }
        return before(a.office, b.office);
    });
    return ordered;
}

std::vector<AccountGroup> accountGroups(SqlConnection& db, const Sql& payments)
{
    std::unordered_map<std::string, AccountGroup> groups;
    std::string key;
    db.forEachRawRow(payments, [&](const RawRow& r) {
        key.clear();
        appendKey(key, r, 0);
        appendKey(key, r, 1);
        auto [at, added] = groups.try_emplace(key);
        if (added)
            at->second = AccountGroup{textOf(r, 0), textOf(r, 1)};
        ++at->second.payments;
        at->second.paise += paiseOf(r, 2);
    });
    return inOfficeOrder(groups);
}

// An account paid from both halves is still one account of its office; a
// payment without an account adds to no office's accounts.
std::vector<OfficeGroup> officeGroups(SqlConnection& db, const Sql& payments)
{
    std::unordered_map<std::string, OfficeGroup> groups;
    std::unordered_set<std::string> accountsSeen;
    std::string office;
    db.forEachRawRow(payments, [&](const RawRow& r) {
        office.clear();
        appendKey(office, r, 0);
        auto [at, added] = groups.try_emplace(office);
        if (added)
            at->second.office = textOf(r, 0);
        at->second.paise += paiseOf(r, 2);
        if (r.isNull(1))
            return;
        std::string account = office;
        appendKey(account, r, 1);
        if (accountsSeen.insert(std::move(account)).second)
            ++at->second.accounts;
    });
    return inOfficeOrder(groups);
}

// The lines of one office range, formatted where they were read.
struct AccountLines {
    QStringList lines;
    qint64 accounts = 0;
    Money total;
};

AccountLines readAccountLines(SqlConnection& db, AccountReportKind kind, const sqlvalue::DayRange& inYear,
                              const KeyRanges& offices, int part)
{
    const Sql payments = paidPaymentsQuery(inYear, offices, part);
    AccountLines range;
    if (kind == AccountReportKind::Summary) {
        for (const OfficeGroup& g : officeGroups(db, payments)) {
            const Money amount = Money::fromPaise(g.paise);
            range.lines.append(summaryLine().line({g.office.value(), g.accounts, report::amount(amount)}));
            range.accounts += g.accounts;
            range.total += amount;
        }
        return range;
    }
    for (const AccountGroup& g : accountGroups(db, payments)) {
        const Money amount = Money::fromPaise(g.paise);
        range.lines.append(detailLine().line({g.office.value(), g.account.value(), g.payments, report::amount(amount)}));
        range.total += amount;
    }
    return range;
}

} // namespace

QStringList offeredFinancialYears(const QDate& today)
{
    const int current = today.month() >= 4 ? today.year() : today.year() - 1;
    QStringList years;
    for (int year = 2012; year <= std::max(2017, current); ++year)
        years << QString::number(year);
    return years;
}

AccountReport runAccountReport(AppContext& context, int year, AccountReportKind kind, int parts)
{
    const bool summary = kind == AccountReportKind::Summary;
    SqlConnection& db = sharedConnection(context);
    // A year is hundreds of thousands of payments to group and sort: the
    // offices are cut into ranges read side by side, each range's lines
    // following the one before it as the office order demands.
    const sqlvalue::DayRange inYear = financialYear(year);
    const KeyRanges offices = paymentKeyRanges(db, QStringLiteral("pocode"), inYear, parts);
    const std::vector<AccountLines> ranges = readPartsInParallel(
        db, offices.count(),
        [&](SqlConnection& reader, int part) { return readAccountLines(reader, kind, inYear, offices, part); });

    report::ReportFile file(context.programFolder,
                            summary ? QStringLiteral("accountsummary.txt") : QStringLiteral("accountdetailed.txt"));
    file.setHeader(summary ? summaryHeader(year) : detailHeader(year));
    qint64 accounts = 0;
    Money total;
    for (const AccountLines& range : ranges) {
        for (const QString& line : range.lines)
            file.addRow(line);
        accounts += range.accounts;
        total += range.total;
    }
    if (!file.hasRows()) {
        context.prompter.info(QStringLiteral("No data avaialble for this finacial year..."), titles::message);
        return AccountReport::NoRows;
    }
    file.addTotals(report::betweenRules(report::rule(86), {summary ? summaryTotal(accounts, total)
                                                                   : detailTotal(file.rowCount(), total)}));
    report::showReport(context, file.commit());
    return AccountReport::Shown;
}

} // namespace corvalis::reports
