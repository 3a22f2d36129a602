#include "MailEncoders.h"

#include "MailEncoders_p.h"

#include <algorithm>
#include <array>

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
        std::array<std::uint8_t, group + 3> bytes{};  // room for the zero bits of a last triple
        std::size_t n = 0;
        do {
            bytes.fill(0);
            n = reader.Read(bytes.data(), group);
            output.push_back(encoder.EncodeGroup(bytes.data(), n));
            encoder.Progress = percent(reader.BytesRead(), stream.size);
            if (encoder.ProgressStep != 0 && encoder.Progress % encoder.ProgressStep == 0 && encoder.OnProgress)
                encoder.OnProgress();
            if (encoder.Pump)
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

std::string TUUCode::EncodeGroup(const std::uint8_t* group, std::size_t count) const
{
    // The caller's group is zero past count and has room for a whole last triple.
    const std::size_t characters = count == kGroupBytes ? 60 : count * 4 / 3 + 1;
    std::string line(1 + ((characters + 3) & ~std::size_t{3}), '\0');
    line[0] = Table[count & 63];
    PutSextets(group, line.size() - 1, Table, line.data() + 1);
    line.resize(1 + characters);
    return line;
}

std::string TBase64::EncodeGroup(const std::uint8_t* group, std::size_t count) const
{
    std::size_t characters = count * 4 / 3;
    if (count != kGroupBytes && count % 3 != 0)
        ++characters;
    const std::size_t padded = (characters + 3) & ~std::size_t{3};
    std::string line(padded, '=');
    PutSextets(group, padded, Table, line.data());
    std::fill(line.begin() + static_cast<std::ptrdiff_t>(characters), line.end(), '=');
    return line;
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
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::size_t examined = softBreak && !line.empty() ? line.size() - 1 : line.size();
    std::string out;
    out.reserve(line.size() * 3);
    for (std::size_t i = 0; i < examined; ++i) {
        const auto b = static_cast<std::uint8_t>(line[i]);
        if (b < 32 || b == '=' || b >= 128) {
            out += '=';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += static_cast<char>(b);
        }
    }
    if (examined < line.size())
        out += '=';
    return out;
}

void TQuotedPrintable::BreakParagraph(std::string_view paragraph, std::size_t width, TMailLines& lines)
{
    lines.clear();
    if (width == 0)
        width = 1;  // every piece must take at least one byte
    std::size_t start = 0;
    for (;;) {
        const std::size_t left = paragraph.size() - start;
        if (left < width) {
            lines.push_back(EscapeLine(paragraph.substr(start), false));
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
        std::string text(paragraph.substr(start, piece));
        text += '=';
        lines.push_back(EscapeLine(text, true));
        start += piece;
    }
}

void TQuotedPrintable::Encode()
{
    TMailSourceReader reader(Stream);
    std::string paragraph;
    paragraph.reserve(kParagraphBytes);
    TMailLines lines;
    do {
        paragraph.clear();
        for (;;) {
            if (paragraph.size() == kParagraphBytes)
                throw EMIMEError();
            std::uint8_t byte = 0;
            const bool got = reader.ReadByte(byte);
            if (!got || reader.AtEnd()) {
                if (got)
                    paragraph += static_cast<char>(byte);
                if (Pump)
                    Pump();
                break;
            }
            if (byte == '\r' || byte == '\n') {
                // CR LF is one line end; any other pair is two.
                std::uint8_t next = 0;
                if (byte == '\r' && reader.ReadByte(next) && next != '\n')
                    reader.StepBack();
                if (Pump)
                    Pump();
                break;
            }
            paragraph += static_cast<char>(byte);
            if (Pump)
                Pump();
        }
        BreakParagraph(paragraph, kWidth, lines);
        Output.insert(Output.end(), lines.begin(), lines.end());
    } while (!reader.AtEnd() && !Canceled);
}
