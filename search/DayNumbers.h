#pragma once
// Day numbers: whole days from 1 January 1900 in an unsigned 16-bit integer (so 6 June 2079 is
// the last), with the eight-character text form MM/DD/YY. Arithmetic wraps modulo 65536.

#include <QString>

#include <cstdint>
#include <ctime>

using TDayNumber = std::uint16_t;

// Day and month are not checked: day 31 of a 30-day month is the first of the next month.
// Years before 1900 give no meaningful number.
TDayNumber DateToDayNumber(std::uint16_t day, std::uint16_t month, std::uint16_t year);
void DayNumberToDate(TDayNumber n, std::uint16_t& day, std::uint16_t& month, std::uint16_t& year);

// Today from the local clock, or from the hook a test installs (nullptr restores the clock).
using TDecodeTodayHook = void (*)(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day);
void SetDecodeTodayHook(TDecodeTodayHook hook);
void DecodeToday(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day);
TDayNumber TodayDayNumber();

// N moved by whole months and years, then by days. The day of the month is kept, not limited to
// the new month's length (31 March minus one month is 3 March). Any steps are taken exactly; the
// new year is kept in 16 bits, so 65536 years (or 12 times as many months) come back to N.
TDayNumber IncDayNumber(TDayNumber n, int days, int months, int years);

// Reads characters 1-2, 4-5 and 7-8 as month, day and two-digit year (00-50 is 2000-2050);
// the separators are not checked. Throws EConvertError when a field is no decimal integer.
TDayNumber TextToDayNumber(const QString& text);
QString DayNumberToText(TDayNumber n);

// The day number of a file time in local time from its full date, clamped to the day numbers'
// range, so a file from before 1900 is day 0 and one after 2079 the last day.
TDayNumber FileTimeToDayNumber(std::time_t time);
