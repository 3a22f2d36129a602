// Fuzz target of the RTF reader: any bytes read without fault, in bounded time and memory.
#include "RtfReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TRtfDocument doc;
    ReadRtf({data, size}, doc);
    volatile std::size_t length = doc.PlainText().size();
    (void)length;
    return 0;
}
