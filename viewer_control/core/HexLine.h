#pragma once
// Hexadecimal lines of the file viewer and the byte folding of its hex search. No Qt here.

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int kHexLineBytes = 16;
constexpr int kHexLineLength = 75;
constexpr int kHexCharColumn = 59;

// Writes one line of at most 16 bytes into dest (kHexLineLength characters and a NUL): the
// offset as 8 upper-case hex digits, two blanks, each byte as two digits and a blank, one more
// blank, then each byte as a character. A byte shows as a full stop when it is 0, when it is a
// TAB and expandTabs is set, or when filterChars is set and it is below 32 or above 127.
// Columns of missing bytes stay blank.
void HexFormatLine(std::int64_t offset, const std::uint8_t* bytes, int count, bool filterChars, bool expandTabs,
                   char* dest);

// The character column's form of one byte (see HexFormatLine).
char HexDisplayChar(std::uint8_t byte, bool filterChars, bool expandTabs);

// Folding for a case-insensitive byte search: 0..32 stay, 33..255 become their Windows-1252
// upper case.
using THexFoldTable = std::array<std::uint8_t, 256>;
const THexFoldTable& HexFoldTable();
// Every byte to itself, for a search that keeps case.
const THexFoldTable& HexIdentityTable();
