/*
 * Checks the day numbers against a calendar computed independently of the code under test, then
 * their texts, steps, today's date and file times. The full walk over the 16-bit range establishes
 * that DateToDayNumber and DayNumberToDate are right, and most later tests state their expected
 * values through Date, which calls DateToDayNumber. Tables of cases name the failing row with
 * SCOPED_TRACE. The test that installs a clock hook must remove it again, because the hook is
 * global to the process.
 */
#include "DayNumbers.h"

#include "SysUtils.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Days from 1 January 1900 by the proleptic Gregorian calendar, counted a different way: from
// civil dates to days since 1970 (eras of 400 years), then shifted.
std::int64_t ReferenceDays(std::int64_t year, std::int64_t month, std::int64_t day)
{
    year -= month <= 2 ? 1 : 0;
    // Rounds down for negative years too, so that yearOfEra stays within 0 to 399.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    // Unlike the code under test, this applies the century rule: each full hundred years of the
    // era drops a leap day. The 400-year leap day is the last day of the era, so it needs no term.
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era has 146097 days, and 719468 is the count from 1 March of year 0 to 1 January 1970.
    // For that date the era is 4 and dayOfEra 135080, and 584388 + 135080 - 719468 is 0.
    return era * 146097 + dayOfEra - 719468;
}

std::int64_t ReferenceDayNumber(int year, int month, int day)
{
    return ReferenceDays(year, month, day) - ReferenceDays(1900, 1, 1);
}

bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

TDayNumber Date(int day, int month, int year)
{
    // The arguments are day, month, year, the reverse of ReferenceDayNumber's order.
    return DateToDayNumber(static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(month),
                           static_cast<std::uint16_t>(year));
}

}  // namespace

