#include "MailEncoders.h"

#include "MailEncoders_p.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

using TWide = unsigned __int128;  // done × 100 cannot overflow it for any 64-bit size

// Six-bit values of whole triples, from the front, as characters of table; count characters.
void PutSextets(const std::uint8_t* bytes, std::size_t characters, std::string_view table, char* out)
{
    for (std::size_t i = 0; i < characters; i += 4, bytes += 3) {
        const std::uint32_t v = (std::uint32_t{bytes[0]} << 16) | (std::uint32_t{bytes[1]} << 8) | bytes[2];
        out[i] = table[(v >> 18) & 63];
        out[i + 1] = table[(v >> 12) & 63];
        out[i + 2] = table[(v >> 6) & 63];
        out[i + 3] = table[v & 63];
    }
}

enum class TSextetTable { Base64, Uu };

#if defined(__x86_64__) || defined(__i386__)
// Four triples at a time with SSSE3: the twelve bytes are spread so that each 32-bit lane holds
// one triple's four six-bit values, which then become characters by arithmetic instead of four
// table look-ups. Every x86-64 processor of the last fifteen years has SSSE3; the others take
// the plain loop. Reads 16 bytes from bytes for each 12 it encodes.
__attribute__((target("ssse3"))) void PutFullSextetsSsse3(const std::uint8_t* bytes, std::size_t blocks,
                                                          TSextetTable table, char* out)
{
    const __m128i spread = _mm_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1);
    for (std::size_t b = 0; b < blocks; ++b, bytes += 12, out += 16) {
        const __m128i in = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), spread);
        const __m128i high = _mm_mulhi_epu16(_mm_and_si128(in, _mm_set1_epi32(0x0fc0fc00)), _mm_set1_epi32(0x04000040));
        const __m128i low = _mm_mullo_epi16(_mm_and_si128(in, _mm_set1_epi32(0x003f03f0)), _mm_set1_epi32(0x01000010));
        const __m128i values = _mm_or_si128(high, low);
        __m128i chars;
        if (table == TSextetTable::Uu) {
            // 32 + v, and the backtick (96) for 0.
            const __m128i zero = _mm_cmpeq_epi8(values, _mm_setzero_si128());
            chars = _mm_add_epi8(_mm_add_epi8(values, _mm_set1_epi8(32)), _mm_and_si128(zero, _mm_set1_epi8(64)));
        } else {
            // The distance from v to its character, by range: A-Z, a-z, 0-9, "+", "/".
            __m128i range = _mm_subs_epu8(values, _mm_set1_epi8(51));
            const __m128i upper = _mm_cmpgt_epi8(_mm_set1_epi8(26), values);
            range = _mm_or_si128(range, _mm_and_si128(upper, _mm_set1_epi8(13)));
            const __m128i offsets =
                _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                              '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
            chars = _mm_add_epi8(_mm_shuffle_epi8(offsets, range), values);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chars);
    }
}

bool HasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

// The characters of a whole group of groupBytes (a multiple of 3) into out, exactly
// groupBytes / 3 * 4 of them. bytes has 16 bytes of room past the group's start for every 12.
void PutFullGroup(const std::uint8_t* bytes, std::size_t groupBytes, TSextetTable table, char* out)
{
    const std::string_view characters = table == TSextetTable::Uu ? TUUCode::Table : TBase64::Table;
    std::size_t done = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (HasSsse3()) {
        // The last load of 16 bytes must stay inside the group.
        const std::size_t blocks = (groupBytes - 4) / 12;
        PutFullSextetsSsse3(bytes, blocks, table, out);
        done = blocks * 12;
    }
#endif
    PutSextets(bytes + done, (groupBytes - done) / 3 * 4, characters, out + done / 3 * 4);
}

