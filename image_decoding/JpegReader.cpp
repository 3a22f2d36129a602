// JPEG through the IJG version 6 interface. The library reports fatal errors by calling
// error_exit, which must not return: ours longjmps back to the one setjmp in JpegDecode. Every
// frame that jump can cross (JpegDecode itself and the callbacks) holds plain data only, and the
// decompressor lives in a static context, so nothing is left to destroy or to read back from a
// clobbered local.
#include "ImageLoader_p.h"

#include <csetjmp>
#include <cstdio>
#include <utility>

#include <jpeglib.h>
// jerror.h uses the types jpeglib.h declares.
#include <jerror.h>

void JpegErrorExit(j_common_ptr cinfo);
void JpegOutputMessage(j_common_ptr cinfo);
void JpegFormatMessage(j_common_ptr cinfo, char* buffer);

namespace {

constexpr std::size_t kJpegChunk = 4096;

struct TJpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

struct TJpegSourceManager {
    jpeg_source_mgr pub;
    JOCTET buffer[kJpegChunk];
    bool startOfFile;
};

struct TJpegContext {
    jpeg_decompress_struct cinfo;
    TJpegErrorManager err;
    TJpegSourceManager src;
    TImageError exitCode;
    bool readFailed;
};

TJpegContext gJpeg;

TJpegWarningHook& WarningHook()
{
    static TJpegWarningHook hook;
    return hook;
}

// Asks the hook; returns before anything can jump, and lets no exception reach the library.
bool AskWarningHook(const char* text) noexcept
{
    try {
        const TJpegWarningHook& hook = WarningHook();
        return !hook || hook(text, JpegWarningCaption());
    } catch (...) {
        return false;
    }
}

void JpegInitSource(j_decompress_ptr)
{
    gJpeg.src.startOfFile = true;
}

boolean JpegFillInputBuffer(j_decompress_ptr cinfo)
{
    TJpegSourceManager& src = gJpeg.src;
    // A file in memory is handed to the library in place; only one read on demand is copied.
    std::int64_t n = 0;
    const JOCTET* bytes = SourceReadInPlace(static_cast<std::int64_t>(kJpegChunk), n);
    if (!bytes) {
        n = SourceRead(src.buffer, static_cast<std::int64_t>(kJpegChunk));
        bytes = src.buffer;
    }
    if (n < 0) {
        gJpeg.readFailed = true;
        ERREXIT(cinfo, JERR_FILE_READ);
    }
    if (n == 0) {
        if (src.startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // As the library's own file source does: warn, then end the image with a fake EOI.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src.buffer[0] = 0xFF;
        src.buffer[1] = JPEG_EOI;
        bytes = src.buffer;
        n = 2;
    }
    src.pub.next_input_byte = bytes;
    src.pub.bytes_in_buffer = static_cast<std::size_t>(n);
    src.startOfFile = false;
    return TRUE;
}

void JpegSkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr& pub = gJpeg.src.pub;
    auto left = static_cast<std::size_t>(count);
    while (left > pub.bytes_in_buffer) {
        left -= pub.bytes_in_buffer;
        JpegFillInputBuffer(cinfo);
    }
    pub.next_input_byte += left;
    pub.bytes_in_buffer -= left;
}

void JpegTermSource(j_decompress_ptr) {}

// Four components, as the library hands them out (YCCK already turned into CMYK), to blue,
// green and red. Adobe's files, which its marker names, store every ink inverted (255 is no
// ink); others store the ink itself. Each channel is its paper share times the black's.
void CmykRowToBgr(const JSAMPLE* cmyk, std::uint8_t* bgr, std::uint32_t width, bool inverted)
{
    const unsigned flip = inverted ? 0 : 255;
    for (std::uint32_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const unsigned k = cmyk[3] ^ flip;
        // Rounded to the nearest: a product of two bytes never lies halfway between steps.
        bgr[0] = static_cast<std::uint8_t>(((cmyk[2] ^ flip) * k + 127) / 255);
        bgr[1] = static_cast<std::uint8_t>(((cmyk[1] ^ flip) * k + 127) / 255);
        bgr[2] = static_cast<std::uint8_t>(((cmyk[0] ^ flip) * k + 127) / 255);
    }
}

// Decodes the open source into gLoad.Dib; returns the load's code.
TImageError JpegDecode()
{
    TJpegContext& j = gJpeg;
    TImageLoadState& s = gLoad;
    j.exitCode = ieNone;
    j.readFailed = false;
    j.cinfo.err = jpeg_std_error(&j.err.pub);
    j.err.pub.error_exit = JpegErrorExit;
    j.err.pub.output_message = JpegOutputMessage;
    j.err.pub.format_message = JpegFormatMessage;
    if (setjmp(j.err.jump)) {
        jpeg_destroy_decompress(&j.cinfo);
        return j.readFailed ? ieOpenRead : j.exitCode;
    }
    jpeg_create_decompress(&j.cinfo);
    // Bounds what the library may take for itself, beside the bitmap.
    j.cinfo.mem->max_memory_to_use = static_cast<long>(ImageSizeCap() > 0x7FFFFFFF ? 0x7FFFFFFF : ImageSizeCap());
    j.src.pub.init_source = JpegInitSource;
    j.src.pub.fill_input_buffer = JpegFillInputBuffer;
    j.src.pub.skip_input_data = JpegSkipInputData;
    j.src.pub.resync_to_restart = jpeg_resync_to_restart;
    j.src.pub.term_source = JpegTermSource;
    j.src.pub.bytes_in_buffer = 0;
    j.src.pub.next_input_byte = nullptr;
    j.cinfo.src = &j.src.pub;
    jpeg_read_header(&j.cinfo, TRUE);

    // This library decodes more than the files the viewer takes: progressive, arithmetic-coded
    // and multi-scan files are refused here, before any warning could be shown.
    // Four components are CMYK or YCCK, which the 24-bit rows have no room for: the library
    // gives CMYK, and the reader turns it into colours.
    const bool cmyk =
        j.cinfo.num_components == 4 && (j.cinfo.jpeg_color_space == JCS_CMYK || j.cinfo.jpeg_color_space == JCS_YCCK);
    if (j.cinfo.progressive_mode || j.cinfo.arith_code || jpeg_has_multiple_scans(&j.cinfo) ||
        (j.cinfo.num_components != 1 && j.cinfo.num_components != 3 && !cmyk)) {
        jpeg_destroy_decompress(&j.cinfo);
        return ieUnsupported;
    }

    j.cinfo.scale_num = 1;
    j.cinfo.scale_denom = 1;
    j.cinfo.dct_method = JDCT_ISLOW;
    j.cinfo.dither_mode =
        DitherMode <= static_cast<int>(JDITHER_FS) ? static_cast<J_DITHER_MODE>(DitherMode) : JDITHER_NONE;
    j.cinfo.two_pass_quantize = TwoPassQuantize ? TRUE : FALSE;
    // The library makes neither grey nor a palette out of inks, so four components always
    // give 24 bits.
    if (ForceGrayscale && !cmyk)
        j.cinfo.out_color_space = JCS_GRAYSCALE;
    const bool grey = j.cinfo.out_color_space == JCS_GRAYSCALE;
    if (cmyk) {
        s.BitsPerPixel = 24;
        s.Colors = 0;
        j.cinfo.quantize_colors = FALSE;
        j.cinfo.out_color_space = JCS_CMYK;
    } else if (JpegTo8Bit || grey) {
        s.BitsPerPixel = 8;
        s.Colors = 256;
        j.cinfo.quantize_colors = TRUE;
        j.cinfo.desired_number_of_colors = 256;
    } else {
        s.BitsPerPixel = 24;
        s.Colors = 0;
        j.cinfo.quantize_colors = FALSE;
        // The bitmap stores blue, green, red; the library writes them in that order.
        j.cinfo.out_color_space = JCS_EXT_BGR;
    }
    jpeg_calc_output_dimensions(&j.cinfo);
    const std::uint64_t imageBytes = DibImageSize(j.cinfo.output_width, j.cinfo.output_height, s.BitsPerPixel);
    s.HeaderBytes = 40 + 4 * std::size_t{s.Colors};
    // Checked before decoding starts: a few bytes may claim a frame of any size, and the
    // library would fill all of it, asking the user first about the data the file lacks.
    if (j.cinfo.output_width == 0 || j.cinfo.output_height == 0 ||
        !ImageWithinSizeCap(j.cinfo.output_width, j.cinfo.output_height) ||
        !SizeWithinCap(imageBytes + s.HeaderBytes)) {
        jpeg_destroy_decompress(&j.cinfo);
        return j.cinfo.output_width == 0 || j.cinfo.output_height == 0 ? ieRead : ieNoMemory;
    }
    jpeg_start_decompress(&j.cinfo);

    if (s.BitsPerPixel == 8) {
        const int n = j.cinfo.actual_number_of_colors < 256 ? j.cinfo.actual_number_of_colors : 256;
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < 3; ++c) {
                const int channel = j.cinfo.out_color_components == 1 ? 0 : c;
                s.Palette[i][c] =
                    grey ? static_cast<std::uint8_t>(i) : static_cast<std::uint8_t>(j.cinfo.colormap[channel][i]);
            }
        }
    }
    const std::uint32_t width = j.cinfo.output_width;
    const std::uint32_t height = j.cinfo.output_height;
    s.ImageBytes = static_cast<std::size_t>(imageBytes);
    s.Stride = s.ImageBytes / height;
    ProgressScale = 100.0f / static_cast<float>(height);
    s.Dib = CreateDib(s.Palette, width, height, s.ImageBytes, s.HeaderBytes, s.BitsPerPixel);
    if (!s.Dib) {
        jpeg_destroy_decompress(&j.cinfo);
        return ieNoMemory;
    }
    // Rows go straight into the bitmap, from the top row (the block's end) down; a stride
    // always holds one output row of the decoder. Inks come into a row of their own first.
    JSAMPARRAY inks =
        cmyk ? (*j.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&j.cinfo), JPOOL_IMAGE, width * 4, 1)
             : nullptr;
    const bool inverted = j.cinfo.saw_Adobe_marker != FALSE;
    std::uint8_t* row = s.Dib + s.HeaderBytes + s.ImageBytes;
    while (j.cinfo.output_scanline < j.cinfo.output_height) {
        row -= s.Stride;
        JSAMPROW rows[1] = {cmyk ? inks[0] : row};
        if (jpeg_read_scanlines(&j.cinfo, rows, 1) != 1) {
            jpeg_destroy_decompress(&j.cinfo);
            return ieRead;
        }
        if (cmyk)
            CmykRowToBgr(inks[0], row, width, inverted);
        ReportProgress(1, j.cinfo.output_scanline);
        if (s.AbortFlag) {
            jpeg_destroy_decompress(&j.cinfo);
            return ieCancelled;
        }
    }
    jpeg_finish_decompress(&j.cinfo);
    jpeg_destroy_decompress(&j.cinfo);
    return ieNone;
}

}  // namespace

