// Any bytes as a .tga file.
#include "ImageFuzz_p.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzLoadImage(data, size, ".tga");
    return 0;
}
