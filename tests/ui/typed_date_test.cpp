/*
 * Tests typeddate::read, which turns typing into a Reading: either the date taken, or no date and
 * a sentence telling the user why. A whole dd/mm/yyyy date, with or without separators, stands
 * alone. A partial entry fills the parts from the one it began in, and the shown date supplies the
 * rest. A result outside the bounds, or one that is not a real date, is refused.
 */
#include "ui/typed_date.h"

#include <gtest/gtest.h>

namespace corvalis {
namespace {

using typeddate::Part;

// What a date field takes from the characters typed: the shown date and the
// part the typing began in matter only where the text is not a whole date.
TEST(TypedDate, AWholeDateIsTakenAPartReplacesItsPartAndNothingIsFitted)
{
    // The shown date supplies untyped parts: "1" typed from Month keeps day 14 and year 2026,
    // making 14/01/2026.
    const QDate shown(2026, 2, 14);
    const QDate earliest(1900, 1, 1);
    const QDate latest(2026, 12, 12);
    struct Case {
        const char* typed;
        Part from;
        QDate taken;
        const char* refusal = "";
    };
    // A refusal quotes the typing, and where parts came from the shown date it names the date
    // made, as "29" makes 29/02/2026. Both bounds are inclusive. A year needs exactly four digits,
    // and a letter O or non-ASCII digits are refused.
    const Case cases[] = {
        {"31/12/2025", Part::Year, QDate(2025, 12, 31)},
        {"31122025", Part::Month, QDate(2025, 12, 31)},
        {" 05/11/2025 ", Part::Day, QDate(2025, 11, 5)},
        {"5/11/2025/", Part::Day, QDate(2025, 11, 5)}, // the separator after a full year is the same move
        {"09/04/", Part::Day, QDate(2026, 4, 9)},
        {"9/", Part::Day, QDate(2026, 2, 9)},
        {"1/", Part::Month, QDate(2026, 1, 14)},
        {"1", Part::Month, QDate(2026, 1, 14)},
        {"2025", Part::Year, QDate(2025, 2, 14)},
        {"12/12/2026", Part::Day, latest},  // the latest date itself
        {"01/01/1900", Part::Day, earliest}, // the earliest itself
        {"13/12/2026", Part::Day, {}, R"("13/12/2026" is after 12/12/2026, the latest date allowed here.)"},
        {"31/12/1899", Part::Day, {}, R"("31/12/1899" is before 01/01/1900, the earliest date allowed here.)"},
        {"29/02/2026", Part::Day, {}, R"("29/02/2026" is not a date: February 2026 has 28 days.)"},
        {"29", Part::Day, {}, R"("29" makes 29/02/2026, which is not a date: February 2026 has 28 days.)"},
        {"00/12/2025", Part::Day, {}, R"("00/12/2025" is not a date: there is no day 0.)"},
        {"10/00/2025", Part::Day, {}, R"("10/00/2025" is not a date: there is no month 0.)"},
        {"0", Part::Month, {}, R"("0" makes 14/00/2026, which is not a date: there is no month 0.)"},
        {"10/10/0000", Part::Day, {}, R"("10/10/0000" is not a date: there is no year 0.)"},
        {"", Part::Day, {}, "No date is typed: type the date as dd/mm/yyyy."},
        {"  ", Part::Day, {}, "No date is typed: type the date as dd/mm/yyyy."},
        {"1O/10/2025", Part::Day, {}, R"("1O/10/2025" is not a date: type it as dd/mm/yyyy.)"},
        {"10/10/20255", Part::Day, {}, R"("10/10/20255" is not a date: type it as dd/mm/yyyy.)"},
        {"10/10/202", Part::Day, {}, R"("10/10/202" is not a date: type it as dd/mm/yyyy.)"},
        {"/10/2025", Part::Day, {}, R"("/10/2025" is not a date: type it as dd/mm/yyyy.)"},
        {"20261", Part::Year, {}, R"("20261" is not a date: type it as dd/mm/yyyy.)"},
        {"\u0661\u0662", Part::Day, {}, "\"\u0661\u0662\" is not a date: type it as dd/mm/yyyy."},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(typed.toStdString());
        const typeddate::Reading reading = typeddate::read(typed, c.from, shown, earliest, latest);
        // taken must match whether a date is expected. A refused reading must carry an invalid
        // date, compared through its empty ISO text.
        EXPECT_EQ(reading.taken(), c.taken.isValid());
        EXPECT_EQ(reading.date.toString(Qt::ISODate).toStdString(), c.taken.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(reading.refusal.toStdString(), std::string(c.refusal));
    }
}

} // namespace
} // namespace corvalis
