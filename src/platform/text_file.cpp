/*
 * Writes and reads line-based text in Windows-1252. TextFileWriter encodes each line with
 * cp1252::encode, appends CR LF through a FileWriter and counts the lines; finish() and commit()
 * pass straight to that FileWriter. readTextFile() reads the whole file, cuts it with textLines()
 * and decodes each line.
 */
#include "platform/text_file.h"

#include "platform/errors.h"
#include "platform/file_writer.h"
#include "platform/windows1252.h"

#include <QFile>

namespace corvalis {

TextFileWriter::TextFileWriter(QString path) : file_(std::make_unique<FileWriter>(path)), path_(std::move(path)) {}

TextFileWriter::~TextFileWriter() = default;

void TextFileWriter::writeLine(const QString& line)
{
    file_->write(cp1252::encode(line));
    file_->write("\r\n", 2);
    ++lines_;
}

void TextFileWriter::finish() { file_->finish(); }

void TextFileWriter::commit() { file_->commit(); }

void writeTextFile(const QString& path, const QStringList& lines)
{
    TextFileWriter writer(path);
    for (const QString& line : lines)
        writer.writeLine(line);
    writer.commit();
}

// Walks the bytes once: at each CR or LF the bytes since start become a line, and a CR directly
// followed by LF uses up both. "a\r\nb\n" gives "a" and "b"; "a\n\nb" gives "a", "" and "b". The
// last unterminated part is added only when it is not empty, so "a\n" gives one line and an empty
// input gives none.
QList<QByteArray> textLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines.append(bytes.mid(start, i - start));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.append(bytes.mid(start));
    return lines;
}

QStringList readTextFile(const QString& path)
{
    QFile file(path);
    // A failure to open and a failure to read give the same message, each with the system's
    // reason.
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read the file %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read the file %1: %2").arg(path, file.errorString()));
    QStringList lines;
    for (const QByteArray& line : textLines(bytes))
        lines.append(cp1252::decode(line));
    return lines;
}

} // namespace corvalis
