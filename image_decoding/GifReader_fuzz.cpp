// Any bytes as a .gif file.
#include "ImageFuzz_p.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzLoadImage(data, size, ".gif");
    return 0;
}