// Where the percentage of done out of total can first differ from percent, done counting up:
// a conservative bound (the rounding to the nearest counts from the half below), so that the
// percentage is computed again only when it may have changed, not after every group.
std::int64_t NextPercentStep(int percent, std::int64_t total, bool nearest)
{
    if (percent >= 100 || total <= 0)
        return INT64_MAX;
    const TWide from = nearest ? TWide(2 * percent + 1) * TWide(total) : TWide(percent + 1) * TWide(total) * 2;
    return static_cast<std::int64_t>((from + 199) / 200);
}

// The shared loop of the two group encoders: a group a line, progress after each, the message
// pump after each, and the closing steps also when a read throws. The lines go into one block
// of exactly the size the stream's length gives.
template <class TEncoder>
void EncodeGroups(TEncoder& encoder, const TByteSource& stream, TMailLines& output,
                  int (*percent)(std::int64_t, std::int64_t), bool nearest)
{
    constexpr std::size_t group = TEncoder::kGroupBytes;
    constexpr std::size_t fullLine = TEncoder::kFullLineLength;
    constexpr TSextetTable table = std::is_same_v<TEncoder, TUUCode> ? TSextetTable::Uu : TSextetTable::Base64;
    if (encoder.OnStart)
        encoder.OnStart();
    output.clear();
    encoder.Progress = 0;
    encoder.Canceled = false;
    const auto finish = [&] {
        encoder.Progress = 100;
        if (encoder.OnProgress)
            encoder.OnProgress();
        if (encoder.Canceled)
            output.clear();
        if (encoder.OnEnd)
            encoder.OnEnd();
    };
    try {
        TMailSourceReader reader(stream);
        output.Reserve(TEncoder::EncodedBytes(stream.size));
        std::array<std::uint8_t, group + 16> bytes{};  // room for the wide loads and a last triple
        std::int64_t recount = 0;                      // where the percentage is next computed
        std::size_t n = 0;
        do {
            n = reader.Read(bytes.data(), group);
            if (n == group) {
                char* line = output.BeginLine(fullLine);
                if constexpr (table == TSextetTable::Uu) {
                    *line++ = TUUCode::Table[group];
                }
                PutFullGroup(bytes.data(), group, table, line);
                output.CommitLine(fullLine);
            } else {
                std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(n), bytes.end(), std::uint8_t{0});
                char line[TEncoder::kLineCapacity];
                output.push_back(std::string_view(line, TEncoder::EncodeGroupInto(bytes.data(), n, line)));
            }
            if (reader.BytesRead() >= recount || n < group) {
                encoder.Progress = percent(reader.BytesRead(), stream.size);
                recount = NextPercentStep(encoder.Progress, stream.size, nearest);
            }
            if (encoder.ProgressStep != 0 && encoder.Progress % encoder.ProgressStep == 0 && encoder.OnProgress)
                encoder.OnProgress();
            encoder.Pump();
        } while (n == group && !encoder.Canceled);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// Which bytes quoted-printable writes as =XX: the controls, "=" and everything from 128 up.
constexpr std::array<bool, 256> MakeEscapeTable()
{
    std::array<bool, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = b < 32 || b == '=' || b >= 128;
    return table;
}
constexpr std::array<bool, 256> kEscaped = MakeEscapeTable();

// What the wide escaper may read past a line's end and write past 3 bytes a byte of it.
constexpr std::size_t kEscapeSlack = 32;

// Escapes line into out (room for 3 bytes a byte + 1); with softBreak a "=" follows unescaped.
std::size_t EscapeInto(std::string_view line, bool softBreak, char* out)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    char* p = out;
    // Without a branch a byte: both forms are written, the pointer moves by the one taken.
    const auto put = [&p](char c) {
        const auto b = static_cast<std::uint8_t>(c);
        const bool escaped = kEscaped[b];
        p[0] = escaped ? '=' : c;
        p[1] = kHex[b >> 4];
        p[2] = kHex[b & 15];
        p += escaped ? 3 : 1;
    };
    // Eight bytes at a time: a block is copied whole and the pointer moves to its first byte
    // that needs an escape (the lowest flag of each test below is exact, and the lowest byte comes first on this
    // little-endian machine), so text with few
    // escapes costs little more than a copy. out has room for three bytes a byte, so a block
    // written past the escape stays inside it.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    std::size_t i = 0;
    while (i + 8 <= line.size()) {
        std::uint64_t x = 0;
        std::memcpy(&x, line.data() + i, 8);
        const std::uint64_t below32 = (x - kOnes * 32) & ~x;  // a byte below 32
        const std::uint64_t eq = x ^ (kOnes * '=');
        const std::uint64_t isEquals = (eq - kOnes) & ~eq;  // a byte that is "="
        const std::uint64_t flags = (x | below32 | isEquals) & kHigh;
        std::memcpy(p, line.data() + i, 8);
        if (flags == 0) {
            p += 8;
            i += 8;
            continue;
        }
        const auto clean = static_cast<std::size_t>(std::countr_zero(flags)) / 8;
        p += clean;
        put(line[i + clean]);
        i += clean + 1;
    }
    for (; i < line.size(); ++i)
        put(line[i]);
    if (softBreak)
        *p++ = '=';
    return static_cast<std::size_t>(p - out);
}

