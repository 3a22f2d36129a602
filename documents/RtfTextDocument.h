#pragma once
// Turns the document model of RtfReader.h into a QTextDocument: paragraphs with their alignment,
// indents, spacing and tab stops, runs with their fonts, sizes, styles and colours, and the
// pictures that Qt or our metafile player can draw (others become an empty frame of their size).

#include "RtfReader.h"

class QTextDocument;

// The narrowest the rich-edit view lays its text out at, in pixels; a narrower view scrolls
// sideways instead.
inline constexpr int RtfMinLayoutWidth = 200;
// How tall, in pixels, a built document may grow laid out at RtfMinLayoutWidth, and so at any
// width the view takes. Qt's text layout, given no page height (as a text edit gives it), lays
// text on one page of 8,388,607 pixels, and a line that would end below that page sends it
// looking for the next page for ever. Half of it leaves room for what the user adds.
inline constexpr int RtfMaxLayoutHeight = 4194304;

// Replaces the content of target with doc. The target's default font is used where the file
// names no font. What would lay out taller than RtfMaxLayoutHeight is left out: the document
// ends with the last line that fits.
void BuildRtfTextDocument(const TRtfDocument& doc, QTextDocument& target);

// The decoder of code pages for ReadRtf: the single-byte Windows, Mac and DOS code pages the
// system's converters know (Cyrillic 1251, Central European 1250, Greek 1253 and the others).
char16_t RtfDecodeCodePageByte(int codePage, std::uint8_t byte);
