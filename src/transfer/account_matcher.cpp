#include "transfer/account_matcher.h"

namespace corvalis::transfer {

namespace {

// One rule: `key` compares a Finaclemaster row `m` with the credit `t`.
// The credit takes the mapping only when exactly one row fits.
Sql ruleStatement(const QString& key, const QString& extraCondition, const StagedCredits& credits)
{
    const QString candidates =
        QStringLiteral("FROM dedaridiz.Finaclemaster m WHERE %1 AND m.SOL_ID = t.Sol_ID").arg(key);
    return Sql(QStringLiteral("UPDATE dedaridiz.FinacleTrantemp AS t"
                              " SET (FinacleNumber, CIF_ID) = (SELECT m.Finacle_Account_Number, m.CIF_ID %1)"
                              " WHERE (%2)%3 AND (SELECT count(*) %1) = 1")
                   .arg(candidates, credits.where, extraCondition),
               credits.binds);
}

} // namespace

void matchAccounts(SqlConnection& connection, const StagedCredits& credits)
{
    connection.execute(ruleStatement(QStringLiteral("m.Meridal_Account_Number = t.MeridalNo"), {}, credits));
    connection.execute(ruleStatement(QStringLiteral("m.Meridal_Account_Number = ltrim(t.MeridalNo, '0 ')"),
                                     QStringLiteral(" AND t.FinacleNumber IS NULL"), credits));
    connection.execute(ruleStatement(QStringLiteral("m.Finacle_Account_Number = t.MeridalNo"), {}, credits));
}

} // namespace corvalis::transfer
