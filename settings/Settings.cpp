/*
 * Holds the program-wide values as globals and turns stored settings and arguments into usable
 * ones, applying defaults and limits at the read.
 */
#include "Settings.h"

#include "RegIniFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QString ViewFontName = QStringLiteral("Courier New");
int ViewFontSize = 10;
bool AllowMapi = false;
bool AllowInternet = false;

QString ReopenFileName;
std::uint16_t ReopenKind = 0;
std::uint16_t ReopenParam = 0;

QString SettingsKey()
{
    return QStringLiteral("Software\\Vesk Software\\Orbelane");
}

void LoadProgramWideSettings(const TRegIniFile& ini)
{
    const QString config = QStringLiteral("Config");
    // An absent value resets its global to the default, so these defaults must match the initial
    // values above.
    ViewFontName = ini.ReadString(config, QStringLiteral("ViewFontName"), QStringLiteral("Courier New"));
    ViewFontSize = ini.ReadInteger(config, QStringLiteral("ViewFontSize"), 10);
    AllowMapi = ini.ReadBool(config, QStringLiteral("AllowMapi"), false);
    AllowInternet = ini.ReadBool(config, QStringLiteral("AllowInternet"), false);
}

int FitToDesktop(int stored, int layout, int desktop)
{
    if (stored <= 0)
        return layout;
    // With layout 800 and desktop 1920, a stored 5000 becomes 1920; with desktop 640 the limit is
    // 800.
    return std::min(stored, std::max(layout, desktop));
}

int FilesToRemember(const TRegIniFile& ini)
{
    return std::clamp(ini.ReadInteger(QStringLiteral("Config"), QStringLiteral("FilesToRemember"), 10), 1, 65535);
}

QStringList AbsoluteFileNames(const QStringList& arguments, const QString& currentDir)
{
    QStringList names;
    const QDir dir(currentDir);
    // An empty argument would otherwise resolve to currentDir itself.
    for (const QString& argument : arguments)
        if (!argument.isEmpty())
            names << QDir::cleanPath(dir.absoluteFilePath(argument));
    return names;
}
