#pragma once
// Putting a picture on the system clipboard. On X11 the clipboard holds no data of its own: the
// program that owns the selection answers every request, so a put has worked only when the
// program owns the clipboard afterwards, and the picture goes away when the program ends
// unless a clipboard manager has taken a copy.

#include <QImage>

#include <functional>

enum class TClipboardPut {
    Ok,
    ClearFailed,  // there is no clipboard to put anything on; nothing changed
    PutFailed,    // the program does not own the clipboard after the put
};

TClipboardPut ClipboardPutPicture(const QImage& image);

// Test seam: while set, the hook answers in place of the clipboard and nothing is put there.
using TClipboardPutHook = std::function<TClipboardPut(const QImage&)>;
void SetClipboardPutHook(TClipboardPutHook hook);
