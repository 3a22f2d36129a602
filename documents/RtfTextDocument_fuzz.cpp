// Fuzz target of the rich text view: any bytes read as RTF and laid out as a text document
// with their pictures decoded, without fault, in bounded time and memory.
#include "RtfTextDocument.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void App()
{
    static int argc = 1;
    static char name[] = "rtf_document_fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

}  // namespace

// Laying text out loads the system's font configuration once, which keeps its caches to the
// end of the process; those are not leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    App();
    TRtfDocument doc;
    ReadRtf({data, size}, doc, RtfDecodeCodePageByte);
    QTextDocument document;
    BuildRtfTextDocument(doc, document);
    document.setTextWidth(200);
    volatile qreal height = document.size().height();
    (void)height;
    return 0;
}
