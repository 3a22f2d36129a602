#pragma once
// INI-like access to one registry key: its subkeys are the sections, their values the entries.
// Every read names its default, which a missing section, a missing value or (for numbers) a
// text that is no number gives. Numbers are stored as decimal text, Booleans as "0" and "1".
// The object holds nothing open: each call reads or changes the store on its own.

#include "Registry.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class TRegIniFile {
public:
    // Creates the key when it is missing, as the store's readers expect; when the store cannot
    // be written, reading goes on with the defaults.
    explicit TRegIniFile(const QString& keyPath, TRegRoot root = TRegRoot::CurrentUser);

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const;
    std::int32_t ReadInteger(const QString& section, const QString& ident, std::int32_t defaultValue) const;
    // An integer that is not 0 is True.
    bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const;

    void WriteString(const QString& section, const QString& ident, const QString& value);
    void WriteInteger(const QString& section, const QString& ident, std::int32_t value);
    void WriteBool(const QString& section, const QString& ident, bool value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;
    QStringList ReadSection(const QString& section) const;  // the value names
    QStringList ReadSections() const;                       // the subkey names
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& ident);

    const QString& KeyPath() const { return keyPath_; }
    TRegRoot Root() const { return root_; }

private:
    QString SectionPath(const QString& section) const;

    QString keyPath_;
    TRegRoot root_;
};
