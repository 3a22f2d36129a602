#pragma once
// Test helpers for the image loader: fixture paths, PNM references written by independent
// decoders, and the pixels of a packed bitmap read back without the display code.

#include "ImageLoader.h"
#include "TestFiles.h"

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

struct TRgbImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Rgb;  // top row first, red, green, blue
    bool Valid() const { return Width > 0 && Height > 0; }
};

std::string FixturePath(const std::string& name);

// P5 or P6, any maxval, comments allowed.
TRgbImage ReadPnm(const std::string& path);
// The pixels of an uncompressed bottom-up 1-, 4-, 8- or 24-bit block, as the loader builds them.
TRgbImage DibPixels(TPackedDib dib);
TRgbImage ImagePixels(const QImage& image);
// Largest difference of one channel; -1 when the sizes differ.
int MaxChannelDifference(const TRgbImage& a, const TRgbImage& b);

// The pixel bytes of a block (past its header and colour table), and how many are not zero.
const std::uint8_t* DibPixelBytes(TPackedDib dib, std::size_t& count);
std::size_t CountNonZeroPixelBytes(TPackedDib dib);

// Header fields of a block.
std::int32_t DibWidth(TPackedDib dib);
std::int32_t DibHeight(TPackedDib dib);
std::uint16_t DibBits(TPackedDib dib);
std::uint32_t DibCompression(TPackedDib dib);
std::uint32_t DibClrUsed(TPackedDib dib);
