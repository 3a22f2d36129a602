#pragma once
// The settings store that stands in for the Windows registry: keys under three roots, each
// key holding named text values. Key and value names compare without regard to letter case
// and keep the spelling they were first written with. Every value is text; callers encode
// numbers themselves (TRegIniFile does).
//
// Everything lives in one file, $XDG_CONFIG_HOME/orbelane/registry.reg (~/.config when the
// variable is unset or not absolute). Every change is made under a lock on a fresh copy of
// the file and written to a temporary file that replaces it, so two running copies of the
// program never lose each other's values and a crash never leaves half a file; the temporary
// file of a writer that was killed is removed by the next change. A file that cannot be read
// as a store is kept aside under another name, the store starts empty and the notice hook
// hears of it once.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

enum class TRegRoot { CurrentUser, ClassesRoot, LocalMachine };

// "HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT", "HKEY_LOCAL_MACHINE".
QString RegRootName(TRegRoot root);

// The store's errors; the message is the one the user sees.
class ERegistryError : public std::runtime_error {
public:
    explicit ERegistryError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Key paths are key names joined by '\' below the root ("Software\Vesk Software\Orbelane");
// empty names between separators are ignored. An empty value name is the key's unnamed value.
bool RegKeyExists(TRegRoot root, const QString& path);
// Creates the key and its missing parents; "Failed to create key %s" when it cannot.
void RegCreateKey(TRegRoot root, const QString& path);
// Deletes the key with everything below it; false when there was none.
bool RegDeleteKey(TRegRoot root, const QString& path);
QStringList RegSubKeyNames(TRegRoot root, const QString& path);
// Whether the text can name one key: not empty, without '\' and without control characters.
bool RegIsValidKeyName(const QString& name);
QStringList RegValueNames(TRegRoot root, const QString& path);

// The value's text, or nothing when the key or the value is missing.
std::optional<QString> RegReadValue(TRegRoot root, const QString& path, const QString& name);
// Creates the key when missing ("Failed to create key %s"), then sets the value ("Failed to
// set data for '%s'" when the store cannot be written).
void RegWriteValue(TRegRoot root, const QString& path, const QString& name, const QString& data);
bool RegDeleteValue(TRegRoot root, const QString& path, const QString& name);

// Runs work with the store locked: reads inside see the changes made so far, and all changes
// are written at once at the end. Batches nest. When work throws, its changes are dropped.
void RegBatch(const std::function<void()>& work);

// The file the store lives in.
QString RegistryFilePath();

using TRegistryNoticeHook = std::function<void(const QString& message)>;
// Who tells the user that the store's file was unreadable and kept aside (once per run).
void SetRegistryNoticeHook(TRegistryNoticeHook hook);
