/*
 * Turns RTF bytes into a TRtfDocument of paragraphs, runs, pictures, fonts and colours, in one
 * call to ReadRtf or piece by piece through TRtfReader. Both check the size and the opening bytes,
 * then drive a TRtfParser, whose Read loop splits the input into braces, control words, control
 * symbols and plain bytes. Control words are looked up in WordTable and acted on in Word; text
 * passes through Byte, which decodes it, to Char, which appends it to the last run. The state in
 * cur_ decides where content lands, and braces save and restore it on stack_.
 */
#include "RtfReader.h"

#include "CodePages.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace {

// \fsN counts half points, and a point is 20 twips.
constexpr int kTwipsPerHalfPoint = 10;

// Where the text of the current group goes.
enum class TDest { Text, Skip, FontTable, ColorTable, Picture, Object };

// Paragraph settings as they stand at the current point of the input, with measures in twips. They
// reach a paragraph only when it ends, through SetParagraphProps; \pard resets them all, tab stops
// and inTable included.
struct TParProps {
    TRtfAlign align = TRtfAlign::Left;
    int left = 0, right = 0, first = 0, before = 0, after = 0;
    std::vector<int> tabs;
    bool inTable = false;
};

struct TState {
    TRtfCharFormat fmt;
    TParProps par;
    int uc = 1;
    TDest dest = TDest::Text;
};

// Control words the reader acts on; everything else is ignored (or, after \*, skipped).
// clang-format off
enum class TWord {
    Par, Line, Tab, Cell, Row, Sect, Page, Pard, Plain, InTable,
    Bold, Italic, Underline, UnderlineNone, Strike, Hidden, Super, Sub, NoSuperSub, Up, Down,
    FontSize, Font, ForeColor, BackColor,
    AlignLeft, AlignCenter, AlignRight, AlignJustify, LeftIndent, RightIndent, FirstIndent,
    SpaceBefore, SpaceAfter, TabStop,
    Unicode, UnicodeSkip, Bin,
    Ansi, Mac, Pc, Pca, AnsiCodePage, DefaultFont,
    FontTable, ColorTable, Red, Green, Blue, Charset, CodePage,
    Picture, PngBlip, JpegBlip, WmfBlip, EmfBlip, DibBlip, BitmapBlip, PicW, PicH, PicWGoal,
    PicHGoal, PicScaleX, PicScaleY,
    SkipDest, ObjectDest, ResultDest, ShapePicture, Char,
};
// clang-format on

struct TWordInfo {
    TWord word;
    char16_t ch = 0;  // for TWord::Char
};

// Built once, on first use. The keys are views of string literals, so they stay valid for the
// whole run. Lookup is by exact case, and emplace would keep the first entry if a name were added
// twice.
const std::unordered_map<std::string_view, TWordInfo>& WordTable()
{
    static const std::unordered_map<std::string_view, TWordInfo> table = [] {
        std::unordered_map<std::string_view, TWordInfo> t;
        auto add = [&t](std::string_view name, TWord word) { t.emplace(name, TWordInfo{word}); };
        auto chr = [&t](std::string_view name, char16_t ch) { t.emplace(name, TWordInfo{TWord::Char, ch}); };
        // clang-format off
        add("par", TWord::Par); add("line", TWord::Line); add("tab", TWord::Tab);
        // The cells and rows of nested tables are treated like those of the outer table, which
        // flattens them into the same lines of text.
        add("cell", TWord::Cell); add("nestcell", TWord::Cell); add("row", TWord::Row); add("intbl", TWord::InTable);
        add("nestrow", TWord::Row); add("sect", TWord::Sect); add("page", TWord::Page);
        add("pard", TWord::Pard); add("plain", TWord::Plain);
        add("b", TWord::Bold); add("i", TWord::Italic);
        for (std::string_view u : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulth",
                                   "ulw", "ulwave", "ulhwave", "ululdbwave", "ulthd", "ulthdash",
                                   "ulldash", "ulthldash", "ulthdashd", "ulthdashdd"})
            add(u, TWord::Underline);
        add("ulnone", TWord::UnderlineNone);
        add("strike", TWord::Strike); add("striked", TWord::Strike);
        add("v", TWord::Hidden); add("super", TWord::Super); add("sub", TWord::Sub);
        add("nosupersub", TWord::NoSuperSub); add("up", TWord::Up); add("dn", TWord::Down);
        add("fs", TWord::FontSize); add("f", TWord::Font); add("cf", TWord::ForeColor);
        add("cb", TWord::BackColor); add("highlight", TWord::BackColor);
        add("chcbpat", TWord::BackColor);
        add("ql", TWord::AlignLeft); add("qc", TWord::AlignCenter); add("qr", TWord::AlignRight);
        add("qj", TWord::AlignJustify); add("qd", TWord::AlignJustify);
        add("li", TWord::LeftIndent); add("lin", TWord::LeftIndent);
        add("ri", TWord::RightIndent); add("rin", TWord::RightIndent);
        add("fi", TWord::FirstIndent); add("sb", TWord::SpaceBefore); add("sa", TWord::SpaceAfter);
        add("tx", TWord::TabStop); add("tb", TWord::TabStop);
        add("u", TWord::Unicode); add("uc", TWord::UnicodeSkip); add("bin", TWord::Bin);
        add("ansi", TWord::Ansi); add("mac", TWord::Mac); add("pc", TWord::Pc); add("pca", TWord::Pca);
        add("ansicpg", TWord::AnsiCodePage); add("deff", TWord::DefaultFont);
        add("fonttbl", TWord::FontTable); add("colortbl", TWord::ColorTable);
        add("red", TWord::Red); add("green", TWord::Green); add("blue", TWord::Blue);
        add("fcharset", TWord::Charset); add("cpg", TWord::CodePage);
        add("pict", TWord::Picture); add("pngblip", TWord::PngBlip); add("jpegblip", TWord::JpegBlip);
        add("wmetafile", TWord::WmfBlip); add("emfblip", TWord::EmfBlip);
        add("dibitmap", TWord::DibBlip); add("wbitmap", TWord::BitmapBlip);
        add("picw", TWord::PicW); add("pich", TWord::PicH); add("picwgoal", TWord::PicWGoal);
        add("pichgoal", TWord::PicHGoal); add("picscalex", TWord::PicScaleX);
        add("picscaley", TWord::PicScaleY);
        // Destinations whose text is not part of the document body.
        for (std::string_view d : {"info", "stylesheet", "header", "headerl", "headerr", "headerf",
                                   "footer", "footerl", "footerr", "footerf", "footnote", "fldinst",
                                   "pn", "listtable", "listoverridetable", "revtbl", "rsidtbl",
                                   "xmlnstbl", "filetbl", "datastore", "themedata",
                                   "colorschememapping", "latentstyles", "generator", "pgdsctbl",
                                   "nonshppict", "private", "shpinst", "field_inst", "txe", "xe",
                                   "tc", "annotation", "atnid", "atnauthor", "bkmkstart", "bkmkend",
                                   "userprops", "docvar", "template", "mmathPr", "listpicture",
                                   "fchars", "lchars", "pgptbl", "protusertbl", "wgrffmtfilter",
                                   "panose", "falt", "objdata", "objclass", "objname"})
            add(d, TWord::SkipDest);
        // These two work as a pair: \object drops the text of its group, and a \result group
        // inside it turns text back on, so only the visible result of an embedded object is read.
        add("object", TWord::ObjectDest); add("result", TWord::ResultDest);
        // A picture is often written twice, under shppict and again under nonshppict. The second
        // is in the skip list above, so the picture appears once.
        add("shppict", TWord::ShapePicture);
        chr("emdash", u'\u2014'); chr("endash", u'\u2013'); chr("bullet", u'\u2022');
        chr("lquote", u'\u2018'); chr("rquote", u'\u2019'); chr("ldblquote", u'\u201C');
        chr("rdblquote", u'\u201D'); chr("emspace", u'\u2003'); chr("enspace", u'\u2002');
        chr("qmspace", u'\u2005');
        // clang-format on
        return t;
    }();
    return table;
}

