// Bytes as a viewed file. Eight control bytes (break byte, slot count, pattern length, search
// options, padding high and low, repeats, mode) and the pattern come first; the rest, after a
// run of padding that moves it across page edges and repeated, is the file. In the plain mode
// every text line read forward, backward after the end is known, and in random order must agree
// with the reference splitter, every hex line with its bytes, and the hex search with a plain
// search. The other modes shrink the file or fail its reads while it is read, where only
// bounded, crash-free behaviour is required.

#include "HexLine.h"
#include "ViewedFile.h"
#include "ViewedFile_testsupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives the viewer with settings and contents taken from one input, and aborts with a message on
// the first broken expectation so that the fuzzer records the input. An undisturbed file is
// compared with a reference splitter, the hex formatter and a plain search written without pages.
// With a disturbed source only bounds, termination of the text and the state of the busy cursor
// are checked. The random choices come from a generator seeded by the input itself, so a failing
// input fails the same way again.
void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "viewed file fuzz: %s\n", what);
        std::abort();
    }
}

// Text and pattern both go through the table here, while HexSearch folds its pattern with
// CharUpper1252; a disagreement between the two would show up as a differing search result.
std::uint8_t Fold(std::uint8_t b, bool matchCase)
{
    return matchCase ? b : HexFoldTable()[b];
}

