/*
 * Tests a file's size and day number against the criteria; both must pass. The caller supplies
 * today, so no clock is read here. SearchCriteriaDateError runs the range conversions ahead of
 * time, so that a bad text can be reported before files are tested.
 */
#include "SearchCriteria.h"

#include "SysUtils.h"

namespace {

bool SizeMatches(const TSearchCriteria& criteria, std::int64_t size)
{
    if (criteria.allSizes)
        return true;
    if (criteria.atLeastChecked && size < criteria.atLeast)
        return false;
    if (criteria.atMostChecked && size > criteria.atMost)
        return false;
    return true;
}

bool DateMatches(const TSearchCriteria& criteria, TDayNumber fileDay, TDayNumber today)
{
    switch (criteria.dateCriterion) {
    case TDateCriterion::dcNone:
    case TDateCriterion::dcAllDates: return true;
    case TDateCriterion::dcTodayOnly: return fileDay == today;
    case TDateCriterion::dcYesterdayOnly: return fileDay == IncDayNumber(today, -1, 0, 0);
    // Six days back plus today make seven: on 10 March the first day kept is 4 March. There is no
    // upper bound, so future dates pass too.
    case TDateCriterion::dcLastWeek: return fileDay >= IncDayNumber(today, -6, 0, 0);
    case TDateCriterion::dcLastMonth: return fileDay >= IncDayNumber(today, 0, -1, 0);
    case TDateCriterion::dcDateRange:
        // The text of an unchecked box is never converted, so it may hold anything.
        if (criteria.afterChecked && fileDay < TextToDayNumber(criteria.afterText))
            return false;
        if (criteria.beforeChecked && fileDay > TextToDayNumber(criteria.beforeText))
            return false;
        return true;
    }
    return true;
}

}  // namespace

bool CriteriaKeepEveryFile(const TSearchCriteria& criteria)
{
    return criteria.allSizes &&
           (criteria.dateCriterion == TDateCriterion::dcAllDates || criteria.dateCriterion == TDateCriterion::dcNone);
}

bool FileMatchesCriteria(const TSearchCriteria& criteria, std::int64_t size, TDayNumber fileDay, TDayNumber today)
{
    if (CriteriaKeepEveryFile(criteria))
        return true;
    // A file that fails on size returns before its date is tested, so a bad range text does not
    // throw for it.
    return SizeMatches(criteria, size) && DateMatches(criteria, fileDay, today);
}

std::optional<QString> SearchCriteriaDateError(const TSearchCriteria& criteria)
{
    if (criteria.dateCriterion != TDateCriterion::dcDateRange)
        return std::nullopt;
    try {
        // The day number is dropped; only the exception matters.
        if (criteria.afterChecked)
            TextToDayNumber(criteria.afterText);
        if (criteria.beforeChecked)
            TextToDayNumber(criteria.beforeText);
    } catch (const EConvertError& error) {
        return QString::fromStdString(error.what());
    }
    return std::nullopt;
}
