#include "transfer/account_deletion.h"

#include "context/actions.h"
#include "context/app_context.h"

namespace corvalis::transfer {

namespace {
QString keyColumn(AccountDeletion::By by)
{
    return by == AccountDeletion::By::FinacleNumber ? QStringLiteral("Finacle_Account_Number")
                                                    : QStringLiteral("Meridal_Account_Number");
}
QString otherColumn(AccountDeletion::By by)
{
    return by == AccountDeletion::By::FinacleNumber ? QStringLiteral("Meridal_Account_Number")
                                                    : QStringLiteral("Finacle_Account_Number");
}
} // namespace

std::optional<AccountDeletion::Found> AccountDeletion::fetch(By by, const QString& typed)
{
    std::optional<Row> row;
    if (!runReportingErrors(context_, [&] {
            row = context_.connection().firstRow(
                Sql(QStringLiteral("SELECT %1, SOL_ID FROM dedaridiz.Finaclemaster WHERE %2 = ?"
                                   " ORDER BY Finacle_Account_Number LIMIT 1")
                        .arg(otherColumn(by), keyColumn(by)),
                    {typed.trimmed()}));
        }))
        return std::nullopt;
    if (!row) {
        context_.prompter.info(QStringLiteral("No such Account Number "));
        return std::nullopt;
    }
    return Found{row->value(0).toString().trimmed(), row->value(1).toString().trimmed()};
}

bool AccountDeletion::remove(By by, const QString& typed)
{
    if (!context_.prompter.askYesNo(QStringLiteral("Are you sure to Delete this account Number  "), titles::info))
        return false;
    if (!context_.prompter.askYesNo(QStringLiteral("Confirm once again for Deletion "), titles::info))
        return false;
    int deleted = 0;
    if (!runReportingErrors(context_, [&] {
            SqlConnection& db = context_.connection();
            Transaction transaction(db);
            deleted = db.execute(Sql(QStringLiteral("DELETE FROM dedaridiz.Finaclemaster WHERE %1 = ?").arg(keyColumn(by)),
                                     {typed.trimmed()}));
            transaction.commit();
        }))
        return false;
    context_.prompter.info(QStringLiteral("Account Number deleted Successfully"));
    return deleted > 0;
}

} // namespace corvalis::transfer
