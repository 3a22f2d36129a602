// Any bytes as a .bmp file.
#include "ImageFuzz_p.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzLoadImage(data, size, ".bmp");
    return 0;
}
