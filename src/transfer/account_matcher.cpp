#include "transfer/account_matcher.h"

#include "db/states.h"
#include "db/text_keys.h"

namespace corvalis::transfer {

namespace {

// A Finaclemaster row `m` at the credit's office. The mappings come from
// outside the tool: their numbers and SOL IDs are compared as the server
// compared them, letter case and trailing blanks aside.
QString atOffice(const QString& solId)
{
    return QStringLiteral("%1 = %2").arg(textkey::key(QStringLiteral("m.SOL_ID")), textkey::key(solId));
}

// One rule: `key` compares a Finaclemaster row `m` with the credit. It gives
// a mapping only when exactly one row fits.
QString rule(const QString& key, const QString& solId)
{
    return QStringLiteral("(SELECT CASE WHEN count(*) = 1 THEN max(m.rowid) END FROM dedaridiz.Finaclemaster m"
                          " WHERE %1 AND %2)")
        .arg(key, atOffice(solId));
}

} // namespace

QString chosenMapping(const QString& account, const QString& solId, const QString& unmatched)
{
    // coalesce stops at the first rule that gives a mapping, so rule (c)
    // comes first to win, and the later rules are not even looked up. Rule
    // (b) stands in only for an account that rule (a) finds no row for at
    // all: one that (a) finds twice stays unmatched, or (b) would pay a
    // third account of the same worker.
    const QString asStored = QStringLiteral("rtrim(%1, ' ')").arg(account);
    const QString byOldAccount = textkey::matches(QStringLiteral("m.Meridal_Account_Number"), asStored);
    return QStringLiteral("coalesce(%1, %2, CASE WHEN %3 AND NOT EXISTS (SELECT 1 FROM dedaridiz.Finaclemaster m"
                          " WHERE %4 AND %5) THEN %6 END)")
        .arg(rule(textkey::matches(QStringLiteral("m.Finacle_Account_Number"), asStored), solId),
             rule(byOldAccount, solId), unmatched, byOldAccount, atOffice(solId),
             rule(textkey::matches(QStringLiteral("m.Meridal_Account_Number"),
                                   QStringLiteral("rtrim(ltrim(%1, '0 '), ' ')").arg(account)),
                  solId));
}

void matchAccounts(SqlConnection& connection, const StagedCredits& credits, OnMatch onMatch)
{
    // A rejected credit given an account without its CIF would stay rejected
    // and no longer count as unmatched: no later correction would look at it
    // once the CIF is supplied. Such a mapping leaves it as it was.
    const bool backToPay = onMatch == OnMatch::BackToPay;
    connection.execute(Sql(QStringLiteral("UPDATE dedaridiz.FinacleTrantemp AS t"
                                          " SET FinacleNumber = rtrim(m.Finacle_Account_Number, ' '), CIF_ID = m.CIF_ID%1"
                                          " FROM dedaridiz.Finaclemaster AS m WHERE (%2) AND m.rowid = %3%4")
                               .arg(backToPay ? QStringLiteral(", Status = 'E', Remarks = ''") : QString(), credits.where,
                                    chosenMapping(QStringLiteral("t.MeridalNo"), QStringLiteral("t.Sol_ID"),
                                                  states::creditUnmatched(QStringLiteral("t"))),
                                    backToPay ? QStringLiteral(" AND m.CIF_ID IS NOT NULL") : QString()),
                           credits.binds));
}

} // namespace corvalis::transfer
