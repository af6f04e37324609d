#include "reports/account_summary.h"

#include "context/app_context.h"
#include "platform/errors.h"
#include "platform/nocase_order.h"
#include "platform/parallel_read.h"
#include "platform/sql_values.h"
#include "reports/report_support.h"
#include "report/report_writer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace corvalis::reports {

using report::AmountForm;
using report::Column;
using report::Format;

namespace {

// The two halves of the tables, current and archive: a payment's FTO is
// kept in its own half.
struct Half {
    QString payments;
    QString ftos;
};

const Half halves[] = {{QStringLiteral("WorkerRecords"), QStringLiteral("FilesReceived")},
                       {QStringLiteral("WorkerRecords_archive"), QStringLiteral("FilesReceived_archive")}};

// The year's paid payments of one office range of one half, office, account
// and amount of each with its FTO's MsgSerial, in no particular order. They
// are found by their date, the office range read from the same index (the
// unary + keeps the planner from taking every paid payment of all years);
// whether the FTO's processing fell in the year too is asked of the FTOs
// read beforehand, not of the database once per payment.
Sql paidInYear(const Half& half, const sqlvalue::DayRange& inYear, const KeyRanges& offices, int part)
{
    return Sql(QStringLiteral("SELECT w.pocode, w.WorkerAccount, w.Amount, w.MsgSerial FROM dedaridiz.%1 w"
                              " WHERE w.ProcessDate >= ? AND w.ProcessDate < ? AND %2 AND +w.Flag = 'P'")
                   .arg(half.payments, inOfficeRange(offices, part)),
               QVariantList{inYear.from, inYear.until} + offices.binds(part));
}

// A MsgSerial as the database matches a payment's to its FTO's: a text
// equals a text of the same bytes, a blob a blob; a null matches nothing.
struct Serial {
    bool isText = false;
    std::string_view bytes;
};

std::optional<Serial> serialOf(const RawRow& r, int column)
{
    if (r.isNull(column))
        return std::nullopt;
    const bool isText = r.isText(column);
    const QByteArrayView bytes = r.utf8(column);
    return Serial{isText, std::string_view(bytes.data(), std::size_t(bytes.size()))};
}

// The electronic-channel FTOs of one half processed within the year, looked
// up by the bytes the database hands over, without a copy of them.
class FtoSerials {
public:
    void add(const Serial& s) { (s.isText ? texts_ : blobs_).emplace(s.bytes); }
    bool holds(const Serial& s) const
    {
        const Set& set = s.isText ? texts_ : blobs_;
        return set.find(s.bytes) != set.end();
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
    };
    using Set = std::unordered_set<std::string, Hash, std::equal_to<>>;
    Set texts_;
    Set blobs_;
};

FtoSerials ftosOfYear(SqlConnection& db, const Half& half, const sqlvalue::DayRange& inYear)
{
    FtoSerials serials;
    db.forEachRawRow(Sql(QStringLiteral("SELECT f.MsgSerial FROM dedaridiz.%1 f"
                                        " WHERE f.FTONumber LIKE 'Sign%' AND f.DateUpd >= ? AND f.DateUpd < ?")
                             .arg(half.ftos),
                         {inYear.from, inYear.until}),
                     [&](const RawRow& r) {
                         if (const auto serial = serialOf(r, 0))
                             serials.add(*serial);
                     });
    return serials;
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

// The total line is a data line whose office is the word "Total": left in
// the office's 16 characters, it is followed by 11 blanks ("Total " and 10),
// and the counts and amounts stand under their columns.
QString summaryTotal(qint64 accounts, const MoneyTotal& total)
{
    return summaryLine().line({QStringLiteral("Total"), accounts, report::amount(total)});
}

QString detailTotal(qint64 lines, const MoneyTotal& total)
{
    static const report::LineLayout layout{Column::literal(QStringLiteral("Total ")), Column::blanks(25),
                                           Column::left(11, Format::Count), Column::blanks(10),
                                           Column::money(15, AmountForm::Plain)};
    return layout.line({lines, report::amount(total)});
}

} // namespace

namespace {

// A year's payments are grouped here rather than by the database, whose
// sorter spends more on hundreds of thousands of rows than a sort of them
// held in memory. Offices and accounts are grouped and ordered as their
// columns' collation (NOCASE) compares them: ASCII letters without regard
// to case, every other byte as it is, the shorter of two texts that agree
// first, a null before every text. An office code is kept without its
// trailing blanks, so that it compares as textkey::key has the database
// compare it. A group shows the first of its spellings read, as the
// database's grouping does.
using nocase::folded;

// A text as read, its spelling kept in an arena; its first 16 bytes folded
// are kept here too, so that most comparisons need no other memory.
struct KeptText {
    static constexpr quint32 null = 0xFFFFFFFF; // the length of a null
    quint64 head[2] = {0, 0};
    quint32 at = 0;
    quint32 length = null;

    bool isNull() const { return length == null; }
};

struct PaymentsRead {
    struct Payment {
        KeptText office;
        KeptText account;
        qint64 paise = 0;
        quint32 read = 0;
    };
    std::string arena;
    std::vector<Payment> payments;
    // The server stops comparing two texts at a nul, which the folded heads
    // cannot show: once a text holds one, every comparison takes the whole
    // texts.
    bool anyNul = false;

    enum class TrailingBlanks { Kept, Dropped };
    KeptText keep(const RawRow& r, int column, TrailingBlanks blanks = TrailingBlanks::Kept)
    {
        KeptText t;
        if (r.isNull(column))
            return t;
        const QByteArrayView bytes = r.utf8(column);
        std::string_view text(bytes.data(), std::size_t(bytes.size()));
        if (blanks == TrailingBlanks::Dropped)
            text = text.substr(0, text.find_last_not_of(' ') + 1);
        t.at = quint32(arena.size());
        t.length = quint32(text.size());
        anyNul = anyNul || text.find('\0') != std::string_view::npos;
        for (size_t i = 0; i < text.size() && i < 16; ++i)
            t.head[i / 8] |= quint64(uchar(folded(text[i]))) << (8 * (7 - i % 8));
        arena.append(text);
        return t;
    }

