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

}  // namespace

namespace {

// The stamp texts made so far, for the locale they were made in: the members of an archive
// share few dates and often whole stamps, and asking the locale for each member was most of a
// row's cost. Capped, so that a walk over many archives stays small.
struct TStampTextCache {
    QLocale locale;
    QHash<qint64, QString> dates;
    QHash<int, QString> times[2];      // short, long
    QHash<qint64, QString> stamps[2];  // date and time together

    static constexpr qsizetype kMaxTexts = 4096;

    // The cache of the default locale; it starts again when that locale changes.
    static TStampTextCache& ForDefaultLocale()
    {
        static TStampTextCache cache;  // only the GUI thread lists archives
        const QLocale current;
        if (!(cache.locale == current))
            cache = TStampTextCache{current, {}, {}, {}};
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
};

// A DOS stamp is wall-clock time already: it is formatted as it stands, without the
// time-zone lookups a local QDateTime would make for every member.
const QString& DateAndTimeText(const QDate& date, const QTime& time, bool longTime)
{
    TStampTextCache& cache = TStampTextCache::ForDefaultLocale();
    const int kind = longTime ? 1 : 0;
    const qint64 key = date.toJulianDay() * 86400000 + time.msecsSinceStartOfDay();
    return TStampTextCache::Lookup(cache.stamps[kind], key, [&] {
        const QLocale& locale = cache.locale;
        const QString& dateText = TStampTextCache::Lookup(cache.dates, date.toJulianDay(),
                                                          [&] { return locale.toString(date, QLocale::ShortFormat); });
        const QString& timeText = TStampTextCache::Lookup(cache.times[kind], time.msecsSinceStartOfDay(), [&] {
            return longTime ? locale.toString(time, LongTimeFormat(locale))
                            : locale.toString(time, QLocale::ShortFormat);
        });
        return dateText + u' ' + timeText;
    });
}

const QString& DosStampText(std::uint32_t dosDateTime, bool longTime)
{
    static const QString none;
    const int year = 1980 + static_cast<int>(dosDateTime >> 25);
    const int month = static_cast<int>((dosDateTime >> 21) & 0x0F);
    const int day = static_cast<int>((dosDateTime >> 16) & 0x1F);
    const int hour = static_cast<int>((dosDateTime >> 11) & 0x1F);
    const int minute = static_cast<int>((dosDateTime >> 5) & 0x3F);
    const int second = static_cast<int>(dosDateTime & 0x1F) * 2;
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return none;
    return DateAndTimeText(QDate(year, month, day), QTime(hour, minute, second), longTime);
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
    return DosStampText(dosDateTime, longTime);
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
    const QString& stamp = DosStampText((static_cast<std::uint32_t>(entry.FileDate) << 16) | entry.FileTime, false);
    std::array<char16_t, 20> compressed;
    std::array<char16_t, 20> uncompressed;
    // The row is made in one piece from views of these texts.
    QVarLengthArray<QChar, 256> folder;
    if (target == TZipRowTarget::ArchivePage) {
        folder.append(u' ');
        folder.append(fullName.constData(), slash + 1);
    }
    const QStringView last = target == TZipRowTarget::ArchivePage ? QStringView(folder.constData(), folder.size())
                                                                  : QStringView(archivePath);
    list.AddCells({name, SizeText(entry.CompressedSize, compressed), SizeText(entry.UncompressedSize, uncompressed),
                   stamp, last});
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