TEST(DayNumbers, EveryNumberIsItsCalendarDate)
{
    // Walk the calendar day by day from 1 January 1900 and compare all 65536 numbers both ways.
    int year = 1900;
    int month = 1;
    int day = 1;
    // The counter is wider than a day number: a 16-bit one would wrap to 0 after 0xFFFF and the
    // loop would never end.
    for (std::uint32_t n = 0; n <= 0xFFFF; ++n) {
        SCOPED_TRACE(n);
        // Holds the walked date against the reference first, so a mistake in the walk is not taken
        // for one in the conversions.
        ASSERT_EQ(ReferenceDayNumber(year, month, day), static_cast<std::int64_t>(n));
        std::uint16_t d = 0;
        std::uint16_t m = 0;
        std::uint16_t y = 0;
        DayNumberToDate(static_cast<TDayNumber>(n), d, m, y);
        ASSERT_EQ(d, day);
        ASSERT_EQ(m, month);
        ASSERT_EQ(y, year);
        ASSERT_EQ(Date(day, month, year), n);
        if (++day > DaysInMonth(year, month)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
}

TEST(DayNumbers, EdgesOfTheRange)
{
    struct TCase {
        TDayNumber n;
        int day, month, year;
    };
    // The rows sit on both sides of the places where DayNumberToDate changes its method: 30 and 31
    // between January and February 1900, 58 and 59 where the March-based formula takes over. 1900
    // has no 29 February, while 2000 has one at 36583.
    const TCase cases[] = {
        {0, 1, 1, 1900},  {30, 31, 1, 1900},   {31, 1, 2, 1900},     {58, 28, 2, 1900},
        {59, 1, 3, 1900}, {36524, 1, 1, 2000}, {36583, 29, 2, 2000}, {65535, 6, 6, 2079},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.n);
        std::uint16_t d = 0;
        std::uint16_t m = 0;
        std::uint16_t y = 0;
        DayNumberToDate(row.n, d, m, y);
        EXPECT_EQ(d, row.day);
        EXPECT_EQ(m, row.month);
        EXPECT_EQ(y, row.year);
    }
    // Past the last day the numbers wrap.
    EXPECT_EQ(Date(7, 6, 2079), 0);
}

TEST(DayNumbers, UncheckedDaysAndMonthsCarryOver)
{
    EXPECT_EQ(Date(31, 4, 1997), Date(1, 5, 1997));
    EXPECT_EQ(Date(31, 2, 1997), Date(3, 3, 1997));
    EXPECT_EQ(Date(30, 2, 1996), Date(1, 3, 1996));
    // Day 0 is the day before the first of the month.
    EXPECT_EQ(Date(0, 3, 1997), Date(28, 2, 1997));
}

TEST(DayNumbers, Texts)
{
    struct TCase {
        const char* text;
        int day, month, year;
    };
    // The rows cover the century split between 50 and 51, days and months out of range (month 13
    // is the next January, month 0 the previous December), and separators or trailing characters
    // that are ignored.
    const TCase cases[] = {
        {"01/01/00", 1, 1, 2000},   {"12/31/99", 31, 12, 1999}, {"06/06/50", 6, 6, 2050},
        {"01/01/51", 1, 1, 1951},   {"02/30/97", 2, 3, 1997},   {"13/01/97", 1, 1, 1998},
        {"00/15/97", 15, 12, 1996}, {"03-10-97", 10, 3, 1997},  {"03x10y97tail", 10, 3, 1997},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(TextToDayNumber(QString::fromLatin1(row.text)), Date(row.day, row.month, row.year));
    }
    // Day 36524 and day 0 are a century apart but give the same text.
    EXPECT_EQ(DayNumberToText(36524), QStringLiteral("01/01/00"));
    EXPECT_EQ(DayNumberToText(0), QStringLiteral("01/01/00"));
    EXPECT_EQ(DayNumberToText(Date(9, 7, 1997)), QStringLiteral("07/09/97"));
    // Dates of 1900 to 1950 read back a hundred years later: the text keeps two year digits.
    EXPECT_EQ(TextToDayNumber(DayNumberToText(Date(15, 8, 1925))), Date(15, 8, 2025));
    EXPECT_EQ(TextToDayNumber(DayNumberToText(Date(15, 8, 1975))), Date(15, 8, 1975));
}

TEST(DayNumbers, TextsThatAreNoNumbers)
{
    struct TCase {
        const char* text;
        const char* message;
    };
    // Fields are read in the order month, day, year, and the message quotes the first one that
    // fails. "1/2/97" fails on "1/" because the positions are fixed, and " 1" fails because blanks
    // are not accepted.
    const TCase cases[] = {
        {"", "'' is not a valid integer value"},           {"1/2/97", "'1/' is not a valid integer value"},
        {"ab/01/97", "'ab' is not a valid integer value"}, {"01/01/9", "'9' is not a valid integer value"},
        {"01/ 1/97", "' 1' is not a valid integer value"}, {"01/01/", "'' is not a valid integer value"},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.text);
        try {
            TextToDayNumber(QString::fromLatin1(row.text));
            ADD_FAILURE() << "no conversion error";
        } catch (const EConvertError& error) {
            EXPECT_STREQ(error.what(), row.message);
        }
    }
}

TEST(DayNumbers, Steps)
{
    struct TCase {
        const char* name;
        TDayNumber from;
        int days, months, years;
        TDayNumber expected;
    };
    // Months and years move first and an overlong day then carries over: 31 January 1997 plus a
    // month is 31 February, that is 3 March. In the row with years and days, 29 February 1997
    // becomes 1 March before the two days are added.
    const TCase cases[] = {
        {"day after new year's eve", Date(31, 12, 1999), 1, 0, 0, Date(1, 1, 2000)},
        {"month before January", Date(15, 1, 1997), 0, -1, 0, Date(15, 12, 1996)},
        {"month after 31 January", Date(31, 1, 1997), 0, 1, 0, Date(3, 3, 1997)},
        {"month after 31 January, leap year", Date(31, 1, 1996), 0, 1, 0, Date(2, 3, 1996)},
        {"month before 31 March", Date(31, 3, 1997), 0, -1, 0, Date(3, 3, 1997)},
        {"month after December", Date(10, 12, 1997), 0, 1, 0, Date(10, 1, 1998)},
        {"thirteen months back", Date(10, 1, 1997), 0, -13, 0, Date(10, 12, 1995)},
        {"years and days", Date(29, 2, 1996), 2, 0, 1, Date(3, 3, 1997)},
        {"before day 0 wraps", 0, -1, 0, 0, 65535},
        {"past the last day wraps", 65535, 1, 0, 0, 0},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IncDayNumber(row.from, row.days, row.months, row.years), row.expected);
    }
    EXPECT_EQ(DayNumberToText(IncDayNumber(TextToDayNumber(QStringLiteral("12/31/99")), 1, 0, 0)),
              QStringLiteral("01/01/00"));
}

