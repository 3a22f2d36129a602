#pragma once
// The image loader: turns one BMP, DIB, RLE, GIF, PCX, Targa or JPEG file into one packed
// device-independent bitmap (info header, colour table, rows), or into none with the reason
// left in ImageError. Plain routines over one load state; no Qt here (DibToBitmap.h holds the
// display side and the JPEG warning box).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

struct TByteSource;

// One block: a 40-byte info header, a colour table of 4-byte entries (blue, green, red, 0)
// when bit count × planes is at most 8, then the pixel data. It belongs to whoever got it from
// LoadImageDib and is released only through FreeImageDib. The block knows its own size
// (DibBlockSize), so code that reads it never trusts the header alone. A bit-field bitmap
// (compression 3, 16 or 32 bits) keeps its red, green and blue masks in the block's last
// kBitFieldMaskBytes, after the pixel data, which thus start where they do for any bitmap.
using TPackedDib = std::uint8_t*;
inline constexpr std::size_t kBitFieldMaskBytes = 12;

using TImageError = std::uint16_t;
inline constexpr TImageError ieNone = 0;
inline constexpr TImageError ieCancelled = 128;
inline constexpr TImageError ieNoMemory = 129;
inline constexpr TImageError ieBadFormat = 131;
inline constexpr TImageError ieOpenRead = 132;
inline constexpr TImageError ieRead = 134;
inline constexpr TImageError ieWrite = 135;
inline constexpr TImageError ieFileNotFound = 136;
inline constexpr TImageError ieNotWindowsBitmap = 137;
inline constexpr TImageError ieUnsupported = 138;
inline constexpr TImageError iePrematureEnd = 141;
// Not an error: the number of the string that captions the JPEG warning box.
inline constexpr TImageError ieJpegWarningCaption = 145;
inline constexpr TImageError ieJpegOther = 255;

enum TImageKind : std::uint8_t { ikUnknown = 0, ikBmp = 1, ikJpeg = 2, ikTga = 3, ikPcx = 4, ikGif = 5 };

// The code of the last load; 0 after a success.
extern TImageError ImageError;
// Whether the last load was asked to read the whole file into memory first.
extern bool LoadIntoMemory;

// Progress hook: (phase 0 reading input / 1 storing rows, percent) → nonzero stops the load
// with 128. Nothing in the program sets it.
using TImageProgress = std::int32_t (*)(std::int32_t phase, std::int32_t percent);
extern TImageProgress ImageProgress;
extern float ProgressScale;

// JPEG options; the program never changes them.
extern bool JpegTo8Bit;
extern bool ForceGrayscale;
extern std::uint8_t DitherMode;
extern bool TwoPassQuantize;

// The JPEG reader asks this hook what to do with the first warning of an image: true goes on
// (OK), false stops the load (Cancel). Without a hook the load goes on. The program installs
// its warning box at start-up (forms/JpegWarningBox.h). Returns the hook it replaces, so that a
// caller that decodes quietly for a while can put the program's hook back.
using TJpegWarningHook = std::function<bool(const std::string& text, const std::string& caption)>;
TJpegWarningHook SetJpegWarningHook(TJpegWarningHook hook);
// "Kovalith.dll - JPEG-Warnung", the caption of that box.
const char* JpegWarningCaption();

// Loads a file; LoadIntoMemory other than 0 reads it whole before decoding (the viewer passes 1).
TPackedDib LoadImageDib(const char* fileName, std::int32_t loadIntoMemory);
// The same decoding over bytes already in memory, chosen by the extension given (leading dot
// included), as if they had been read from a file of that name.
TPackedDib LoadImageDibFromBytes(std::span<const std::uint8_t> bytes, std::string_view extension);
// The same decoding over a byte source, read through source.read in the chunks a file would
// be read in (wholeSourceFirst reads it whole first, as LoadIntoMemory does), so a failing or
// shrinking source reaches the reader as a failing disk would: with one of the codes above.
TPackedDib LoadImageDibFromSource(const TByteSource& source, std::string_view extension, bool wholeSourceFirst = false);
void FreeImageDib(TPackedDib dib);
bool IsImageExtension(std::string_view ext);
TImageKind ImageKindOfExtension(std::string_view ext);
// Low 16 bits of biHeight in the upper half, low 16 bits of biWidth in the lower half.
std::uint32_t GetDibDimensions(TPackedDib dib);
// Bytes in the block (0 for none).
std::size_t DibBlockSize(TPackedDib dib);

// The one size cap of the loader and the display side, in bytes of the image on the screen,
// which takes kDisplayBytesPerPixel a pixel whatever the file's depth. An image past it gives
// 129 when loaded, and DibToBitmap refuses it; a load's blocks and buffers stay within it too.
// The default is DibMaxPixels pixels (DibDecoder.h); fuzzers lower it.
inline constexpr std::uint64_t kDisplayBytesPerPixel = 4;
void SetImageSizeCap(std::uint64_t bytes);
std::uint64_t ImageSizeCap();

// The packed-bitmap rules.
std::uint32_t DibColorCount(const std::uint8_t* header);
std::uint32_t DibPaletteSize(const std::uint8_t* header);
// Stride × height, 64-bit so that no size can wrap; 0 for a bit count without a stride rule.
std::uint64_t DibImageSize(std::int64_t width, std::int64_t height, std::uint32_t bitsPerPixel);
std::uint64_t DibStride(std::int64_t width, std::uint32_t bitsPerPixel);
