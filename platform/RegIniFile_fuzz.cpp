// The settings store's INI access over any sections, value names and values. The input is
// UTF-8 lines, each one change through a fresh TRegIniFile on the program's key:
//
//   Config<TAB>WinLeft<TAB>100      WriteString (a value "#text" is WriteInteger of the text's
//                                   number, "?x" WriteBool of whether x is there and not "0")
//   -Config<TAB>WinLeft             DeleteKey
//   --Config                        EraseSection ("--" alone erases the key itself)
//
// What holds, against a plain model of the tree that finds names by a case-folded scan:
// every read (ReadString, ReadInteger, ReadBool, ValueExists, SectionExists, ReadSection,
// ReadSections) of every name the input used, also in other letter cases, gives what the
// changes made or the reader's default; a section the store cannot hold fails its write with
// the store's error and changes nothing; and all of it reads the same once the store's file has
// been read again from disk.
#include "RegIniFile.h"
#include "Registry.h"
#include "SysUtils.h"

#include "FuzzSettingsStore.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

const QString kKey = QStringLiteral("Software\\Vesk Software\\Orbelane");
// Each change saves the store, so a few dozen keep one input quick.
constexpr int kMaxChanges = 48;

QStringList SplitPath(const QString& path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

bool SameName(const QString& a, const QString& b)
{
    return a.toCaseFolded() == b.toCaseFolded();
}

// The reference: keys in creation order, values in creation order, each keeping the spelling
// it was first written with.
struct TModelKey {
    QString name;
    std::vector<std::pair<QString, QString>> values;
    std::vector<std::unique_ptr<TModelKey>> children;

    TModelKey* Child(const QString& childName)
    {
        for (const auto& child : children)
            if (SameName(child->name, childName))
                return child.get();
        return nullptr;
    }
    std::pair<QString, QString>* Value(const QString& valueName)
    {
        for (auto& value : values)
            if (SameName(value.first, valueName))
                return &value;
        return nullptr;
    }
};

class TModel {
public:
    TModelKey* Find(const QStringList& names)
    {
        TModelKey* key = &root_;
        for (const QString& name : names) {
            key = key->Child(name);
            if (!key)
                return nullptr;
        }
        return key;
    }
    TModelKey* Create(const QStringList& names)
    {
        TModelKey* key = &root_;
        for (const QString& name : names) {
            TModelKey* child = key->Child(name);
            if (!child) {
                key->children.push_back(std::make_unique<TModelKey>());
                child = key->children.back().get();
                child->name = name;
            }
            key = child;
        }
        return key;
    }
    void Erase(const QStringList& names)
    {
        if (names.isEmpty())
            return;
        TModelKey* parent = Find(names.mid(0, names.size() - 1));
        if (!parent)
            return;
        for (auto it = parent->children.begin(); it != parent->children.end(); ++it)
            if (SameName((*it)->name, names.back())) {
                parent->children.erase(it);
                return;
            }
    }

private:
    TModelKey root_;
};

QStringList SectionNames(const QString& section)
{
    return SplitPath(kKey + QLatin1Char('\\') + section);
}

bool Storable(const QStringList& names)
{
    if (names.size() > 512)
        return false;
    for (const QString& name : names)
        if (!RegIsValidKeyName(name))
            return false;
    return true;
}

// What a write stores for the text of a line's value.
QString StoredText(const QString& value)
{
    if (value.startsWith(u'#'))
        return QString::number(StrToIntDef(value.mid(1), static_cast<std::int32_t>(value.size())));
    if (value.startsWith(u'?'))
        return value.size() > 1 && value[1] != u'0' ? QStringLiteral("1") : QStringLiteral("0");
    return value;
}

void Write(TRegIniFile& ini, const QString& section, const QString& ident, const QString& value)
{
    if (value.startsWith(u'#'))
        ini.WriteInteger(section, ident, StrToIntDef(value.mid(1), static_cast<std::int32_t>(value.size())));
    else if (value.startsWith(u'?'))
        ini.WriteBool(section, ident, value.size() > 1 && value[1] != u'0');
    else
        ini.WriteString(section, ident, value);
}

struct TUsedName {
    QString section;
    QString ident;
    bool operator<(const TUsedName& o) const { return section != o.section ? section < o.section : ident < o.ident; }
};

void Change(TModel& model, const QString& line, std::set<TUsedName>& used)
{
    // The store's readers open the key first, which creates it.
    TRegIniFile ini(kKey);
    model.Create(SplitPath(kKey));
    if (line.startsWith(QLatin1String("--"))) {
        const QString section = line.mid(2);
        used.insert({section, {}});
        ini.EraseSection(section);
        model.Erase(SectionNames(section));
        return;
    }
    const QStringList fields = line.mid(line.startsWith(u'-') ? 1 : 0).split(u'\t');
    const QString section = fields.value(0);
    const QString ident = fields.value(1);
    used.insert({section, ident});
    if (line.startsWith(u'-')) {
        ini.DeleteKey(section, ident);
        if (TModelKey* key = model.Find(SectionNames(section)))
            std::erase_if(key->values, [&](const auto& value) { return SameName(value.first, ident); });
        return;
    }
    const QString value = fields.mid(2).join(u'\t');
    const QStringList names = SectionNames(section);
    bool failed = false;
    try {
        Write(ini, section, ident, value);
    } catch (const ERegistryError&) {
        failed = true;
    }
    // Only a section the store cannot hold fails, and then nothing changes.
    if (failed != !Storable(names))
        std::abort();
    if (failed)
        return;
    TModelKey* key = model.Create(names);
    if (auto* existing = key->Value(ident))
        existing->second = StoredText(value);
    else
        key->values.emplace_back(ident, StoredText(value));
}

QStringList ValueNames(const TModelKey* key)
{
    QStringList names;
    if (key)
        for (const auto& value : key->values)
            names << value.first;
    return names;
}

QStringList KeyNames(const TModelKey* key)
{
    QStringList names;
    if (key)
        for (const auto& child : key->children)
            names << child->name;
    return names;
}

// The reads of one name, with the defaults the program's readers use.
void CheckName(TModel& model, const QString& section, const QString& ident)
{
    // Reading does not create sections: only the key itself, which the model has already.
    const TRegIniFile ini(kKey);
    model.Create(SplitPath(kKey));
    TModelKey* key = model.Find(SectionNames(section));
    const auto* value = key ? key->Value(ident) : nullptr;
    const std::optional<QString> stored = value ? std::optional(value->second) : std::nullopt;
    const QString fallback = QStringLiteral("Courier New");
    if (ini.ReadString(section, ident, fallback) != stored.value_or(fallback) ||
        ini.ValueExists(section, ident) != stored.has_value() || ini.SectionExists(section) != (key != nullptr))
        std::abort();
    for (const std::int32_t defaultValue : {0, 1, 10, 80, -1}) {
        if (ini.ReadInteger(section, ident, defaultValue) !=
            (stored ? StrToIntDef(*stored, defaultValue) : defaultValue))
            std::abort();
    }
    for (const bool defaultValue : {false, true}) {
        if (ini.ReadBool(section, ident, defaultValue) !=
            (stored ? StrToIntDef(*stored, defaultValue) != 0 : defaultValue))
            std::abort();
    }
    if (ini.ReadSection(section) != ValueNames(key))
        std::abort();
}

void CheckAll(TModel& model, const std::set<TUsedName>& used)
{
    const TRegIniFile ini(kKey);
    model.Create(SplitPath(kKey));
    if (ini.ReadSections() != KeyNames(model.Find(SplitPath(kKey))))
        std::abort();
    for (const TUsedName& name : used) {
        CheckName(model, name.section, name.ident);
        CheckName(model, name.section.toUpper(), name.ident.toLower());
        CheckName(model, name.section.toLower(), name.ident.toUpper());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TFuzzSettingsStore store;
    store.Empty();
    TModel model;
    std::set<TUsedName> used;
    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split(u'\n');
    for (qsizetype i = 0; i < lines.size() && i < kMaxChanges; ++i)
        Change(model, lines[i], used);
    CheckAll(model, used);
    // The same from the file: the store reads it again as a file another copy has written.
    if (store.Exists()) {
        store.Replace(ReadFileBytes(store.File()));
        CheckAll(model, used);
    }
    return 0;
}
