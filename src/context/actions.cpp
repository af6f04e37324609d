/*
 * Builds the text a failed action shows and shows it through the context's prompter.
 * failureMessage chooses the text by the error's dynamic type. Errors other than DatabaseInUse and
 * FileError go through the caller's FailureText, given the description and the statement from
 * lastStatementOf.
 */
#include "context/actions.h"

#include "platform/sql_connection.h"

namespace corvalis {

namespace failure_text {

QString description(const QString& description, const QString&) { return description; }
QString descriptionThenStatement(const QString& description, const QString& statement)
{
    return description + statement;
}
QString statementThenDescription(const QString& description, const QString& statement)
{
    return statement + description;
}
} // namespace failure_text

QString lastStatementOf(const AppContext& context, const Error& error)
{
    // An SqlError carries the statement that failed. Otherwise the shared connection's last
    // statement is used, or an empty string when no connection is open.
    if (const auto* sqlError = dynamic_cast<const SqlError*>(&error))
        return sqlError->statement();
    return context.serverConnection ? context.serverConnection->lastStatement() : QString();
}

QString failureMessage(const AppContext& context, const Error& error, const FailureText& text)
{
    // Neither special case consults `text`, so no statement is ever appended to them.
    if (dynamic_cast<const DatabaseInUse*>(&error))
        return DatabaseInUse::message();
    if (dynamic_cast<const FileError*>(&error))
        return error.description();
    // For example, with descriptionThenStatement, description "X" and statement "SELECT 1" give
    // "XSELECT 1", with no separator added.
    return text(error.description(), lastStatementOf(context, error));
}

void reportFailure(AppContext& context, const QString& title, const Error& error, const FailureText& text)
{
    context.prompter.critical(failureMessage(context, error, text), title);
}

} // namespace corvalis
