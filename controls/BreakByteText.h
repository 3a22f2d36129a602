#pragma once
// The break-byte list and the check of a break-byte text. Only the first three characters of
// a text count (a shorter text counts whole); they must be a decimal number from 0 to 255.
// No Qt here.

#include <string>
#include <string_view>
#include <vector>

enum class TBreakByteCheck { Ok, NotANumber, OutOfRange };

// The 127 items "000 Nul" to "126 ~" (control names for 0 to 31, "Space" for 32, the character
// itself above).
std::vector<std::string> BreakByteItems();

// The first three characters of text (UTF-8), the part that counts.
std::string BreakByteHead(std::string_view text);

// Reads the head of text into value (unchanged unless Ok). Leading blanks and a sign are taken
// as the platform's integer conversion takes them.
TBreakByteCheck CheckBreakByteText(std::string_view text, int& value);

// The message of a failed check: "'abc' is not a valid integer value" with the head of the
// text, or "300 is not a valid break byte (0 to 255)".
std::string BreakByteCheckMessage(TBreakByteCheck check, std::string_view text);