    report::Cell spelling(const KeptText& t) const
    {
        return t.isNull() ? report::Cell::null() : report::Cell::text(whole(t));
    }

    int compare(const KeptText& a, const KeptText& b) const
    {
        if (a.isNull() || b.isNull())
            return int(b.isNull()) - int(a.isNull());
        if (anyNul)
            return nocase::compare(whole(a), whole(b));
        for (int i = 0; i < 2; ++i) {
            if (a.head[i] != b.head[i])
                return a.head[i] < b.head[i] ? -1 : 1;
        }
        if (a.length <= 16 && b.length <= 16)
            return 0; // the heads held them whole: most comparisons end here
        return nocase::compare(whole(a).sliced(std::min<qsizetype>(a.length, 16)),
                               whole(b).sliced(std::min<qsizetype>(b.length, 16)));
    }

    QByteArrayView whole(const KeptText& t) const { return QByteArrayView(arena.data() + t.at, qsizetype(t.length)); }

    // Each office's payments together in office order, each account's in
    // account order within them, each as read within its account.
    void sort()
    {
        std::sort(payments.begin(), payments.end(), [this](const Payment& a, const Payment& b) {
            if (const int c = compare(a.office, b.office))
                return c < 0;
            if (const int c = compare(a.account, b.account))
                return c < 0;
            return a.read < b.read;
        });
    }

    // Where the run of payments that begins at `first` ends: of its office,
    // and of its account too when asked.
    size_t runEnd(size_t first, bool ofAccount) const
    {
        size_t end = first + 1;
        while (end < payments.size() && compare(payments[end].office, payments[first].office) == 0
               && (!ofAccount || compare(payments[end].account, payments[first].account) == 0))
            ++end;
        return end;
    }
};

// Both halves' payments of one office range, the current table's read first.
PaymentsRead readPayments(SqlConnection& db, const std::vector<FtoSerials>& ftos, const sqlvalue::DayRange& inYear,
                          const KeyRanges& offices, int part)
{
    PaymentsRead read;
    for (size_t h = 0; h < ftos.size(); ++h) {
        db.forEachRawRow(paidInYear(halves[h], inYear, offices, part), [&](const RawRow& r) {
            const auto serial = serialOf(r, 3);
            if (!serial || !ftos[h].holds(*serial))
                return;
            read.payments.push_back({read.keep(r, 0, PaymentsRead::TrailingBlanks::Dropped), read.keep(r, 1),
                                     r.amount(2).value_or(Money()).paise(),
                                     quint32(read.payments.size())});
        });
    }
    read.sort();
    return read;
}

// The lines of one office range, formatted where they were read.
struct AccountLines {
    QStringList lines;
    qint64 accounts = 0;
    MoneyTotal total;
};

// An account paid from both halves is still one account of its office; a
// payment without an account adds to no office's accounts.
void addOfficeLines(const PaymentsRead& read, AccountLines& range)
{
    const auto& p = read.payments;
    for (size_t first = 0, end = 0; first < p.size(); first = end) {
        end = read.runEnd(first, false);
        size_t firstRead = first;
        qint64 accounts = 0;
        MoneyTotal amount;
        for (size_t i = first; i < end; ++i) {
            amount += Money::fromPaise(p[i].paise);
            if (!p[i].account.isNull() && (i == first || read.compare(p[i].account, p[i - 1].account) != 0))
                ++accounts;
            if (p[i].read < p[firstRead].read)
                firstRead = i;
        }
        range.lines.append(summaryLine().lineOf(
            {read.spelling(p[firstRead].office), report::Cell::whole(accounts), report::Cell::amount(amount)}));
        range.accounts += accounts;
        range.total += amount;
    }
}

void addAccountLines(const PaymentsRead& read, AccountLines& range)
{
    const auto& p = read.payments;
    for (size_t first = 0, end = 0; first < p.size(); first = end) {
        end = read.runEnd(first, true);
        MoneyTotal amount;
        for (size_t i = first; i < end; ++i)
            amount += Money::fromPaise(p[i].paise);
        range.lines.append(detailLine().lineOf({read.spelling(p[first].office), read.spelling(p[first].account),
                                                report::Cell::whole(qint64(end - first)),
                                                report::Cell::amount(amount)}));
        range.total += amount;
    }
}

AccountLines readAccountLines(SqlConnection& db, AccountReportKind kind, const std::vector<FtoSerials>& ftos,
                              const sqlvalue::DayRange& inYear, const KeyRanges& offices, int part)
{
    const PaymentsRead read = readPayments(db, ftos, inYear, offices, part);
    AccountLines range;
    if (kind == AccountReportKind::Summary)
        addOfficeLines(read, range);
    else
        addAccountLines(read, range);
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
    std::vector<FtoSerials> ftos;
    for (const Half& half : halves)
        ftos.push_back(ftosOfYear(db, half, inYear));
    const std::vector<AccountLines> ranges = readPartsInParallel(
        db, offices.count(),
        [&](SqlConnection& reader, int part) { return readAccountLines(reader, kind, ftos, inYear, offices, part); });

    report::ReportFile file(context.programFolder,
                            summary ? QStringLiteral("accountsummary.txt") : QStringLiteral("accountdetailed.txt"));
    file.setHeader(summary ? summaryHeader(year) : detailHeader(year));
    qint64 accounts = 0;
    MoneyTotal total;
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
