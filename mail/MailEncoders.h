#pragma once
// The three encoders that turn an attachment or the message body into text lines for an SMTP
// message: uuencode, base64 (RFC 2045, lines of 76) and quoted-printable (paragraphs broken at
// 65 input bytes, preferably at a blank). Each serves one stream once: create it with the
// source and the output lines, call Encode, read the lines. The lines go into the output's one
// block: uuencode and base64 reserve exactly the bytes their lines take, quoted-printable the
// most its lines can take (the pages it leaves untouched cost nothing).
//
// The encoders keep the window alive by calling Pump where the program processes its messages
// (uuencode and base64 once per line, quoted-printable once per input byte); while Pump runs,
// the caller may set Canceled. No Qt here.

#include "ByteSource.h"
#include "MailLines.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

using TNotifyEvent = std::function<void()>;

// What the encoders call where the program processes its messages. A pump made with a stride
// runs its work only every stride-th call, so that a call per byte costs a counter; Tick(n)
// counts as n calls.
class TMailPump {
public:
    TMailPump() = default;
    template <class F>
    requires(std::invocable<F&> && !std::same_as<std::decay_t<F>, TMailPump>) TMailPump(F work, int stride = 1)
        : work_(std::move(work)), stride_(stride < 1 ? 1 : stride), countdown_(stride_)
    {}
    explicit operator bool() const { return static_cast<bool>(work_); }
    void operator()() { Tick(1); }
    void Tick(std::size_t calls)
    {
        if (!work_)
            return;
        countdown_ -= static_cast<std::int64_t>(calls);
        while (countdown_ <= 0) {
            countdown_ += stride_;
            work_();
        }
    }

private:
    std::function<void()> work_;
    std::int64_t stride_ = 1;
    std::int64_t countdown_ = 1;
};

// A paragraph longer than the quoted-printable buffer.
class EMIMEError : public std::runtime_error {
public:
    EMIMEError() : std::runtime_error("Paragraph is too large") {}
};

// A read of the source failed; the system's error number rides along.
class EReadError : public std::runtime_error {
public:
    explicit EReadError(int osError) : std::runtime_error("Stream read error"), OsError(osError) {}
    int OsError;
};

// The percentage of done out of total for any sizes, rounded down or to the nearest (halves
// to even); an empty total counts as done.
int MailPercentDown(std::int64_t done, std::int64_t total);
int MailPercentNearest(std::int64_t done, std::int64_t total);

class TUUCode {
public:
    static constexpr std::size_t kGroupBytes = 45;

    TUUCode(const TByteSource& Stream, TMailLines& Output) : Stream(Stream), Output(Output) {}

    void Encode();
    // One line of a group of bytes of which count were read (bits past them are zero). The
    // group holds kGroupBytes + 3 bytes, zero past count.
    std::string EncodeGroup(const std::uint8_t* group, std::size_t count) const;
    // The same line into out (room for kLineCapacity); returns its length.
    static std::size_t EncodeGroupInto(const std::uint8_t* group, std::size_t count, char* out);
    static constexpr std::size_t kLineCapacity = 65;
    static constexpr std::size_t kFullLineLength = 61;
    // The bytes of all lines of a stream of this size, each with its LF.
    static std::size_t EncodedBytes(std::int64_t streamSize);

    TNotifyEvent OnProgress, OnStart, OnEnd;
    TMailPump Pump;
    int Progress = 0;
    int ProgressStep = 10;
    bool Canceled = false;
    // Entry 0 is the backtick, so a line never ends in a blank that a mail hop might strip.
    static constexpr std::string_view Table = "`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_";

private:
    const TByteSource& Stream;
    TMailLines& Output;
};

class TBase64 {
public:
    static constexpr std::size_t kGroupBytes = 57;

    TBase64(const TByteSource& Stream, TMailLines& Output) : Stream(Stream), Output(Output) {}

    void Encode();
    std::string EncodeGroup(const std::uint8_t* group, std::size_t count) const;
    static std::size_t EncodeGroupInto(const std::uint8_t* group, std::size_t count, char* out);
    static constexpr std::size_t kLineCapacity = 80;
    static constexpr std::size_t kFullLineLength = 76;
    static std::size_t EncodedBytes(std::int64_t streamSize);

    TNotifyEvent OnProgress, OnStart, OnEnd;
    TMailPump Pump;
    int Progress = 0;
    int ProgressStep = 10;
    bool Canceled = false;
    static constexpr std::string_view Table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

private:
    const TByteSource& Stream;
    TMailLines& Output;
};

class TQuotedPrintable {
public:
    static constexpr std::size_t kParagraphBytes = 24576;
    static constexpr std::size_t kWidth = 65;

    TQuotedPrintable(const TByteSource& Stream, TMailLines& Output) : Stream(Stream), Output(Output) {}

    // Appends to Output (earlier lines stay). A CR LF pair is one line end; a lone CR or LF,
    // and LF CR, are line ends each, so blank lines of any convention survive. The stream's
    // last byte is always kept, even a line end.
    void Encode();
    // Cuts a paragraph into escaped lines of at most width input bytes, soft breaks ("=") on
    // all but the last; lines is cleared first. An empty paragraph gives one empty line.
    static void BreakParagraph(std::string_view paragraph, std::size_t width, TMailLines& lines);
    // Escapes the control bytes, "=" and the bytes from 128 up as =XX; with softBreak a "="
    // that ends the line is the soft break and stays.
    static std::string EscapeLine(std::string_view line, bool softBreak);
    // Appends the lines of one paragraph to lines.
    static void AppendParagraph(std::string_view paragraph, std::size_t width, TMailLines& lines);

    TMailPump Pump;
    bool Canceled = false;

private:
    const TByteSource& Stream;
    TMailLines& Output;
};
