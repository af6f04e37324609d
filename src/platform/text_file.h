#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace corvalis {

class FileWriter;

// Writes a text file in the Windows-1252 code page, every line ended by
// CR LF, through FileWriter: nothing reaches the named file until commit(),
// and a failure leaves the earlier file, or none, never half a file.
class TextFileWriter {
public:
    explicit TextFileWriter(QString path);
    ~TextFileWriter();
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    // Both throw corvalis::Error naming the file and the system's reason
    // when it cannot be written.
    void writeLine(const QString& line);
    // Writes the file whole and syncs it, without its name yet: commit()
    // then only gives it its name.
    void finish();
    void commit();
    const QString& path() const { return path_; }
    qint64 lineCount() const { return lines_; }

private:
    std::unique_ptr<FileWriter> file_;
    QString path_;
    qint64 lines_ = 0;
};

// Writes a whole file at once, as TextFileWriter does.
void writeTextFile(const QString& path, const QStringList& lines);

// The lines of a text, without their ends: a line ends at CR LF, at LF or
// at CR alone, as files made on any system end them; the end of the last
// line is no line of its own.
QList<QByteArray> textLines(const QByteArray& bytes);

// Reads a Windows-1252 text file into lines, as textLines() cuts them.
// Throws corvalis::Error when the file cannot be read.
QStringList readTextFile(const QString& path);

} // namespace corvalis