// Returns 0 to 15, or -1 for a byte that is no hex digit; callers test for the negative value
// before combining digits.
int HexValue(std::uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// ASCII only and independent of the locale, so bytes from 0x80 up end a control word.
bool IsLetter(std::uint8_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(std::uint8_t c)
{
    return c >= '0' && c <= '9';
}

// Appends one code point as one to four bytes. For U+00E9 the second branch gives 0xC0 | 3 = 0xC3
// and 0x80 | 0x29 = 0xA9. Surrogates are not filtered here; Utf16ToUtf8 does that first.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Utf16ToUtf8(const std::u16string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // Each half carries ten bits: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The low half is then stepped over so that it is not taken for a lone one.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            // A half without its partner has no UTF-8 form, so U+FFFD takes its place.
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

// Replaces surrogates that do not form a pair, so that the text is valid UTF-16.
void RepairSurrogates(std::u16string& text)
{
    // The length stays the same, and a second pass over the same text changes nothing, because
    // U+FFFD is not a surrogate.
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00) {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
                ++i;
            else
                text[i] = u'\uFFFD';
        } else if (c >= 0xDC00 && c < 0xE000) {
            text[i] = u'\uFFFD';
        }
    }
}

}  // namespace

// Outside the unnamed namespace so that TRtfReader can hold one.
class TRtfParser {
public:
    // Keeps the span and a reference to the document, not copies, so both must outlive the parser.
    // The document is expected to be freshly reset, as both callers do.
    TRtfParser(std::span<const std::uint8_t> data, TRtfDocument& doc, TRtfCodePageDecoder decoder)
        : data_(data), doc_(doc), decoder_(decoder)
    {}
    // Reads up to about maxBytes more of the input; true once all of it is read and the
    // document finished.
    bool Read(std::size_t maxBytes);
    // Final only once Read has returned true, because groups left open are detected in Finish.
    TRtfCode Result() const;
    bool Done() const { return done_; }
    // While input is still being read, the last paragraph can grow and has no settings yet, so it
    // is left out of the count.
    std::size_t FinishedParagraphs() const { return done_ ? doc_.paragraphs.size() : doc_.paragraphs.size() - 1; }

private:
    void Finish();

    // input
    bool AtEnd() const { return pos_ >= data_.size(); }
    void ControlWord();
    void ControlSymbol(std::uint8_t c);
    void Word(std::string_view name, bool hasParam, int param);
    void OpenGroup();
    void CloseGroup();

    // output
    void Char(char16_t c);
    void Byte(std::uint8_t b);
    void EndParagraph();
    // A run is finished once the next begins (a reader still going may hand it on then): its
    // text gets its surrogate pairs mended.
    void CloseLastRun();
    void FlushCellBreak();
    void SetParagraphProps(TRtfParagraph& p);
    void FinishPicture();
    void CommitFont();
    void CommitColor();
    bool ConsumeUnicodeSkip();
    int FontIndex(int number) const;
    int CurrentCodePage() const;

