// Any bytes as a packed bitmap handed to the display side.
#include "DibToBitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool once = (SetImageSizeCap(std::uint64_t{1} << 20), true);
    (void)once;
    (void)DibToImage({data, size});
    return 0;
}
