// Fuzz target of the rich text view: any bytes read as RTF and laid out as a text document
// with their pictures decoded, without fault, in bounded time and memory.
#include "RtfTextDocument.h"

#include "FuzzApplication.h"

#include <QTextDocument>

#include <cstddef>
#include <cstdint>

// Laying text out loads the system's font configuration once, which keeps its caches to the
// end of the process; those are not leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzApplication();
    TRtfDocument doc;
    ReadRtf({data, size}, doc, RtfDecodeCodePageByte);
    QTextDocument document;
    BuildRtfTextDocument(doc, document);
    document.setTextWidth(200);
    volatile qreal height = document.size().height();
    (void)height;
    return 0;
}
