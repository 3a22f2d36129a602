#pragma once
// The file mask of a walk, applied to a file's name alone (never its path). No Qt here.

#include <string_view>

// "*" matches any run of characters and "?" exactly one (one UTF-8 character, not one byte);
// letters a-z and A-Z match either case; "*.*" matches every name, with or without a dot. An
// empty mask matches nothing.
bool MatchesNameMask(std::string_view mask, std::string_view name);