    std::span<const std::uint8_t> data_;
    TRtfDocument& doc_;
    TRtfCodePageDecoder decoder_;
    // Next unread byte. It always rests between tokens when Read returns, which is what lets the
    // next call carry on from here.
    std::size_t pos_ = 0;
    std::vector<TState> stack_;
    TState cur_;
    int overflowDepth_ = 0;   // groups opened beyond RtfMaxDepth, whose content is dropped
    bool ignorable_ = false;  // a \* was just read
    int ucSkip_ = 0;
    // A \par was read inside a table cell and its paragraph break is held back. Char and
    // FinishPicture carry it out when more content follows; \cell, \row, \sect and \page discard
    // it.
    bool cellBreakPending_ = false;
    // Runs made in the whole document, checked against RtfMaxRuns. It is not lowered when \row
    // removes an emptied run.
    std::size_t runCount_ = 0;
    // Tab stops stored over all paragraphs together, checked against RtfMaxTabStops.
    std::size_t tabStopsKept_ = 0;
    bool unbalanced_ = false;
    bool tooDeep_ = false;
    bool started_ = false;
    bool done_ = false;
    // Maps the N of \fN to an index in doc_.fonts; the numbers in a file need not be dense or in
    // order.
    std::unordered_map<int, int> fontByNumber_;
    // \deffN normally comes before the font table, so the number is held until CommitFont meets
    // the font that has it.
    int deffNumber_ = 0;
    bool hasDeff_ = false;

    // font table entry under construction
    bool fontPending_ = false;
    int fontNumber_ = 0;
    TRtfFont font_;
    std::u16string fontName_;
    // colour table entry under construction
    TRtfColor color_;
    // picture under construction
    TRtfPicture picture_;
    // First hex digit of a picture byte whose second digit has not come yet, or -1. It is a member
    // because the two digits may arrive in different calls to Read.
    int nibble_ = -1;
    bool pictureTooLarge_ = false;
    // Bytes of all pictures kept so far, checked against RtfMaxPictures.
    std::size_t picturesTotal_ = 0;
};

bool TRtfParser::Read(std::size_t maxBytes)
{
    if (done_)
        return true;
    if (!started_) {
        started_ = true;
        // The output methods write to paragraphs.back(), so one paragraph must exist before the
        // first token is handled.
        doc_.paragraphs.emplace_back();
        // Skip blanks before the first brace, as SniffRtf does.
        while (!AtEnd() && data_[pos_] != '{')
            ++pos_;
    }
    // A token is never split: the piece ends at the first token boundary past the limit.
    const std::size_t pause = maxBytes < data_.size() - pos_ ? pos_ + maxBytes : data_.size();
    // The limit was compared with the bytes left rather than added to pos_ first, so a huge
    // maxBytes cannot wrap around. With 100 bytes, pos_ at 90 and a limit of 20, pause is 100.
    while (!AtEnd() && pos_ < pause) {
        const std::uint8_t c = data_[pos_++];
        switch (c) {
        case '{': OpenGroup(); break;
        case '}': CloseGroup(); break;
        case '\\':
            // A backslash as the very last byte starts nothing and is dropped.
            if (AtEnd())
                break;
            if (IsLetter(data_[pos_]))
                ControlWord();
            else
                ControlSymbol(data_[pos_++]);
            break;
        // Raw line ends only wrap the file. They are no text and leave ucSkip_ and ignorable_ as
        // they were, so a line may break between \* and its word.
        case '\r':
        case '\n': break;
        default:
            if (overflowDepth_ > 0)
                break;
            if (ignorable_) {  // "\*" followed by text: the group is a destination we don't know
                ignorable_ = false;
                cur_.dest = TDest::Skip;
            }
            if (ConsumeUnicodeSkip())
                break;
            if (c == '\t')
                Char(u'\t');
            else
                Byte(c);
            break;
        }
        // For "{\rtf1 a}}xyz" the stack is empty after the first '}', so the second brace and xyz
        // are not looked at and the result stays Ok. Moving pos_ to the end also makes the check
        // below call Finish.
        if (stack_.empty() && overflowDepth_ == 0 && pos_ > 0 && c == '}') {
            pos_ = data_.size();  // the document's outer group closed: anything after it is not RTF
            break;
        }
    }
    if (AtEnd())
        Finish();
    return done_;
}

void TRtfParser::Finish()
{
    // Must be tested before the loop below, which empties the stack and brings overflowDepth_ back
    // to 0.
    if (!stack_.empty() || overflowDepth_ > 0)
        unbalanced_ = true;
    // Close what the file left open, so that its last picture and paragraph are kept.
    while (!stack_.empty())
        CloseGroup();
    SetParagraphProps(doc_.paragraphs.back());
    // A \par at the very end opens a paragraph that gets no content: "a\par b\par}" leaves three,
    // and the empty third is dropped. A document with no text at all keeps its single empty
    // paragraph.
    if (doc_.paragraphs.size() > 1 && doc_.paragraphs.back().runs.empty())
        doc_.paragraphs.pop_back();
    CloseLastRun();
    done_ = true;
}

TRtfCode TRtfParser::Result() const
{
    // Excess depth outranks unbalanced braces, as it means that content was dropped.
    if (tooDeep_)
        return TRtfCode::TooDeep;
    return unbalanced_ ? TRtfCode::Unbalanced : TRtfCode::Ok;
}

void TRtfParser::OpenGroup()
{
    ucSkip_ = 0;
    ignorable_ = false;
    // Past the limit, braces are only counted and nothing is pushed, so each '}' still meets its
    // own '{'. With the stack full, "{{x}}" takes overflowDepth_ to 2 and back to 0, and x is
    // lost.
    if (overflowDepth_ > 0 || stack_.size() >= static_cast<std::size_t>(RtfMaxDepth)) {
        ++overflowDepth_;
        tooDeep_ = true;
        return;
    }
    // The new group starts from a copy of the state around it, so it inherits both format and
    // destination.
    stack_.push_back(cur_);
}

