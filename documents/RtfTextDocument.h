#pragma once
// Turns the document model of RtfReader.h into a QTextDocument: paragraphs with their alignment,
// indents, spacing and tab stops, runs with their fonts, sizes, styles and colours, and the
// pictures that Qt or our metafile player can draw (others become an empty frame of their size).

#include "RtfReader.h"

class QTextDocument;

// Replaces the content of target with doc. The target's default font is used where the file
// names no font.
void BuildRtfTextDocument(const TRtfDocument& doc, QTextDocument& target);

// The decoder of code pages for ReadRtf: the single-byte Windows, Mac and DOS code pages the
// system's converters know (Cyrillic 1251, Central European 1250, Greek 1253 and the others).
char16_t RtfDecodeCodePageByte(int codePage, std::uint8_t byte);
