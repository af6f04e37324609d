#include "platform/text_file.h"

#include "platform/errors.h"
#include "platform/windows1252.h"

#include <QFile>
#include <QSaveFile>

namespace corvalis {

struct TextFileWriter::Impl {
    explicit Impl(const QString& path) : file(path) {}
    QSaveFile file;
    QByteArray buffer;
    bool opened = false;
};

namespace {
constexpr qsizetype flushAt = 1 << 20;
}

TextFileWriter::TextFileWriter(QString path) : impl_(new Impl(path)), path_(std::move(path))
{
    impl_->opened = impl_->file.open(QIODevice::WriteOnly);
    if (!impl_->opened)
        throw Error(QStringLiteral("Cannot write the file %1: %2").arg(path_, impl_->file.errorString()));
}

TextFileWriter::~TextFileWriter()
{
    if (impl_->opened)
        impl_->file.cancelWriting();
    delete impl_;
}

void TextFileWriter::writeLine(const QString& line)
{
    impl_->buffer.append(cp1252::encode(line));
    impl_->buffer.append("\r\n", 2);
    ++lines_;
    if (impl_->buffer.size() >= flushAt) {
        impl_->file.write(impl_->buffer);
        impl_->buffer.clear();
    }
}

void TextFileWriter::commit()
{
    impl_->file.write(impl_->buffer);
    impl_->buffer.clear();
    const bool ok = impl_->file.commit();
    impl_->opened = false;
    if (!ok)
        throw Error(QStringLiteral("Cannot write the file %1: %2").arg(path_, impl_->file.errorString()));
}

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
