#include "ZipMemberRows.h"

#include "ExtListView.h"
#include "MemberMask.h"
#include "MessageBox.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QTime>
#include <QVarLengthArray>

#include <array>

namespace {

// The locale's long time format without its time-zone part: a member's stamp has no zone.
QString LongTimeFormat(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar ch = format[i];
        if (ch == u'\'')
            quoted = !quoted;
        if (!quoted && ch == u't')
            continue;
        out += ch;
    }
    return out.trimmed();
}

// Whether a time format shows seconds or milliseconds ("s", "z" outside quotes).
bool FormatShowsSeconds(const QString& format)
{
    bool quoted = false;
    for (const QChar ch : format) {
        if (ch == u'\'')
            quoted = !quoted;
        else if (!quoted && (ch == u's' || ch == u'z'))
            return true;
    }
    return false;
}

// A time format made only of hours, minutes and seconds ("HH:mm:ss", "H.mm"): each a run of
// one or two letters, between separators that are no letters. Such a format is written here,
// as the locale writes it, when the locale's digits are 0 to 9; any other (AM/PM, zones,
// quotes, other digits) is left to the locale.
bool IsPlainTimeFormat(const QString& format)
{
    for (qsizetype i = 0; i < format.size();) {
        const QChar ch = format[i];
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == ch)
            ++run;
        if (ch.isLetter() && (run > 2 || (ch != u'H' && ch != u'h' && ch != u'm' && ch != u's')))
            return false;
        if (ch == u'\'')
            return false;
        i += run;
    }
    return true;
}

void AppendPlainTime(QVarLengthArray<QChar, 64>& out, const QString& format, const QTime& time)
{
    for (qsizetype i = 0; i < format.size();) {
        const QChar ch = format[i];
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == ch)
            ++run;
        const int value = ch == u'H' || ch == u'h' ? time.hour()
                          : ch == u'm'             ? time.minute()
                          : ch == u's'             ? time.second()
                                                   : -1;
        if (value < 0) {
            for (qsizetype k = 0; k < run; ++k)
                out.append(ch);
        } else {
            if (run == 2 || value >= 10)
                out.append(QChar(u'0' + value / 10));
            out.append(QChar(u'0' + value % 10));
        }
        i += run;
    }
}

// The date and time texts made so far, for the locale they were made in: asking the locale for
// each member was most of a row's cost, and the members of an archive share few dates and, in
// a format without seconds, at most 1,440 times. Capped (a few MB at most), so that many
// archives stay small.
struct TStampTextCache {
    QLocale locale;
    bool withSeconds[2] = {};  // the short and the long time format
    QString plainFormats[2];   // the same when IsPlainTimeFormat, else empty
    QHash<qint64, QString> dates;
    QHash<int, QString> times[2];

    // Over 40 years of days, or every minute of a day.
    static constexpr qsizetype kMaxTexts = 16384;

    // The cache of the default locale; it starts again when that locale changes.
    static TStampTextCache& ForDefaultLocale()
    {
        static TStampTextCache cache;  // only the GUI thread lists archives
        static bool made = false;
        const QLocale current;
        if (!made || !(cache.locale == current)) {
            const QString formats[2] = {current.timeFormat(QLocale::ShortFormat), LongTimeFormat(current)};
            const bool plainDigits = current.zeroDigit() == QLatin1String("0");
            cache = TStampTextCache{current,
                                    {FormatShowsSeconds(formats[0]), FormatShowsSeconds(formats[1])},
                                    {plainDigits && IsPlainTimeFormat(formats[0]) ? formats[0] : QString(),
                                     plainDigits && IsPlainTimeFormat(formats[1]) ? formats[1] : QString()},
                                    {},
                                    {}};
            made = true;
        }
        return cache;
    }

    template <class TKey, class TMake>
    static const QString& Lookup(QHash<TKey, QString>& texts, TKey key, TMake&& make)
    {
        auto found = texts.constFind(key);
        if (found != texts.constEnd())
            return *found;
        if (texts.size() >= kMaxTexts)
            texts.clear();
        return *texts.insert(key, make());
    }

    const QString& DateText(const QDate& date)
    {
        return Lookup(dates, date.toJulianDay(), [&] { return locale.toString(date, QLocale::ShortFormat); });
    }
    // A time is known by its minute when its format shows no seconds.
    const QString& TimeText(const QTime& time, bool longTime)
    {
        const int kind = longTime ? 1 : 0;
        const int key = withSeconds[kind] ? time.msecsSinceStartOfDay() : time.hour() * 60 + time.minute();
        return Lookup(times[kind], key, [&] {
            return longTime ? locale.toString(time, LongTimeFormat(locale))
                            : locale.toString(time, QLocale::ShortFormat);
        });
    }

