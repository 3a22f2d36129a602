#pragma once
// The text form of the settings store, a REGEDIT4-like file:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Vesk Software\Orbelane\Config]
//   "WinLeft"="100"
//   @="the key's unnamed value"
//
// Quoted names and data escape backslash, quote and every control character (\n, \r, \t,
// \xHH), so any text, newlines included, reads back unchanged and a line never breaks inside
// a value. Blank lines and lines starting with ';' are ignored. No Qt here: the file comes
// from outside (the user may edit it) and this reader is fuzzed.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct TRegFileValue {
    std::string name;  // empty for the unnamed value ("@")
    std::string data;
    bool operator==(const TRegFileValue&) const = default;
};

struct TRegFileKey {
    std::string path;  // root name and key names joined by '\', e.g. "HKEY_CURRENT_USER\Software"
    std::vector<TRegFileValue> values;
    bool operator==(const TRegFileKey&) const = default;
};

enum class TRegFileCode {
    Ok,
    MissingHeader,    // the first line is not REGEDIT4
    BadKeyLine,       // a '[' line without its ']', with an empty or control-character name, or
                      // nested deeper than kMaxRegKeyDepth
    BadValueLine,     // a line that is neither a key, a value, a comment nor blank
    ValueOutsideKey,  // a value before the first key line
};

struct TRegFileResult {
    TRegFileCode code = TRegFileCode::Ok;
    std::size_t line = 0;           // 1-based line of the fault, 0 when Ok
    std::vector<TRegFileKey> keys;  // in file order; a key may appear more than once
};

TRegFileResult ParseRegistryFile(std::string_view text);

// The inverse of ParseRegistryFile for keys whose paths are valid (non-empty names without
// control characters, separated by single '\').
std::string FormatRegistryFile(const std::vector<TRegFileKey>& keys);

// Keys nest at most this deep below their root, as in the Windows registry; it also bounds
// the recursion of everything that walks the tree.
inline constexpr std::size_t kMaxRegKeyDepth = 512;

// Whether one key name (no '\') may be stored: not empty, no control character.
bool IsValidRegKeyName(std::string_view name);
