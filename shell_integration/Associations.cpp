#include "Associations.h"

#include "ClassesRootSeed.h"
#include "Registry.h"

namespace {

constexpr TRegRoot kRoot = TRegRoot::ClassesRoot;

QString ActionPath(const QString& base, const QString& name)
{
    return base + QStringLiteral("\\shell\\") + name;
}

QString DefaultText(const QString& path)
{
    return RegReadValue(kRoot, path, QString()).value_or(QString());
}

// A name that the store would read as more than one key (or as none) names no key of the
// editor: "a\b" is no extension, and an empty part would put an action on its base itself. A
// name the store cannot hold (a control character in it) names no key either, so that the
// editor skips it as a key that cannot be created instead of failing.
bool IsOneKeyName(const QString& name)
{
    return RegIsValidKeyName(name);
}

// Sets the key's unnamed value, or, for an empty text, removes it and then the key too when
// nothing else is left in it.
void SetOrRemoveDefault(const QString& path, const QString& text)
{
    if (!text.isEmpty()) {
        RegWriteValue(kRoot, path, QString(), text);
        return;
    }
    if (!RegKeyExists(kRoot, path))
        return;
    RegDeleteValue(kRoot, path, QString());
    if (RegSubKeyNames(kRoot, path).isEmpty() && RegValueNames(kRoot, path).isEmpty())
        RegDeleteKey(kRoot, path);
}

}  // namespace

QStringList AssociationExtensions()
{
    SeedClassesRoot();
    QStringList extensions;
    for (const QString& name : RegSubKeyNames(kRoot, QString())) {
        if (name.startsWith(u'.'))
            extensions << name.mid(1);
    }
    return extensions;
}

std::optional<QString> AssociationExtensionName(const QString& extension)
{
    SeedClassesRoot();
    // The key "." alone is an extension too, the empty one.
    const QString key = QStringLiteral(".") + extension;
    if (!IsOneKeyName(key) || !RegKeyExists(kRoot, key))
        return std::nullopt;
    return DefaultText(key);
}

std::optional<QString> AssociationDesktopName(const QString& extensionName)
{
    SeedClassesRoot();
    if (!IsOneKeyName(extensionName) || !RegKeyExists(kRoot, extensionName))
        return std::nullopt;
    return DefaultText(extensionName);
}

QString ShellActionBase(TActionPlace place, const QString& extension, const QString& extensionName)
{
    return place == TActionPlace::Direct ? QStringLiteral(".") + extension : extensionName;
}

std::optional<QStringList> ShellActionNames(const QString& base)
{
    SeedClassesRoot();
    const QString shell = base + QStringLiteral("\\shell");
    if (!IsOneKeyName(base) || !RegKeyExists(kRoot, shell))
        return std::nullopt;
    return RegSubKeyNames(kRoot, shell);
}

TShellAction ReadShellAction(const QString& base, const QString& name)
{
    SeedClassesRoot();
    TShellAction action;
    action.Name = name;
    if (!IsOneKeyName(base) || !IsOneKeyName(name))
        return action;
    const QString path = ActionPath(base, name);
    action.CommandLine = DefaultText(path + QStringLiteral("\\command"));
    const QString dde = path + QStringLiteral("\\ddeexec");
    if (RegKeyExists(kRoot, dde)) {
        action.DDECommand = DefaultText(dde);
        action.DDEApplication = DefaultText(dde + QStringLiteral("\\application"));
        action.DDETopic = DefaultText(dde + QStringLiteral("\\topic"));
    }
    return action;
}

bool AddShellAction(const QString& base, const QString& name)
{
    SeedClassesRoot();
    if (!IsOneKeyName(base) || !IsOneKeyName(name))
        return false;
    const QString path = ActionPath(base, name);
    if (RegKeyExists(kRoot, path))
        return false;
    RegCreateKey(kRoot, path);
    return true;
}

void WriteShellAction(const QString& base, const TShellAction& action)
{
    SeedClassesRoot();
    if (!IsOneKeyName(base) || !IsOneKeyName(action.Name))
        return;
    const QString path = ActionPath(base, action.Name);
    // One change of the store: an edit cut short leaves the action as it was.
    RegBatch([&] {
        SetOrRemoveDefault(path + QStringLiteral("\\command"), action.CommandLine);
        const QString dde = path + QStringLiteral("\\ddeexec");
        const bool anyDde =
            !action.DDEApplication.isEmpty() || !action.DDETopic.isEmpty() || !action.DDECommand.isEmpty();
        if (!anyDde) {
            // No DDE command is left, so whatever else sits below ddeexec (ifexec, say) only
            // served the command that goes and goes with it.
            RegDeleteKey(kRoot, dde);
            return;
        }
        SetOrRemoveDefault(dde + QStringLiteral("\\application"), action.DDEApplication);
        SetOrRemoveDefault(dde + QStringLiteral("\\topic"), action.DDETopic);
        RegWriteValue(kRoot, dde, QString(), action.DDECommand);
    });
}

bool DeleteShellAction(const QString& base, const QString& name)
{
    SeedClassesRoot();
    if (!IsOneKeyName(base) || !IsOneKeyName(name))
        return false;
    return RegDeleteKey(kRoot, ActionPath(base, name));
}

bool DeleteAssociationExtension(const QString& extension)
{
    SeedClassesRoot();
    const QString key = QStringLiteral(".") + extension;
    if (!IsOneKeyName(key))
        return false;
    return RegDeleteKey(kRoot, key);
}
