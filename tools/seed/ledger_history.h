#pragma once

#include "platform/sql_connection.h"

#include <QDate>
#include <QString>
#include <functional>

// Meridal's side of a long history, drawn from numbers alone as the FTOs'
// side is (seed/fto_history.h): an office's ledger postings and the head
// office's account registers.
namespace corvalis::seed {

// Postings i = 1 .. postings of office `pocode`, on the `days` days from
// firstDay in order of i, as many on each.
struct LedgerHistory {
    int postings = 0;
    QDate firstDay;
    int days = 1;
    QString pocode;
    std::function<QString(int i)> account;
    std::function<qint64(int i)> amount = [](int) { return qint64(10000); };
    std::function<QString(int i)> remarks = [](int) { return QStringLiteral("DAZOD wages"); };
    std::function<QString(int i)> transtype = [](int) { return QStringLiteral("DN"); };
};
// Into `ledgerTable`, the ledger of an attached office database
// ("post.ledger" for the head office's); in a transaction of its own.
int writeLedgerHistory(SqlConnection& c, const QString& ledgerTable, const LedgerHistory& history);

// Accounts k = 0 .. accounts - 1 in post.indexreg with their depositor's
// name where `hasDepositor` says so, and the first boAccounts of them in
// post.bo_details with the BO that keeps them and their scheme.
struct AccountRegisters {
    int accounts = 0;
    std::function<QString(int k)> account;
    std::function<bool(int k)> hasDepositor = [](int) { return true; };
    int boAccounts = 0;
    std::function<QString(int k)> branch;
    std::function<QString(int k)> scheme = [](int) { return QStringLiteral("SB"); };
};
void writeAccountRegisters(SqlConnection& c, const AccountRegisters& registers);

} // namespace corvalis::seed
