// The criteria tab's date texts and settings of any bytes. The first bytes are the settings
// (date choice, check boxes, size bounds, today, a day and month step); the rest is the After
// text, a line end, then the Before text, as UTF-8.
//
// What holds: TextToDayNumber either gives the day number of the three two-character fields
// read as decimal numbers or throws EConvertError; the date check before a walk
// (SearchCriteriaDateError) names an error exactly when the criteria test throws for a file
// that reaches its date test, with the same message, and the criteria test never throws where
// the check found none; what it keeps is the size bounds and the date choice applied to the day
// numbers; the day steps of the spin buttons wrap, the text of every day number reads back, and
// a file time is its day clamped to the range.
#include "DayNumbers.h"
#include "SearchCriteria.h"
#include "SysUtils.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string_view>

namespace {

// The cursor over the settings bytes: missing bytes read as zeros, so every input is a case.
class TSettingsBytes {
public:
    TSettingsBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Little-endian, as the seed script writes them.
    std::uint32_t Unsigned(int bytes)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= static_cast<std::uint32_t>(Byte()) << (8 * i);
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// flags, at least (4), at most (4), today (2), a step (4), years, months.
constexpr std::size_t kSettingsBytes = 17;

// The day number by another count: days from 1 March of year 0, so no month is special.
std::int64_t CivilDays(std::int64_t year, std::int64_t month, std::int64_t day)
{
    // Months from March, so that a leap day falls at the end of the counted year.
    const std::int64_t shifted = month - 3;
    const std::int64_t yearFromMarch = year + (shifted >= 0 ? shifted / 12 : (shifted - 11) / 12);
    const std::int64_t monthFromMarch = shifted - 12 * (shifted >= 0 ? shifted / 12 : (shifted - 11) / 12);
    return 365 * yearFromMarch + yearFromMarch / 4 - yearFromMarch / 100 + yearFromMarch / 400 +
           (153 * monthFromMarch + 2) / 5 + day - 1;
}

// TextToDayNumber by the rule: both characters of each field there and a number. The day
// number is checked where the fields name a calendar month near the year (0 is December of
// the year before, 13 and 14 January and February of the next), with any day, which counts on
// from the month's first; the text's years (1951 to 2050) keep the 16-bit count within the
// Gregorian calendar. Other months only have to read or throw as the fields say.
struct TReferenceDate {
    bool readable = false;
    std::optional<TDayNumber> number;
};

TReferenceDate ReferenceDayNumber(const QString& text)
{
    std::int32_t fields[3] = {};
    for (int i = 0; i < 3; ++i) {
        const QString field = text.mid(3 * i, 2);
        if (field.size() < 2 || !TryStrToInt(field, fields[i]))
            return {};
    }
    const auto month = static_cast<std::uint16_t>(fields[0]);
    const auto day = static_cast<std::uint16_t>(fields[1]);
    const std::int64_t year = fields[2] <= 50 ? 2000 + fields[2] : 1900 + fields[2];
    if (month > 14)
        return {true, std::nullopt};
    const std::int64_t n = CivilDays(year, month, day) - CivilDays(1900, 1, 1);
    return {true, static_cast<TDayNumber>(static_cast<std::uint64_t>(n) & 0xFFFFu)};
}

std::optional<TDayNumber> CheckedTextToDayNumber(const QString& text)
{
    std::optional<TDayNumber> read;
    try {
        read = TextToDayNumber(text);
    } catch (const EConvertError&) {}
    const TReferenceDate reference = ReferenceDayNumber(text);
    if (read.has_value() != reference.readable || (reference.number && read != reference.number))
        std::abort();
    return read;
}

bool SizeKept(const TSearchCriteria& c, std::int64_t size)
{
    return c.allSizes || ((!c.atLeastChecked || size >= c.atLeast) && (!c.atMostChecked || size <= c.atMost));
}

// What the criteria test keeps, from the settings and the texts' day numbers.
bool ReferenceKept(const TSearchCriteria& c, std::int64_t size, TDayNumber file, TDayNumber today,
                   std::optional<TDayNumber> after, std::optional<TDayNumber> before)
{
    if (!SizeKept(c, size))
        return false;
    switch (c.dateCriterion) {
    case TDateCriterion::dcNone:
    case TDateCriterion::dcAllDates: return true;
    case TDateCriterion::dcTodayOnly: return file == today;
    case TDateCriterion::dcYesterdayOnly: return file == static_cast<TDayNumber>(IncDayNumber(today, 0, 0, 0) - 1);
    case TDateCriterion::dcLastWeek: return file >= static_cast<TDayNumber>(today - 6);
    case TDateCriterion::dcLastMonth: return file >= IncDayNumber(today, 0, -1, 0);
    case TDateCriterion::dcDateRange:
        return (!c.afterChecked || file >= *after) && (!c.beforeChecked || file <= *before);
    }
    return true;
}

// The spin buttons and the criteria's own steps: a step of days is plain wrapping arithmetic,
// a step of months and years keeps the day of the month, and every day number's text reads back
// as that number within the text's century.
void CheckDaySteps(TDayNumber n, std::int32_t days, std::int32_t months, std::int32_t years)
{
    if (IncDayNumber(n, days, 0, 0) != static_cast<TDayNumber>(n + static_cast<std::uint32_t>(days)))
        std::abort();
    std::uint16_t day = 0, month = 0, year = 0;
    DayNumberToDate(n, day, month, year);
    const std::int64_t k = std::int64_t{month} - 1 + months;
    const std::int64_t floorYears = k >= 0 ? k / 12 : (k - 11) / 12;
    const auto newYear = static_cast<std::uint16_t>(year + std::int64_t{years} + floorYears);
    const auto newMonth = static_cast<std::uint16_t>(k - 12 * floorYears + 1);
    if (IncDayNumber(n, 0, months, years) != DateToDayNumber(day, newMonth, newYear))
        std::abort();
    const QString text = DayNumberToText(n);
    if (text.size() != 8 || text[2] != u'/' || text[5] != u'/')
        std::abort();
    const std::optional<TDayNumber> back = CheckedTextToDayNumber(text);
    // The text keeps two year digits: 1900 to 1950 read back a hundred years later, 2051 to
    // 2079 a hundred years earlier.
    const int readYear = year <= 1950 ? year + 100 : year > 2050 ? year - 100 : year;
    const std::int64_t shift = CivilDays(readYear, month, day) - CivilDays(year, month, day);
    if (!back || *back != static_cast<TDayNumber>(n + shift))
        std::abort();
}

// A file's day in UTC (the tests' and the fuzz runs' zone): whole days since 1970 moved to 1900,
// clamped to the day numbers' range.
void CheckFileTime(std::int64_t time)
{
    const char* zone = std::getenv("TZ");
    if (!zone || std::string_view(zone) != "UTC")
        return;
    const std::int64_t days = time / 86400 - (time % 86400 < 0 ? 1 : 0) + CivilDays(1970, 1, 1) - CivilDays(1900, 1, 1);
    const std::int64_t expected = days < 0 ? 0 : days > 0xFFFF ? 0xFFFF : days;
    if (FileTimeToDayNumber(static_cast<std::time_t>(time)) != expected)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TSettingsBytes settings(data, size < kSettingsBytes ? size : kSettingsBytes);
    TSearchCriteria criteria;
    const std::uint8_t flags = settings.Byte();
    criteria.dateCriterion = static_cast<TDateCriterion>(flags % 7);
    criteria.afterChecked = (flags & 0x08) != 0;
    criteria.beforeChecked = (flags & 0x10) != 0;
    criteria.allSizes = (flags & 0x20) != 0;
    criteria.atLeastChecked = (flags & 0x40) != 0;
    criteria.atMostChecked = (flags & 0x80) != 0;
    criteria.atLeast = static_cast<std::int32_t>(settings.Unsigned(4));
    criteria.atMost = static_cast<std::int32_t>(settings.Unsigned(4));
    const auto today = static_cast<TDayNumber>(settings.Unsigned(2));
    const auto steps = static_cast<std::int32_t>(settings.Unsigned(4));
    const auto years = static_cast<std::int8_t>(settings.Byte());
    const auto monthSteps = static_cast<std::int8_t>(settings.Byte());

    std::string_view texts =
        size > kSettingsBytes
            ? std::string_view(reinterpret_cast<const char*>(data) + kSettingsBytes, size - kSettingsBytes)
            : std::string_view();
    const std::size_t lineEnd = texts.find('\n');
    criteria.afterText =
        QString::fromUtf8(texts.substr(0, lineEnd).data(), static_cast<qsizetype>(texts.substr(0, lineEnd).size()));
    if (lineEnd != std::string_view::npos)
        criteria.beforeText =
            QString::fromUtf8(texts.data() + lineEnd + 1, static_cast<qsizetype>(texts.size() - lineEnd - 1));

    const std::optional<TDayNumber> after = CheckedTextToDayNumber(criteria.afterText);
    const std::optional<TDayNumber> before = CheckedTextToDayNumber(criteria.beforeText);
    const std::optional<QString> dateError = SearchCriteriaDateError(criteria);
    const bool range = criteria.dateCriterion == TDateCriterion::dcDateRange;
    const bool unreadable = range && ((criteria.afterChecked && !after) || (criteria.beforeChecked && !before));
    if (dateError.has_value() != unreadable)
        std::abort();

    const std::int64_t sizes[] = {0, criteria.atLeast, criteria.atMost, INT32_MAX, std::int64_t{1} << 40, -1};
    const TDayNumber fileDays[] = {
        0, today, static_cast<TDayNumber>(today - 1), after.value_or(1), before.value_or(2), 0xFFFF};
    for (const std::int64_t fileSize : sizes) {
        for (const TDayNumber fileDay : fileDays) {
            std::optional<bool> kept;
            try {
                kept = FileMatchesCriteria(criteria, fileSize, fileDay, today);
            } catch (const EConvertError& error) {
                // Only a text the check before the walk refused, with its message.
                if (!dateError || *dateError != QString::fromStdString(error.what()))
                    std::abort();
                continue;
            }
            // The last day passes every After date, so it reaches the Before test too.
            if (unreadable && SizeKept(criteria, fileSize) && fileDay == 0xFFFF)
                std::abort();
            if (*kept != ReferenceKept(criteria, fileSize, fileDay, today, after, before))
                std::abort();
        }
    }
    // Small steps as the buttons make them, then any step the bytes give.
    CheckDaySteps(today, monthSteps, monthSteps, years);
    CheckDaySteps(today, steps, steps, years);
    CheckFileTime(
        static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(criteria.atMost)) << 32 |
                                  static_cast<std::uint32_t>(criteria.atLeast)));
    CheckFileTime(static_cast<std::int64_t>(criteria.atLeast) * 86400 + steps);
    return 0;
}
