#include "MailEncoders.h"

#include "MailEncoders_p.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

using TWide = unsigned __int128;  // done × 100 cannot overflow it for any 64-bit size

// The shared loop of the two group encoders: a group a line, progress after each, the message
// pump after each, and the closing steps also when a read throws.
template <class TEncoder>
void EncodeGroups(TEncoder& encoder, const TByteSource& stream, TMailLines& output,
                  int (*percent)(std::int64_t, std::int64_t))
{
    constexpr std::size_t group = TEncoder::kGroupBytes;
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
        if (stream.size > 0) {
            const auto groups = static_cast<std::size_t>(stream.size) / group + 1;
            output.Reserve(groups * (TEncoder::kLineCapacity + 1), groups);
        }
        std::array<std::uint8_t, group + 3> bytes{};  // room for the zero bits of a last triple
        std::size_t n = 0;
        do {
            n = reader.Read(bytes.data(), group);
            if (n < group)
                std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(n), bytes.end(), std::uint8_t{0});
            char* line = output.BeginLine(TEncoder::kLineCapacity);
            output.CommitLine(TEncoder::EncodeGroupInto(bytes.data(), n, line));
            encoder.Progress = percent(reader.BytesRead(), stream.size);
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

// Which bytes quoted-printable writes as =XX: the controls, "=" and everything from 128 up.
constexpr std::array<bool, 256> MakeEscapeTable()
{
    std::array<bool, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = b < 32 || b == '=' || b >= 128;
    return table;
}
constexpr std::array<bool, 256> kEscaped = MakeEscapeTable();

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

void TUUCode::Encode()
{
    EncodeGroups(*this, Stream, Output, &MailPercentDown);
}

void TBase64::Encode()
{
    EncodeGroups(*this, Stream, Output, &MailPercentNearest);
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
    if (width == 0)
        width = 1;  // every piece must take at least one byte
    std::size_t start = 0;
    for (;;) {
        const std::size_t left = paragraph.size() - start;
        if (left < width) {
            const std::string_view piece = paragraph.substr(start);
            lines.CommitLine(EscapeInto(piece, false, lines.BeginLine(piece.size() * 3)));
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
        lines.CommitLine(EscapeInto(paragraph.substr(start, piece), true, lines.BeginLine(piece * 3 + 1)));
        start += piece;
    }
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
    std::string paragraph;
    paragraph.reserve(kParagraphBytes);
    if (Stream.size > 0 && Output.empty()) {
        // Room for three bytes a byte and the line ends: only the pages written are ever
        // touched, so the unused rest costs nothing, and the block never has to be copied.
        const auto size = static_cast<std::size_t>(Stream.size);
        Output.Reserve(size * 3 + size / 8 + 4096, size / 32);
    }
    do {
        paragraph.clear();
        for (;;) {
            std::string_view ahead = reader.Available();
            if (ahead.empty()) {
                Pump();  // the read that found the end
                break;
            }
            std::size_t run = ahead.size();
            if (const void* lf = std::memchr(ahead.data(), '\n', run))
                run = static_cast<std::size_t>(static_cast<const char*>(lf) - ahead.data());
            if (const void* cr = std::memchr(ahead.data(), '\r', run))
                run = static_cast<std::size_t>(static_cast<const char*>(cr) - ahead.data());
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
        AppendParagraph(paragraph, kWidth, Output);
    } while (!reader.AtEnd() && !Canceled);
}
