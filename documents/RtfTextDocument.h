#pragma once
// Turns the document model of RtfReader.h into a QTextDocument: paragraphs with their alignment,
// indents, spacing and tab stops, runs with their fonts, sizes, styles and colours, and the
// pictures that Qt or our metafile player can draw (others become an empty frame of their size).

#include "RtfReader.h"

#include <memory>

class QTextDocument;

// The narrowest the rich-edit view lays its text out at, in pixels; a narrower view scrolls
// sideways instead.
inline constexpr int RtfMinLayoutWidth = 200;

// Replaces the content of target with doc, all of it however tall it lays out (the rich edit's
// own layout takes any height; Qt's default layout of a QTextDocument does not go past about
// 8,388,607 pixels). The target's default font is used where the file names no font.
void BuildRtfTextDocument(const TRtfDocument& doc, QTextDocument& target);

// Builds what a TRtfReader reads into a QTextDocument while the reader goes on, a step at a
// time, as BuildRtfTextDocument builds it at once. doc and target must outlive the builder; the
// target is cleared at once and not laid out until Finish.
class TRtfTextDocumentBuilder {
public:
    TRtfTextDocumentBuilder(const TRtfDocument& doc, QTextDocument& target);
    ~TRtfTextDocumentBuilder();
    TRtfTextDocumentBuilder(const TRtfTextDocumentBuilder&) = delete;
    TRtfTextDocumentBuilder& operator=(const TRtfTextDocumentBuilder&) = delete;

    // Puts in at most about maxChars characters (a picture counts as a few thousand) of what
    // the reader has finished: the first finishedParagraphs paragraphs of doc, and the runs of
    // the next one but its last. True when all of that is in.
    bool Build(std::size_t finishedParagraphs, std::size_t maxChars);
    // Once the reader has read the whole file: puts in the rest and lets the target lay out.
    void Finish();
    // Leaves the rest out: the target lays out what is in.
    void Stop();

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

// The decoder of code pages for ReadRtf: the single-byte Windows, Mac and DOS code pages the
// system's converters know (Cyrillic 1251, Central European 1250, Greek 1253 and the others).
char16_t RtfDecodeCodePageByte(int codePage, std::uint8_t byte);
