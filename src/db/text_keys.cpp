/*
 * Builds SQL fragments that compare and group texts by their value without trailing blanks,
 * ignoring the case of ASCII letters. Alongside them are C++ functions that reproduce the same key
 * and order in memory. The SQL builders splice the caller's expression into fixed templates.
 * keyOf, same and compare let C++ code agree with rows the database ordered or grouped by key().
 */
#include "db/text_keys.h"

#include "platform/nocase_order.h"

namespace corvalis::textkey {

QString key(const QString& expression) { return QStringLiteral("rtrim(%1, ' ') COLLATE NOCASE").arg(expression); }

QString exactKey(const QString& expression)
{
    return QStringLiteral("rtrim(%1, ' ') COLLATE BINARY").arg(expression);
}

QString keyColumn(const QString& expression)
{
    return QStringLiteral("CAST(rtrim(%1, ' ') AS TEXT) COLLATE NOCASE").arg(expression);
}

QString spelling(const QString& expression) { return QStringLiteral("min(rtrim(%1, ' '))").arg(expression); }

QString matches(const QString& column, const QString& value)
{
    // Example with value "ab": rows "ab" and "ab  " lie in the range, because a blank sorts before
    // '!'. "ab c" lies there too, but the key test then rejects it.
    return QStringLiteral("(%1 COLLATE NOCASE >= %2 AND %1 COLLATE NOCASE < %2 || '!' AND %3 = %2)")
        .arg(column, value, key(column));
}

QVariantList matchBinds(const QString& value)
{
    const QString v = withoutTrailingBlanks(value);
    return {v, v, v};
}

QString withoutTrailingBlanks(const QString& value)
{
    qsizetype end = value.size();
    while (end > 0 && value.at(end - 1) == QLatin1Char(' '))
        --end;
    return value.left(end);
}

QString keyOf(const QString& value)
{
    // NOCASE folds the ASCII letters only.
    QString key = withoutTrailingBlanks(value);
    // Example: "Ab " becomes "ab". Letters beyond ASCII keep their case.
    for (QChar& c : key)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return key;
}

bool same(const QString& a, const QString& b) { return keyOf(a) == keyOf(b); }

int compare(const QString& a, const QString& b)
{
    // NOCASE orders the UTF-8 bytes, not the UTF-16 units QString compares.
    return nocase::compare(withoutTrailingBlanks(a).toUtf8(), withoutTrailingBlanks(b).toUtf8());
}

QString wholeNumber(const QString& expression)
{
    const QString trimmed = QStringLiteral("trim(%1, ' ')").arg(expression);
    // Examples: " -12 " gives -12 and a blank text gives 0. "+-5" gives NULL, because two signs
    // were stripped, and "12a" gives NULL as a non-digit.
    return QStringLiteral("(CASE WHEN typeof(%1) IN ('integer', 'real') THEN %1"
                          " WHEN typeof(%1) <> 'text' THEN NULL"
                          " WHEN %2 = '' THEN 0"
                          " WHEN ltrim(%2, '+-') GLOB '[0-9]*' AND ltrim(%2, '+-') NOT GLOB '*[^0-9]*'"
                          " AND length(%2) - length(ltrim(%2, '+-')) <= 1 THEN CAST(%2 AS INTEGER) END)")
        .arg(expression, trimmed);
}

} // namespace corvalis::textkey
