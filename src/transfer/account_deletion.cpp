/*
 * Looks up and deletes rows of the account mapping table by either of its two account columns.
 * fetch reads the typed number's mappings so they can be shown; remove asks twice, then, in one
 * transaction, reads them again and deletes only if they equal the list that was shown. The lookup
 * and the deletion match the trimmed typed text through textkey, so both select the same rows.
 */
#include "transfer/account_deletion.h"

#include "context/actions.h"
#include "context/app_context.h"
#include "db/text_keys.h"

namespace corvalis::transfer {

namespace {
// The column the typed number is matched against; otherColumn gives the opposite one, whose value
// each Mapping shows.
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

// Exactly one gets the singular wording; zero and two or more get the plural with the count.
QString mappingsToDeleteText(std::size_t count)
{
    return count == 1 ? QStringLiteral("1 mapping of this number will be deleted")
                      : QStringLiteral("%1 mappings of this number will be deleted").arg(count);
}

std::vector<AccountDeletion::Mapping> AccountDeletion::mappingsOf(By by, const QString& typed)
{
    std::vector<Mapping> mappings;
    // Both reads use this same query and ordering, so remove can compare the two lists element by
    // element.
    context_.connection().forEachRow(
        Sql(QStringLiteral("SELECT %1, SOL_ID FROM dedaridiz.Finaclemaster WHERE %2 ORDER BY %3")
                .arg(otherColumn(by), textkey::matches(keyColumn(by), QStringLiteral("?")),
                     textkey::key(QStringLiteral("Finacle_Account_Number"))),
            textkey::matchBinds(typed.trimmed())),
        [&](const Row& row) {
            // Both values are trimmed, so a difference in trailing blanks alone does not count as
            // a changed mapping.
            mappings.push_back({row.value(0).toString().trimmed(), row.value(1).toString().trimmed()});
        });
    return mappings;
}

std::optional<AccountDeletion::Found> AccountDeletion::fetch(By by, const QString& typed)
{
    Found found;
    // A failed statement yields nothing; an empty result also yields nothing, after the user is
    // told.
    if (!runReportingErrors(context_, [&] { found.mappings = mappingsOf(by, typed); }))
        return std::nullopt;
    if (found.mappings.empty()) {
        context_.prompter.info(QStringLiteral("No such Account Number "));
        return std::nullopt;
    }
    return found;
}

bool AccountDeletion::remove(By by, const QString& typed, const std::vector<Mapping>& shown)
{
    if (!context_.prompter.askYesNo(QStringLiteral("Are you sure to Delete this account Number  "), titles::info))
        return false;
    if (!context_.prompter.askYesNo(QStringLiteral("Confirm once again for Deletion "), titles::info))
        return false;
    int deleted = 0;
    bool unchanged = true;
    if (!runReportingErrors(context_, [&] {
            SqlConnection& db = context_.connection();
            Transaction transaction(db);
            // The list is read again inside the transaction; vector equality compares every other
            // number and SOL ID in order, so an added, removed or edited mapping stops the
            // deletion.
            unchanged = mappingsOf(by, typed) == shown;
            // Returns before commit, so the transaction never commits and nothing is deleted.
            if (!unchanged)
                return;
            deleted = db.execute(Sql(QStringLiteral("DELETE FROM dedaridiz.Finaclemaster WHERE %1")
                                         .arg(textkey::matches(keyColumn(by), QStringLiteral("?"))),
                                     textkey::matchBinds(typed.trimmed())));
            transaction.commit();
        }))
        return false;
    // The transaction was left without commit, so the user is told nothing was deleted.
    if (!unchanged) {
        context_.prompter.info(mappingsChangedSinceFetch, titles::info);
        return false;
    }
    context_.prompter.info(QStringLiteral("Account Number deleted Successfully"));
    // deleted is the row count the DELETE reported; the result is true only when at least one row
    // went.
    return deleted > 0;
}

} // namespace corvalis::transfer
