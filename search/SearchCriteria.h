#pragma once
// The settings of the criteria tab and the test a walk entry must pass: size and last-write date.

#include "DayNumbers.h"

#include <QString>

#include <cstdint>
#include <optional>

// No choice at all is a state of its own: unchecking both range dates leaves none checked,
// which passes every date.
enum class TDateCriterion { dcNone, dcAllDates, dcTodayOnly, dcYesterdayOnly, dcLastWeek, dcLastMonth, dcDateRange };

struct TSearchCriteria {
    TDateCriterion dateCriterion = TDateCriterion::dcAllDates;
    bool afterChecked = false;
    QString afterText;
    bool beforeChecked = false;
    QString beforeText;
    bool allSizes = true;
    bool atLeastChecked = false;
    std::int32_t atLeast = 0;
    bool atMostChecked = false;
    std::int32_t atMost = 0;
};

// True keeps the entry. The size is the full 64-bit size, compared with the bounds widened to
// 64 bits; the date is the file's day number (FileTimeToDayNumber). The range texts are read
// anew on every call; one that does not convert throws EConvertError.
bool FileMatchesCriteria(const TSearchCriteria& criteria, std::int64_t size, TDayNumber fileDay, TDayNumber today);

// True when the criteria keep every file whatever its size and date, so that a walk need not
// learn them for the test.
bool CriteriaKeepEveryFile(const TSearchCriteria& criteria);

// The conversion error a date range would raise, checked before a walk starts: the message of
// the first checked After or Before text that does not convert, or nothing.
std::optional<QString> SearchCriteriaDateError(const TSearchCriteria& criteria);
