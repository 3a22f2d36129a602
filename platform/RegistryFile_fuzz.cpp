// The store's file is the user's to edit: whatever it holds, the reader returns a code, and
// what it accepts it writes back in a form that reads back the same.
#include "RegistryFile_p.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TRegFileResult first = ParseRegistryFile(text);
    if (first.code != TRegFileCode::Ok)
        return 0;
    const TRegFileResult second = ParseRegistryFile(FormatRegistryFile(first.keys));
    if (second.code != TRegFileCode::Ok || second.keys != first.keys)
        std::abort();
    return 0;
}
