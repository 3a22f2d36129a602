// The whole settings load over any bytes as the store's file: the store reads it (stamp, read,
// parse, tree build; a file it cannot read is kept aside and the store starts empty), then
// the keys near the roots are walked through the public calls and every value there read as
// an INI number and Boolean. A readable file is then saved by one change and loaded again
// from what was saved: the walk sees the same keys, names and values in the same order, and
// saving the reloaded tree writes the same file again, deep keys included.
#include "RegIniFile.h"
#include "Registry.h"
#include "RegistryFile_p.h"
#include "SysUtils.h"

#include "FuzzSettingsStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TWalkedKey {
    TRegRoot root;
    QString path;  // below the root, "" for the root itself
    std::vector<std::pair<QString, QString>> values;
    bool operator==(const TWalkedKey&) const = default;
};

constexpr TRegRoot kRoots[] = {TRegRoot::CurrentUser, TRegRoot::ClassesRoot, TRegRoot::LocalMachine};
const QString kProbeKey = QStringLiteral("OrbelaneFuzzProbe");
// Every call names its key by path, so a walk costs depth squared; deeper keys are compared
// through the saved files.
constexpr int kWalkDepth = 12;
constexpr std::ptrdiff_t kSaveDepth = 64;

void WalkKey(TRegRoot root, const QString& path, int depth, std::vector<TWalkedKey>& out)
{
    TWalkedKey key{root, path, {}};
    for (const QString& name : RegValueNames(root, path)) {
        const std::optional<QString> data = RegReadValue(root, path, name);
        if (!data)
            std::abort();  // a listed value that cannot be read
        key.values.emplace_back(name, *data);
    }
    out.push_back(std::move(key));
    if (depth == kWalkDepth)
        return;
    for (const QString& child : RegSubKeyNames(root, path))
        WalkKey(root, path.isEmpty() ? child : path + u'\\' + child, depth + 1, out);
}

std::vector<TWalkedKey> Walk()
{
    std::vector<TWalkedKey> keys;
    for (const TRegRoot root : kRoots)
        WalkKey(root, {}, 0, keys);
    return keys;
}

// The INI reads of every value against the number rule itself.
void CheckIniReads(const std::vector<TWalkedKey>& keys)
{
    int budget = 256;
    for (const TWalkedKey& key : keys) {
        if (key.path.isEmpty())
            continue;
        const qsizetype slash = key.path.lastIndexOf(u'\\');
        const QString parent = slash < 0 ? QString() : key.path.left(slash);
        const QString section = key.path.mid(slash + 1);
        const TRegIniFile ini(parent, key.root);
        for (const auto& [name, data] : key.values) {
            if (--budget < 0)
                return;
            if (ini.ReadString(section, name, QStringLiteral("-")) != data ||
                ini.ReadInteger(section, name, 7) != StrToIntDef(data, 7) ||
                ini.ReadBool(section, name, true) != (StrToIntDef(data, 1) != 0) ||
                ini.ReadBool(section, name, false) != (StrToIntDef(data, 0) != 0))
                std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TFuzzSettingsStore store;
    store.Replace({data, size});
    const std::vector<TWalkedKey> first = Walk();
    const TRegFileResult parsed = ParseRegistryFile({reinterpret_cast<const char*>(data), size});
    if (parsed.code != TRegFileCode::Ok) {
        // Kept aside; the store runs on an empty tree.
        if (store.Exists() || first.size() != 3)
            std::abort();
        for (const TWalkedKey& key : first)
            if (!key.values.empty())
                std::abort();
        return 0;
    }
    CheckIniReads(first);
    // A save writes every key's whole path on a line of its own, so a chain of keys n deep
    // saves in n squared bytes: such files are loaded above but not saved here.
    for (const TRegFileKey& key : parsed.keys)
        if (std::count(key.path.begin(), key.path.end(), '\\') > kSaveDepth)
            return 0;
    if (RegKeyExists(TRegRoot::CurrentUser, kProbeKey))
        return 0;
    RegWriteValue(TRegRoot::CurrentUser, kProbeKey, QStringLiteral("Value"), QStringLiteral("1"));
    const std::vector<std::uint8_t> saved = ReadFileBytes(store.File());
    store.Replace(saved);
    std::vector<TWalkedKey> second = Walk();
    // The probe is the last key added below the first root: its walk entry follows that root's
    // other keys, just before the second root.
    const auto probe = std::find_if(second.begin(), second.end(), [](const TWalkedKey& k) {
        return k.root == TRegRoot::CurrentUser && k.path == kProbeKey;
    });
    if (probe == second.end() || probe->values.size() != 1)
        std::abort();
    second.erase(probe);
    if (second != first)
        std::abort();
    RegWriteValue(TRegRoot::CurrentUser, kProbeKey, QStringLiteral("Value"), QStringLiteral("1"));
    if (ReadFileBytes(store.File()) != saved)
        std::abort();
    return 0;
}
