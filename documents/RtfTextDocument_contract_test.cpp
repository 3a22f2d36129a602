// The RTF text document under the readers' contract: any cut of a file with text and an
// embedded bitmap becomes a document, or the reader's code, without fault.
#include "RtfReader.h"
#include "RtfTextDocument.h"

#include "ReaderContract.h"

#include <QTextDocument>

#include <string>

namespace {

std::string Hex(const std::vector<std::uint8_t>& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const std::uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
    return out;
}

// A 2 x 2 bitmap of 24 bits: a 40-byte header, then two rows of 8 bytes.
std::vector<std::uint8_t> SmallDib()
{
    std::vector<std::uint8_t> v = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
    v.resize(40, 0);
    for (const std::uint8_t b : {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0})
        v.push_back(b);
    return v;
}

struct TRtfTextDocumentContract {
    static std::vector<std::uint8_t> ValidInput()
    {
        const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}\\f0\\fs20 "
                                "Plain, \\b bold\\b0 and \\cf1 red\\cf0.\\par{\\pict\\dibitmap0\\picw2\\pich2 " +
                                Hex(SmallDib()) + "}\\par\\qc centred\\par}";
        return {rtf.begin(), rtf.end()};
    }
    static TReaderOutcome Read(std::span<const std::uint8_t> bytes)
    {
        TRtfDocument doc;
        const TRtfCode code = ReadRtf(bytes, doc);
        if (code != TRtfCode::NotRtf && code != TRtfCode::TooLarge) {
            QTextDocument document;
            BuildRtfTextDocument(doc, document);
        }
        return code == TRtfCode::Ok ? TReaderOutcome::Result() : TReaderOutcome::Error(static_cast<int>(code));
    }
    static bool IsOwnError(int code)
    {
        switch (static_cast<TRtfCode>(code)) {
        case TRtfCode::NotRtf:
        case TRtfCode::Unbalanced:
        case TRtfCode::TooDeep:
        case TRtfCode::TooLarge: return true;
        default: return false;
        }
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(RtfTextDocument, ReaderContract, TRtfTextDocumentContract);

// The reader takes its bytes whole; it has no byte source to fail.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ByteSourceReaderContract);

}  // namespace
