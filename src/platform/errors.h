#pragma once

#include <QString>
#include <cerrno>
#include <stdexcept>
#include <system_error>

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

// A statement that met a database locked by another program and gave up
// after the short wait: the step was not done.
class DatabaseInUse : public SqlError {
public:
    using SqlError::SqlError;
};

// A statement that found no space left on the disk for what it writes: the
// step was not done.
class DiskFull : public SqlError {
public:
    using SqlError::SqlError;
};

// Whether a failure was a full disk: a statement's, or a file's, whose
// message ends with the system's reason, as FileWriter gives it.
inline bool isDiskFull(const Error& error)
{
    static const QString noSpace = QString::fromStdString(std::generic_category().message(ENOSPC));
    return dynamic_cast<const DiskFull*>(&error) || error.description().endsWith(noSpace);
}

// Thrown after the program has been asked to end: it unwinds the current
// action to the window, which closes everything. Library code never exits.
class ProgramEnded : public std::exception {
public:
    const char* what() const noexcept override { return "the program ends"; }
};

} // namespace corvalis
