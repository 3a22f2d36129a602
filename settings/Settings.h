#pragma once
// Where the program keeps its settings, and the program-wide values that mirror some of them
// while it runs. Every reader of the store names its own default at the read.

#include <QString>
#include <QStringList>

#include <cstdint>

class TRegIniFile;

// The key under HKEY_CURRENT_USER; its sections are Config, Email and History.
QString SettingsKey();
inline constexpr char kVersionText[] = "1.20";

// Loaded when the main window is created; the settings dialog and the setup wizard change the
// stored values and these together. The views take their font only from here, the send-files
// dialog its permissions.
extern QString ViewFontName;
extern int ViewFontSize;
extern bool AllowMapi;
extern bool AllowInternet;

// The reopen dialog's choice: the file, its view kind and the record length or break byte.
extern QString ReopenFileName;
extern std::uint16_t ReopenKind;
extern std::uint16_t ReopenParam;

// Reads ViewFontName ("Courier New"), ViewFontSize (10), AllowMapi and AllowInternet (False).
void LoadProgramWideSettings(const TRegIniFile& ini);

// FilesToRemember (default 10) as the count of history entries kept: at least 1 (a smaller
// stored value cannot come from the settings dialog and would leave no history), at most
// 65535, the most a 16-bit entry count holds.
int FilesToRemember(const TRegIniFile& ini);

// A stored window width or height as the window takes it: none stored (0 or less) keeps the
// layout's; a size larger than every screen together would only cost memory for the window's
// buffers, so it is cut to the desktop (never below the layout's own).
int FitToDesktop(int stored, int layout, int desktop);

// Command-line arguments as absolute file names, so that the history they end up in stays
// valid from any folder. Empty arguments name no file and are dropped.
QStringList AbsoluteFileNames(const QStringList& arguments, const QString& currentDir);
