#pragma once
// The member mask both archive listers apply to the names of archive members. No Qt here.

#include <string_view>

// A text's base is its part before its first "." (empty without a "."), its extension the part
// from its last "." on within its last path component (empty without). Bases agree when equal
// ignoring the case of a-z or when the mask's base is "*"; extensions likewise with ".*".
// There are no other wildcards.
bool MatchesMemberMask(std::string_view mask, std::string_view name);
