#pragma once
// Turns the document model of RtfReader.h into a QTextDocument: paragraphs with their alignment,
// indents, spacing and tab stops, runs with their fonts, sizes, styles and colours, and the
// pictures that Qt or our metafile player can draw (others become an empty frame of their size).

#include "RtfReader.h"

class QTextDocument;

// The narrowest the rich-edit view lays its text out at, in pixels; a narrower view scrolls
// sideways instead.
inline constexpr int RtfMinLayoutWidth = 200;

// Replaces the content of target with doc, all of it however tall it lays out (the rich edit's
// own layout takes any height; Qt's default layout of a QTextDocument does not go past about
// 8,388,607 pixels). The target's default font is used where the file names no font.
void BuildRtfTextDocument(const TRtfDocument& doc, QTextDocument& target);

// The decoder of code pages for ReadRtf: the single-byte Windows, Mac and DOS code pages the
// system's converters know (Cyrillic 1251, Central European 1250, Greek 1253 and the others).
char16_t RtfDecodeCodePageByte(int codePage, std::uint8_t byte);