#if defined(__SSE2__)
// The same, sixteen bytes at a time, for a line that may be read kEscapeSlack bytes past its
// end into an out that has kEscapeSlack bytes of room past 3 bytes a byte + 1. Each block is
// tested at once; its clean runs are copied whole between the escapes it holds, so text with
// many escapes (every accented letter of Latin-1 text) costs a few instructions an escape.
// Each byte's escape, "=" and two hexadecimal digits, as the first three bytes of four.
constexpr std::array<std::array<char, 4>, 256> MakeEscapes()
{
    constexpr char hex[] = "0123456789ABCDEF";
    std::array<std::array<char, 4>, 256> escapes{};
    for (int b = 0; b < 256; ++b)
        escapes[b] = {'=', hex[b >> 4], hex[b & 15], 0};
    return escapes;
}
constexpr std::array<std::array<char, 4>, 256> kEscapes = MakeEscapes();

std::size_t EscapeIntoPadded(std::string_view line, bool softBreak, char* out)
{
    const char* s = line.data();
    const std::size_t n = line.size();
    char* p = out;
    const __m128i space = _mm_set1_epi8(32);
    const __m128i equals = _mm_set1_epi8('=');
    for (std::size_t i = 0; i < n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // Below 32 as signed bytes: the controls and everything from 128 up.
        unsigned mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(x, space), _mm_cmpeq_epi8(x, equals))));
        const std::size_t take = std::min<std::size_t>(16, n - i);
        mask &= (1u << take) - 1;
        std::size_t from = 0;
        while (mask != 0) {
            const auto k = static_cast<std::size_t>(std::countr_zero(mask));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + from)));
            p += k - from;
            // Four bytes in one store; the fourth is overwritten by what follows.
            std::memcpy(p, kEscapes[static_cast<std::uint8_t>(s[i + k])].data(), 4);
            p += 3;
            from = k + 1;
            mask &= mask - 1;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + from)));
        p += take - from;
    }
    if (softBreak)
        *p++ = '=';
    return static_cast<std::size_t>(p - out);
}
#else
std::size_t EscapeIntoPadded(std::string_view line, bool softBreak, char* out)
{
    return EscapeInto(line, softBreak, out);
}
#endif

// The offset of the first CR or LF in text, or its length; text may be read 16 bytes past its
// end (the reader's slack).
std::size_t LineEndIn(std::string_view text)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (std::size_t i = 0; i < text.size(); i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const auto mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf))));
        if (mask != 0)
            return std::min(text.size(), i + static_cast<std::size_t>(std::countr_zero(mask)));
    }
    return text.size();
#else
    const std::size_t end = text.find_first_of("\r\n");
    return end == std::string_view::npos ? text.size() : end;
#endif
}