// The codes follow the library's version 6a message table. This library numbers its messages
// otherwise (from "Input file read error" on one higher, and more at the end), so the map goes
// by name. Of the messages that table lacks, the warnings and traces are warnings like the
// others, the coefficient and Huffman table checks are damaged data like the rest, and the
// errors added since are other messages.
TImageError JpegErrorToCode(int messageCode)
{
    if ((messageCode >= JTRC_16BIT_TABLES && messageCode <= JWRN_TOO_MUCH_DATA) || messageCode == JWRN_ARITH_BAD_CODE ||
        messageCode == JWRN_BOGUS_ICC)
        return ieCancelled;
    switch (messageCode) {
    case JERR_BAD_VIRTUAL_ACCESS:
    case JERR_OUT_OF_MEMORY:
    case JERR_VIRTUAL_BUG: return ieNoMemory;
    case JERR_MISMATCHED_QUANT_TABLE: return ieBadFormat;
    // Damaged or inconsistent data and stream problems.
    case JERR_BAD_COMPONENT_ID:
    case JERR_BAD_DCT_COEF:
    case JERR_BAD_HUFF_TABLE:
    case JERR_BAD_LENGTH:
    case JERR_BAD_MCU_SIZE:
    case JERR_BAD_PRECISION:
    case JERR_BAD_PROGRESSION:
    case JERR_BAD_PROG_SCRIPT:
    case JERR_BAD_SAMPLING:
    case JERR_BAD_SCAN_SCRIPT:
    case JERR_BAD_STATE:
    case JERR_COMPONENT_COUNT:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_DAC_INDEX:
    case JERR_DAC_VALUE:
    case JERR_DHT_INDEX:
    case JERR_DQT_INDEX:
    case JERR_EMPTY_IMAGE:
    case JERR_EOI_EXPECTED:
    case JERR_FILE_READ:
    case JERR_HUFF_CLEN_OVERFLOW:
    case JERR_HUFF_MISSING_CODE:
    case JERR_INPUT_EMPTY:
    case JERR_MISSING_DATA:
    case JERR_MODE_CHANGE:
    case JERR_QUANT_COMPONENTS:
    case JERR_SOF_DUPLICATE:
    case JERR_SOF_NO_SOS:
    case JERR_SOF_UNSUPPORTED:
    case JERR_SOI_DUPLICATE:
    case JERR_SOS_NO_SOF:
    case JERR_TOO_LITTLE_DATA:
    case JERR_UNKNOWN_MARKER: return ieRead;
    case JERR_FILE_WRITE: return ieWrite;
    // Features the decoder lacks, and files that are not JPEG.
    case JERR_ARITH_NOTIMPL:
    case JERR_CCIR601_NOTIMPL:
    case JERR_FRACT_SAMPLE_NOTIMPL:
    case JERR_IMAGE_TOO_BIG:
    case JERR_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_NO_BACKING_STORE:
    case JERR_NO_HUFF_TABLE:
    case JERR_NO_IMAGE:
    case JERR_NO_QUANT_TABLE:
    case JERR_NO_SOI:
    case JERR_WIDTH_OVERFLOW: return ieUnsupported;
    case JERR_INPUT_EOF: return iePrematureEnd;
    default: return ieJpegOther;
    }
}

