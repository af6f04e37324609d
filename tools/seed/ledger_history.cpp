/*
 * Writes generated seed rows in bulk. writeLedgerHistory spreads an office's postings over a run
 * of days in the named ledger table, and writeAccountRegisters fills post.indexreg and
 * post.bo_details for each account index. Both check their callbacks first, before any transaction
 * opens. They then buffer rows through BulkInsert in steps of rowsPerStep, flush, and commit in
 * one transaction of their own.
 */
#include "seed/ledger_history.h"

#include "platform/errors.h"
#include "seed/bulk_insert.h"

namespace corvalis::seed {

namespace {
constexpr int rowsPerStep = 16;
}

int writeLedgerHistory(SqlConnection& c, const QString& ledgerTable, const LedgerHistory& h)
{
    // h.postings is not checked: at zero or below, the loop writes no row and the empty
    // transaction still commits.
    if (!h.firstDay.isValid() || h.days < 1 || h.account == nullptr)
        throw Error(QStringLiteral("A ledger's history needs its first day, its days and its accounts."));
    Transaction transaction(c);
    {
        BulkInsert postings(c,
                            QStringLiteral("INSERT INTO %1 (acctno, Amount, lotdate, remarks, transtype, pocode)"
                                           " VALUES (?, ?, ?, ?, ?, ?)")
                                .arg(ledgerTable),
                            {}, rowsPerStep);
        const QString midnight = QStringLiteral(" 00:00:00");
        for (int i = 1; i <= h.postings; ++i) {
            // Integer division spreads the postings evenly and in order. With postings 10 and days
            // 5, i = 1 and 2 give offset 0, i = 3 and 4 give 1, and i = 10 gives 9*5/10 = 4, the
            // last day. The qint64 keeps (i - 1) * days from overflowing int.
            const QDate day = h.firstDay.addDays(qint64(i - 1) * h.days / h.postings);
            postings.add({h.account(i), h.amount(i), day.toString(QStringLiteral("yyyy-MM-dd")) + midnight, h.remarks(i),
                          h.transtype(i), h.pocode});
        }
        // Sends the rows still held after the last full step of rowsPerStep.
        postings.flush();
    }
    transaction.commit();
    // The number asked for, which is the number of rows written whenever it is positive.
    return h.postings;
}

void writeAccountRegisters(SqlConnection& c, const AccountRegisters& r)
{
    // A branch callback is needed only when some account is a BO account.
    if (r.account == nullptr || (r.boAccounts > 0 && r.branch == nullptr))
        throw Error(QStringLiteral("Account registers need their accounts, and BO accounts their branches."));
    Transaction transaction(c);
    {
        BulkInsert depositors(c, QStringLiteral("INSERT INTO post.indexreg (acctno, name1) VALUES (?, ?)"), {},
                              rowsPerStep);
        BulkInsert boDetails(c, QStringLiteral("INSERT INTO post.bo_details (acctno, branch_name, scheme) VALUES (?, ?, ?)"),
                             {}, rowsPerStep);
        for (int k = 0; k < r.accounts; ++k) {
            const QString account = r.account(k);
            if (r.hasDepositor(k))
                depositors.add({account, QStringLiteral("Depositor %1").arg(k)});
            // Indexes below boAccounts are the BO accounts, so a boAccounts above accounts adds no
            // further rows.
            if (k < r.boAccounts)
                boDetails.add({account, r.branch(k), r.scheme(k)});
        }
        depositors.flush();
        boDetails.flush();
    }
    transaction.commit();
}

} // namespace corvalis::seed
