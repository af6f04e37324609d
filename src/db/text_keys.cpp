#include "db/text_keys.h"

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
    for (QChar& c : key)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return key;
}

bool same(const QString& a, const QString& b) { return keyOf(a) == keyOf(b); }

} // namespace corvalis::textkey
