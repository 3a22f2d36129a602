#pragma once
// The file-extension associations under HKEY_CLASSES_ROOT of the settings store, as the
// association editor reads and changes them. The root is seeded from the desktop's MIME
// database at its first use (SeedClassesRoot); edits stay in the store and never touch the
// desktop's own associations.
//
//   ".txt"                         an extension key; its unnamed value is the ExtensionName
//   "<ExtensionName>"              the file type's class key; its unnamed value the DesktopName
//   <base>\shell\<action>          an action, base being ".txt" (direct) or the class key (defined)
//     command                      unnamed value: the command line
//     ddeexec                      unnamed value: the DDE command
//       application, topic         unnamed values: the DDE application and topic

#include <QString>
#include <QStringList>

#include <optional>

// Where an action lives: directly under the extension's key or under its file type's class key.
enum class TActionPlace { Direct, Defined };

struct TShellAction {
    QString Name;
    QString CommandLine;
    QString DDECommand;
    QString DDEApplication;
    QString DDETopic;
};

// The extensions, each without its dot, in the order the store gives them.
QStringList AssociationExtensions();

// The unnamed value of the key "." + extension; nothing when that key does not exist.
std::optional<QString> AssociationExtensionName(const QString& extension);

// The unnamed value of the class key; nothing for an empty name or a missing key.
std::optional<QString> AssociationDesktopName(const QString& extensionName);

// The key an action of this place sits below: "." + extension or the ExtensionName.
QString ShellActionBase(TActionPlace place, const QString& extension, const QString& extensionName);

// The subkeys of base\shell in the store's order; nothing when that key does not exist.
std::optional<QStringList> ShellActionNames(const QString& base);

// The action's values; a missing key reads as an empty text.
TShellAction ReadShellAction(const QString& base, const QString& name);

// Creates base\shell\name with no command and no DDE values; an action that exists already
// keeps everything it has. An empty name, or a base or name that no key can have (a separator
// or a control character in it), writes nothing. False when nothing was created.
bool AddShellAction(const QString& base, const QString& name);

// Rewrites what the edit dialog shows of an action: an empty command line removes the command,
// all three DDE texts empty remove the key ddeexec with everything below it (ddeexec\ifexec
// too, which belongs to the DDE command that goes), an empty application or topic leaves no key
// behind. While a DDE value stays, keys and values the dialog does not show stay with it; a key
// that only held the removed value goes with it.
void WriteShellAction(const QString& base, const TShellAction& action);

// Deletes base\shell\name with everything below it; false when there was no such key.
bool DeleteShellAction(const QString& base, const QString& name);

// Deletes the key "." + extension with everything below it; the class key stays. False when
// there was no such key.
bool DeleteAssociationExtension(const QString& extension);
