#include "ZipMemberRows.h"

#include "ExtListView.h"
#include "MemberMask.h"
#include "MessageBox.h"

#include <QDate>
#include <QLocale>
#include <QTime>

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

// A DOS stamp is wall-clock time already: it is formatted as it stands, without the
// time-zone lookups a local QDateTime would make for every member.
QString DateAndTimeText(const QDate& date, const QTime& time, bool longTime)
{
    const QLocale locale;
    const QString timeText =
        longTime ? locale.toString(time, LongTimeFormat(locale)) : locale.toString(time, QLocale::ShortFormat);
    return locale.toString(date, QLocale::ShortFormat) + u' ' + timeText;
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
    const int year = 1980 + static_cast<int>(dosDateTime >> 25);
    const int month = static_cast<int>((dosDateTime >> 21) & 0x0F);
    const int day = static_cast<int>((dosDateTime >> 16) & 0x1F);
    const int hour = static_cast<int>((dosDateTime >> 11) & 0x1F);
    const int minute = static_cast<int>((dosDateTime >> 5) & 0x3F);
    const int second = static_cast<int>(dosDateTime & 0x1F) * 2;
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return {};
    return DateAndTimeText(QDate(year, month, day), QTime(hour, minute, second), longTime);
}

bool AddZipMemberRow(TExtlistView& list, const ZipFile& entry, TZipRowTarget target, const QString& mask,
                     const QString& archivePath)
{
    const QString fullName = QString::fromStdString(entry.FileName);
    const qsizetype slash = fullName.lastIndexOf(u'/');
    const QString name = fullName.mid(slash + 1);
    if (name.isEmpty())
        return false;
    if (target == TZipRowTarget::ArchiveSearch && !MatchesMemberMask(mask.toStdString(), name.toStdString()))
        return false;
    const QString stamp = DosDateTimeText((static_cast<std::uint32_t>(entry.FileDate) << 16) | entry.FileTime, false);
    const QString last = target == TZipRowTarget::ArchivePage ? u' ' + fullName.left(slash + 1) : archivePath;
    list.AddRow(name, {QString::number(entry.CompressedSize), QString::number(entry.UncompressedSize), stamp, last});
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
