// Any bytes as a .pcx file.
#include "ImageFuzz_p.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzLoadImage(data, size, ".pcx");
    return 0;
}