void JpegErrorExit(j_common_ptr cinfo)
{
    gJpeg.exitCode = JpegErrorToCode(cinfo->err->msg_code);
    std::longjmp(gJpeg.err.jump, 1);
}

void JpegOutputMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    JpegFormatMessage(cinfo, text);
    if (!AskWarningHook(text)) {
        ImageError = JpegErrorToCode(cinfo->err->msg_code);
        JpegErrorExit(cinfo);
    }
}

void JpegFormatMessage(j_common_ptr cinfo, char* buffer)
{
    jpeg_error_mgr* err = cinfo->err;
    const int code = err->msg_code;
    const char* format = nullptr;
    if (code > 0 && code <= err->last_jpeg_message)
        format = err->jpeg_message_table[code];
    else if (err->addon_message_table && code >= err->first_addon_message && code <= err->last_addon_message)
        format = err->addon_message_table[code - err->first_addon_message];
    if (!format) {
        err->msg_parm.i[0] = code;
        format = err->jpeg_message_table[0];
    }
    bool takesString = false;
    for (const char* p = format; *p; ++p)
        if (p[0] == '%' && p[1] == 's')
            takesString = true;
            // The formats are the library's own message texts, never bytes from the file.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    if (takesString) {
        char parameter[JMSG_STR_PARM_MAX + 1];
        std::memcpy(parameter, err->msg_parm.s, JMSG_STR_PARM_MAX);
        parameter[JMSG_STR_PARM_MAX] = '\0';
        std::snprintf(buffer, JMSG_LENGTH_MAX, format, parameter);
    } else {
        const int* i = err->msg_parm.i;
        std::snprintf(buffer, JMSG_LENGTH_MAX, format, i[0], i[1], i[2], i[3], i[4], i[5], i[6], i[7]);
    }
#pragma GCC diagnostic pop
}

TJpegWarningHook SetJpegWarningHook(TJpegWarningHook hook)
{
    return std::exchange(WarningHook(), std::move(hook));
}

const char* JpegWarningCaption()
{
    return "Kovalith.dll - JPEG-Warnung";
}

bool ReadJpegFile()
{
    if (!OpenSource(LoadIntoMemory)) {
        FinishLoad(ImageError);
        return false;
    }
    const TImageError code = JpegDecode();
    FinishLoad(code);
    return code == ieNone;
}
