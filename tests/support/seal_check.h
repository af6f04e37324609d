#pragma once

#include "platform/sql_connection.h"

#include <QString>
#include <QVariantList>
#include <cstdint>

// Seals worked out in the tests themselves, from the published checksum and
// the column lists of the stored format, apart from the statements and the
// SQL function the product seals with: a check that used those would agree
// with a wrong column.
namespace corvalis::test::sealcheck {

// binary_checksum: h = rotl32(h, 4) XOR hash(value) over the values; text as
// its Windows-1252 bytes without trailing blanks, an integer as its low 32
// bits, a null as 0x7FFFFFFF.
std::int32_t checksum(const QVariantList& values);

// Where a seal is stored and the columns it covers, in their stored order,
// as a select list (money as the text of its paise).
struct SealKind {
    QString table;
    QString column;
    QString covered;
};
// FilesReceived.UpdChk over the closed header.
SealKind fto(const QString& table = QStringLiteral("FilesReceived"));
// WorkerRecords.UpdateChk over the payment's outcome.
SealKind payment();
// The seal of a payment's own record, stored in `column` of WorkerRecords.
SealKind record(const QString& column);

// The seal of the row of dedaridiz.<table> that `where` picks (exactly one).
std::int32_t expected(SqlConnection& db, const SealKind& kind, const QString& salt, const QString& where,
                      const QVariantList& binds = {});

struct Count {
    int rows = 0;
    int fresh = 0; // the stored seal is the recomputed one (never null)
    int stale() const { return rows - fresh; }
};
// The rows of dedaridiz.<table> that `where` picks, and how many of them
// hold their recomputed seal.
Count count(SqlConnection& db, const SealKind& kind, const QString& salt, const QString& where,
            const QVariantList& binds = {});

// Stores the recomputed seal in every row `where` picks, as a closing would.
void write(SqlConnection& db, const SealKind& kind, const QString& salt, const QString& where,
           const QVariantList& binds = {});

} // namespace corvalis::test::sealcheck
