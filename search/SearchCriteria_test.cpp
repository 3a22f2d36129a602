/*
 * Checks the criteria with tables whose rows hold a name, the criteria, one file value and the
 * expected answer. Small helpers build criteria that restrict either the date or the size, so that
 * a failing row points to one of the two tests. Today is always passed in as a fixed day number,
 * which keeps the results independent of the clock. The last test covers range texts that do not
 * convert, both in the match and in the check made beforehand.
 */
#include "SearchCriteria.h"

#include "SysUtils.h"

#include <gtest/gtest.h>

namespace {

// Takes the day first, while the range texts put the month first: Date(30, 6, 1997) is the day
// written "06/30/97".
TDayNumber Date(int day, int month, int year)
{
    return DateToDayNumber(static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(month),
                           static_cast<std::uint16_t>(year));
}

// Leaves allSizes at its default of true, so the date alone decides.
TSearchCriteria DateChoice(TDateCriterion criterion)
{
    TSearchCriteria criteria;
    criteria.dateCriterion = criterion;
    return criteria;
}

// Stores both texts even when their boxes are unchecked, which lets a row show that an unchecked
// text is ignored.
TSearchCriteria Range(bool after, const char* afterText, bool before, const char* beforeText)
{
    TSearchCriteria criteria = DateChoice(TDateCriterion::dcDateRange);
    criteria.afterChecked = after;
    criteria.afterText = QString::fromLatin1(afterText);
    criteria.beforeChecked = before;
    criteria.beforeText = QString::fromLatin1(beforeText);
    return criteria;
}

// allSizes has to be off, or the two bounds would not be looked at. The date choice stays at all
// dates, so the size alone decides.
TSearchCriteria Sizes(bool atLeast, std::int32_t least, bool atMost, std::int32_t most)
{
    TSearchCriteria criteria;
    criteria.allSizes = false;
    criteria.atLeastChecked = atLeast;
    criteria.atLeast = least;
    criteria.atMostChecked = atMost;
    criteria.atMost = most;
    return criteria;
}

}  // namespace

TEST(SearchCriteria, Dates)
{
    // Today is pinned to 10 March 1997.
    const TDayNumber today = Date(10, 3, 1997);
    struct TCase {
        const char* name;
        TSearchCriteria criteria;
        TDayNumber file;
        bool kept;
    };
    // The week and month rows stand in pairs on either side of the bound: 4 March is kept and 3
    // March is not, 10 February is kept and 9 February is not. "02/30/97" must convert without an
    // error to a day no later than 2 March.
    const TCase cases[] = {
        {"all dates", DateChoice(TDateCriterion::dcAllDates), Date(1, 1, 1950), true},
        {"no choice", DateChoice(TDateCriterion::dcNone), Date(1, 1, 1950), true},
        {"today: today", DateChoice(TDateCriterion::dcTodayOnly), today, true},
        {"today: yesterday", DateChoice(TDateCriterion::dcTodayOnly), Date(9, 3, 1997), false},
        {"yesterday: yesterday", DateChoice(TDateCriterion::dcYesterdayOnly), Date(9, 3, 1997), true},
        {"yesterday: today", DateChoice(TDateCriterion::dcYesterdayOnly), today, false},
        {"last week: 4 March", DateChoice(TDateCriterion::dcLastWeek), Date(4, 3, 1997), true},
        {"last week: 3 March", DateChoice(TDateCriterion::dcLastWeek), Date(3, 3, 1997), false},
        {"last week: the future", DateChoice(TDateCriterion::dcLastWeek), Date(1, 1, 2030), true},
        {"last month: 10 February", DateChoice(TDateCriterion::dcLastMonth), Date(10, 2, 1997), true},
        {"last month: 9 February", DateChoice(TDateCriterion::dcLastMonth), Date(9, 2, 1997), false},
        {"range: inside", Range(true, "06/01/97", true, "06/30/97"), Date(15, 6, 1997), true},
        {"range: bounds inclusive", Range(true, "06/01/97", true, "06/30/97"), Date(30, 6, 1997), true},
        {"range: before After", Range(true, "06/01/97", true, "06/30/97"), Date(31, 5, 1997), false},
        {"range: After later than Before", Range(true, "06/01/97", true, "05/01/97"), Date(15, 5, 1997), false},
        {"range: Before only", Range(false, "", true, "05/01/97"), Date(1, 1, 1980), true},
        {"range: Before only, later", Range(false, "", true, "05/01/97"), Date(2, 5, 1997), false},
        {"range: neither checked", Range(false, "junk", false, "junk"), Date(2, 5, 1997), true},
        {"range: calendar-odd text", Range(true, "02/30/97", false, ""), Date(2, 3, 1997), true},
        {"the earliest file date", DateChoice(TDateCriterion::dcLastWeek), FileTimeToDayNumber(-3000000000LL), false},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The size of 100 has no effect, since these criteria accept all sizes.
        EXPECT_EQ(FileMatchesCriteria(row.criteria, 100, row.file, today), row.kept);
    }
}

