/*
 * Splits mask and name into the text before the first dot and the text from the last dot on, and
 * compares the two halves separately, so anything between those dots is ignored.
 */
#include "MemberMask.h"

#include <string>

namespace {

std::string UpperAscii(std::string_view s)
{
    std::string out(s);
    for (char& ch : out)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    return out;
}

std::string_view BaseOf(std::string_view text)
{
    const auto dot = text.find('.');
    return dot == std::string_view::npos ? std::string_view() : text.substr(0, dot);
}

std::string_view ExtensionOf(std::string_view text)
{
    const auto dot = text.rfind('.');
    // A dot before the last separator belongs to a folder: "dir.d/readme" has no extension, though
    // its base is "dir".
    const auto separator = text.find_last_of("\\:/");
    if (dot == std::string_view::npos || (separator != std::string_view::npos && separator > dot))
        return {};
    return text.substr(dot);
}

}  // namespace

bool MatchesMemberMask(std::string_view mask, std::string_view name)
{
    const std::string_view maskBase = BaseOf(mask);
    const std::string_view maskExtension = ExtensionOf(mask);
    const bool bases = maskBase == "*" || UpperAscii(maskBase) == UpperAscii(BaseOf(name));
    const bool extensions = maskExtension == ".*" || UpperAscii(maskExtension) == UpperAscii(ExtensionOf(name));
    return bases && extensions;
}
