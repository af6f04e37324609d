/*
 * Checks a produced file against a golden file and reports at most one failure. Both files are
 * read whole, and the raw bytes are compared first. Only when they differ are both split into
 * lines, so that the first differing pair can be shown with its control bytes spelled out. The
 * golden file is read before the produced one, so a missing golden file is reported even when
 * nothing was produced.
 */
#include "support/golden.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace corvalis::test {

namespace {

// Returns false when the file cannot be opened, and `bytes` then keeps whatever it held before.
bool readAll(const QString& path, QByteArray* bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return true;
}

// A line with its line end spelled out, so a missing CR shows.
std::string shown(const QByteArray& line)
{
    std::string out;
    // For example, the bytes a, b, CR, LF show as "ab\r\n" between quotes, and a Windows-1252 byte
    // such as 0xE9 shows as \xE9.
    for (const char c : line) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            // The longest text is \xFF with its terminator, which is five bytes.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
            out += hex;
        } else
            out += c;
    }
    return "\"" + out + "\"";
}

// Splits after every LF, keeping the line ends.
QList<QByteArray> linesOf(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    // Every line keeps its LF, and a tail with no LF is kept as it is: "a\r\nb" gives "a\r\n" and
    // "b". A trailing LF adds no empty line.
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        lines.append(bytes.mid(start, end - start));
        start = end;
    }
    return lines;
}

} // namespace

QString goldenPath(const QString& goldenName)
{
    // The folder is fixed when the code is built, and filePath joins the name onto it.
    return QDir(QStringLiteral(CORVALIS_GOLDEN_DIR)).filePath(goldenName);
}

void expectMatchesGolden(const QString& producedFile, const QString& goldenName)
{
    const QString expectedPath = goldenPath(goldenName);
    QByteArray expected;
    QByteArray produced;
    if (!readAll(expectedPath, &expected)) {
        ADD_FAILURE() << "golden file missing: " << expectedPath.toStdString()
                      << " (write it by hand from the report's layout)";
        return;
    }
    if (!readAll(producedFile, &produced)) {
        ADD_FAILURE() << "produced file missing: " << producedFile.toStdString();
        return;
    }
    if (produced == expected)
        return;
    const QList<QByteArray> want = linesOf(expected);
    const QList<QByteArray> got = linesOf(produced);
    // The loop runs to the longer list. No line is ever empty and the lines join back into the
    // bytes, so differing files always reach a differing index here, even when one file is a
    // prefix of the other.
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
        const QByteArray w = i < want.size() ? want.at(i) : QByteArray();
        const QByteArray g = i < got.size() ? got.at(i) : QByteArray();
        if (w == g)
            continue;
        ADD_FAILURE() << goldenName.toStdString() << ": first difference at line " << (i + 1) << "\n  expected "
                      << (i < want.size() ? shown(w) : std::string("(end of file)")) << "\n  produced "
                      << (i < got.size() ? shown(g) : std::string("(end of file)")) << "\n  sizes: expected "
                      << expected.size() << " bytes, produced " << produced.size() << " bytes";
        return;
    }
}

} // namespace corvalis::test
