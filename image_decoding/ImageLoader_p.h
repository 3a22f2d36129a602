#pragma once
// Internals shared by the loader's files: the one load state, the buffered input, the staged
// writer of decoded bytes and the packed-bitmap builder. Only image_decoding/ includes this.

#include "ImageLoader.h"

#include "ByteSource.h"
#include "FileIo.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

// The bytes of the file being loaded: either a byte source read on demand (the file itself, or
// one the caller gave) or a copy of it in memory. It lives in the global load state, never on
// a frame a JPEG error jumps over.
struct TImageSource {
    TReadOnlyFile file;                    // the open file when loading by name, not in memory
    TByteSource stream;                    // what is read on demand
    bool streaming = false;                // whether reads go to stream
    const std::uint8_t* memory = nullptr;  // the whole file when in memory
    std::uint8_t* ownedMemory = nullptr;   // set when the loader itself read the file into memory
    std::size_t ownedSize = 0;             // what ownedMemory was allocated with
    std::int64_t size = 0;
    std::int64_t position = 0;
};

struct TImageLoadState {
    std::int32_t AbortFlag = 0;
    std::int32_t EndOfInput = 0;
    std::int32_t OutputFull = 0;
    std::string FileName;
    bool SourceOpen = false;
    TImageSource Source;
    std::int64_t SourceSize = 0;
    std::uint8_t* InBuf = nullptr;
    std::size_t InBufSize = 0;
    std::size_t InPos = 0;
    std::size_t InValid = 0;
    std::int64_t Consumed = 0;
    std::int64_t LastRead = 0;
    std::uint8_t* PixBuf = nullptr;
    std::size_t PixBufSize = 0;  // what PixBuf was allocated with
    std::size_t PixPos = 0;
    std::size_t Capacity = 0;
    std::size_t LineLength = 0;
    std::uint8_t* Stage = nullptr;
    std::size_t StageSize = 0;
    std::size_t StageFill = 0;
    std::size_t StageLimit = 0;
    TPackedDib Dib = nullptr;
    std::size_t HeaderBytes = 0;
    std::size_t ImageBytes = 0;
    std::size_t Stride = 0;
    std::uint32_t Colors = 0;
    std::uint32_t BitsPerPixel = 0;
    std::uint8_t Palette[256][3] = {};
    // The bytes to decode when the caller supplied them (LoadImageDibFromBytes).
    bool FromGivenBytes = false;
    const std::uint8_t* GivenBytes = nullptr;
    std::size_t GivenSize = 0;
    // The source to read when the caller supplied one (LoadImageDibFromSource).
    const TByteSource* GivenSource = nullptr;
};

extern TImageLoadState gLoad;

inline constexpr std::size_t kMinIoBufferSize = 16384;
inline constexpr std::uint32_t kFinalFlush = 511;

// Readers, each following one contract: true with gLoad.Dib set (or none for a GIF without an
// image), false with ImageError set and nothing left allocated.
bool ReadBmpFile();
bool ReadGifFile();
bool ReadJpegFile();
bool ReadPcxFile();
bool ReadTgaFile();

// The loader's code for a JPEG library message (by the message's name in jerror.h).
TImageError JpegErrorToCode(int messageCode);
bool IsBmpHeader(const std::uint8_t* fileHeader, const std::uint8_t* infoHeader);

// Source stream.
// wholeFileInMemory reads the file into memory first (the caller's LoadIntoMemory).
bool OpenSource(bool wholeFileInMemory);
void CloseSource();
// Reads straight from the stream at its position; returns the count read (LastRead too).
std::int64_t SourceRead(void* buffer, std::int64_t count);
// The next count bytes (fewer at the end) in place, when the source is in memory; the stream
// moves past them as SourceRead would. nullptr when the source is a file being read on demand.
const std::uint8_t* SourceReadInPlace(std::int64_t count, std::int64_t& got);
bool SourceSeek(std::int64_t position);

// Buffers. The reader sets InBufSize and StageSize first; both are raised to the minimum.
bool AllocIoBuffers();
void FreeIoBuffers();
// Capacity bytes, zero-filled, so a truncated image leaves black rather than stale memory.
// PixPos at the end of decoding counts the bytes written; PixBuf past it stays zero, and so do
// the bitmap rows it would fill, so the row builders skip those rows: a small file declaring a
// huge image then costs what its bytes decode to, not the declared area.
bool AllocPixelBuffer();
void FreePixelBuffer();
void FinishLoad(TImageError code);

// Progress with the current ProgressScale; sets AbortFlag from the hook's answer.
void ReportProgress(std::int32_t phase, double count);

std::uint8_t RefillSourceByte();
inline std::uint8_t ReadSourceByte()
{
    if (gLoad.InPos < gLoad.InValid)
        return gLoad.InBuf[gLoad.InPos++];
    return RefillSourceByte();
}

void MoveStageToPixels(std::uint32_t value);
void FlushStage();
// 0..255 is one decoded byte, kFinalFlush the final flush.
inline void WriteDecodedByte(std::uint32_t value)
{
    if (value == kFinalFlush) {
        FlushStage();
        return;
    }
    if (gLoad.StageFill < gLoad.StageLimit) {
        gLoad.Stage[gLoad.StageFill++] = static_cast<std::uint8_t>(value);
        return;
    }
    MoveStageToPixels(value);
}

// Whether a decoded-pixel buffer or a block of this many bytes may be allocated: the cap, with
// room beside the pixels for headers, tables and trailers.
bool SizeWithinCap(std::uint64_t bytes);
// Whether an image of this size is within the cap, at the display's bytes a pixel. Every reader
// asks before it allocates, and the display side asks the same, so each shows what loads.
bool ImageWithinSizeCap(std::int64_t width, std::int64_t height);

// A zero-filled block with the info header set and the palette's entries in the table.
TPackedDib CreateDib(const std::uint8_t (*palette)[3], std::int64_t width, std::int64_t height, std::size_t imageSize,
                     std::size_t headerSize, std::uint32_t bitsPerPixel);
// A block of the given size whose first bytes are copied from a source (the BMP reader).
TPackedDib AllocDibBlock(std::size_t size);

// The fields of a 40-byte info header, as stored.
struct TDibInfoHeader {
    std::uint32_t Size = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::uint16_t Planes = 0;
    std::uint16_t BitCount = 0;
    std::uint32_t Compression = 0;
    std::uint32_t SizeImage = 0;
    std::int32_t XPelsPerMeter = 0;
    std::int32_t YPelsPerMeter = 0;
    std::uint32_t ClrUsed = 0;
    std::uint32_t ClrImportant = 0;
};
// Reads the header through the shared cursor; false when fewer than 40 bytes are given.
bool ReadDibInfoHeader(std::span<const std::uint8_t> bytes, TDibInfoHeader& info);

// Header writers: the readers read through TByteCursor.
inline void PutU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The Windows default palette's static colours, which a version-3 PCX file takes as its colours
// (this system has no display palette).
void SystemPaletteEntries(std::uint8_t (*palette)[3], std::uint32_t count);
