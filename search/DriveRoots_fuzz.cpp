// Mount tables of any bytes: the roots are always "/" first, then paths that start with "/",
// in order and without repeats.
#include "DriveRoots.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto roots = DriveRootsFromMountInfo(text, [](const std::string& path) { return path.size() % 2 == 0; });
    if (roots.empty() || roots.front().path != "/")
        std::abort();
    for (std::size_t i = 1; i < roots.size(); ++i) {
        if (roots[i].path.empty() || roots[i].path[0] != '/' || roots[i].path == "/")
            std::abort();
        if (i > 1 && !(roots[i - 1].path < roots[i].path))
            std::abort();
    }
    return 0;
}