// The lines of one paragraph appended to lines; padded: the paragraph may be read kEscapeSlack
// bytes past its end.
void AppendParagraphLines(std::string_view paragraph, std::size_t width, TMailLines& lines, bool padded)
{
    if (width == 0)
        width = 1;  // every piece must take at least one byte
    const auto escape = [&](std::string_view piece, bool soft) {
        if (padded)
            lines.CommitLine(EscapeIntoPadded(piece, soft, lines.BeginLine(piece.size() * 3 + 1 + kEscapeSlack)));
        else
            lines.CommitLine(EscapeInto(piece, soft, lines.BeginLine(piece.size() * 3 + 1)));
    };
    std::size_t start = 0;
    for (;;) {
        const std::size_t left = paragraph.size() - start;
        if (left < width) {
            escape(paragraph.substr(start), false);
            return;
        }
        // The blank nearest to the width, offset width included (it is the first byte past
        // the piece), starts the next piece; without one the piece is cut hard.
        std::size_t piece = width;
        for (std::size_t k = width; k >= 1; --k) {
            if (start + k < paragraph.size() && paragraph[start + k] == ' ') {
                piece = k;
                break;
            }
        }
        escape(paragraph.substr(start, piece), true);
        start += piece;
    }
}

}  // namespace

int MailPercentDown(std::int64_t done, std::int64_t total)
{
    if (total <= 0)
        return 100;
    return static_cast<int>(TWide(done) * 100 / TWide(total));
}

int MailPercentNearest(std::int64_t done, std::int64_t total)
{
    if (total <= 0)
        return 100;
    const TWide scaled = TWide(done) * 100;
    TWide q = scaled / TWide(total);
    const TWide r2 = (scaled % TWide(total)) * 2;
    if (r2 > TWide(total) || (r2 == TWide(total) && (q & 1) != 0))
        ++q;
    return static_cast<int>(q);
}

std::size_t TUUCode::EncodeGroupInto(const std::uint8_t* group, std::size_t count, char* out)
{
    // The group is zero past count and has room for a whole last triple.
    const std::size_t characters = count == kGroupBytes ? 60 : count * 4 / 3 + 1;
    out[0] = Table[count & 63];
    PutSextets(group, (characters + 3) & ~std::size_t{3}, Table, out + 1);
    return 1 + characters;
}

std::string TUUCode::EncodeGroup(const std::uint8_t* group, std::size_t count) const
{
    char line[kLineCapacity];
    return std::string(line, EncodeGroupInto(group, count, line));
}

std::size_t TBase64::EncodeGroupInto(const std::uint8_t* group, std::size_t count, char* out)
{
    std::size_t characters = count * 4 / 3;
    if (count != kGroupBytes && count % 3 != 0)
        ++characters;
    const std::size_t padded = (characters + 3) & ~std::size_t{3};
    PutSextets(group, padded, Table, out);
    std::fill(out + characters, out + padded, '=');
    return padded;
}

std::string TBase64::EncodeGroup(const std::uint8_t* group, std::size_t count) const
{
    char line[kLineCapacity];
    return std::string(line, EncodeGroupInto(group, count, line));
}

std::size_t TUUCode::EncodedBytes(std::int64_t streamSize)
{
    const auto size = static_cast<std::size_t>(std::max<std::int64_t>(streamSize, 0));
    const std::size_t rest = size % kGroupBytes;
    return size / kGroupBytes * (kFullLineLength + 1) + (rest == 0 ? 2 : rest * 4 / 3 + 2) + 1;
}

std::size_t TBase64::EncodedBytes(std::int64_t streamSize)
{
    const auto size = static_cast<std::size_t>(std::max<std::int64_t>(streamSize, 0));
    const std::size_t rest = size % kGroupBytes;
    return size / kGroupBytes * (kFullLineLength + 1) + (rest + 2) / 3 * 4 + 1;
}

