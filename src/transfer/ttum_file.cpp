#include "transfer/ttum_file.h"

#include "platform/nocase_order.h"
#include "platform/windows1252.h"
#include "report/report_writer.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <iterator>

namespace corvalis::ttum {

namespace {

const QString currency = QStringLiteral("INR");
const QString creditMark = QStringLiteral("C");
const QString debitMark = QStringLiteral("D");
// The head office's account that balances the credits is its SOL ID
// followed by this code.
const QString debitAccountSuffix = QStringLiteral("0410");
const QString debitNarrationPrefix = QStringLiteral("Dazod_for_");

// The fields of every line, in order. The line is strict: a value wider than
// its field refuses the line instead of shifting the fields after it, as a
// cut amount or account would be a wrong payment; so does a value holding a
// line break, which would split the record, or a character the code page
// lacks, which would reach Finacle as '?'.
const report::LineLayout& layout()
{
    using report::Column;
    static const report::LineLayout line = report::LineLayout::fixedWidth(
        lineLength, {Column::left(16).named(QStringLiteral("account")), Column::literal(currency),
                     Column::left(8).named(QStringLiteral("SOL ID")),
                     Column::left(1).named(QStringLiteral("credit or debit mark")),
                     Column::money(17, report::AmountForm::Fixed2).named(QStringLiteral("amount")),
                     Column::left(30).cut(30).named(QStringLiteral("narration")), Column::blanks(911)});
    return line;
}

QString refusalOf(const QString& owner, const QString& reason)
{
    return QStringLiteral("The TTUM line of %1 cannot be written: %2 No TTUM file is written.").arg(owner, reason);
}

// `owner` names the row in the refusal. The amount is the one the line
// carries: unsigned in the file, so a negative one is refused with the
// line.
QString buildLine(const QVariantList& values, const MoneyTotal& amount, const QString& owner)
{
    if (amount.isNegative())
        throw FieldTooWide(refusalOf(
            owner, QStringLiteral("The amount %1 is below zero, and the amount field carries no sign.")
                       .arg(amount.fixed2())));
    try {
        return layout().line(values);
    } catch (const Error& refusal) {
        throw FieldTooWide(refusalOf(owner, refusal.description()));
    }
}

// A null comes before every text, as in the server's ORDER BY.
int compareAsServer(const std::optional<QByteArray>& a, const std::optional<QByteArray>& b)
{
    if (!a || !b)
        return int(bool(a)) - int(bool(b));
    return nocase::compare(QByteArrayView(*a), QByteArrayView(*b));
}

std::optional<QByteArray> orderKeyOf(const QString& text)
{
    return text.isNull() ? std::nullopt : std::optional<QByteArray>(text.toUtf8());
}

// A day's files hold a hundred thousand credits: their lines are put
// straight into the file's bytes over a line of blanks, field by field, in
// the same positions and forms as layout() gives them. A value that does
// not fit or that the file cannot hold, or a negative amount, goes back to
// the line builder, which refuses it in its own words.
constexpr int accountAt = 0, accountWidth = 16;
constexpr int currencyAt = 16;
constexpr int solIdAt = 19, solIdWidth = 8;
constexpr int markAt = 27;
constexpr int amountAt = 28, amountWidth = 17;
constexpr int narrationAt = 45, narrationWidth = 30;

// Puts `text` at `at`, against the field's left edge; false when it is
// wider than the field or holds a character the file cannot hold.
bool put(char* line, int at, int width, QStringView text)
{
    if (text.size() > width || !cp1252::fileTextFault(text).isEmpty())
        return false;
    char* out = line + at;
    for (const QChar c : text)
        *out++ = static_cast<char>(cp1252::codeOf(c));
    return true;
}

// Puts an amount of zero or more in its "0.00" form against the field's
// right edge; false when it is wider than the field. Money::fixed2() gives
// the same characters, one string per line dearer.
bool putAmount(char* line, Money amount)
{
    char digits[24];
    char* first = std::end(digits);
    std::int64_t rest = amount.paise();
    for (int place = 0; place < 3 || rest > 0; ++place) {
        if (place == 2)
            *--first = '.';
        *--first = char('0' + rest % 10);
        rest /= 10;
    }
    const auto size = std::end(digits) - first;
    if (size > amountWidth)
        return false;
    std::copy(first, std::end(digits), line + amountAt + amountWidth - size);
    return true;
}

// The narration "<HO SOL ID>-<FTO number>", cut to its field and without
// blanks at either end, built in `room` without a string of its own.
QStringView narrationOf(char16_t (&room)[narrationWidth], const QString& hoSolId, const Credit& credit)
{
    int size = 0;
    const auto take = [&](QStringView part) {
        for (const QChar c : part)
            if (size < narrationWidth)
                room[size++] = c.unicode();
    };
    take(hoSolId);
    take(u"-");
    take(QStringView(credit.ftoNumber).trimmed());
    return report::withoutBlanks(QStringView(room, size));
}

// Appends the credit's line with its line end; false, with nothing
// appended, when a value does not fit.
bool appendCreditLine(QByteArray& bytes, const QByteArray& blankLine, const QString& hoSolId, const Credit& credit)
{
    const qsizetype start = bytes.size();
    bytes.append(blankLine);
    char* line = bytes.data() + start;
    char16_t narration[narrationWidth];
    const bool fits = credit.amount >= Money()
                      && put(line, accountAt, accountWidth, QStringView(credit.finacleNumber).trimmed())
                      && put(line, solIdAt, solIdWidth, QStringView(credit.solId).trimmed())
                      && putAmount(line, credit.amount)
                      && put(line, narrationAt, narrationWidth, narrationOf(narration, hoSolId, credit));
    if (!fits)
        bytes.truncate(start);
    return fits;
}

// A credit line's blanks, currency and mark, and its line end.
QByteArray blankCreditLine()
{
    QByteArray line(lineLength, ' ');
    line.replace(currencyAt, 3, cp1252::encode(currency));
    line[markAt] = cp1252::encode(creditMark).at(0);
    return line + "\r\n";
}

} // namespace

std::optional<QByteArray> orderKey(QByteArrayView utf8)
{
    return utf8.isNull() ? std::nullopt : std::optional<QByteArray>(utf8.toByteArray());
}

bool comesBefore(const CreditOrder& a, const CreditOrder& b)
{
    if (const int c = compareAsServer(a.solId, b.solId))
        return c < 0;
    if (const int c = compareAsServer(a.finacleNumber, b.finacleNumber))
        return c < 0;
    return compareAsServer(a.referenceNo, b.referenceNo) < 0;
}

void sortCredits(std::vector<Credit>& credits)
{
    std::vector<std::pair<CreditOrder, std::size_t>> places;
    places.reserve(credits.size());
    for (std::size_t i = 0; i < credits.size(); ++i)
        places.push_back({{orderKeyOf(credits[i].solId), orderKeyOf(credits[i].finacleNumber),
                           orderKeyOf(credits[i].referenceNo)},
                          i});
    std::stable_sort(places.begin(), places.end(),
                     [](const auto& a, const auto& b) { return comesBefore(a.first, b.first); });
    std::vector<Credit> sorted;
    sorted.reserve(credits.size());
    for (const auto& place : places)
        sorted.push_back(std::move(credits[place.second]));
    credits = std::move(sorted);
}

QString creditLine(const QString& hoSolId, const Credit& credit)
{
    const QString narration = (hoSolId + QLatin1Char('-') + credit.ftoNumber.trimmed()).left(30);
    return buildLine({credit.finacleNumber.trimmed(), credit.solId.trimmed(), creditMark, report::amount(credit.amount),
                      narration},
                     credit.amount, QStringLiteral("reference number %1").arg(credit.referenceNo.trimmed()));
}

QString debitLine(const QString& hoSolId, const MoneyTotal& sum, const QDate& day, int batch)
{
    return buildLine({hoSolId + debitAccountSuffix, hoSolId, debitMark, report::amount(sum),
                      debitNarrationPrefix + day.toString(QStringLiteral("ddMMyyyy"))},
                     sum, QStringLiteral("the debit of batch %1").arg(batch));
}

namespace {

// A line of the file with its CR LF, in Windows-1252, appended to `bytes`;
// nothing when it does not fit.
void appendCredit(QByteArray& bytes, const QString& hoSolId, const Credit& credit)
{
    static const QByteArray blankLine = blankCreditLine();
    if (!appendCreditLine(bytes, blankLine, hoSolId, credit)) {
        // The layout refuses the value in its own words.
        bytes += cp1252::encode(creditLine(hoSolId, credit));
        bytes += "\r\n";
    }
}

void appendDebit(QByteArray& bytes, const QString& hoSolId, const MoneyTotal& sum, const QDate& day, int batch)
{
    bytes += cp1252::encode(debitLine(hoSolId, sum, day, batch));
    bytes += "\r\n";
}

constexpr qsizetype shareBytes = 64 * 1024;

} // namespace

FileLines::FileLines(QString hoSolId, std::function<void(QByteArray&)> write)
    : hoSolId_(std::move(hoSolId)), write_(std::move(write))
{
}

void FileLines::addCredit(const Credit& credit)
{
    appendCredit(share_, hoSolId_, credit);
    sum_ += credit.amount;
    if (share_.size() >= shareBytes) {
        write_(share_);
        share_.truncate(0);
    }
}

void FileLines::finish(const QDate& day, int batch)
{
    appendDebit(share_, hoSolId_, sum_, day, batch);
    write_(share_);
    share_.truncate(0);
}

QByteArray fileBytes(const QString& hoSolId, const QDate& day, int batch, std::vector<Credit> credits)
{
    sortCredits(credits);
    QByteArray bytes;
    bytes.reserve(qsizetype(credits.size() + 1) * (lineLength + 2));
    FileLines lines(hoSolId, [&](QByteArray& share) { bytes += share; });
    for (const Credit& credit : credits)
        lines.addCredit(credit);
    lines.finish(day, batch);
    return bytes;
}

bool isValidHoSolId(const QString& hoSolId)
{
    static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
    return eightDigits.match(hoSolId).hasMatch();
}

QString fileName(const QString& hoSolId, int batch, const QDateTime& stamp)
{
    return QStringLiteral("%1_dazod_%2_%3.txt")
        .arg(hoSolId)
        .arg(batch)
        .arg(stamp.toString(QStringLiteral("ddMMyyyyHHmm")));
}

bool isTtumFileName(const QString& hoSolId, const QString& name)
{
    // Any file the upload could take for one of the set, whatever its batch
    // or stamp: a clerk's copy, a batch below zero. Names are compared as
    // the office's own system compares them, without regard to case.
    return isValidHoSolId(hoSolId) && name.startsWith(hoSolId + QStringLiteral("_dazod_"), Qt::CaseInsensitive)
           && name.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1Char('\\'));
}

bool isAnyTtumFileName(const QString& name) { return isTtumFileName(name.left(8), name); }

} // namespace corvalis::ttum