void TRtfParser::CloseGroup()
{
    ucSkip_ = 0;
    ignorable_ = false;
    if (overflowDepth_ > 0) {
        --overflowDepth_;
        return;
    }
    if (stack_.empty()) {
        unbalanced_ = true;
        return;
    }
    // Must be read before cur_ is replaced, as it tells what kind of group is ending.
    const TDest leaving = cur_.dest;
    // The last font entry may end with its group instead of a ';'. If the ';' was there,
    // CommitFont finds nothing pending and returns.
    if (leaving == TDest::FontTable)
        CommitFont();
    cur_ = std::move(stack_.back());
    stack_.pop_back();
    // Groups nested in a picture share its destination, so the picture is complete only when the
    // outer state is something else. The outer state is restored first because FinishPicture
    // places the picture by its destination and format.
    if (leaving == TDest::Picture && cur_.dest != TDest::Picture)
        FinishPicture();
}

// Uses up one fallback token and tells the caller to drop what it has just read. A plain byte, a
// \'xx, a symbol or a word counts as one each.
bool TRtfParser::ConsumeUnicodeSkip()
{
    if (ucSkip_ <= 0)
        return false;
    --ucSkip_;
    return true;
}

void TRtfParser::ControlWord()
{
    const std::size_t start = pos_;
    while (!AtEnd() && IsLetter(data_[pos_]))
        ++pos_;
    // Words longer than any the format defines are consumed but match nothing.
    std::string_view name(reinterpret_cast<const char*>(data_.data()) + start, pos_ - start);
    bool hasParam = false;
    bool negative = false;
    std::int64_t value = 0;
    // A '-' belongs to the word only if a digit follows; in "\b-x" the word is b and "-x" is text.
    if (!AtEnd() && data_[pos_] == '-' && pos_ + 1 < data_.size() && IsDigit(data_[pos_ + 1])) {
        negative = true;
        ++pos_;
    }
    while (!AtEnd() && IsDigit(data_[pos_])) {
        hasParam = true;
        // The last step can reach at most 21474836469, which fits in 64 bits; the min below then
        // brings it down to 2147483647, which can also be negated as an int.
        if (value < 0x7FFFFFFF)  // clamped, so that a run of digits cannot overflow
            value = value * 10 + (data_[pos_] - '0');
        ++pos_;
    }
    value = std::min<std::int64_t>(value, 0x7FFFFFFF);
    // One space after a control word is its delimiter and not text. A second space is text.
    if (!AtEnd() && data_[pos_] == ' ')
        ++pos_;
    if (overflowDepth_ > 0)
        return;
    const int param = static_cast<int>(negative ? -value : value);
    if (name == "bin") {
        // Binary data: its bytes are never control words, whatever they hold.
        const std::size_t count = hasParam && param > 0 ? static_cast<std::size_t>(param) : 0;
        // The count comes from the file and may exceed what is left, so it is cut to the remaining
        // input.
        const std::size_t take = std::min(count, data_.size() - pos_);
        if (cur_.dest == TDest::Picture && !pictureTooLarge_) {
            if (picture_.data.size() + take > RtfMaxPicture)
                pictureTooLarge_ = true;
            else
                picture_.data.insert(picture_.data.end(), data_.begin() + pos_, data_.begin() + pos_ + take);
        }
        // The bytes are stepped over in every destination, since a brace or backslash among them
        // would otherwise be read as a token.
        pos_ += take;
        ucSkip_ = 0;
        return;
    }
    if (name.size() > 32)
        name = {};
    Word(name, hasParam, param);
}

void TRtfParser::ControlSymbol(std::uint8_t c)
{
    if (overflowDepth_ > 0) {
        if (c == '\'' && pos_ + 2 <= data_.size())
            pos_ += 2;
        return;
    }
    switch (c) {
    // Only sets a flag, which the next control word or text byte acts on. It returns before the
    // fallback check, so \* does not use up a skip.
    case '*': ignorable_ = true; return;
    case '\'': {
        int value = -1;
        if (pos_ + 2 <= data_.size()) {
            const int hi = HexValue(data_[pos_]), lo = HexValue(data_[pos_ + 1]);
            // \'e9 gives 14 * 16 + 9 = 233. If either digit is bad, pos_ stays put and the
            // characters are read again as ordinary input.
            if (hi >= 0 && lo >= 0) {
                value = hi * 16 + lo;
                pos_ += 2;
            }
        }
        // The skip is tried first, so a malformed \' still counts as one fallback token.
        if (ConsumeUnicodeSkip() || value < 0)
            return;
        Byte(static_cast<std::uint8_t>(value));
        return;
    }
    // A backslash before a line end means \par. Going through Word applies the same destination
    // and fallback rules.
    case '\r':
    case '\n': Word("par", false, 0); return;
    default: break;
    }
    if (ConsumeUnicodeSkip())
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}': Byte(c); break;
    case '~': Char(u'\u00A0'); break;
    case '_': Char(u'\u2011'); break;
    case '-': break;  // optional hyphen: shown only where a line breaks, which we leave to layout
    default: break;   // \: \| and the rest mark index entries or formulas
    }
}

// Returns -1 for a number not in the table read so far, which makes CurrentCodePage use the
// default font.
int TRtfParser::FontIndex(int number) const
{
    const auto it = fontByNumber_.find(number);
    return it == fontByNumber_.end() ? -1 : it->second;
}