TEST(DayNumbers, StepsOfAnySizeWrapWithTheSixteenBitYear)
{
    // The year is kept in 16 bits, so a step of 65536 years, or of 12 times as many months,
    // comes back to the same day: the largest steps are their remainders.
    constexpr std::int64_t kMonthsAround = 12 * 65536;
    const int steps[] = {INT32_MAX, INT32_MIN, INT32_MAX - 11, INT32_MIN + 1};
    const TDayNumber from = Date(1, 3, 1997);
    for (const int step : steps) {
        SCOPED_TRACE(step);
        // The remainder of a negative step is negative, so one more turn is added and the
        // remainder taken again, giving an equivalent step from 0 up. INT32_MAX becomes 524287
        // months.
        const auto months = static_cast<int>(((step % kMonthsAround) + kMonthsAround) % kMonthsAround);
        EXPECT_EQ(IncDayNumber(from, 0, step, 0), IncDayNumber(from, 0, months, 0));
        const auto years = static_cast<int>(((step % 65536) + 65536) % 65536);
        EXPECT_EQ(IncDayNumber(from, 0, 0, step), IncDayNumber(from, 0, 0, years));
        // Day steps wrap at 65536 days directly, without passing through the year.
        EXPECT_EQ(IncDayNumber(from, step, 0, 0), static_cast<TDayNumber>(from + static_cast<unsigned>(step)));
    }
    // Both steps at once reduce independently, since 786432 months are exactly 65536 years.
    EXPECT_EQ(IncDayNumber(from, 0, INT32_MAX, INT32_MAX), IncDayNumber(from, 0, 524287, 65535));
}

TEST(DayNumbers, TodayComesFromTheHook)
{
    SetDecodeTodayHook([](std::uint16_t& year, std::uint16_t& month, std::uint16_t& day) {
        year = 1997;
        month = 3;
        day = 10;
    });
    EXPECT_EQ(TodayDayNumber(), Date(10, 3, 1997));
    // Restores the clock, both for the checks below and for later tests in the same process.
    SetDecodeTodayHook(nullptr);
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    DecodeToday(year, month, day);
    // The hook's year was 1997, so a year this late shows that the clock is being read again.
    EXPECT_GE(year, 2020);
    EXPECT_EQ(TodayDayNumber(), Date(day, month, year));
}

TEST(DayNumbers, FileTimesClampToTheRange)
{
    const auto localTime = [](int year, int month, int day) {
        std::tm parts{};
        parts.tm_year = year - 1900;
        parts.tm_mon = month - 1;
        parts.tm_mday = day;
        // Noon keeps the date clear of clock changes around midnight, and tm_isdst = -1 lets
        // mktime work out whether summer time applies.
        parts.tm_hour = 12;
        parts.tm_isdst = -1;
        return std::mktime(&parts);
    };
    EXPECT_EQ(FileTimeToDayNumber(localTime(1997, 6, 1)), Date(1, 6, 1997));
    EXPECT_EQ(FileTimeToDayNumber(localTime(2040, 2, 29)), Date(29, 2, 2040));
    EXPECT_EQ(FileTimeToDayNumber(localTime(1900, 1, 1)), 0);
    // Years before 1900 return 0 early, while dates after 6 June 2079 are counted in full and then
    // clamped to 65535 instead of wrapping.
    EXPECT_EQ(FileTimeToDayNumber(localTime(1899, 12, 31)), 0);
    EXPECT_EQ(FileTimeToDayNumber(localTime(1850, 6, 1)), 0);
    EXPECT_EQ(FileTimeToDayNumber(localTime(2079, 6, 6)), 65535);
    EXPECT_EQ(FileTimeToDayNumber(localTime(2100, 1, 1)), 65535);
    EXPECT_EQ(FileTimeToDayNumber(0), Date(1, 1, 1970));
}