    void AppendTimeText(QVarLengthArray<QChar, 64>& out, const QTime& time, bool longTime)
    {
        const QString& plain = plainFormats[longTime ? 1 : 0];
        if (!plain.isEmpty()) {
            AppendPlainTime(out, plain, time);
        } else {
            const QString& text = TimeText(time, longTime);
            out.append(text.constData(), text.size());
        }
    }
};

// A DOS stamp is wall-clock time already: it is formatted as it stands, without the
// time-zone lookups a local QDateTime would make for every member. The text goes to out.
void AppendDateAndTime(QVarLengthArray<QChar, 64>& out, const QDate& date, const QTime& time, bool longTime)
{
    TStampTextCache& cache = TStampTextCache::ForDefaultLocale();
    const QString& dateText = cache.DateText(date);
    out.append(dateText.constData(), dateText.size());
    out.append(u' ');
    cache.AppendTimeText(out, time, longTime);
}

QString DateAndTimeText(const QDate& date, const QTime& time, bool longTime)
{
    QVarLengthArray<QChar, 64> out;
    AppendDateAndTime(out, date, time, longTime);
    return QString(out.constData(), out.size());
}

// The date and time of a DOS stamp; false when it is not a real one (all zero, month 13,
// hour 24, ...).
bool DosStampParts(std::uint32_t dosDateTime, QDate& date, QTime& time)
{
    const int year = 1980 + static_cast<int>(dosDateTime >> 25);
    const int month = static_cast<int>((dosDateTime >> 21) & 0x0F);
    const int day = static_cast<int>((dosDateTime >> 16) & 0x1F);
    const int hour = static_cast<int>((dosDateTime >> 11) & 0x1F);
    const int minute = static_cast<int>((dosDateTime >> 5) & 0x3F);
    const int second = static_cast<int>(dosDateTime & 0x1F) * 2;
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return false;
    date = QDate(year, month, day);
    time = QTime(hour, minute, second);
    return true;
}

// A size in decimal, written into the caller's buffer: no string is made for it.
QStringView SizeText(std::uint64_t value, std::array<char16_t, 20>& buffer)
{
    std::size_t at = buffer.size();
    do {
        buffer[--at] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    return QStringView(buffer.data() + at, static_cast<qsizetype>(buffer.size() - at));
}

}  // namespace

QString DateTimeText(const QDateTime& when, bool longTime)
{
    if (!when.isValid())
        return {};
    return DateAndTimeText(when.date(), when.time(), longTime);
}

QString DosDateTimeText(std::uint32_t dosDateTime, bool longTime)
{
    QDate date;
    QTime time;
    return DosStampParts(dosDateTime, date, time) ? DateAndTimeText(date, time, longTime) : QString();
}

bool AddZipMemberRow(TExtlistView& list, const ZipFile& entry, TZipRowTarget target, const QString& mask,
                     const QString& archivePath)
{
    const QString fullName = QString::fromStdString(entry.FileName);
    const qsizetype slash = fullName.lastIndexOf(u'/');
    const QStringView name = QStringView(fullName).mid(slash + 1);
    if (name.isEmpty())
        return false;
    if (target == TZipRowTarget::ArchiveSearch && !MatchesMemberMask(mask.toStdString(), name.toUtf8().toStdString()))
        return false;
    // The row is made in one piece from views of these texts.
    QVarLengthArray<QChar, 64> stamp;
    QDate date;
    QTime time;
    if (DosStampParts((static_cast<std::uint32_t>(entry.FileDate) << 16) | entry.FileTime, date, time))
        AppendDateAndTime(stamp, date, time, false);
    std::array<char16_t, 20> compressed;
    std::array<char16_t, 20> uncompressed;
    QVarLengthArray<QChar, 256> folder;
    if (target == TZipRowTarget::ArchivePage) {
        folder.append(u' ');
        folder.append(fullName.constData(), slash + 1);
    }
    const QStringView last = target == TZipRowTarget::ArchivePage ? QStringView(folder.constData(), folder.size())
                                                                  : QStringView(archivePath);
    list.AddCells({name, SizeText(entry.CompressedSize, compressed), SizeText(entry.UncompressedSize, uncompressed),
                   QStringView(stamp.constData(), stamp.size()), last});
    return true;
}

bool ZipDiskPromptByMessageBox(QWidget* parent, const TZipDiskPrompt& prompt)
{
    TMessageBoxRequest request;
    request.title = QStringLiteral("Multi Volume Backup Detected");
    request.text = prompt.Kind == TZipDiskPromptKind::LastDiskette
                       ? QStringLiteral("Please insert last diskette of Set")
                       : QStringLiteral("Please insert diskette #") + QString::number(prompt.Number);
    request.buttons = TMsgButtons::OkCancel;
    return ShowMessageBox(parent, request) == TMsgResult::Ok;
}