// Tries the font of the text, or the default font if none is set, and falls back to the document's
// code page when that font gives 0. With \fcharset238 the answer is 1250; with \fcharset1 it is
// the document's own page. The -1 of symbol fonts is passed through.
int TRtfParser::CurrentCodePage() const
{
    int font = cur_.fmt.font >= 0 ? cur_.fmt.font : doc_.defaultFont;
    if (font >= 0 && font < static_cast<int>(doc_.fonts.size()) && doc_.fonts[font].codePage != 0)
        return doc_.fonts[font].codePage;
    return doc_.codePage;
}

void TRtfParser::Word(std::string_view name, bool hasParam, int param)
{
    const bool wasIgnorable = ignorable_;
    ignorable_ = false;
    const auto& table = WordTable();
    const auto it = table.find(name);
    if (it == table.end()) {
        // An unknown destination after \* is skipped with its group; an unknown word is ignored.
        if (wasIgnorable)
            cur_.dest = TDest::Skip;
        else if (ConsumeUnicodeSkip())
            return;
        return;
    }
    const TWord word = it->second.word;
    if (word == TWord::ShapePicture) {  // pictures Word marks \* for readers older than us
        // Sets the destination to Text so that the \pict inside is accepted, but leaves an
        // enclosing skipped group skipped.
        if (cur_.dest != TDest::Skip)
            cur_.dest = TDest::Text;
        return;
    }
    // After \* even a known word skips its group. Only \pict, and \shppict above, are read in
    // spite of it.
    if (wasIgnorable && word != TWord::Picture) {
        cur_.dest = TDest::Skip;
        return;
    }
    // Nothing inside a skipped group can switch its destination back; only its closing brace does,
    // by restoring the outer state.
    if (cur_.dest == TDest::Skip)
        return;
    if (word != TWord::Unicode && ConsumeUnicodeSkip())
        return;
    // A toggle word without a number turns its attribute on: \b and \b1 set bold, \b0 clears it.
    const bool on = !hasParam || param != 0;
    TRtfCharFormat& f = cur_.fmt;
    TParProps& p = cur_.par;
    const bool inPicture = cur_.dest == TDest::Picture;
    switch (word) {
    case TWord::Par:
        if (cur_.dest != TDest::Text)
            break;
        // A paragraph mark inside a table cell is usually the cell's last: it waits, so that
        // the cells of a row share one line unless more text follows in the same cell.
        if (cur_.par.inTable) {
            // An earlier held-back \par was not the cell's last after all, so it takes effect now.
            // "a\par\par b" in a cell ends a, then an empty paragraph, and b begins the next.
            FlushCellBreak();
            cellBreakPending_ = true;
        } else {
            EndParagraph();
        }
        break;
    case TWord::Sect:
    case TWord::Page:
        if (cur_.dest == TDest::Text) {
            // This break takes the place of a held-back \par; carrying out both would add an empty
            // paragraph.
            cellBreakPending_ = false;
            EndParagraph();
        }
        break;
    case TWord::Row:
        if (cur_.dest == TDest::Text) {
            cellBreakPending_ = false;
            std::vector<TRtfRun>& runs = doc_.paragraphs.back().runs;
            // Each \cell wrote a tab after its text, so the row ends in one too many: "a\cell
            // b\cell\row" has built "a\tb\t" and becomes "a\tb". Picture runs hold no text and are
            // left alone.
            if (!runs.empty() && runs.back().picture < 0 && !runs.back().text.empty() &&
                runs.back().text.back() == u'\t') {
                runs.back().text.pop_back();
                if (runs.back().text.empty())
                    runs.pop_back();
            }
            EndParagraph();
        }
        break;
    case TWord::InTable: p.inTable = true; break;
    case TWord::Line: Char(u'\u2028'); break;
    case TWord::Tab: Char(u'\t'); break;
    case TWord::Cell:
        // The held-back \par was the cell's last and is dropped. This must come before Char, which
        // would otherwise carry it out and split the row.
        cellBreakPending_ = false;
        Char(u'\t');
        break;
    case TWord::Char: Char(it->second.ch); break;
    case TWord::Pard: p = TParProps{}; break;
    case TWord::Plain: f = TRtfCharFormat{}; break;
    case TWord::Bold: f.bold = on; break;
    case TWord::Italic: f.italic = on; break;
    case TWord::Underline: f.underline = on; break;
    case TWord::UnderlineNone: f.underline = false; break;
    case TWord::Strike: f.strike = on; break;
    case TWord::Hidden: f.hidden = on; break;
    case TWord::Super: f.script = TRtfScript::Super; break;
    case TWord::Sub: f.script = TRtfScript::Sub; break;
    case TWord::NoSuperSub: f.script = TRtfScript::Normal; break;
    case TWord::Up: f.script = on ? TRtfScript::Super : TRtfScript::Normal; break;
    case TWord::Down: f.script = on ? TRtfScript::Sub : TRtfScript::Normal; break;
    case TWord::FontSize:
        // The lower bound of 2 makes \fs0 one point. The upper bound keeps the size, once turned
        // into twips, within RtfMaxPageTwips. Without a number, 24 half points give 12 points.
        f.halfPoints = hasParam ? std::clamp(param, 2, RtfMaxPageTwips / kTwipsPerHalfPoint) : 24;
        break;
    case TWord::Font:
        // In the font table \fN opens a new entry, after storing one that had no ';'. Anywhere
        // else it selects a font by number.
        if (cur_.dest == TDest::FontTable) {
            CommitFont();
            fontPending_ = true;
            fontNumber_ = param;
            font_ = TRtfFont{};
            fontName_.clear();
        } else {
            f.font = FontIndex(param);
        }
        break;
    // Negative numbers become 0. The index is not compared with the size of doc_.colors, so code
    // that uses it has to check the range.
    case TWord::ForeColor: f.foreground = std::max(param, 0); break;
    case TWord::BackColor: f.background = std::max(param, 0); break;
    case TWord::AlignLeft: p.align = TRtfAlign::Left; break;
    case TWord::AlignCenter: p.align = TRtfAlign::Center; break;
    case TWord::AlignRight: p.align = TRtfAlign::Right; break;
    case TWord::AlignJustify: p.align = TRtfAlign::Justify; break;
    case TWord::LeftIndent: p.left = RtfPageMeasure(param); break;
    case TWord::RightIndent: p.right = RtfPageMeasure(param); break;
    case TWord::FirstIndent: p.first = RtfPageMeasure(param); break;
    case TWord::SpaceBefore: p.before = RtfPageMeasure(param); break;
    case TWord::SpaceAfter: p.after = RtfPageMeasure(param); break;
    case TWord::TabStop:
        // Further stops are ignored. The list is part of the state copied at each '{', so its
        // length matters for every nested group.
        if (p.tabs.size() < 256)
            p.tabs.push_back(RtfPageMeasure(param));
        break;
    case TWord::Unicode: {
        if (cur_.dest == TDest::Picture)
            break;
        const int v = param < 0 ? param + 65536 : param;
        Char(v >= 0 && v <= 0xFFFF ? static_cast<char16_t>(v) : u'\uFFFD');
        // Set even when Char dropped the character as hidden, so that its fallback does not show
        // up as text instead.
        ucSkip_ = cur_.uc;
        break;
    }
    case TWord::UnicodeSkip: cur_.uc = std::clamp(param, 0, 16); break;
    case TWord::Bin: break;  // handled in ControlWord
    case TWord::Ansi: doc_.codePage = 1252; break;
    case TWord::Mac: doc_.codePage = 10000; break;
    case TWord::Pc: doc_.codePage = 437; break;
    case TWord::Pca: doc_.codePage = 850; break;
    case TWord::AnsiCodePage:
        if (hasParam && param > 0)
            doc_.codePage = param;
        break;
    case TWord::DefaultFont:
        deffNumber_ = param;
        hasDeff_ = true;
        break;
    case TWord::FontTable: cur_.dest = TDest::FontTable; break;
    case TWord::ColorTable:
        cur_.dest = TDest::ColorTable;
        color_ = TRtfColor{};
        break;
    case TWord::Red:
        if (cur_.dest == TDest::ColorTable) {
            color_.red = static_cast<std::uint8_t>(std::clamp(param, 0, 255));
            // An entry that names none of the three components keeps the isAuto it started with.
            color_.isAuto = false;
        }
        break;
    case TWord::Green:
        if (cur_.dest == TDest::ColorTable) {
            color_.green = static_cast<std::uint8_t>(std::clamp(param, 0, 255));
            color_.isAuto = false;
        }
        break;
    case TWord::Blue:
        if (cur_.dest == TDest::ColorTable) {
            color_.blue = static_cast<std::uint8_t>(std::clamp(param, 0, 255));
            color_.isAuto = false;
        }
        break;
    case TWord::Charset:
        if (cur_.dest == TDest::FontTable) {
            // \fcharset and \cpg both set the code page of the entry, and the later one wins.
            font_.charset = param;
            font_.codePage = RtfCharsetCodePage(param);
        }
        break;
    case TWord::CodePage:
        if (cur_.dest == TDest::FontTable && param > 0)
            font_.codePage = param;
        break;
    case TWord::Picture:
        // An object's own picture is ignored until \result has set the destination to Text.
        if (cur_.dest == TDest::Text || cur_.dest == TDest::Picture) {
            cur_.dest = TDest::Picture;
            // A picture that was refused leaves its data and flags behind, so everything is
            // cleared before the next.
            picture_ = TRtfPicture{};
            nibble_ = -1;
            pictureTooLarge_ = false;
        }
        break;
    case TWord::PngBlip:
        if (inPicture)
            picture_.kind = TRtfPictureKind::Png;
        break;
    case TWord::JpegBlip:
        if (inPicture)
            picture_.kind = TRtfPictureKind::Jpeg;
        break;
    case TWord::WmfBlip:
        if (inPicture)
            picture_.kind = TRtfPictureKind::Wmf;
        break;
    case TWord::EmfBlip:
        if (inPicture)
            picture_.kind = TRtfPictureKind::Emf;
        break;
    case TWord::DibBlip:
        if (inPicture)
            picture_.kind = TRtfPictureKind::Dib;
        break;
    case TWord::BitmapBlip:
        if (inPicture)
            picture_.kind = TRtfPictureKind::Bitmap;
        break;
    case TWord::PicW:
        // The sizes and scales are stored as read; a word without a number stores 0, and negative
        // values are kept.
        if (inPicture)
            picture_.picWidth = param;
        break;
    case TWord::PicH:
        if (inPicture)
            picture_.picHeight = param;
        break;
    case TWord::PicWGoal:
        if (inPicture)
            picture_.widthTwips = param;
        break;
    case TWord::PicHGoal:
        if (inPicture)
            picture_.heightTwips = param;
        break;
    case TWord::PicScaleX:
        if (inPicture)
            picture_.scaleX = param;
        break;
    case TWord::PicScaleY:
        if (inPicture)
            picture_.scaleY = param;
        break;
    case TWord::SkipDest: cur_.dest = TDest::Skip; break;
    case TWord::ObjectDest: cur_.dest = TDest::Object; break;
    case TWord::ResultDest:
        // Holds for the \result group only; its closing brace restores Object, and text is dropped
        // again.
        if (cur_.dest == TDest::Object)
            cur_.dest = TDest::Text;
        break;
    case TWord::ShapePicture: break;
    }
}