// The plain search the viewer's must agree with.
std::int64_t PlainSearch(const std::vector<std::uint8_t>& bytes, const std::string& pattern, std::uint8_t options,
                         TLineIndex caretLine)
{
    // Mirrors the viewer's limits: the pattern ends at its first NUL or after 255 bytes. With no
    // NUL, find gives npos and the 255 wins.
    std::string pat = pattern.substr(0, std::min(pattern.find('\0'), std::size_t{255}));
    const auto len = static_cast<std::int64_t>(pat.size());
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (len == 0 || size == 0)
        return -1;
    const bool matchCase = options & soMatchCase;
    // Reads len bytes from p without a bounds check, so callers must keep p + len within the file;
    // both loops below do.
    auto matchAt = [&](std::int64_t p) {
        for (std::int64_t j = 0; j < len; ++j)
            if (Fold(bytes[static_cast<std::size_t>(p + j)], matchCase) !=
                Fold(static_cast<std::uint8_t>(pat[static_cast<std::size_t>(j)]), matchCase))
                return false;
        return true;
    };
    const bool backward = options & soBackward;
    std::int64_t start;
    if (options & soWholeText)
        start = backward ? size - 1 : 0;
    else
        start = backward ? std::int64_t{caretLine} * 16 - 1 : std::int64_t{caretLine} * 16 + 16;
    if (!backward) {
        for (std::int64_t p = std::max<std::int64_t>(start, 0); p <= size - len; ++p)
            if (matchAt(p))
                return p;
    } else {
        // Here q is the match's last byte, as in the viewer's backward scan, so the start is q -
        // len + 1.
        for (std::int64_t q = std::min(start, size - 1); q >= len - 1; --q)
            if (matchAt(q - len + 1))
                return q - len + 1;
    }
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return 0;
    const std::uint8_t theByte = data[0];
    const int slots = 2 + data[1] % 8;
    // The length byte may ask for more than the input holds; it is then cut to what follows the
    // control bytes.
    const std::size_t patLen = std::min<std::size_t>(data[2], size - 8);
    const std::uint8_t options = data[3];
    // From 0 to 8191, just under two pages, so the body can begin at any position within a page.
    const std::size_t pad = (std::size_t{data[4]} << 8 | data[5]) % 8192;
    const int reps = 1 + data[6] % 3;
    const int mode = data[7] % 3;
    const std::string pattern(reinterpret_cast<const char*>(data + 8), patLen);
    const std::uint8_t* body = data + 8 + patLen;
    const std::size_t bodyLen = size - 8 - patLen;

    TMemoryByteSource src;
    src.bytes.assign(pad, 'x');
    for (int r = 0; r < reps; ++r)
        src.bytes.insert(src.bytes.end(), body, body + bodyLen);
    src.visible = src.bytes.size();
    const auto fileSize = static_cast<std::int64_t>(src.bytes.size());
    std::uint32_t rng = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        rng = (rng ^ data[i]) * 16777619u;
    // Uses the upper 24 bits, so no result exceeds 16777215 even for a bound of 0x7fffffff. A
    // bound of 0 gives 0 instead of dividing by it.
    auto next = [&rng](std::uint32_t bound) {
        rng = rng * 1664525u + 1013904223u;
        return bound == 0 ? 0 : (rng >> 8) % bound;
    };

    if (mode != 0) {
        // Shrinking or failing while read: nothing may hang, crash or show more than it has.
        TRecordingHost host;
        TViewedFile file(&host);
        file.StoreTheByte(theByte);
        file.SetBufferPageCount(slots);
        file.OpenSource(src.Reader(), fileSize);
        for (int k = 0; k < 200; ++k) {
            // The first 20 rounds run on an intact source, so pages and line starts are already
            // remembered when the trouble begins.
            if (k == 20) {
                if (mode == 1)
                    src.visible = next(static_cast<std::uint32_t>(src.visible + 1));
                else
                    src.failFromRead = src.reads + static_cast<int>(next(4));
            }
            // Reads work again for the last 80 rounds, which exercises going on after an error.
            if (k == 120 && mode == 2)
                src.failFromRead = -1;
            if (k % 50 == 49)
                file.SetInHexMode(!file.InHexMode());
            // Starts out invalid, so the check below also proves that the call sets it.
            TColIndex len = -1;
            // Every third round may ask for a line far past the end; the others stay near the
            // range the file could have.
            const auto line =
                static_cast<TLineIndex>(next(k % 3 == 0 ? 0x7fffffffu : static_cast<std::uint32_t>(fileSize + 2)));
            const char* text = file.GetLineText(line, len);
            Check(len >= 0 && len <= kMaxLineText && text[len] == '\0', "line length");
            Check(file.FileSize() <= fileSize, "size grew");
            // The result is not compared; the call is made for the scan to the end it can set off.
            file.ClampLine(static_cast<TLineIndex>(next(0x7fffffffu)));
            std::int64_t first = 0, last = 0;
            if (k % 40 == 0 && file.HexSearch(pattern, options, line, first, last))
                Check(first >= 0 && last < fileSize && last - first + 1 <= 255, "match bounds");
            // Taking the code clears it, so an error in one round does not carry over into the
            // next.
            file.TakeIoError();
            Check(!host.busy, "busy cursor left on");
        }
        return 0;
    }

    const auto ref = ReferenceTextLines(src.bytes, theByte);
    const auto last = static_cast<TLineIndex>(ref.size()) - 1;

    {
        TRecordingHost host;
        TViewedFile file(&host);
        file.StoreTheByte(theByte);
        file.SetBufferPageCount(slots);
        file.OpenSource(src.Reader(), fileSize);
        for (TLineIndex i = 0; i <= last; ++i)
            Check(LineText(file, i) == ref[static_cast<std::size_t>(i)], "forward line");
        // Asking for this line makes the scan run into the end, so the backward pass below works
        // with the last line known.
        Check(LineText(file, last + 1).empty(), "line past the end");
        Check(file.ClampLine(MaxLongInt) == last, "last line forward");
        for (TLineIndex i = last; i >= 0; --i)
            Check(LineText(file, i) == ref[static_cast<std::size_t>(i)], "backward line");
    }
    {
        TRecordingHost host;
        // No line has this number, so the scan to the end cannot record a caret line start.
        host.caretLine = -1;
        TViewedFile file(&host);
        host.reenter = &file;
        file.StoreTheByte(theByte);
        file.SetBufferPageCount(slots);
        file.OpenSource(src.Reader(), fileSize);
        // The first request goes straight to the end, so whole pages of breaks can be counted at
        // once instead of line by line.
        Check(file.ClampLine(MaxLongInt) == last, "last line at once");
        for (int k = 0; k < 64; ++k) {
            // The range includes last + 1, which must come back empty.
            const auto line = static_cast<TLineIndex>(next(static_cast<std::uint32_t>(last + 2)));
            if (k % 5 == 0)
                host.caretLine = line;
            const std::string want = line <= last ? ref[static_cast<std::size_t>(line)] : std::string();
            Check(LineText(file, line) == want, "random line");
        }
        Check(!host.busy, "busy cursor left on");

        file.SetInHexMode(true);
        const TLineIndex hexLines = fileSize == 0 ? 1 : static_cast<TLineIndex>((fileSize - 1) / 16 + 1);
        Check(file.ModeLineCount() == hexLines, "hex line count");
        for (int k = 0; k < 32 && fileSize > 0; ++k) {
            const auto line = static_cast<TLineIndex>(next(static_cast<std::uint32_t>(hexLines)));
            char want[kHexLineLength + 1];
            const std::int64_t ofs = std::int64_t{line} * 16;
            HexFormatLine(ofs, src.bytes.data() + ofs, static_cast<int>(std::min<std::int64_t>(16, fileSize - ofs)),
                          true, true, want);
            Check(LineText(file, line) == want, "hex line");
        }
        for (int k = 0; k < 3; ++k) {
            const auto caret = static_cast<TLineIndex>(next(static_cast<std::uint32_t>(hexLines + 1)));
            // Flips nothing, then bits 2 and 4, then bits 4 and 8, so one input tries several
            // mixes of direction, case and starting point.
            const std::uint8_t opts = static_cast<std::uint8_t>(options ^ (k * 6));
            std::int64_t first = -1, lastByte = -1;
            const bool found = file.HexSearch(pattern, opts, caret, first, lastByte);
            const std::int64_t want = PlainSearch(src.bytes, pattern, opts, caret);
            Check(found == (want >= 0), "hex search found");
            Check(!found || first == want, "hex search offset");
        }
        Check(file.TakeIoError() == 0, "no read fails");
    }
    return 0;
}
