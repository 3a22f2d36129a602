#pragma once
// The pieces of freedesktop desktop entries (.desktop, .directory) that outside text goes into:
// string values and the Exec line.

#include <QString>
#include <QStringList>

// A string value as a desktop entry stores it: backslash, newline, tab and carriage return
// escaped, a leading and a trailing blank as "\s", so the value reads back whole.
QString DesktopEntryValue(const QString& text);

// A name as a menu shows it: without control characters (C0 with NUL, DEL, C1), which a
// desktop entry either cannot hold at all or would show as a broken line.
QString WithoutControlCharacters(const QString& text);

// Whether the text holds a control character that no string value can carry: any but tab,
// newline and carriage return, which have escapes. A program path holding one cannot be named
// on an Exec line, and a path without it would name another file.
bool HoldsUnwritableControl(const QString& text);

// One argument of a Program Manager command line, in double quotes. A quote inside is written
// \" and the backslashes right before a quote (or before the closing one) are doubled, as
// Windows command lines have it; SplitProgmanCommandLine gives the argument back whole. A text
// without a quote and without a backslash at its end only gains the two quotes.
QString ProgmanQuotedArgument(const QString& argument);

// Splits a Program Manager command line into its arguments: a double-quoted run is one
// argument (the quotes dropped), blanks separate the others. Before a quote, each pair of
// backslashes is one backslash and an odd one makes the quote a character of the argument;
// other backslashes are characters as they stand.
QStringList SplitProgmanCommandLine(const QString& commandLine);

// The Exec value for these arguments, before DesktopEntryValue: an argument holding a
// reserved character (or empty) is double-quoted with ", `, $ and \ escaped inside; a literal
// % is doubled everywhere, so no argument reads as a field code.
QString DesktopExecLine(const QStringList& arguments);
