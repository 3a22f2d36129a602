#pragma once
// What the setup wizard's "&Finish" makes besides the settings: the Program Manager execute
// texts for one group, the autostart entry that stands for the value "Orbelane" of the
// Run key, and the uninstall batch file.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The argument the uninstall item starts the program with.
inline constexpr char kUninstallArgument[] = "/uninstall";

// Whether the program was started by the uninstall item: that one argument, which names no file.
bool IsUninstallStart(const QStringList& arguments);

// The execute texts of one conversation, in the order they are sent: the group, the items of
// version 1.10 and of this version replaced, the program's item and, with withUninstall, the
// uninstall item, then the group shown. The items name the program's path as
// ProgmanQuotedArgument quotes it, so a path holding quotes reads back whole.
QStringList ProgmanItemTexts(const QString& group, const QString& programPath, const QString& version,
                             bool withUninstall);

// The program's folder: the path up to and with its last "/".
QString ProgramFolder(const QString& programPath);

// $XDG_CONFIG_HOME/autostart/Orbelane.desktop: a name the StartUp group's items never take
// (theirs begin with "orbelane-startup-").
QString AutostartEntryPath();

// Writes the autostart entry starting the program, or removes it. The folder is made when
// missing; when it cannot be made nothing happens, as with a Run key that does not open, and
// so it is when the path holds a control character that no Exec line can carry.
void SetAutostartEntry(bool on, const QString& programPath);

// UNINSTAL.BAT as the wizard writes it, lines ending in CR LF: the program, each companion (a
// file name that the install puts beside the program) and the batch file itself deleted, then
// the folder removed. Every file is named, so that other files of a shared folder stay. The
// path bytes are the file system's own; a target holding a control character is named on no
// line.
QByteArray UninstallBatchText(const QString& programPath, const QStringList& companions);

// The batch file's place: UNINSTAL.BAT in the program's folder.
QString UninstallBatchPath(const QString& programPath);

// Creates or replaces the batch file; throws std::runtime_error with the file error when it
// cannot be written. It is never run.
void WriteUninstallBatch(const QString& programPath, const QStringList& companions);
