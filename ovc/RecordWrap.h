#pragma once
// The record-length view's word wrap, as a pure routine: where each screen line of a paragraph
// starts and ends when the paragraph is wrapped at a column. A paragraph wider than the column
// breaks after the last blank, TAB or hyphen that lies at or before the column; the blanks and
// TABs after a break are skipped (they end the line above, unseen); where there is none the
// line is cut at the column itself. TABs reach the next multiple of the tab size when the
// column is measured. No Qt here.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int RecordTabSize = 8;
// Longest paragraph the editor keeps; a longer file line continues in the next paragraph.
inline constexpr int RecordMaxParagraph = 32767;

struct TRecordLine {
    int start = 0;   // index of the line's first character in the paragraph
    int length = 0;  // characters shown on the line
    int next = 0;    // where the next line starts (start + length + skipped blanks)
};

// The screen lines of one paragraph (no line breaks inside it). An empty paragraph has one
// empty line. wrapColumn below 1 counts as 1.
std::vector<TRecordLine> RecordWrapParagraph(std::u16string_view text, int wrapColumn, int tabSize = RecordTabSize);
// The same for single-byte text (the editor keeps its text in Windows-1252).
std::vector<TRecordLine> RecordWrapParagraph(std::string_view text, int wrapColumn, int tabSize = RecordTabSize);

// The screen column after the characters text[0, count), starting at column 0.
int RecordColumnOf(std::u16string_view text, int count, int tabSize = RecordTabSize);
int RecordColumnOf(std::string_view text, int count, int tabSize = RecordTabSize);

// Splits text into paragraphs at CR LF, LF or CR, and any paragraph longer than
// RecordMaxParagraph into pieces of that length. A text ending in a line break has no empty
// paragraph after it; an empty text is one empty paragraph.
std::vector<std::u16string> RecordSplitParagraphs(std::u16string_view text);
std::vector<std::string> RecordSplitParagraphs(std::string_view text);
