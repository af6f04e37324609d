/*
 * Recomputes row seals apart from the product. sealedRows selects the rowid, the stored seal and
 * the covered columns of the picked rows. The covered values get the salt appended and are folded
 * by checksum. expected seals one row, count compares stored seals with recomputed ones, and write
 * stores them. Every caller depends on the layout of sealedRows: rowid at 0, seal at 1, covered
 * values from 2.
 */
#include "support/seal_check.h"

#include "platform/windows1252.h"

#include <gtest/gtest.h>

namespace corvalis::test::sealcheck {

namespace {

// Rotates 32 bits left by four, so 0x12345678 becomes 0x23456781.
std::uint32_t rotateLeft4(std::uint32_t x) { return (x << 4) | (x >> 28); }

std::uint32_t hashOf(const QVariant& value)
{
    // Null is checked before the type, so a null of any type hashes alike.
    if (value.isNull())
        return 0x7FFFFFFFu;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        // Keeps the low 32 bits: 0x100000005 gives 5, and -1 gives 0xFFFFFFFF.
        return static_cast<std::uint32_t>(value.toLongLong());
    case QMetaType::QString: {
        QByteArray bytes = cp1252::encode(value.toString());
        // "AB " hashes like "AB": 0x41 first, then rotl(0x41)=0x410 XOR 0x42 = 0x452.
        while (bytes.endsWith(' '))
            bytes.chop(1);
        std::uint32_t x = 0;
        for (const char b : bytes)
            x = rotateLeft4(x) ^ static_cast<unsigned char>(b);
        return x;
    }
    default:
        // No sealed column holds anything else; a real number here would be
        // hashed from a text whose form the server decides.
        ADD_FAILURE() << "a sealed value of type " << value.typeName();
        return 0;
    }
}

QVariantList withSalt(const Row& covered, const QString& salt)
{
    // The salt goes last. Order matters because each step rotates what came before.
    QVariantList values(covered.begin(), covered.end());
    values.append(salt);
    return values;
}

std::vector<Row> sealedRows(SqlConnection& db, const SealKind& kind, const QString& where, const QVariantList& binds)
{
    // The column lists and the where text are spliced into the statement, and only the values in
    // `binds` are bound.
    return db.rows(Sql(QStringLiteral("SELECT rowid, %1, %2 FROM dedaridiz.%3 WHERE %4")
                           .arg(kind.column, kind.covered, kind.table, where),
                       binds));
}

// The covered values of a row of sealedRows.
Row coveredOf(const Row& row) { return Row(row.begin() + 2, row.end()); }

} // namespace

std::int32_t checksum(const QVariantList& values)
{
    std::uint32_t h = 0;
    for (const QVariant& v : values)
        h = rotateLeft4(h) ^ hashOf(v);
    return static_cast<std::int32_t>(h);
}

SealKind fto(const QString& table)
{
    return {table, QStringLiteral("UpdChk"), QStringLiteral("MsgSerial, Flag, DateUpd, RejectionReason, cntrname, clerkname")};
}

SealKind payment()
{
    return {QStringLiteral("WorkerRecords"), QStringLiteral("UpdateChk"),
            QStringLiteral("MsgSerial, ReferenceNo, Flag, ProcessDate, RejectionReason")};
}

SealKind record(const QString& column)
{
    return {QStringLiteral("WorkerRecords"), column,
            QStringLiteral("MsgSerial, TransDate, ReferenceNo, WorkerName, WorkerAccount, CAST(Amount AS TEXT)")};
}

std::int32_t expected(SqlConnection& db, const SealKind& kind, const QString& salt, const QString& where,
                      const QVariantList& binds)
{
    const std::vector<Row> rows = sealedRows(db, kind, where, binds);
    // Zero rows or several rows each add a failure and give 0.
    if (rows.size() != 1) {
        ADD_FAILURE() << rows.size() << " rows of " << kind.table.toStdString() << " where " << where.toStdString();
        return 0;
    }
    return checksum(withSalt(coveredOf(rows.front()), salt));
}

Count count(SqlConnection& db, const SealKind& kind, const QString& salt, const QString& where,
            const QVariantList& binds)
{
    Count out;
    for (const Row& row : sealedRows(db, kind, where, binds)) {
        ++out.rows;
        const QVariant& stored = row.at(1);
        // A null seal is never counted as fresh, and the stored value is compared as a 64-bit
        // number with the signed result.
        if (!stored.isNull() && stored.toLongLong() == checksum(withSalt(coveredOf(row), salt)))
            ++out.fresh;
    }
    return out;
}

void write(SqlConnection& db, const SealKind& kind, const QString& salt, const QString& where,
           const QVariantList& binds)
{
    // Each row is updated by its rowid, so rows with equal covered values are each written.
    for (const Row& row : sealedRows(db, kind, where, binds))
        db.execute(Sql(QStringLiteral("UPDATE dedaridiz.%1 SET %2 = ? WHERE rowid = ?").arg(kind.table, kind.column),
                       {checksum(withSalt(coveredOf(row), salt)), row.at(0)}));
}

} // namespace corvalis::test::sealcheck
