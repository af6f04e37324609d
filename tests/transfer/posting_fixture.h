/*
 * Extends TransferTest with an FtoBuilder and helpers that turn an FTO's payments into staged
 * credits, read back payment rows and the FTO header, and take a whole snapshot for
 * before-and-after comparisons. stageFto reads each payment through the builder and passes one
 * stage() call per payment, with the fields set by StageAs.
 */
#pragma once

#include "context/settings.h"
#include "ttum_fixture.h"

namespace corvalis::test {

// FTOs built with the tool's own seal salt, and their payments staged as
// credits the way the extraction stages them.
class PostingTest : public TransferTest {
public:
    PostingTest() : builder(env.server(), context().setting(setting::sealSalt)) {}

    // Defaults stage a credit with status "E", prepared 2026-12-12, file number 1, and null
    // processed date and remarks.
    struct StageAs {
        QString status = QStringLiteral("E");
        QDate prepared = QDate(2026, 12, 12);
        QVariant processed;
        QVariant remarks;
        QVariant filenumber = 1;
        bool byFinacleAccount = false; // the payment's account is the Finacle number
    };

    // One credit per payment of the FTO whose reference is in `refs` (all
    // when empty).
    void stageFto(const QString& serial, const StageAs& as, const QString& table = QStringLiteral("FinacleTrantemp"),
                  const QStringList& refs = {})
    {
        // Columns come back in this order, so values 0 to 3 are ReferenceNo, TransDate, Amount and
        // WorkerAccount.
        for (const Row& p : builder.payments(serial, "ReferenceNo, TransDate, Amount, WorkerAccount")) {
            if (!refs.isEmpty() && !refs.contains(p.value(0).toString()))
                continue;
            const QString account = p.value(3).toString();
            // By default the Finacle number is "F" plus the account's last nine characters, and
            // the Meridal number is the account: "1234567890123" gives "F567890123". With
            // byFinacleAccount the account becomes the Finacle number, and "OLD" plus the account
            // becomes the Meridal number. Amount goes in as paise unchanged.
            stage({.referenceNo = p.value(0).toString(),
                   .finacleNumber = as.byFinacleAccount ? account : "F" + account.right(9),
                   .paise = p.value(2).toLongLong(),
                   .filenumber = as.filenumber,
                   .status = as.status,
                   .prepared = as.prepared,
                   .processed = as.processed,
                   .meridalNo = as.byFinacleAccount ? "OLD" + account : account,
                   .msgSerial = serial,
                   .transDate = p.value(1).toString(),
                   .remarks = as.remarks},
                  table);
        }
    }

    QStringList paymentRows(const QString& serial)
    {
        QStringList out;
        for (const Row& r : builder.payments(serial, "ReferenceNo, Flag, RejectionReason, ProcessDate, Formno"))
            out << texts(r).join('|');
        return out;
    }
    QString header(const QString& serial)
    {
        return texts(builder.fto(serial, "Flag, RejectionReason, DateUpd, cntrname, clerkname, Formno")).join('|');
    }
    QStringList everything()
    {
        QStringList out = builder.snapshot();
        out << "FinacleTrantemp";
        // A "FinacleTrantemp" marker line separates the builder's snapshot from the staged rows.
        // Those rows are sorted by ReferenceNo so two snapshots compare line by line.
        for (const Row& r : db().rows(Sql("SELECT * FROM dedaridiz.FinacleTrantemp ORDER BY ReferenceNo")))
            out << texts(r).join('|');
        return out;
    }
    int count(const char* sql) { return db().scalar(Sql(sql)).toInt(); }

    FtoBuilder builder;
};

} // namespace corvalis::test
