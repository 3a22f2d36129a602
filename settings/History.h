#pragma once
// The file history: the values File1 (newest), File2, ... of the History section, each one
// history entry "|" kind "||" record length "|||" break byte "||||" file name. The file name
// is everything after the first "||||", so any name (with "|", blanks, a newline) reads back
// as it was written; the store keeps every text unchanged.

#include "ViewKinds.h"

#include <QString>

#include <cstdint>

// "File<n>".
QString HistoryValueName(int number);

// The entry text: the three numbers in decimal, then the name.
QString MakeHistoryEntry(std::uint16_t kind, std::uint16_t recordLength, std::uint16_t breakByte,
                         const QString& fileName);

// Returns the kind. The numbers are kept in 16 bits as they are stored. An empty or malformed
// entry raises EConvertError "'<text>' is not a valid integer value" with the text that was
// to be a number; callers pass non-empty entries only.
std::uint16_t ParseHistoryEntry(const QString& entry, std::uint16_t& recordLength, std::uint16_t& breakByte,
                                QString& fileName);

// Makes the file the newest entry: entries 1 to FilesToRemember - 1 move down by one (an empty
// entry is not copied, so the one below it stays), the oldest kept entry drops out. The same
// file may stand in several entries. One change of the store, under its lock.
void AddToHistory(const QString& fileName, std::uint16_t kind, std::uint16_t recordLength, std::uint16_t breakByte);

// The decimal text of value right-aligned in width characters, padded with "0" (7 in width 4
// gives "0007"); a wider number keeps all its digits.
QString NumberToZeroPaddedText(std::uint16_t value, std::uint16_t width);
