#include "reports/pfms_details.h"

#include "compare_fixture.h"

namespace corvalis {
namespace {

using test::at;
using test::stamp;

TEST(PfmsNumberSplit, KnownNumbers)
{
    const struct {
        const char* number;
        const char* fto;
        const char* debit;
        const char* credit;
        const char* ovra;
    } cases[] = {
        {"FTO1", "FTO1", "", "", ""},
        {"FTO1-D1", "FTO1", "D1", "", ""},
        {"FTO1-D1-C1", "FTO1", "D1", "C1", "C1"},           // no fourth part: the third is the Ovra code
        {"FTO1-D1-POST12", "FTO1", "D1", "", "POST12"},     // a POST part is no credit transaction
        {"FTO1-D1-post12-OV1", "FTO1", "D1", "", "OV1"},
        {"FTO1-D1-PO\u017fT12-OV1", "FTO1", "D1", "PO\u017fT12", "OV1"}, // a long s is no S to the server
        {"FTO1-D1-C1-OV1", "FTO1", "D1", "C1", "OV1"},
        {"FTO1-D1-C1-OV1-X", "FTO1", "D1", "C1", "OV1"},     // further parts are not read
        {"FTO1--C1-OV1", "FTO1", "", "C1", "OV1"},
    };
    for (const auto& c : cases) {
        const auto parts = reports::splitPfmsNumber(QString::fromUtf8(c.number));
        EXPECT_EQ(parts.fto, QString::fromUtf8(c.fto)) << c.number;
        EXPECT_EQ(parts.debit, QString::fromUtf8(c.debit)) << c.number;
        EXPECT_EQ(parts.credit, QString::fromUtf8(c.credit)) << c.number;
        EXPECT_EQ(parts.ovraCode, QString::fromUtf8(c.ovra)) << c.number;
    }
}

class PfmsDetails : public test::CompareTest {
protected:
    void pfms(const char* serial, const char* number, const QDateTime& tdate, qint64 paise, const QVariant& bban,
              const QVariant& bicfi, const char* branch, const char* name, const QVariant& processed = {})
    {
        seed::FtoSpec spec;
        spec.msgSerial = QString::fromLatin1(serial);
        spec.dateUpd = processed;
        const QString s = header(QString::fromLatin1(number), tdate, 1, paise, spec);
        db().execute(Sql("UPDATE dedaridiz.FilesReceived SET DrBBan = ?, DrBICFI = ?, DrBranchId = ?, DrName = ?"
                         " WHERE MsgSerial = ?",
                         {bban, bicfi, QString::fromLatin1(branch), QString::fromLatin1(name), s}));
    }

    void buildPfms()
    {
        pfms("11111111-1111-1111-1111-111111111111", "FTO1", at(2026, 12, 1, 9, 0), 150000, "123456789012", "SBIN0",
             "BR01", "District Programme Coordinator");
        pfms("66666666-6666-6666-6666-666666666666", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789AB-DEBIT6",
             at(2026, 12, 1, 10, 0), 1000, "12345678901234567890", "SBIN0", "BR06",
             "Long Number Office NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN");
        pfms("22222222-2222-2222-2222-222222222222", "FTO2-D2-POST123", at(2026, 12, 2), 25050, "222", QVariant(),
             "BR02", "Block Office", stamp(2026, 12, 5));
        // Received on the To day, late: the whole To day counts.
        pfms("33333333-3333-3333-3333-333333333333", "FTO3-D3-C3-OV3", at(2026, 12, 3, 23, 30), 5, "333", "SBIN0",
             "BR03", "Late Evening");
        pfms("44444444-4444-4444-4444-444444444444", "FTO4-D4-C4-OV4", at(2026, 12, 4), 100, "444", "SBIN0", "BR04",
             "After the period");
        pfms("55555555-5555-5555-5555-555555555555", "FTO5-D5", at(2026, 11, 30, 23, 59), 100, "555", "SBIN0", "BR05",
             "Before the period");
        header(QStringLiteral("FTO7-NOT-PFMS"), at(2026, 12, 2), 1, 100); // no debit account: not PFMS
    }
};

TEST_F(PfmsDetails, ListsThePeriodsPfmsFtosSplitInEitherOrder)
{
    buildPfms();
    const struct {
        reports::PfmsOrder order;
        const char* golden;
    } cases[] = {{reports::PfmsOrder::ReceivedDate, "PFMS_details_datewise.txt"},
                 {reports::PfmsOrder::FtoNumber, "PFMS_details_ftowise.txt"}};
    for (const auto& c : cases) {
        reports::runPfmsDetailsReport(context(), QDate(2026, 12, 1), QDate(2026, 12, 3), c.order);
        test::expectMatchesGolden(file("PFMS_details.txt"), QString::fromLatin1(c.golden));
        expectShown("PFMS_details.txt");
    }
}

// A part, an amount or a debit detail wider than its column is printed
// whole, one blank before the next column: a PFMS code of nine characters
// no longer reads as one word with the bank code.
TEST_F(PfmsDetails, ValuesWiderThanTheirColumnsKeepOneBlankBeforeTheNext)
{
    pfms("88888888-8888-8888-8888-888888888888", "FTO8-D8-C8-OV8", at(2026, 12, 1, 9, 0), 150000, "123456789012",
         "KADZ00001", "SBIN0040277", "Gram Panchayat");
    pfms("99999999-9999-9999-9999-999999999999", "FTO9-DEBITPFMS00000001-CREDITPFMS0000001-OVRACODE000001",
         at(2026, 12, 2), 12345678901234567, "12345678901234567890", "SBIN0", "SBIN0040277", "Block Office",
         stamp(2026, 12, 5));
    reports::runPfmsDetailsReport(context(), QDate(2026, 12, 1), QDate(2026, 12, 2), reports::PfmsOrder::ReceivedDate);
    test::expectMatchesGolden(file("PFMS_details.txt"), QStringLiteral("PFMS_details_overwide.txt"));
}

// A period without a PFMS FTO received in it, From after To among them,
// leaves "PFMS_details.txt" empty (no heading) in place of the earlier
// report and shows it.
TEST_F(PfmsDetails, NoPfmsFtoInThePeriodOrFromAfterToGivesAnEmptyFile)
{
    buildPfms();
    struct Case {
        const char* what;
        QDate from, to;
    };
    const Case cases[] = {
        {"a period without PFMS FTOs", QDate(2026, 12, 10), QDate(2026, 12, 11)},
        {"From after To, FTOs received between them", QDate(2026, 12, 3), QDate(2026, 12, 1)},
        {"From after To by one day, FTOs received on To", QDate(2026, 12, 2), QDate(2026, 12, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeTextFile(file("PFMS_details.txt"), {QStringLiteral("earlier")});
        env.windows().reports.clear();
        reports::runPfmsDetailsReport(context(), c.from, c.to, reports::PfmsOrder::ProcessedDate);
        EXPECT_TRUE(messages().isEmpty());
        expectShownEmpty("PFMS_details.txt");
    }
}

TEST(PfmsOrderWords, KnownWords)
{
    EXPECT_EQ(reports::ftoOrderWords(reports::PfmsOrder::ReceivedDate), QStringLiteral("Received Datewise"));
    EXPECT_EQ(reports::ftoOrderWords(reports::PfmsOrder::FtoNumber), QStringLiteral("FTO Numberwise"));
    EXPECT_EQ(reports::ftoOrderWords(reports::PfmsOrder::ProcessedDate), QStringLiteral("FTO Processed Datewise"));
}

} // namespace
} // namespace corvalis