void TUUCode::Encode()
{
    EncodeGroups(*this, Stream, Output, &MailPercentDown, false);
}

void TBase64::Encode()
{
    EncodeGroups(*this, Stream, Output, &MailPercentNearest, true);
}

std::string TQuotedPrintable::EscapeLine(std::string_view line, bool softBreak)
{
    // Only a "=" that is really there is the soft break; any other last byte is text.
    const bool soft = softBreak && !line.empty() && line.back() == '=';
    std::string out(line.size() * 3 + 1, '\0');
    out.resize(EscapeInto(soft ? line.substr(0, line.size() - 1) : line, soft, out.data()));
    return out;
}

void TQuotedPrintable::AppendParagraph(std::string_view paragraph, std::size_t width, TMailLines& lines)
{
    AppendParagraphLines(paragraph, width, lines, false);
}

void TQuotedPrintable::BreakParagraph(std::string_view paragraph, std::size_t width, TMailLines& lines)
{
    lines.clear();
    AppendParagraph(paragraph, width, lines);
}

void TQuotedPrintable::Encode()
{
    // Byte by byte in effect: runs without a line end are taken at once from the read-ahead,
    // the pump counted once per byte all the same.
    TMailSourceReader reader(Stream);
    // The paragraph buffer, with room for the escaper's wide reads past its end.
    std::string paragraph;
    paragraph.reserve(kParagraphBytes + kEscapeSlack);
    if (Stream.size > 0 && Output.empty()) {
        // Room for three bytes a byte and the line ends: only the pages written are ever
        // touched, so the unused rest costs nothing, and the block never has to be copied.
        const auto size = static_cast<std::size_t>(Stream.size);
        Output.Reserve(size * 3 + size / 8 + 4096, size / 32);
    }
    static_assert(TMailSourceReader::kSlack >= kEscapeSlack);
    do {
        paragraph.clear();
        // A paragraph that lies whole in the read-ahead, with the byte after its line end, is
        // encoded where it lies; the others are gathered into the paragraph buffer.
        std::string_view inPlace;
        bool isInPlace = false;
        for (;;) {
            std::string_view ahead = reader.Available();
            if (ahead.empty()) {
                Pump();  // the read that found the end
                break;
            }
            std::size_t run = LineEndIn(ahead);
            if (paragraph.empty() && run < kParagraphBytes && run + 2 <= ahead.size()) {
                // Nothing below refills the read-ahead: the stream goes on past the line end.
                inPlace = ahead.substr(0, run);
                isInPlace = true;
                reader.Consume(run);
                Pump.Tick(run);
                reader.Consume(1);
                Pump();
                if (ahead[run] == '\r' && ahead[run + 1] == '\n') {
                    reader.Consume(1);
                    Pump();
                }
                break;
            }
            run = std::min(run, kParagraphBytes - paragraph.size());
            paragraph.append(ahead.substr(0, run));
            reader.Consume(run);
            Pump.Tick(run);
            if (reader.AtEnd())
                break;  // the stream's last byte was stored
            if (paragraph.size() == kParagraphBytes)
                throw EMIMEError();
            ahead = reader.Available();
            if (ahead[0] != '\r' && ahead[0] != '\n')
                continue;  // the run ended with the read-ahead
            const char end = ahead[0];
            reader.Consume(1);
            Pump();
            if (reader.AtEnd()) {
                paragraph += end;  // a line end that is the last byte stays
                break;
            }
            // CR LF is one line end; any other pair is two.
            if (end == '\r' && reader.Available()[0] == '\n') {
                reader.Consume(1);
                Pump();
            }
            break;
        }
        if (isInPlace) {
            AppendParagraphLines(inPlace, kWidth, Output, true);
        } else {
            const std::size_t length = paragraph.size();
            paragraph.resize(length + kEscapeSlack);
            AppendParagraphLines(std::string_view(paragraph).substr(0, length), kWidth, Output, true);
        }
    } while (!reader.AtEnd() && !Canceled);
}
