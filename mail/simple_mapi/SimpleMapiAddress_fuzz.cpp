// Any recipient text: the check ends, and what it accepts is a bare address again.
#include "SimpleMapiAddress.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> address = SimpleMapiBareAddress(text);
    if (address && SimpleMapiBareAddress(*address) != address)
        std::abort();
    return 0;
}