void TRtfParser::Byte(std::uint8_t b)
{
    switch (cur_.dest) {
    case TDest::Skip:
    case TDest::Object: return;
    case TDest::Picture: {
        // Blanks and other bytes between the digits are ignored, so a picture's hex may be laid
        // out freely.
        const int v = HexValue(b);
        if (v < 0 || pictureTooLarge_)
            return;
        if (nibble_ < 0) {
            nibble_ = v;
            return;
        }
        if (picture_.data.size() >= RtfMaxPicture) {
            pictureTooLarge_ = true;
            return;
        }
        // The digits "4D" arrive as two calls: the first stores 4 in nibble_, the second adds 4 *
        // 16 + 13 = 77.
        picture_.data.push_back(static_cast<std::uint8_t>(nibble_ * 16 + v));
        nibble_ = -1;
        return;
    }
    case TDest::ColorTable:
        // Only the ';' counts here, as the components come in as control words.
        if (b == ';') {
            CommitColor();
        }
        return;
    case TDest::FontTable:
        if (b == ';') {
            CommitFont();
            return;
        }
        // Text outside an entry is ignored and names stop at 256 characters. High bytes are read
        // as code page 1252 whatever the entry's charset.
        if (fontPending_ && fontName_.size() < 256)
            fontName_ += b < 0x80 ? char16_t(b) : Cp1252ToUnicode(b);
        return;
    case TDest::Text: break;
    }
    // Raw tabs are sent straight to Char by Read, so the tab let through here is one written as
    // \'09.
    if (b < 0x20 && b != '\t')
        return;  // stray control bytes carry no text
    if (b < 0x80) {
        Char(char16_t(b));
        return;
    }
    const int codePage = CurrentCodePage();
    switch (codePage) {
    case 1252: Char(Cp1252ToUnicode(b)); return;
    case 437: Char(Cp437ToUnicode(b)); return;
    case -1: Char(b == 0xB7 ? u'\u2022' : Cp1252ToUnicode(b)); return;  // symbol font bullet
    default:
        // The decoder is optional, gets one byte at a time and returns 0 for what it cannot map.
        // In either case the byte is read as 1252, and codePageSupported stays false for the whole
        // document.
        if (decoder_) {
            if (const char16_t c = decoder_(codePage, b); c != 0) {
                Char(c);
                return;
            }
        }
        doc_.codePageSupported = false;
        Char(Cp1252ToUnicode(b));
        return;
    }
}

