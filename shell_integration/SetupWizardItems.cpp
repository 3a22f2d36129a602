#include "SetupWizardItems.h"

#include "DesktopEntry.h"
#include "XdgFolders.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace {

const QString kBatchName = QStringLiteral("UNINSTAL.BAT");

// Each Del and RD line: the command word, the target in double quotes, output to nul. A target
// holding a control character gets no line: a line break in it would start a command of its
// own, and the name without it would be another file's.
QByteArray BatchTargetLine(const char* command, const QString& target)
{
    if (WithoutControlCharacters(target) != target)
        return {};
    return QByteArray(command) + " \"" + QFile::encodeName(target) + "\" > nul\r\n";
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    // Replacing a file in place keeps working in a folder that takes no new files.
    file.setDirectWriteFallback(true);
    // The order matters: commit() puts the new content in place only after a full write, and a
    // short write counts as failure. On failure the QSaveFile is destroyed uncommitted, which
    // discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace

bool IsUninstallStart(const QStringList& arguments)
{
    // The size test comes first because first() must not be called on an empty list. A list that
    // still held the program's own name would give false.
    return arguments.size() == 1 && arguments.first() == QLatin1String(kUninstallArgument);
}

QStringList ProgmanItemTexts(const QString& group, const QString& programPath, const QString& version,
                             bool withUninstall)
{
    const QString quoted = ProgmanQuotedArgument(programPath);
    QStringList texts{QStringLiteral("[CreateGroup(") + group + QStringLiteral(",)]"),
                      QStringLiteral("[Replaceitem(Orbelane 95/NT v1.10)]"),
                      QStringLiteral("[Replaceitem(Orbelane 95/NT v") + version + QStringLiteral(")]"),
                      QStringLiteral("[Additem(") + quoted + QStringLiteral(",Orbelane 95/NT v") + version +
                          QStringLiteral(",,,)]")};
    if (withUninstall)
        texts << QStringLiteral("[Additem(") + quoted + u' ' + QLatin1String(kUninstallArgument) +
                     QStringLiteral(",Orbelane 95/NT Uninstall,,,)]");
    texts << QStringLiteral("[ShowGroup(nonexist,1)]");
    return texts;
}

QString ProgramFolder(const QString& programPath)
{
    // For "/opt/orbelane/orbelane" the last "/" is at 13, so 14 characters stay: "/opt/orbelane/".
    // Without a "/" the index is -1 and the result is empty.
    return programPath.left(programPath.lastIndexOf(u'/') + 1);
}

QString AutostartEntryPath()
{
    return XdgConfigHome() + QStringLiteral("/autostart/Orbelane.desktop");
}

void SetAutostartEntry(bool on, const QString& programPath)
{
    const QString path = AutostartEntryPath();
    const QString folder = path.left(path.lastIndexOf(u'/'));
    if (!on) {
        QFile::remove(path);
        return;
    }
    // A path that no Exec line can name makes no entry, as a folder that cannot be made.
    if (HoldsUnwritableControl(programPath) || !QDir().mkpath(folder))
        return;
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Orbelane\nExec=") +
                          DesktopEntryValue(DesktopExecLine({programPath})) + u'\n';
    WriteWholeFile(path, entry.toUtf8(), nullptr);
}

QByteArray UninstallBatchText(const QString& programPath, const QStringList& companions)
{
    const QString folder = ProgramFolder(programPath);
    QByteArray text = "Echo Off\r\n"
                      "echo Orbelane 95/NT Uninstalled.. \r\n"
                      "echo All that remains is to remove the Uninstall routines...\r\n"
                      "pause\r\n"
                      "Echo Off\r\n";
    text += BatchTargetLine("Del", programPath);
    for (const QString& companion : companions)
        text += BatchTargetLine("Del", folder + companion);
    text += BatchTargetLine("Del", folder + kBatchName);
    text += "CD\\\r\n";
    text += BatchTargetLine("RD", folder.chopped(folder.isEmpty() ? 0 : 1));
    return text;
}

QString UninstallBatchPath(const QString& programPath)
{
    return ProgramFolder(programPath) + kBatchName;
}

void WriteUninstallBatch(const QString& programPath, const QStringList& companions)
{
    const QString path = UninstallBatchPath(programPath);
    QString error;
    if (!WriteWholeFile(path, UninstallBatchText(programPath, companions), &error))
        throw std::runtime_error(
            QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), error).toStdString());
}
