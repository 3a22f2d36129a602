#pragma once
// The stand-in's whole address book: a recipient is accepted only as one bare address, so that
// nothing a user types can reach xdg-email as an option or as a mailto: link of its own.

#include <optional>
#include <string>
#include <string_view>

// After removing one pair of enclosing angle brackets: exactly one "@", no blank, no control
// character (nor DEL), no further angle bracket, no leading "-", and no "mailto:" in any letter case. The address, or
// nothing when the text is not such an address.
std::optional<std::string> SimpleMapiBareAddress(std::string_view text);
