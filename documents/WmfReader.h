#pragma once
// Reader of Windows metafiles (WMF): the optional placeable header, the metafile header and the
// list of records. No Qt here; the playback onto a QPainter is WmfPlayer.h.
//
// Nothing is trusted: every record's size is checked against the data left, and every parameter
// is read through the shared byte cursor, which refuses to read past the record. The embedded
// bitmaps are decoded by image_decoding/DibDecoder.h (DecodeDib).

#include "ByteCursor.h"
#include "DibDecoder.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

enum class TWmfCode {
    Ok,
    BadHeader,  // no metafile header where one must be: nothing was read
    Truncated,  // a record runs past the end, is shorter than its own header, or the end
                // record is missing: the records before it are kept
    TooLarge,   // more than WmfMaxInput bytes or WmfMaxRecords records: nothing / those kept
};

inline constexpr std::size_t WmfMaxInput = std::size_t{64} << 20;
inline constexpr std::size_t WmfMaxRecords = 1'000'000;

struct TWmfRecord {
    std::uint16_t function = 0;
    std::span<const std::uint8_t> params;  // the record after its size and function fields
};

struct TWmfFile {
    bool placeable = false;
    std::int16_t left = 0, top = 0, right = 0, bottom = 0;  // placeable bounds, logical units
    std::uint16_t inch = 0;                                 // logical units per inch
    std::uint16_t objectCount = 0;                          // size of the object table
    std::vector<TWmfRecord> records;                        // the end record excluded
};

// Record functions the player knows.
namespace WmfRecord {
inline constexpr std::uint16_t Eof = 0x0000, SaveDc = 0x001E, RestoreDc = 0x0127, SetBkColor = 0x0201,
                               SetBkMode = 0x0102, SetMapMode = 0x0103, SetRop2 = 0x0104, SetPolyFillMode = 0x0106,
                               SetTextColor = 0x0209, SetTextAlign = 0x012E, SetWindowOrg = 0x020B,
                               SetWindowExt = 0x020C, OffsetWindowOrg = 0x020F, ScaleWindowExt = 0x0410,
                               SelectObject = 0x012D, DeleteObject = 0x01F0, CreatePenIndirect = 0x02FA,
                               CreateBrushIndirect = 0x02FC, CreateFontIndirect = 0x02FB, CreatePalette = 0x00F7,
                               DibCreatePatternBrush = 0x0142, CreatePatternBrush = 0x01F9, CreateRegion = 0x06FF,
                               MoveTo = 0x0214, LineTo = 0x0213, Polyline = 0x0325, Polygon = 0x0324,
                               PolyPolygon = 0x0538, Rectangle = 0x041B, RoundRect = 0x061C, Ellipse = 0x0418,
                               Arc = 0x0817, Pie = 0x081A, Chord = 0x0830, SetPixel = 0x041F, PatBlt = 0x061D,
                               TextOut = 0x0521, ExtTextOut = 0x0A32, DibBitBlt = 0x0940, DibStretchBlt = 0x0B41,
                               StretchDib = 0x0F43, SetDiBitsToDevice = 0x0D33, IntersectClipRect = 0x0416,
                               SelectClipRegion = 0x012C;
}

// Whether the bytes start with a placeable header or a metafile header.
bool SniffWmf(std::span<const std::uint8_t> data);

// Reads the headers and the record list; records point into data, which must outlive file.
TWmfCode ReadWmf(std::span<const std::uint8_t> data, TWmfFile& file);
