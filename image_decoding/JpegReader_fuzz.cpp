// Any bytes as a .jpg file.
#include "ImageFuzz_p.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzLoadImage(data, size, ".jpg");
    return 0;
}
