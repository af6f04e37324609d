/*
 * Checks that the library's binaryChecksum, the tests' own recomputation in test::sealcheck and
 * the SQL function binary_checksum on a server connection all give the same signed 32-bit values
 * for the same inputs. The first test holds both C++ functions to fixed values; the later ones
 * compare the SQL function with them, including text outside ASCII. The seal test builds one
 * money-order row and its payment, works out each seal from the stored columns, writes one seal
 * into UpdateChk and then counts how many rows carry a seal that matches.
 */
#include "platform/checksum.h"
#include "support/fixtures.h"
#include "support/seal_check.h"

#include <gtest/gtest.h>

namespace corvalis {
namespace {

// One expectation: name is streamed into a failing check to tell the cases apart, values are
// hashed in list order, and expected is the signed result.
struct ChecksumCase {
    const char* name;
    QVariantList values;
    std::int32_t expected;
};

// The product's function and the tests' own recomputation of it alike.
TEST(BinaryChecksum, ReproducesThePublishedValues)
{
    // The trailing-blanks case expects the same value as the text without them, and a null
    // QVariant counts as an argument of its own.
    const std::vector<ChecksumCase> cases = {
        {"one text", {QStringLiteral("2Volvo Director 20")}, -1356512636},
        {"32 a's cancel out", {QString(32, QLatin1Char('a'))}, 0},
        {"33 a's", {QString(33, QLatin1Char('a'))}, 97},
        {"two ints", {1, 100}, 116},
        {"null int then int", {QVariant(), 100}, -109},
        {"trailing blanks ignored", {QStringLiteral("2Volvo Director 20   ")}, -1356512636},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(binaryChecksum(c.values), c.expected) << c.name;
        // Both functions are held to the same constant, so a change in either the product or the
        // recomputation fails here.
        EXPECT_EQ(test::sealcheck::checksum(c.values), c.expected) << c.name;
    }
}

// The tests' seal recomputation reads each seal's columns in their stored
// order: values worked out by hand over a row whose columns all differ.
TEST(BinaryChecksum, TestSealRecomputationCoversEachSealsColumnsInOrder)
{
    namespace sc = test::sealcheck;
    test::ProgramFolderFixture fx;
    fx.server().createMoneyOrderTables();
    const QString serial = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    // MsgSerial ties the payment to this money order; the payment and its record seal are later
    // found by ReferenceNo instead.
    fx.server().addFto({.msgSerial = serial, .ftoNumber = QStringLiteral("FTO_SEAL"),
                        .tdate2 = QDateTime(QDate(2026, 11, 3), QTime()),
                        .dateUpd = QStringLiteral("2026-11-03 14:20:00.000"), .flag = QStringLiteral("P"),
                        .rejectionReason = QStringLiteral(""), .cntrname = QStringLiteral("Kestal"),
                        .clerkname = QStringLiteral("asha")});
    fx.server().addPayment({.msgSerial = serial, .referenceNo = QStringLiteral("REF07"),
                            .workerName = QStringLiteral("Ravi Patel"), .pocode = QStringLiteral("SO1"),
                            .poname = QStringLiteral("Vidyanagar SO"), .workerAccount = QStringLiteral("3880000007"),
                            .amountPaise = 2500, .transDate = QStringLiteral("03/11/2026"), .flag = QStringLiteral("I"),
                            .processDate = QStringLiteral("2026-11-03 09:05:00.000"),
                            .rejectionReason = QStringLiteral("Account Closed")});
    auto& db = fx.server().connection();
    const QString seal = QStringLiteral("QM48TRAVL@BKZWD");
    const QString byReference = QStringLiteral("ReferenceNo = 'REF07'");
    // The money-order seal is found through a bound parameter, while the payment and record seals
    // use the literal condition; the record seal takes its own salt and the RcdChk column.
    EXPECT_EQ(sc::expected(db, sc::fto(), seal, QStringLiteral("MsgSerial = ?"), {serial}), 437766106);
    EXPECT_EQ(sc::expected(db, sc::payment(), seal, byReference), -1704329885);
    EXPECT_EQ(sc::expected(db, sc::record(QStringLiteral("RcdChk")), QStringLiteral("HOLVDRKEN@PZQ"), byReference),
              662372559);

    // After the seal is written, the condition "1" matches every row: the single row counts as
    // fresh under the right salt and as not fresh under any other.
    sc::write(db, sc::payment(), seal, byReference);
    EXPECT_EQ(db.scalar(Sql("SELECT UpdateChk FROM dedaridiz.WorkerRecords")).toInt(), -1704329885);
    const sc::Count counted = sc::count(db, sc::payment(), seal, QStringLiteral("1"));
    EXPECT_EQ(counted.rows, 1);
    EXPECT_EQ(counted.fresh, 1);
    EXPECT_EQ(sc::count(db, sc::payment(), QStringLiteral("another salt"), QStringLiteral("1")).fresh, 0);
}

TEST(BinaryChecksum, SqlFunctionAgreesWithTheLibrary)
{
    test::ProgramFolderFixture fx;
    auto& db = fx.server().connection();
    // The SQL function takes any number of arguments, NULL among them, and must give the values
    // the first test expects from the library.
    const auto row = db.firstRow(Sql("SELECT binary_checksum(?), binary_checksum(1, 100), binary_checksum(NULL, 100),"
                                     " binary_checksum(?, ?)",
                                     {QStringLiteral("2Volvo Director 20"), QStringLiteral("Caf\u00e9"), 7}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(0).toInt(), -1356512636);
    EXPECT_EQ(row->value(1).toInt(), 116);
    EXPECT_EQ(row->value(2).toInt(), -109);
    // Non-ASCII text is hashed as its code page byte, not as UTF-8.
    EXPECT_EQ(row->value(3).toInt(), binaryChecksum({QStringLiteral("Caf\u00e9"), 7}));
}

// Text the SQL function hashes as it reads it, and text it encodes first,
// against the tests' own recomputation: trailing blanks after either, a
// character outside ASCII first, last or alone, nothing but blanks, and
// every length from one to past two rounds of eight bytes.
TEST(BinaryChecksum, SqlFunctionHashesTextAsItsCodePageBytes)
{
    test::ProgramFolderFixture fx;
    auto& db = fx.server().connection();
    const QString texts[] = {QStringLiteral("Ravi Patel  "), QStringLiteral("Caf\u00e9   "), QStringLiteral("\u20acuro"),
                             QStringLiteral("\u00e9"),      QStringLiteral("   "),           QString(""),
                             QStringLiteral("Na\u00efve Director 20 "),
                             QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"), QStringLiteral("2026-11-03 09:05:00"),
                             QStringLiteral("Ravi Patel, Vidyanagar SO ")};
    QStringList all(std::begin(texts), std::end(texts));
    const QString growing = QStringLiteral("QM48TRAVL@BKZWD-7x");
    // Each prefix of the 18-character text is added alone and with é appended, so the lengths
    // cross the eight- and sixteen-byte marks both in ASCII and with a character outside it.
    for (int length = 1; length <= growing.size(); ++length)
        all << growing.left(length) << growing.left(length) + QStringLiteral("\u00e9");
    for (const QString& text : all)
        EXPECT_EQ(db.scalar(Sql("SELECT binary_checksum(?, 7)", {text})).toInt(), test::sealcheck::checksum({text, 7}))
            << text.toStdString();
}

} // namespace
} // namespace corvalis