TEST(SearchCriteria, Sizes)
{
    struct TCase {
        const char* name;
        TSearchCriteria criteria;
        std::int64_t size;
        bool kept;
    };
    // 5LL << 30 is 5368709120, above the largest 32-bit bound of 2147483647. Cut to 32 bits it
    // would be 1073741824 and both 5 GiB rows would turn round, so they guard the 64-bit
    // comparison. With no box checked the bounds 10 and 20 are ignored and size 5 passes.
    const TCase cases[] = {
        {"all sizes", TSearchCriteria{}, 5, true},
        {"no box checked", Sizes(false, 10, false, 20), 5, true},
        {"at least: equal", Sizes(true, 10, false, 0), 10, true},
        {"at least: less", Sizes(true, 10, false, 0), 9, false},
        {"at most: equal", Sizes(false, 0, true, 20), 20, true},
        {"at most: more", Sizes(false, 0, true, 20), 21, false},
        {"between", Sizes(true, 10, true, 20), 15, true},
        {"empty interval", Sizes(true, 20, true, 10), 15, false},
        {"5 GiB is more than any bound", Sizes(false, 0, true, INT32_MAX), 5LL << 30, false},
        {"5 GiB is at least any bound", Sizes(true, INT32_MAX, false, 0), 5LL << 30, true},
        {"negative bound", Sizes(true, -5, false, 0), 0, true},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Both days can be 0 because no row here restricts the date.
        EXPECT_EQ(FileMatchesCriteria(row.criteria, row.size, 0, 0), row.kept);
    }
}

TEST(SearchCriteria, SizesAndDatesBothCount)
{
    TSearchCriteria criteria = Sizes(true, 10, false, 0);
    criteria.dateCriterion = TDateCriterion::dcTodayOnly;
    // Plain numbers serve as days here, as the today-only choice just compares the two for
    // equality. Each of the next two calls breaks one condition while the other holds.
    EXPECT_TRUE(FileMatchesCriteria(criteria, 10, 500, 500));
    EXPECT_FALSE(FileMatchesCriteria(criteria, 9, 500, 500));
    EXPECT_FALSE(FileMatchesCriteria(criteria, 10, 499, 500));
}

TEST(SearchCriteria, RangeTextsThatDoNotConvert)
{
    const TSearchCriteria badAfter = Range(true, "6/1/97", true, "06/30/97");
    // All sizes pass here, so the date test is reached and its conversion throws.
    EXPECT_THROW(FileMatchesCriteria(badAfter, 1, 0, 0), EConvertError);
    EXPECT_EQ(SearchCriteriaDateError(badAfter), QStringLiteral("'6/' is not a valid integer value"));
    // The After text converts, so the message comes from the empty Before text.
    EXPECT_EQ(SearchCriteriaDateError(Range(true, "06/01/97", true, "")),
              QStringLiteral("'' is not a valid integer value"));
    // Unchecked boxes, other choices and dates the calendar does not know are no errors.
    EXPECT_EQ(SearchCriteriaDateError(Range(false, "junk", true, "02/31/97")), std::nullopt);
    TSearchCriteria otherChoice = Range(true, "junk", true, "junk");
    // Both boxes are checked with bad texts, so the other date choice alone keeps them from being
    // read.
    otherChoice.dateCriterion = TDateCriterion::dcLastWeek;
    EXPECT_EQ(SearchCriteriaDateError(otherChoice), std::nullopt);
}
