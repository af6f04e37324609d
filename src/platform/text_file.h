#pragma once

#include <QString>
#include <QStringList>

namespace corvalis {

// Writes a text file in the Windows-1252 code page, every line ended by
// CR LF. Nothing reaches the named file until commit(): a failure leaves the
// earlier file, or none, never half a file.
class TextFileWriter {
public:
    explicit TextFileWriter(QString path);
    ~TextFileWriter();
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    void writeLine(const QString& line);
    // Throws corvalis::Error naming the file when it cannot be written.
    void commit();
    const QString& path() const { return path_; }
    qint64 lineCount() const { return lines_; }

private:
    struct Impl;
    Impl* impl_;
    QString path_;
    qint64 lines_ = 0;
};

// Writes a whole file at once, as TextFileWriter does.
void writeTextFile(const QString& path, const QStringList& lines);

// Reads a Windows-1252 text file into lines without their CR LF or LF.
// Throws corvalis::Error when the file cannot be read.
QStringList readTextFile(const QString& path);

} // namespace corvalis
