#pragma once
// Reader of Rich Text Format files into a small document model: paragraphs of runs of text
// with their character formats, the font and colour tables, and the pictures the file embeds.
// No Qt here; RtfTextDocument.h turns the model into a QTextDocument.
//
// The reader shows what it can: an unknown control word is ignored, an unknown destination
// marked with \* is skipped, a file cut short keeps everything read before the cut. The work is
// linear in the input: every byte is looked at a bounded number of times, the group depth is
// capped, and every count taken from the file (\binN, \ucN, numbers) is bounded by what is left.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

enum class TRtfCode {
    Ok,
    NotRtf,      // the data does not start with "{\rtf"
    Unbalanced,  // the file ends inside a group, or holds a "}" too many (what was read stays)
    TooDeep,     // groups nested deeper than RtfMaxDepth; their content was dropped
    TooLarge,    // the input is larger than RtfMaxInput; nothing was read
};

inline constexpr int RtfMaxDepth = 200;
inline constexpr std::size_t RtfMaxInput = std::size_t{64} << 20;
// Bounds on what the model holds, so that memory stays a small multiple of the input: past
// them, paragraph marks become line breaks inside the last paragraph, format changes stop
// starting new runs, and paragraphs keep no more tab stops.
inline constexpr std::size_t RtfMaxParagraphs = std::size_t{1} << 20;
inline constexpr std::size_t RtfMaxRuns = std::size_t{1} << 22;
inline constexpr std::size_t RtfMaxTabStops = std::size_t{1} << 20;
// Pictures larger than this (decoded bytes) are skipped, and the sum of all pictures is capped too.
inline constexpr std::size_t RtfMaxPicture = std::size_t{32} << 20;
inline constexpr std::size_t RtfMaxPictures = std::size_t{128} << 20;
inline constexpr std::size_t RtfMaxPictureCount = 65536;

// The longest measure a page can hold, in twips: 22.75 inches, as far as a signed 16-bit twips
// field reaches and a little more than the largest page writers offer (22 inches). Numbers past
// it are damage or mischief; handed on to the text layout as they stand, a few of them keep it
// busy for ever.
inline constexpr int RtfMaxPageTwips = 32767;
// A measure in twips, either way, clamped to what a page can hold.
constexpr int RtfPageMeasure(int twips)
{
    return std::clamp(twips, -RtfMaxPageTwips, RtfMaxPageTwips);
}

enum class TRtfAlign { Left, Center, Right, Justify };
enum class TRtfScript { Normal, Super, Sub };

struct TRtfColor {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool isAuto = true;  // an empty colour table entry: the reader's default colour
};

struct TRtfFont {
    std::string name;  // UTF-8, without the trailing ";"
    int charset = 0;   // \fcharsetN
    int codePage = 0;  // the code page the charset or \cpgN names; 0 = the document's
};

struct TRtfCharFormat {
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    TRtfScript script = TRtfScript::Normal;
    int font = -1;        // index into TRtfDocument::fonts, -1 for none
    int halfPoints = 24;  // \fsN; 24 is 12 points, at most what a page holds
    int foreground = 0;   // index into TRtfDocument::colors; 0 is the automatic colour
    int background = 0;   // \cbN or \highlightN; 0 none

    bool operator==(const TRtfCharFormat&) const = default;
};

enum class TRtfPictureKind { Png, Jpeg, Wmf, Emf, Dib, Bitmap, Other };

struct TRtfPicture {
    TRtfPictureKind kind = TRtfPictureKind::Other;
    std::vector<std::uint8_t> data;  // the decoded bytes (hex or \bin)
    // As the file gives them: where the picture is shown, its size is bounded keeping its shape.
    int widthTwips = 0, heightTwips = 0;  // \picwgoalN, \pichgoalN (0 when absent)
    int scaleX = 100, scaleY = 100;       // \picscalexN, \picscaleyN, percent
    int picWidth = 0, picHeight = 0;      // \picwN, \pichN (pixels, or metafile units)
};

struct TRtfRun {
    std::u16string text;  // UTF-16; a run is either text or one picture
    TRtfCharFormat format;
    int picture = -1;  // index into TRtfDocument::pictures, or -1 for text
};

struct TRtfParagraph {
    TRtfAlign align = TRtfAlign::Left;
    // Every measure within RtfPageMeasure.
    int leftTwips = 0, rightTwips = 0, firstTwips = 0;  // \li, \ri, \fi
    int spaceBeforeTwips = 0, spaceAfterTwips = 0;      // \sb, \sa
    std::vector<int> tabsTwips;                         // \txN, in the order given
    std::vector<TRtfRun> runs;
};

struct TRtfDocument {
    std::vector<TRtfFont> fonts;  // indexed by position; fontNumbers[i] is \fN of fonts[i]
    std::vector<int> fontNumbers;
    std::vector<TRtfColor> colors;  // \colortbl entries; entry 0 is usually automatic
    std::vector<TRtfPicture> pictures;
    std::vector<TRtfParagraph> paragraphs;
    int codePage = 1252;            // \ansicpgN, or what \mac / \pc / \pca imply
    bool codePageSupported = true;  // false when bytes of a code page neither the reader nor
                                    // its decoder knows were read as Windows-1252
    int defaultFont = -1;           // index into fonts of \deffN, -1 when absent

    // The whole text, paragraphs joined by '\n' (a picture counts as U+FFFC).
    std::u16string PlainText() const;
};

// Whether the bytes begin like an RTF file ("{\rtf", after optional blanks).
bool SniffRtf(std::span<const std::uint8_t> data);

// Decodes one byte (0x80 and above) of a single-byte code page the reader does not know itself
// (it knows Windows-1252, code page 437 and symbol fonts); 0 when the decoder does not know the
// code page either, and the byte is then read as Windows-1252.
using TRtfCodePageDecoder = char16_t (*)(int codePage, std::uint8_t byte);

// Reads data into doc (which is cleared first). The result says whether the whole file was
// well formed; with any code but NotRtf and TooLarge the document holds what could be read.
TRtfCode ReadRtf(std::span<const std::uint8_t> data, TRtfDocument& doc, TRtfCodePageDecoder decoder = nullptr);

// Reads a file as ReadRtf does, a piece at a time, so that a caller can build what is read so
// far and run its event loop between pieces. The data and doc must outlive the reader; doc is
// cleared at once and then grows as pieces are read.
class TRtfParser;
class TRtfReader {
public:
    TRtfReader(std::span<const std::uint8_t> data, TRtfDocument& doc, TRtfCodePageDecoder decoder = nullptr);
    ~TRtfReader();
    TRtfReader(const TRtfReader&) = delete;
    TRtfReader& operator=(const TRtfReader&) = delete;

    // Reads about maxBytes more of the input (a control word or a \bin block is never split);
    // true once the whole file is read.
    bool Read(std::size_t maxBytes);
    // How many of doc's paragraphs, from the first, no later piece changes; all of them once
    // the file is read.
    std::size_t FinishedParagraphs() const;
    // What ReadRtf would return; meaningful once Read returned true (NotRtf and TooLarge at once).
    TRtfCode Result() const { return code_; }

private:
    std::unique_ptr<TRtfParser> parser_;
    TRtfCode code_ = TRtfCode::Ok;
};

// Code page of an RTF \fcharset value (0 for the document's own, -1 for a symbol font).
int RtfCharsetCodePage(int charset);
