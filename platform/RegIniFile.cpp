/*
 * Turns section and entry names into registry paths and passes each call on to the registry
 * functions, keeping only the key path and the root. Numbers and Booleans go through the text
 * form, so the typed calls share one storage format. Reads fall back to the caller's default,
 * while a write that cannot be saved raises ERegistryError.
 */
#include "RegIniFile.h"

#include "SysUtils.h"

TRegIniFile::TRegIniFile(const QString& keyPath, TRegRoot root) : keyPath_(keyPath), root_(root)
{
    // A store that cannot be written still serves its readers with their defaults; the
    // first write reports the fault.
    try {
        // Looking first keeps the usual start a plain read: RegCreateKey takes the file lock and
        // reloads the file even when the key is there.
        if (!RegKeyExists(root_, keyPath_))
            RegCreateKey(root_, keyPath_);
    } catch (const ERegistryError&) {}
}

QString TRegIniFile::SectionPath(const QString& section) const
{
    // An empty section means the key itself, so its own values can be reached too.
    return section.isEmpty() ? keyPath_ : keyPath_ + QLatin1Char('\\') + section;
}

QString TRegIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const
{
    return RegReadValue(root_, SectionPath(section), ident).value_or(defaultValue);
}

std::int32_t TRegIniFile::ReadInteger(const QString& section, const QString& ident, std::int32_t defaultValue) const
{
    const auto text = RegReadValue(root_, SectionPath(section), ident);
    return text ? StrToIntDef(*text, defaultValue) : defaultValue;
}

bool TRegIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) const
{
    // The default travels as 1 or 0, so text that is no number gives the caller's default, not
    // False.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TRegIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    RegWriteValue(root_, SectionPath(section), ident, value);
}

void TRegIniFile::WriteInteger(const QString& section, const QString& ident, std::int32_t value)
{
    WriteString(section, ident, QString::number(value));
}

void TRegIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TRegIniFile::SectionExists(const QString& section) const
{
    return RegKeyExists(root_, SectionPath(section));
}

bool TRegIniFile::ValueExists(const QString& section, const QString& ident) const
{
    // A value holding empty text still exists; only a missing one gives no result.
    return RegReadValue(root_, SectionPath(section), ident).has_value();
}

QStringList TRegIniFile::ReadSection(const QString& section) const
{
    return RegValueNames(root_, SectionPath(section));
}

QStringList TRegIniFile::ReadSections() const
{
    return RegSubKeyNames(root_, keyPath_);
}

void TRegIniFile::EraseSection(const QString& section)
{
    // Subkeys go with the section, and an empty section name deletes the object's own key.
    RegDeleteKey(root_, SectionPath(section));
}

void TRegIniFile::DeleteKey(const QString& section, const QString& ident)
{
    RegDeleteValue(root_, SectionPath(section), ident);
}
