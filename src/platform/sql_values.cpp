/*
 * Converts between the program's values and the forms its SQLite databases store: datetime text,
 * upper-case GUIDs, INTEGER paise amounts, display dates and LIKE-escaped text. Two SQL functions,
 * guid() and exact_sum(), are registered on a connection and reuse the same C++ conversions
 * (guid(), wholePaise), so SQL and C++ read values alike. money() and exact_sum() both refuse a
 * value that is no whole number of paise, and moneyTotal() reads exact_sum()'s result back whether
 * it came as an integer or as decimal text.
 */
#include "platform/sql_values.h"

#include "platform/errors.h"

#include <QUuid>
#include <cmath>
#include <sqlite3.h>
#include <new>
#include <type_traits>

namespace corvalis::sqlvalue {

namespace {
// A function, not a namespace-level constant, so other files' static
// initialisers can already use the forms.
QString storedFormat() { return QStringLiteral("yyyy-MM-dd HH:mm:ss"); }
}

QString dateTime(const QDateTime& at) { return at.toString(storedFormat()); }

QString dateTime(const QDate& day) { return dateTime(QDateTime(day, QTime(0, 0))); }

std::optional<QDateTime> parseDateTime(const QString& stored)
{
    // A text without its time part fails the full format, so it is retried as a date alone and
    // read as that day's midnight; anything else gives nothing.
    QDateTime at = QDateTime::fromString(stored, storedFormat());
    if (!at.isValid()) {
        const QDate day = QDate::fromString(stored, QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid())
            return std::nullopt;
        at = QDateTime(day, QTime(0, 0));
    }
    return at;
}

// from is the day's midnight and until the next day's, so a value of that day compares >= from and
// < until.
DayRange dayRange(const QDate& day) { return {dateTime(day), dateTime(day.addDays(1))}; }

QString guid(const QString& anyForm)
{
    const QUuid id(anyForm.trimmed());
    // Text that QUuid cannot parse gives a null id and so the empty string, which guidFunction
    // turns into an SQL null.
    if (id.isNull())
        return {};
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString newGuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

namespace {

void guidFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    // A null is passed through as a null instead of being read as text.
    if (sqlite3_value_type(values[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    // The byte count is read after sqlite3_value_text, so it counts the UTF-8 form just produced.
    const QByteArray stored = guid(QString::fromUtf8(text, sqlite3_value_bytes(values[0]))).toLatin1();
    if (stored.isEmpty())
        return sqlite3_result_null(context);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since stored is destroyed when the function
    // returns.
    sqlite3_result_text(context, stored.constData(), int(stored.size()), SQLITE_TRANSIENT);
}

} // namespace

void registerGuid(sqlite3* db)
{
    sqlite3_create_function_v2(db, "guid", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, guidFunction, nullptr,
                               nullptr, nullptr);
}

QString rightTrimmed(const QString& value)
{
    qsizetype end = value.size();
    // Only spaces are cut, not tabs or other blanks; an all-space value becomes empty.
    while (end > 0 && value.at(end - 1) == QLatin1Char(' '))
        --end;
    return value.left(end);
}

QString displayDateFormat() { return QStringLiteral("dd/MM/yyyy"); }

QString displayDate(const QDate& day) { return day.toString(displayDateFormat()); }

QDate parseDisplayDate(const QString& text) { return QDate::fromString(text.trimmed(), displayDateFormat()); }

bool isWholeNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

namespace {

// A whole number of paise from a stored double: an expression over money
// columns may come back as a real. Nothing for a fraction or a value past
// the range of an amount.
std::optional<qint64> wholePaise(double paise)
{
    // -2^63 and 2^63 are exact as doubles.
    constexpr double limit = 9223372036854775808.0;
    // The range is tested before the cast, since converting an out-of-range double to qint64 is
    // undefined. 12345.0 gives 12345; 12.5 fails the trunc test; NaN and infinities fail isfinite.
    if (std::isfinite(paise) && paise == std::trunc(paise) && paise >= -limit && paise < limit)
        return qint64(paise);
    return std::nullopt;
}

} // namespace

std::optional<Money> money(const QVariant& stored)
{
    if (stored.isNull() || !stored.isValid())
        return std::nullopt;
    if (isWholeNumber(stored))
        return Money::fromPaise(stored.toLongLong());
    switch (stored.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        if (const auto paise = wholePaise(stored.toDouble()))
            return Money::fromPaise(*paise);
        break;
    default:
        break;
    }
    // Reached for texts, booleans and other types, and for reals with a fraction such as 12.5.
    throw Error(QStringLiteral("\"%1\" is not a stored amount.").arg(stored.toString()));
}

namespace {

// The aggregate's state, made in the memory SQLite keeps for it, which
// comes zeroed: `any` tells whether it has been made yet.
struct ExactSum {
    MoneyTotal total;
    bool any = false;
};
// The state is built with placement new in SQLite's memory and never destroyed, so it must need no
// destructor.
static_assert(std::is_trivially_destructible_v<ExactSum>);

void add(ExactSum* sum, Money amount)
{
    // SQLite zero-fills the context when it is first asked for, so any is false until the first
    // amount builds the state in place.
    if (!sum->any)
        new (sum) ExactSum{amount, true};
    else
        sum->total += amount;
}

void exactSumStep(sqlite3_context* context, int, sqlite3_value** values)
{
    auto* sum = static_cast<ExactSum*>(sqlite3_aggregate_context(context, sizeof(ExactSum)));
    // A null context means SQLite could not allocate the state.
    if (!sum)
        return sqlite3_result_error_nomem(context);
    sqlite3_value* value = values[0];
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return;
    case SQLITE_INTEGER:
        add(sum, Money::fromPaise(sqlite3_value_int64(value)));
        return;
    case SQLITE_FLOAT:
        if (const auto paise = wholePaise(sqlite3_value_double(value))) {
            add(sum, Money::fromPaise(*paise));
            return;
        }
        break;
    default:
        break;
    }
    // Texts, blobs and fractional reals end here; the error fails the whole statement.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    const QByteArray message = QStringLiteral("\"%1\" is not a stored amount.")
                                   .arg(QString::fromUtf8(text ? text : ""))
                                   .toUtf8();
    sqlite3_result_error(context, message.constData(), int(message.size()));
}

void exactSumFinal(sqlite3_context* context)
{
    // Asking with size 0 allocates nothing: when no step ran, or every value was null, the result
    // is null, as sum() gives over no amounts.
    const auto* sum = static_cast<ExactSum*>(sqlite3_aggregate_context(context, 0));
    if (!sum || !sum->any)
        return sqlite3_result_null(context);
    if (const auto amount = sum->total.money())
        return sqlite3_result_int64(context, amount->paise());
    // Wider than an integer: its paise in decimal, as moneyTotal() reads them.
    const QByteArray digits = sum->total.paiseText().toLatin1();
    sqlite3_result_text(context, digits.constData(), int(digits.size()), SQLITE_TRANSIENT);
}

} // namespace

void registerExactSum(sqlite3* db)
{
    sqlite3_create_function_v2(db, "exact_sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                               exactSumStep, exactSumFinal, nullptr);
}

std::optional<MoneyTotal> moneyTotal(const QVariant& stored)
{
    if (stored.isNull() || !stored.isValid())
        return std::nullopt;
    // A text is what exact_sum() gives past the integer range: the decimal digits of the paise.
    if (stored.typeId() == QMetaType::QString || stored.typeId() == QMetaType::QByteArray) {
        if (const auto total = MoneyTotal::fromPaiseText(stored.toString()))
            return total;
        throw Error(QStringLiteral("\"%1\" is not a stored amount.").arg(stored.toString()));
    }
    const std::optional<Money> amount = money(stored);
    // Integers and whole reals go through money(), which throws for anything else.
    return amount ? std::optional<MoneyTotal>(*amount) : std::nullopt;
}

// paiseExpression appears four times in the text. 250 gives (250 + 50) / 100 = 3, 249 gives 2, and
// -250 gives (-300) / 100 = -3.
QString wholeRupees(const QString& paiseExpression)
{
    // SQLite's integer division truncates toward zero, so the half is
    // added on the amount's own side of zero.
    return QStringLiteral("CASE WHEN %1 >= 0 THEN (%1 + 50) / 100 ELSE (%1 - 50) / 100 END").arg(paiseExpression);
}

QString likeLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // For example 50%_off becomes 50\%\_off.
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace corvalis::sqlvalue
