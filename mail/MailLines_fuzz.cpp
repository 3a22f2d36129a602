// The mail transport's readers and line builders on any bytes: the reply parser fed in pieces
// as a socket would deliver them, the quoted-printable encoder and its line builders, and the
// uuencode and base64 group lines. The first byte picks the width and the piece size.
#include "MailEncoders.h"
#include "SmtpReply.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Aborting makes a broken property count as a crash for the fuzzer, and unlike assert it still
// works in a build with NDEBUG.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Grows one buffer and rescans all of it after each piece, as ReadReply does, until a verdict
// falls, the data ends or the buffer is full.
void FuzzReply(std::string_view data, std::size_t piece)
{
    std::string received;
    for (std::size_t at = 0; at < data.size() && received.size() < kReplyBufferBytes; at += piece) {
        // The loop condition leaves room for at least one byte here, and substr shortens the last
        // piece to what is left of the data.
        received.append(data.substr(at, std::min(piece, kReplyBufferBytes - received.size())));
        const TReplyScan scan = ScanReply(received);
        if (scan.state != TReplyState::Incomplete) {
            // A verdict needs a last line of three characters or more, because ScanReply leaves
            // anything shorter Incomplete.
            Check(!scan.lines.empty() && scan.lines.back().size() >= 3);
            break;
        }
    }
}

void FuzzQuotedPrintable(std::string_view data, std::size_t width)
{
    TMailLines lines;
    TQuotedPrintable::BreakParagraph(data, width, lines);
    Check(!lines.empty());
    for (std::string_view line : lines) {
        // One byte can grow to three characters ("=XX") and a soft break adds one "=": a width of
        // 10 allows 31.
        Check(line.size() <= width * 3 + 1);
        for (char c : line)
            Check(static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) <= 127);  // DEL passes
    }
    const TByteSource source{static_cast<std::int64_t>(data.size()),
                             [data](std::int64_t offset, void* buffer, std::size_t count, int&) -> std::int64_t {
                                 // The negative test comes first, since the cast would turn a
                                 // negative offset into a huge one.
                                 if (offset < 0 || static_cast<std::size_t>(offset) >= data.size())
                                     return 0;
                                 const std::size_t take =
                                     std::min(count, data.size() - static_cast<std::size_t>(offset));
                                 std::memcpy(buffer, data.data() + offset, take);
                                 return static_cast<std::int64_t>(take);
                             }};
    TMailLines out;
    TQuotedPrintable encoder(source, out);
    try {
        encoder.Encode();
    } catch (const EMIMEError&) {
        // Refusing the input is allowed only from kParagraphBytes on; the same exception for
        // shorter data is a failure.
        Check(data.size() >= TQuotedPrintable::kParagraphBytes);
    }
    TMailLines uu;
    TUUCode(source, uu).Encode();
    // One line more than there are full groups: two full groups give three lines, and empty data
    // still gives one.
    Check(!uu.empty() && uu.size() == data.size() / TUUCode::kGroupBytes + 1);
    TMailLines b64;
    TBase64(source, b64).Encode();
    Check(!b64.empty() && b64.size() == data.size() / TBase64::kGroupBytes + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Without a first byte there is nothing to pick from, and size - 1 would wrap around.
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The width runs from 1 to 80 and the piece from 1 to 17: a first byte of 200 gives 41 and 14.
    // A piece of zero would keep FuzzReply's loop in place.
    const std::size_t width = 1 + data[0] % 80;
    const std::size_t piece = 1 + data[0] % 17;
    FuzzReply(rest, piece);
    FuzzQuotedPrintable(rest, width);
    return 0;
}
