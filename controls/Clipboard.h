#pragma once
// The program's puts to the system clipboard and its reads from it. A put has failed when the
// program does not own the clipboard afterwards (another program took it at once, or the X
// server refused the selection); the failure raises the class library's clipboard error.
//
// What the program puts stays on the clipboard only while it runs: X clipboards are served by
// their owner, so a copy vanishes at exit unless a clipboard manager has taken it over.

#include <QImage>
#include <QString>

#include <stdexcept>

class QMimeData;

class EClipboardError : public std::runtime_error {
public:
    explicit EClipboardError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Takes ownership of data and puts it on the clipboard; raises EClipboardError when the put fails.
void ClipboardSetMimeData(QMimeData* data);
void ClipboardSetText(const QString& text);
void ClipboardSetImage(const QImage& image);
// After a control put data there itself: raises EClipboardError when the program does not own
// the clipboard.
void CheckClipboardPut();

// The clipboard's text, or its image (null when it holds none).
QString ClipboardText();
QImage ClipboardImage();