void TRtfParser::Char(char16_t c)
{
    if (cur_.dest == TDest::FontTable) {
        if (fontPending_ && fontName_.size() < 256)
            fontName_ += c;
        return;
    }
    if (cur_.dest != TDest::Text || cur_.fmt.hidden)
        return;
    // Must come before the reference below is taken: ending a paragraph adds a new one, so an
    // earlier reference would point at the wrong paragraph or at moved storage.
    FlushCellBreak();
    std::vector<TRtfRun>& runs = doc_.paragraphs.back().runs;
    // Once the runs are used up, text joins the last run and takes on its format, so it is kept at
    // the price of its own formatting. The first run of a paragraph is made regardless.
    const bool budgetLeft = runCount_ < RtfMaxRuns;
    if (runs.empty() || (budgetLeft && (runs.back().picture >= 0 || !(runs.back().format == cur_.fmt)))) {
        CloseLastRun();
        runs.emplace_back();
        runs.back().format = cur_.fmt;
        ++runCount_;
    }
    if (runs.back().picture >= 0)
        return;  // out of runs, and the last one is a picture: the text has nowhere to go
    runs.back().text += c;
}

void TRtfParser::FlushCellBreak()
{
    if (cellBreakPending_) {
        // Cleared before the call because, at the paragraph limit, EndParagraph calls Char, which
        // calls this method again; with the flag still set the two would recurse without end.
        cellBreakPending_ = false;
        EndParagraph();
    }
}

void TRtfParser::EndParagraph()
{
    // At the limit a line separator stands for the break, and the text goes on in the last
    // paragraph. The destination is set to Text for this call because Char drops characters
    // elsewhere.
    if (doc_.paragraphs.size() >= RtfMaxParagraphs) {
        const TDest dest = cur_.dest;
        cur_.dest = TDest::Text;
        Char(u'\u2028');
        cur_.dest = dest;
        return;
    }
    // The settings in force at the end of a paragraph apply to all of it: "abc\qc\par" is centred.
    SetParagraphProps(doc_.paragraphs.back());
    CloseLastRun();
    doc_.paragraphs.emplace_back();
}

void TRtfParser::CloseLastRun()
{
    std::vector<TRtfRun>& runs = doc_.paragraphs.back().runs;
    // Call this only when the run will get no more text. A high surrogate at its end would be
    // replaced before its partner arrives.
    if (!runs.empty())
        RepairSurrogates(runs.back().text);
}

void TRtfParser::SetParagraphProps(TRtfParagraph& p)
{
    p.align = cur_.par.align;
    p.leftTwips = cur_.par.left;
    p.rightTwips = cur_.par.right;
    p.firstTwips = cur_.par.first;
    p.spaceBeforeTwips = cur_.par.before;
    p.spaceAfterTwips = cur_.par.after;
    // If this list would pass the total, the paragraph goes without these tab stops but keeps its
    // other settings. Without the total, many short paragraphs repeating a long list would use far
    // more memory than the input.
    if (tabStopsKept_ + cur_.par.tabs.size() <= RtfMaxTabStops) {
        p.tabsTwips = cur_.par.tabs;
        tabStopsKept_ += cur_.par.tabs.size();
    }
}

