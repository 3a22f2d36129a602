#pragma once
// The view a page shows, as the history and the start file store it.

#include <cstdint>

enum TViewKind : std::uint16_t {
    vkRichText = 0,
    vkPlainText = 1,
    vkPicture = 2,       // BMP, WMF, ICO
    vkDecodedImage = 3,  // DIB, RLE, GIF, PCX, TGA, JPEG
    vkCapture = 4,
    vkHex = 5,
    vkRecordLength = 6,
    vkBreakByte = 7,
    vkArchive = 8,
    vkNone = 99,
};
