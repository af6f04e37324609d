/*
 * Converts between text and the Windows-1252 code page, and checks whether text can go into a file
 * in it. charOf() and codeOf() are inverse over the 256 codes, using the high table for 0x80..0x9F
 * and the same number elsewhere; encode() and decode() apply them to each character.
 * fileTextFault() walks the code points and reports the first that is a control character or has
 * no code, with its one-based position. visibleControls() spells control characters out, and
 * registerFileTextFault() makes fileTextFault() callable from SQL as file_text_fault().
 */
#include "platform/windows1252.h"

#include <array>
#include <sqlite3.h>

namespace corvalis::cp1252 {

namespace {
// 0x80..0x9F; the other codes are Latin-1. The five codes the page leaves
// unassigned map to the C1 controls of the same number, as Windows maps them,
// so that every byte survives a round trip.
constexpr std::array<char16_t, 32> high = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
}

QChar charOf(int code)
{
    if (code >= 0x80 && code <= 0x9F)
        return QChar(high[static_cast<std::size_t>(code - 0x80)]);
    // code & 0xFF keeps any other input within 0..255, so an input of 0x141 gives the character of
    // 0x41.
    return QChar(static_cast<char16_t>(code & 0xFF));
}

// Codes below 0x80 and from 0xA0 to 0xFF are their own Unicode values. Any other character is
// searched for in the table, and one found nowhere, such as U+0950, gives -1.
int codeOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (std::size_t i = 0; i < high.size(); ++i)
        if (high[i] == u)
            return static_cast<int>(0x80 + i);
    return -1;
}

QByteArray encode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const int code = codeOf(c);
        // Each QChar becomes one byte, so a surrogate pair becomes two '?'.
        out.append(code < 0 ? '?' : static_cast<char>(code));
    }
    return out;
}

QString decode(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char b : bytes)
        out.append(charOf(static_cast<unsigned char>(b)));
    return out;
}

namespace {

// C0 controls, DEL and the C1 range all count, so a tab, a CR and an LF are each a fault in file
// text.
bool isControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// The character at `at`, a pair of surrogates taken as one.
char32_t codePointAt(QStringView text, qsizetype at, qsizetype& size)
{
    const QChar c = text.at(at);
    size = 1;
    // A lone surrogate, or a high surrogate at the end, is taken by itself with size 1.
    if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
        size = 2;
        return QChar::surrogateToUcs4(c, text.at(at + 1));
    }
    return c.unicode();
}

// A character beyond 0xFFFF never fits; && stops before the char16_t cast for such codes. Control
// characters are refused even though codeOf() gives them codes.
bool fits(char32_t code) { return !isControl(code) && code <= 0xFFFF && codeOf(QChar(char16_t(code))) >= 0; }

// Pads to at least four hex digits and upper-cases the result, giving "U+0950" or "U+1F600".
QString codeName(char32_t code) { return QStringLiteral("U+%1").arg(quint32(code), 4, 16, QLatin1Char('0')).toUpper(); }

// The control characters a clerk knows by name: the short form a report
// cell shows, and the words of a message.
struct NamedControl {
    char32_t code;
    const char* shortName;
    const char* words;
};
constexpr NamedControl namedControls[] = {
    {U'\t', "TAB", "a tab"},
    {U'\n', "LF", "a line feed (LF)"},
    {U'\r', "CR", "a carriage return (CR)"},
};

const NamedControl* namedControl(char32_t code)
{
    for (const NamedControl& named : namedControls)
        if (named.code == code)
            return &named;
    return nullptr;
}

// The short form for visibleControls(): "TAB", "LF" or "CR", otherwise the code, so U+0007 shows
// as "U+0007".
QString controlName(char32_t code)
{
    const NamedControl* named = namedControl(code);
    return named ? QString::fromLatin1(named->shortName) : codeName(code);
}

// A surrogate is named by its code only, so no unpaired surrogate is put into the message text.
QString characterName(char32_t code)
{
    if (const NamedControl* named = namedControl(code))
        return QString::fromLatin1(named->words);
    if (isControl(code))
        return QStringLiteral("the control character ") + codeName(code);
    if (QChar::isSurrogate(code))
        return QStringLiteral("the character ") + codeName(code);
    return QStringLiteral("the character \"%1\" (%2)").arg(QString::fromUcs4(&code, 1), codeName(code));
}

// Numbers and NULLs give NULL without any check. Text and blobs are read with sqlite3_value_text()
// before sqlite3_value_bytes(), so the byte count is of the UTF-8 form. An empty fault also gives
// NULL, and SQLITE_TRANSIENT makes SQLite copy the result before fault goes out of scope.
void fileTextFaultFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    if (sqlite3_value_type(values[0]) != SQLITE_TEXT && sqlite3_value_type(values[0]) != SQLITE_BLOB)
        return sqlite3_result_null(context);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const QByteArray fault = fileTextFault(QString::fromUtf8(text, sqlite3_value_bytes(values[0]))).toUtf8();
    if (fault.isEmpty())
        return sqlite3_result_null(context);
    sqlite3_result_text(context, fault.constData(), int(fault.size()), SQLITE_TRANSIENT);
}

} // namespace

QString fileTextFault(QStringView text)
{
    qsizetype position = 0;
    // codePointAt() sets size, so at steps past a whole surrogate pair; position is one-based and
    // counts each pair once.
    for (qsizetype at = 0, size = 1; at < text.size(); at += size) {
        ++position;
        const char32_t code = codePointAt(text, at, size);
        if (!fits(code))
            return QStringLiteral("%1 at position %2").arg(characterName(code)).arg(position);
    }
    return {};
}

QString visibleControls(QStringView text)
{
    QString out;
    out.reserve(text.size());
    // Goes by QChar rather than by code point; "a\tb" becomes "a<TAB>b" and U+0007 becomes
    // "<U+0007>".
    for (const QChar c : text) {
        if (isControl(c.unicode()))
            out += QLatin1Char('<') + controlName(c.unicode()) + QLatin1Char('>');
        else
            out += c;
    }
    return out;
}

// One argument, UTF-8 text, marked deterministic, with no user data and no destructor.
void registerFileTextFault(sqlite3* db)
{
    sqlite3_create_function_v2(db, "file_text_fault", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               fileTextFaultFunction, nullptr, nullptr, nullptr);
}

} // namespace corvalis::cp1252
