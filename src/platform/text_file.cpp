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

QStringList readTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read the file %1: %2").arg(path, file.errorString()));
    QStringList lines;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        lines.append(cp1252::decode(line));
    }
    return lines;
}

} // namespace corvalis
