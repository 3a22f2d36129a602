#pragma once
// The pieces of freedesktop desktop entries (.desktop, .directory) that outside text goes into:
// string values and the Exec line.

#include <QString>
#include <QStringList>

// A string value as a desktop entry stores it: backslash, newline, tab and carriage return
// escaped, a leading blank as "\s", so the value reads back whole.
QString DesktopEntryValue(const QString& text);

// Splits a Program Manager command line into its arguments: a double-quoted run is one
// argument (the quotes dropped), blanks separate the others.
QStringList SplitProgmanCommandLine(const QString& commandLine);

// The Exec value for these arguments, before DesktopEntryValue: an argument holding a
// reserved character (or empty) is double-quoted with ", `, $ and \ escaped inside; a literal
// % is doubled everywhere, so no argument reads as a field code.
QString DesktopExecLine(const QStringList& arguments);
