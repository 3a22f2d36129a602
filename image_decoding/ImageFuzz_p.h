#pragma once
// What every loader fuzz target does with one input: load it as a file of the given extension,
// show the result as the viewer would, and release it. The size cap is lowered so that a header
// announcing a huge image costs the fuzzer a refusal, not gigabytes: a few bytes may declare a
// picture as large as the cap (its undecoded rows are zero), and showing it costs its area, so
// 256 KB keeps every input to a few milliseconds while still allowing several hundred rows.

#include "DibToBitmap.h"
#include "ImageLoader.h"

#include <cstddef>
#include <cstdint>

inline void FuzzLoadImage(const std::uint8_t* data, std::size_t size, const char* extension)
{
    static const bool once = [] {
        SetImageSizeCap(std::uint64_t{1} << 18);
        // Alternate the answers to the JPEG warning so both ways are taken.
        SetJpegWarningHook([](const std::string&, const std::string&) {
            static bool answer = false;
            answer = !answer;
            return answer;
        });
        return true;
    }();
    (void)once;
    TPackedDib dib = LoadImageDibFromBytes({data, size}, extension);
    if (dib)
        (void)DibToImage({dib, DibBlockSize(dib)});
    FreeImageDib(dib);
}
