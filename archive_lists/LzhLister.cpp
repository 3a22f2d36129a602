/*
 * Turns the members of an LZH archive into rows of a list view. One overload opens the file and
 * hands it to the other as a byte source. That one walks the headers and masks, formats and adds
 * each member in a callback.
 */
#include "LzhLister.h"

#include "ByteSource.h"
#include "ExtListView.h"
#include "FileIo.h"
#include "LzhHeaders.h"
#include "MemberMask.h"
#include "ZipMemberRows.h"

#include <QDateTime>
#include <QString>

bool ListLzhArchive(int mode, const QString& archiveName, TExtlistView* listView, const QString& mask, QString* error)
{
    TReadOnlyFile file;
    if (file.Open(archiveName.toStdString()) != 0) {
        if (error != nullptr)
            *error = QStringLiteral("Cannot open file ") + archiveName;
        return false;
    }
    // From here the result is true, even if no row is added.
    ListLzhArchive(mode, archiveName, FileByteSource(file), listView, mask);
    return true;
}

void ListLzhArchive(int mode, const QString& archiveName, const TByteSource& source, TExtlistView* listView,
                    const QString& mask)
{
    // A negative size becomes 0; the cast alone would make it huge.
    const std::uint64_t size = source.size > 0 ? static_cast<std::uint64_t>(source.size) : 0;
    const std::string maskText = mask.toStdString();
    const TLzhReadAt readAt = [&source](std::uint64_t pos, void* out, std::size_t count) {
        int osError = 0;
        return source.read(static_cast<std::int64_t>(pos), out, count, osError) == static_cast<std::int64_t>(count);
    };
    WalkLzhHeaders(size, readAt, [&](const TLzhMember& member) {
        // The mask is tested on guide.txt for docs/guide.txt, while the caption keeps the folder.
        const auto slash = member.Name.find_last_of('/');
        const std::string fileName = slash == std::string::npos ? member.Name : member.Name.substr(slash + 1);
        if (listView == nullptr || !MatchesMemberMask(maskText, fileName))
            return;
        // Unix seconds become local time; a DOS stamp is shown as it stands.
        const QString stamp = member.HasDosTime ? DosDateTimeText(member.DosDateTime, true)
                                                : DateTimeText(QDateTime::fromSecsSinceEpoch(member.UnixTime), true);
        QStringList subItems = {QString::number(member.PackedSize), QString::number(member.UnpackedSize), stamp};
        if (mode == 1)
            subItems << archiveName;
        listView->AddRow(QString::fromStdString(member.Name), subItems);
    });
}
