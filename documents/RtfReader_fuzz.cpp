// Fuzz target of the RTF reader: any bytes read without fault, in bounded time and memory, and
// read a piece at a time into the same document as read at once.
#include "RtfReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TRtfDocument doc;
    const TRtfCode code = ReadRtf({data, size}, doc);
    const std::u16string text = doc.PlainText();
    volatile std::size_t length = text.size();
    (void)length;

    // Pieces of a size the input picks, so that every boundary is tried somewhere.
    TRtfDocument pieces;
    TRtfReader reader({data, size}, pieces);
    const std::size_t piece = size > 0 ? data[size - 1] % 64 + 1 : 1;
    std::size_t finished = 0;
    while (!reader.Read(piece)) {
        if (reader.FinishedParagraphs() < finished)
            std::abort();
        finished = reader.FinishedParagraphs();
    }
    if (reader.Result() != code || pieces.PlainText() != text || pieces.paragraphs.size() != doc.paragraphs.size())
        std::abort();
    return 0;
}
