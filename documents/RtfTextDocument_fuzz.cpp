// Fuzz target of the rich text view: any bytes that start like RTF read, built into a text
// document with their pictures decoded, and laid out whole by the rich-edit view itself at its
// narrowest, where text is tallest, without fault, in bounded time and memory.
#include "RichEdit.h"
#include "RtfReader.h"
#include "RtfTextDocument.h"
#include "TextViewLayout.h"

#include "FuzzApplication.h"

#include <QByteArray>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Laying text out loads the system's font configuration once, which keeps its caches to the
// end of the process; those are not leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzApplication();
    if (!SniffRtf({data, size}))
        return 0;  // the view shows those as plain text, which the plain-text target covers
    // One view for every input, kept to the end of the process like a page's view.
    static TRichEdit* const view = [] {
        auto* edit = new TRichEdit;
        edit->resize(RtfMinLayoutWidth / 2, 300);
        edit->show();
        return edit;
    }();
    view->LoadFromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    // The view lays out what the screen shows and the rest as it is scrolled to; this asks for
    // all of it at once.
    if (auto* layout = qobject_cast<TTextViewLayout*>(view->document()->documentLayout()))
        layout->LayOutAll();
    else
        std::abort();
    return 0;
}