void TRtfParser::FinishPicture()
{
    // cur_ is already the state around the picture, so a picture in hidden text or outside the
    // body is dropped here, along with empty ones and those beyond a limit.
    if (pictureTooLarge_ || picture_.data.empty() || picturesTotal_ + picture_.data.size() > RtfMaxPictures ||
        doc_.pictures.size() >= RtfMaxPictureCount || runCount_ >= RtfMaxRuns || cur_.dest != TDest::Text ||
        cur_.fmt.hidden)
        return;
    // A picture is content of its cell just as text is, so a held-back \par takes effect before
    // it.
    FlushCellBreak();
    CloseLastRun();
    // The size has to be added before the data is moved away on the next line.
    picturesTotal_ += picture_.data.size();
    doc_.pictures.push_back(std::move(picture_));
    picture_ = TRtfPicture{};
    TRtfRun run;
    run.format = cur_.fmt;
    run.picture = static_cast<int>(doc_.pictures.size()) - 1;
    doc_.paragraphs.back().runs.push_back(std::move(run));
    ++runCount_;
}

void TRtfParser::CommitFont()
{
    if (!fontPending_)
        return;
    fontPending_ = false;
    // Trailing blanks are part of no font name.
    while (!fontName_.empty() && fontName_.back() == u' ')
        fontName_.pop_back();
    font_.name = Utf16ToUtf8(fontName_);
    // The index is taken before the push, so it is that of the new entry. If a number is defined
    // twice, later text uses the second font, and the first stays in the list.
    fontByNumber_[fontNumber_] = static_cast<int>(doc_.fonts.size());
    doc_.fonts.push_back(font_);
    // Kept in step with doc_.fonts: the same index gives a font and its number.
    doc_.fontNumbers.push_back(fontNumber_);
    if (hasDeff_ && deffNumber_ == fontNumber_)
        doc_.defaultFont = static_cast<int>(doc_.fonts.size()) - 1;
}

// The position in the list is the colour number. "{\colortbl;\red255\green0\blue0;}" stores two
// entries, number 0 without components and number 1 red.
void TRtfParser::CommitColor()
{
    doc_.colors.push_back(color_);
    // Reset so that a component left out of the next entry is not carried over from this one.
    color_ = TRtfColor{};
}

std::u16string TRtfDocument::PlainText() const
{
    std::u16string out;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        // The line end goes between paragraphs, so there is none after the last.
        if (i > 0)
            out += u'\n';
        for (const TRtfRun& r : paragraphs[i].runs)
            out += r.picture >= 0 ? std::u16string(1, u'\uFFFC') : r.text;
    }
    return out;
}

bool SniffRtf(std::span<const std::uint8_t> data)
{
    std::size_t i = 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    static constexpr std::string_view magic = "{\\rtf";
    // The loop stops at the end of the data at the latest, so the subtraction cannot wrap around,
    // even for empty input.
    if (data.size() - i < magic.size())
        return false;
    return std::equal(magic.begin(), magic.end(), data.begin() + i);
}

TRtfCode ReadRtf(std::span<const std::uint8_t> data, TRtfDocument& doc, TRtfCodePageDecoder decoder)
{
    // Cleared before the checks, so a refused input leaves an empty document and not the previous
    // contents.
    doc = TRtfDocument{};
    if (data.size() > RtfMaxInput)
        return TRtfCode::TooLarge;
    if (!SniffRtf(data))
        return TRtfCode::NotRtf;
    TRtfParser parser(data, doc, decoder);
    // The limit covers the whole input, so this single call reads to the end and finishes the
    // document.
    parser.Read(data.size());
    return parser.Result();
}

// Only checks the input and sets up the parser; the reading happens in Read. Data and doc are used
// by the later calls, so they must outlive the reader. On refusal code_ is set and parser_ stays
// null.
TRtfReader::TRtfReader(std::span<const std::uint8_t> data, TRtfDocument& doc, TRtfCodePageDecoder decoder)
{
    doc = TRtfDocument{};
    if (data.size() > RtfMaxInput || !SniffRtf(data)) {
        code_ = data.size() > RtfMaxInput ? TRtfCode::TooLarge : TRtfCode::NotRtf;
        return;
    }
    parser_ = std::make_unique<TRtfParser>(data, doc, decoder);
}

// Defined here, where TRtfParser is a complete type, because deleting the parser needs that.
TRtfReader::~TRtfReader() = default;

bool TRtfReader::Read(std::size_t maxBytes)
{
    // Refused input counts as done at once, so a loop that calls Read until it returns true ends
    // in that case too.
    if (!parser_ || parser_->Done())
        return true;
    // At least one byte is asked for: with 0 the parser would stop where it stands, and such a
    // loop would not end.
    if (parser_->Read(std::max<std::size_t>(maxBytes, 1)))
        code_ = parser_->Result();
    return parser_->Done();
}

std::size_t TRtfReader::FinishedParagraphs() const
{
    return parser_ ? parser_->FinishedParagraphs() : 0;
}

// Maps the N of \fcharsetN to a code page, for example 238 to 1250. 0 means no page of its own, so
// that CurrentCodePage uses the document's, and is also the answer for unknown numbers. -1 is not
// a code page but the mark by which Byte knows a symbol font.
int RtfCharsetCodePage(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 1: return 0;
    case 2: return -1;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}
