// HKEY_CLASSES_ROOT of any bytes, read as the association editor reads it. The input is UTF-8
// lines, each one key or value of the root, written into an empty store:
//
//   .txt=txtfile                         the unnamed value of a key
//   .txt|Content Type=text/plain         a named value
//   txtfile\shell\open\ddeexec\topic     a key alone
//
// (a name the store cannot hold is skipped, as the user's editor could not make it either).
// Then every read the editor makes: the extension list, each extension's ExtensionName and
// Content Type, its class key's DesktopName, the direct and defined actions and each action's
// command and DDE values; each agrees with the store's own keys and values at the places the
// editor reads. An action written back as it was read reads the same, and a new action added to
// a file type can be read and deleted again.
#include "Associations.h"
#include "ClassesRootSeed.h"
#include "MailRoutines.h"
#include "Registry.h"

#include "FuzzSettingsStore.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

constexpr TRegRoot kRoot = TRegRoot::ClassesRoot;
// Every read names its key by path; a few hundred keep one input quick.
constexpr int kReadBudget = 256;

void BuildRoot(const QString& text)
{
    RegBatch([&] {
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            const QString left = equals < 0 ? line : line.left(equals);
            const qsizetype bar = left.indexOf(QLatin1Char('|'));
            const QString path = bar < 0 ? left : left.left(bar);
            const QString name = bar < 0 ? QString() : left.mid(bar + 1);
            try {
                if (equals < 0 && bar < 0)
                    RegCreateKey(kRoot, path);
                else
                    RegWriteValue(kRoot, path, name, equals < 0 ? QString() : line.mid(equals + 1));
            } catch (const ERegistryError&) {
                // A key name with a control character: no such key can be stored.
            }
        }
        // The marker keeps the desktop's MIME database out of the root.
        RegWriteValue(kRoot, QString(), kClassesRootSeedMarker, QStringLiteral("1"));
    });
}

QString DefaultText(const QString& path)
{
    return RegReadValue(kRoot, path, QString()).value_or(QString());
}

bool HasControlCharacter(const QString& text)
{
    for (const QChar ch : text)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            return true;
    return false;
}

bool SameAction(const TShellAction& a, const TShellAction& b)
{
    return a.Name == b.Name && a.CommandLine == b.CommandLine && a.DDECommand == b.DDECommand &&
           a.DDEApplication == b.DDEApplication && a.DDETopic == b.DDETopic;
}

class TEditorReads {
public:
    void Extension(const QString& extension)
    {
        const QString key = QStringLiteral(".") + extension;
        const std::optional<QString> extensionName = AssociationExtensionName(extension);
        // A listed extension's key opens: its ExtensionName is its unnamed value or empty.
        if (extensionName != DefaultText(key))
            std::abort();
        ContentType(extension, key);
        Actions(ShellActionBase(TActionPlace::Direct, extension, *extensionName));
        if (extensionName->isEmpty())
            return;
        // A name that is no single key names no class key; otherwise it opens when it exists.
        const bool oneKey = !extensionName->contains(u'\\');
        const std::optional<QString> desktopName = AssociationDesktopName(*extensionName);
        if (desktopName !=
            (oneKey && RegKeyExists(kRoot, *extensionName) ? std::optional(DefaultText(*extensionName)) : std::nullopt))
            std::abort();
        if (desktopName)
            Actions(ShellActionBase(TActionPlace::Defined, extension, *extensionName));
        if (!added_) {
            added_ = true;
            AddAndDelete(*extensionName);
        }
    }
    bool Spent() const { return budget_ <= 0; }

private:
    // The content type of a file with that extension, as a mail part names it; an extension
    // that holds a dot or a slash is no file's last extension, and a type longer than a part's
    // header line can carry is no type.
    void ContentType(const QString& extension, const QString& key)
    {
        if (extension.contains(u'.') || extension.contains(u'/'))
            return;
        const QString stored = RegReadValue(kRoot, key, QStringLiteral("Content Type")).value_or(QString());
        const bool usable = !stored.isEmpty() && !stored.contains(u'\r') && !stored.contains(u'\n') &&
                            !stored.contains(QChar(u'\0')) && stored.size() <= 255;
        if (GetMimeType(QStringLiteral("file") + key) != (usable ? stored : QStringLiteral("application/octet-stream")))
            std::abort();
    }

    void Actions(const QString& base)
    {
        const QString shell = base + QStringLiteral("\\shell");
        const std::optional<QStringList> names = ShellActionNames(base);
        if (names != (RegKeyExists(kRoot, shell) ? std::optional(RegSubKeyNames(kRoot, shell)) : std::nullopt))
            std::abort();
        if (!names)
            return;
        for (const QString& name : *names) {
            if (--budget_ < 0)
                return;
            const QString path = shell + QStringLiteral("\\") + name;
            const TShellAction action = ReadShellAction(base, name);
            TShellAction expected{name, DefaultText(path + QStringLiteral("\\command")), {}, {}, {}};
            if (RegKeyExists(kRoot, path + QStringLiteral("\\ddeexec"))) {
                expected.DDECommand = DefaultText(path + QStringLiteral("\\ddeexec"));
                expected.DDEApplication = DefaultText(path + QStringLiteral("\\ddeexec\\application"));
                expected.DDETopic = DefaultText(path + QStringLiteral("\\ddeexec\\topic"));
            }
            if (!SameAction(action, expected))
                std::abort();
            if (!rewritten_) {
                // The edit dialog's OK without a change.
                rewritten_ = true;
                WriteShellAction(base, action);
                if (!SameAction(ReadShellAction(base, name), action))
                    std::abort();
            }
        }
    }

    // The add dialog's OK on a file type, which creates the class key when it is missing, then
    // the action's deletion. A name the store cannot hold as one key adds nothing, without an
    // error: the editor skips a key it cannot create.
    void AddAndDelete(const QString& extensionName)
    {
        const QString name = QStringLiteral("orbelane fuzz action");
        const QString path = extensionName + QStringLiteral("\\shell\\") + name;
        const bool existed = RegKeyExists(kRoot, path);
        bool added = false;
        try {
            added = AddShellAction(extensionName, name);
        } catch (const ERegistryError&) {
            std::abort();
        }
        if (!added) {
            if (!existed && !extensionName.contains(u'\\') && !HasControlCharacter(extensionName))
                std::abort();
            return;
        }
        if (existed || !SameAction(ReadShellAction(extensionName, name), {name, {}, {}, {}, {}}) ||
            !ShellActionNames(extensionName).value_or(QStringList()).contains(name))
            std::abort();
        if (!DeleteShellAction(extensionName, name) || RegKeyExists(kRoot, path))
            std::abort();
    }

    int budget_ = kReadBudget;
    bool rewritten_ = false;
    bool added_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TFuzzSettingsStore store;
    store.Empty();
    BuildRoot(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));

    // The list: every root key that begins with a dot, without it, in the store's order.
    QStringList expected;
    for (const QString& name : RegSubKeyNames(kRoot, QString()))
        if (name.startsWith(u'.'))
            expected << name.mid(1);
    const QStringList extensions = AssociationExtensions();
    if (extensions != expected)
        std::abort();
    TEditorReads reads;
    for (const QString& extension : extensions) {
        if (reads.Spent())
            break;
        reads.Extension(extension);
    }
    return 0;
}
