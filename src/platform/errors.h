#pragma once

#include <QString>
#include <stdexcept>

namespace corvalis {

// A failure with the description the user is shown.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& description)
        : std::runtime_error(description.toStdString()), description_(description) {}
    const QString& description() const { return description_; }

private:
    QString description_;
};

// A statement the server refused, with the display text of that statement.
class SqlError : public Error {
public:
    SqlError(const QString& description, QString statement)
        : Error(description), statement_(std::move(statement)) {}
    const QString& statement() const { return statement_; }

private:
    QString statement_;
};

// A statement that met a database locked by another program or copy of the
// tool and gave up after the short wait: the step was not done. Whichever
// database it was and whatever the driver said, the clerk is told the one
// message below.
class DatabaseInUse : public SqlError {
public:
    explicit DatabaseInUse(QString statement) : SqlError(message(), std::move(statement)) {}
    static QString message()
    {
        return QStringLiteral("The database is in use by another program or another copy of the tool, which is"
                              " holding it locked; this step was not done and changed nothing. Try again once the"
                              " other program or copy has finished with it.");
    }
};

// A statement that found no space left on the disk for what it writes: the
// step was not done.
class DiskFull : public SqlError {
public:
    using SqlError::SqlError;
};

// A statement that would change a database this user may not write: its
// file may only be read, or its folder takes no new file (SQLite keeps a
// database's journal beside it). The description names the file or folder.
class UnwritableDatabase : public SqlError {
public:
    using SqlError::SqlError;
};

// A file that could not be written (FileWriter): the file, the system's
// reason, and whether the disk was full (no space left, or the user's
// quota spent). The description names the file and the reason.
class FileError : public Error {
public:
    FileError(QString path, QString reason, bool diskFull);
    const QString& path() const { return path_; }
    const QString& reason() const { return reason_; }
    bool diskFull() const { return diskFull_; }

private:
    QString path_;
    QString reason_;
    bool diskFull_;
};

// Whether a failure was a full disk: a statement's or a file's.
inline bool isDiskFull(const Error& error)
{
    if (dynamic_cast<const DiskFull*>(&error))
        return true;
    const auto* file = dynamic_cast<const FileError*>(&error);
    return file && file->diskFull();
}

// Whether a failure was a file's or a database file's that cannot be
// written: its description names the file and the reason, and neither a
// statement nor other advice helps the user put it right.
inline bool isFileFault(const Error& error)
{
    return dynamic_cast<const UnwritableDatabase*>(&error) || dynamic_cast<const FileError*>(&error);
}

// Thrown after the program has been asked to end: it unwinds the current
// action to the window, which closes everything. Library code never exits.
class ProgramEnded : public std::exception {
public:
    const char* what() const noexcept override { return "the program ends"; }
};

} // namespace corvalis
