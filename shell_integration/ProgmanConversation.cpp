#include "ProgmanConversation.h"

#include "DesktopEntry.h"
#include "ProgmanCommands.h"
#include "XdgFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

namespace {

// A folder takes a new file only if one can really be made there: running as root, or on a
// read-only mount, the permission bits alone do not say.
bool FolderTakesFiles(const QString& folder)
{
    // mkpath also succeeds for a folder that is already there.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return false;
    // The Xs are replaced to give a unique name, and the probe file is removed when it goes out of
    // scope.
    QTemporaryFile probe(folder + QStringLiteral("/.orbelane-XXXXXX"));
    return probe.open();
}

bool WriteTextFile(const QString& path, const QString& text)
{
    // QSaveFile writes to a temporary file and puts it in place on commit. Returning early drops
    // the temporary file, and an existing entry keeps its old content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The length to compare is that of the UTF-8 bytes, which can be more than the characters in
    // text.
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

QString ItemCategory(const QString& groupId)
{
    // The submenu's Include rule and the items' Categories line both take their text from here.
    // They must match exactly, or the submenu would not pick up its items.
    return QStringLiteral("X-Orbelane-") + groupId;
}

}  // namespace

void TProgmanConversation::OpenLink()
{
    // Closing first means that a throw below leaves the link closed and no group from an earlier
    // link current.
    CloseLink();
    const QString data = XdgDataHome();
    const QString config = XdgConfigHome();
    applications_ = data + QStringLiteral("/applications");
    directories_ = data + QStringLiteral("/desktop-directories");
    mergedMenus_ = config + QStringLiteral("/menus/applications-merged");
    autostart_ = config + QStringLiteral("/autostart");
    for (const QString& folder : {applications_, directories_, mergedMenus_, autostart_}) {
        if (!FolderTakesFiles(folder))
            throw EDdeError(kDdeConnectError);
    }
    // Set only after all four folders have passed. Folders made before a failing one remain.
    open_ = true;
}

void TProgmanConversation::CloseLink()
{
    open_ = false;
    groupName_.clear();
    groupId_.clear();
    groupIsStartup_ = false;
}

bool TProgmanConversation::ExecuteMacro(const QString& text)
{
    if (!open_)
        return false;
    const std::optional<TProgmanCommand> command = ParseProgmanCommand(text);
    if (!command)
        return false;
    // The names go into files and menus without their control characters; the ids derive from
    // what is left, so an item is replaced under the name it was added with.
    const QString name = WithoutControlCharacters(command->name);
    switch (command->verb) {
    case TProgmanVerb::CreateGroup: return CreateGroup(name);
    case TProgmanVerb::ReplaceItem: return ReplaceItem(name);
    case TProgmanVerb::AddItem: return AddItem(command->commandLine, name);
    case TProgmanVerb::ShowGroup:
        // Showing a group's window has no meaning for a menu.
        return true;
    }
    return false;
}

bool TProgmanConversation::CreateGroup(const QString& name)
{
    // A group that cannot be made is current no more than any other: the items that follow
    // must not land in the group before it.
    groupName_.clear();
    groupId_.clear();
    groupIsStartup_ = false;
    const QString id = ProgmanMenuId(name);
    if (id.isEmpty())
        return false;
    groupName_ = name;
    groupId_ = id;
    groupIsStartup_ = IsProgmanStartupGroup(name);
    if (groupIsStartup_)
        return true;
    // An existing group keeps its items: only its name and its submenu are written again.
    const QString fileId = QStringLiteral("orbelane-") + id;
    const QString directory =
        QStringLiteral("[Desktop Entry]\nType=Directory\nName=") + DesktopEntryValue(name) + QStringLiteral("\n");
    const QString menu = QStringLiteral("<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                                        " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
                                        "<Menu>\n"
                                        "  <Name>Applications</Name>\n"
                                        "  <Menu>\n"
                                        "    <Name>%1</Name>\n"
                                        "    <Directory>%1.directory</Directory>\n"
                                        "    <Include>\n"
                                        "      <Category>%2</Category>\n"
                                        "    </Include>\n"
                                        "  </Menu>\n"
                                        "</Menu>\n")
                             .arg(fileId, ItemCategory(id));
    const bool directoryWritten = WriteTextFile(directories_ + u'/' + fileId + QStringLiteral(".directory"), directory);
    const bool menuWritten = WriteTextFile(mergedMenus_ + u'/' + fileId + QStringLiteral(".menu"), menu);
    return directoryWritten && menuWritten;
}

QString TProgmanConversation::ItemPath(const QString& itemName) const
{
    // For item "Orbelane 95/NT v1.20" in group "Orbelane" the file is
    // orbelane-orbelane-orbelane-95-nt-v1-20.desktop. Names with the same id share one file.
    const QString itemId = ProgmanMenuId(itemName);
    if (groupIsStartup_)
        return autostart_ + QStringLiteral("/orbelane-startup-") + itemId + QStringLiteral(".desktop");
    return applications_ + QStringLiteral("/orbelane-") + groupId_ + u'-' + itemId + QStringLiteral(".desktop");
}

bool TProgmanConversation::ReplaceItem(const QString& name)
{
    if (groupId_.isEmpty() || ProgmanMenuId(name).isEmpty())
        return false;
    const QString path = ItemPath(name);
    // An item that is not there counts as replaced, so a first installation gets true as well.
    return !QFileInfo::exists(path) || QFile::remove(path);
}

bool TProgmanConversation::AddItem(const QString& commandLine, const QString& name)
{
    const QStringList arguments = SplitProgmanCommandLine(commandLine);
    if (groupId_.isEmpty() || arguments.isEmpty() || HoldsUnwritableControl(commandLine))
        return false;
    // Without a name the Program Manager names an item after its program.
    const QString itemName = name.isEmpty() ? WithoutControlCharacters(QFileInfo(arguments.first()).fileName()) : name;
    if (ProgmanMenuId(itemName).isEmpty())
        return false;
    QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + DesktopEntryValue(itemName) +
                    QStringLiteral("\nExec=") + DesktopEntryValue(DesktopExecLine(arguments)) + u'\n';
    if (!groupIsStartup_)
        entry += QStringLiteral("Categories=") + ItemCategory(groupId_) + QStringLiteral(";\n");
    return WriteTextFile(ItemPath(itemName), entry);
}
