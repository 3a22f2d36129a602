/*
 * Converts between calendar dates, 16-bit day numbers and MM/DD/YY texts, counting years from
 * March so that a leap day is the last day of its year. Dates go through UnwrappedDayNumber, whose
 * result is cut to 16 bits by DateToDayNumber but clamped by FileTimeToDayNumber. Stepping and
 * text output first split the number with DayNumberToDate. The only shared state is the hook that
 * can replace the local clock.
 */
#include "DayNumbers.h"

#include "SysUtils.h"

#include <algorithm>

namespace {

TDecodeTodayHook todayHook_ = nullptr;

// Floor division for the signed month index.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    // Division truncates towards zero, so a negative quotient with a remainder needs one less: -1
    // / 12 is 0, but the month before January must count as year -1.
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// The day number of a date with no 16-bit wrap; 1 January 1900 is 0.
std::int64_t UnwrappedDayNumber(std::int64_t day, std::int64_t month, std::int64_t year)
{
    if (year == 1900 && month <= 2)
        return month == 1 ? day - 1 : day + 30;
    std::int64_t shiftedMonth = 0;
    std::int64_t shiftedYear = 0;
    if (month > 2) {
        shiftedMonth = month - 3;
        shiftedYear = year - 1900;
    } else {
        shiftedMonth = month + 9;
        shiftedYear = year - 1901;
    }
    // (153 * m + 2) / 5 is the days before month m counted from March: 31 for April, 61 for May.
    // 1461 / 4 adds a leap day every fourth year, which holds until February 2100, past the last
    // 16-bit number. The 58 makes 1 March 1900 day 59.
    return day + (153 * shiftedMonth + 2) / 5 + (1461 * shiftedYear) / 4 + 58;
}

}  // namespace

TDayNumber DateToDayNumber(std::uint16_t day, std::uint16_t month, std::uint16_t year)
{
    // 32-bit arithmetic kept modulo 65536, as the stored numbers are.
    const auto n = static_cast<std::int32_t>(UnwrappedDayNumber(day, month, year));
    return static_cast<TDayNumber>(static_cast<std::uint32_t>(n) & 0xFFFFu);
}

void DayNumberToDate(TDayNumber n, std::uint16_t& day, std::uint16_t& month, std::uint16_t& year)
{
    if (n <= 58) {
        year = 1900;
        if (n <= 30) {
            month = 1;
            day = static_cast<std::uint16_t>(n + 1);
        } else {
            month = 2;
            day = static_cast<std::uint16_t>(n - 30);
        }
        return;
    }
    // c is 4 * (n - 59) + 3; the 3 keeps a leap day in the March year it ends. For n = 36524, c =
    // 145863, y = 99, e = 1532 and m = 10, which gives day 1 of January in the next calendar year,
    // 2000.
    const std::int32_t c = 4 * static_cast<std::int32_t>(n) - 233;
    const std::int32_t y = c / 1461;
    const std::int32_t e = ((c % 1461) / 4) * 5 + 2;
    const std::int32_t m = e / 153;
    day = static_cast<std::uint16_t>((e % 153) / 5 + 1);
    if (m >= 10) {
        month = static_cast<std::uint16_t>(m - 9);
        year = static_cast<std::uint16_t>(1900 + y + 1);
    } else {
        month = static_cast<std::uint16_t>(m + 3);
        year = static_cast<std::uint16_t>(1900 + y);
    }
}

void SetDecodeTodayHook(TDecodeTodayHook hook)
{
    todayHook_ = hook;
}

void DecodeToday(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day)
{
    if (todayHook_) {
        todayHook_(year, month, day);
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    year = static_cast<std::uint16_t>(local.tm_year + 1900);
    month = static_cast<std::uint16_t>(local.tm_mon + 1);
    day = static_cast<std::uint16_t>(local.tm_mday);
}

TDayNumber TodayDayNumber()
{
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    DecodeToday(year, month, day);
    return DateToDayNumber(day, month, year);
}

TDayNumber IncDayNumber(TDayNumber n, int days, int months, int years)
{
    std::uint16_t day = 0;
    std::uint16_t month = 0;
    std::uint16_t year = 0;
    DayNumberToDate(n, day, month, year);
    // In 64 bits, so that any step of the signed arguments is exact before the year is cut to
    // the 16 bits it is kept in.
    const std::int64_t k = std::int64_t{month} - 1 + months;
    // For 15 January 1997 less one month, k is -1: the year becomes 1996 and the month 12.
    const std::int64_t newYear = std::int64_t{year} + years + FloorDiv(k, 12);
    const std::int64_t newMonth = k - 12 * FloorDiv(k, 12) + 1;
    const TDayNumber moved =
        DateToDayNumber(day, static_cast<std::uint16_t>(newMonth), static_cast<std::uint16_t>(newYear));
    // Negative days wrap as unsigned, and the low 16 bits stay right because 65536 divides 2^32:
    // day 0 less one is 65535.
    return static_cast<TDayNumber>((static_cast<std::uint32_t>(moved) + static_cast<std::uint32_t>(days)) & 0xFFFFu);
}

namespace {

// A field of the date text: both of its characters must be there, so a text shorter than eight
// characters never reads as a date.
std::int32_t DateTextField(const QString& text, qsizetype from)
{
    const QString field = text.mid(from, 2);
    // StrToInt would accept the lone "9" of "01/01/9", so a short field is refused here with the
    // same message.
    if (field.size() < 2)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(field));
    return StrToInt(field);
}

}  // namespace

TDayNumber TextToDayNumber(const QString& text)
{
    const std::int32_t month = DateTextField(text, 0);
    const std::int32_t day = DateTextField(text, 3);
    const std::int32_t shortYear = DateTextField(text, 6);
    const std::int32_t year = shortYear <= 50 ? 2000 + shortYear : 1900 + shortYear;
    return DateToDayNumber(static_cast<std::uint16_t>(day), static_cast<std::uint16_t>(month),
                           static_cast<std::uint16_t>(year));
}

QString DayNumberToText(TDayNumber n)
{
    std::uint16_t day = 0;
    std::uint16_t month = 0;
    std::uint16_t year = 0;
    DayNumberToDate(n, day, month, year);
    const auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return two(month) + QLatin1Char('/') + two(day) + QLatin1Char('/') + two(year % 100);
}

TDayNumber FileTimeToDayNumber(std::time_t time)
{
    std::tm local{};
    // The conversion fails when the year does not fit tm_year; the sign of the time then tells
    // which end of the range applies.
    if (!localtime_r(&time, &local))
        return time < 0 ? 0 : 0xFFFF;
    const std::int64_t year = static_cast<std::int64_t>(local.tm_year) + 1900;
    if (year < 1900)
        return 0;
    const std::int64_t n = UnwrappedDayNumber(local.tm_mday, local.tm_mon + 1, year);
    return static_cast<TDayNumber>(std::clamp<std::int64_t>(n, 0, 0xFFFF));
}
