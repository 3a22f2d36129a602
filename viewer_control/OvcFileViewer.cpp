/*
 * Connects a paged file reader to the viewer control: the base viewer asks for lines by number and
 * the reader fetches the bytes through FFileHandle. Opening sets up the handle first, then the
 * reader, then the line count; closing shuts the reader ahead of the handle it reads from. The
 * reader stores a failed read instead of throwing, so opening, line requests and hex searches are
 * followed by RaiseIfReadFailed, which turns the stored code into an exception.
 */
#include "OvcFileViewer.h"

#include "HexLine.h"
#include "OvcExceptions.h"

#include <QFile>

#include <algorithm>

TOvcCustomFileViewer::TOvcCustomFileViewer(QWidget* parent) : TOvcBaseViewer(parent), FFile(this) {}

TOvcCustomFileViewer::~TOvcCustomFileViewer()
{
    FFile.Close();
    FFileHandle.Close();
}

void TOvcCustomFileViewer::SetBufferPageCount(int value)
{
    FFile.SetBufferPageCount(value);
}

void TOvcCustomFileViewer::SetFileName(const QString& value)
{
    const bool wasOpen = IsOpen();
    Close();
    FFileName = value;
    if (wasOpen)
        Open();
}

void TOvcCustomFileViewer::SetFilterChars(bool value)
{
    if (FFile.SetFilterChars(value))
        ClientWidget()->update();
}

void TOvcCustomFileViewer::SetInHexMode(bool value)
{
    // The count is reset with or without a window, so a viewer switched before it is shown
    // does not keep the other mode's count (0 while closed).
    if (FFile.SetInHexMode(value))
        ResetLineCount(FFile.ModeLineCount());
}

void TOvcCustomFileViewer::SetTheByte(std::uint8_t value)
{
    if (value == FFile.TheByte())
        return;
    // Stored ahead of the reopening, because the file is then broken into lines by the new byte.
    FFile.StoreTheByte(value);
    const bool wasOpen = IsOpen();
    Close();
    if (wasOpen)
        Open();
}

void TOvcCustomFileViewer::SetIsOpen(bool value)
{
    if (value == IsOpen())
        return;
    if (value)
        Open();
    else
        Close();
}

void TOvcCustomFileViewer::Open()
{
    if (FFileName.isEmpty())
        return;
    // The hourglass goes whichever way this leaves.
    struct TBusy {
        TOvcCustomFileViewer* viewer;
        ~TBusy() { viewer->SetBusyCursor(false); }
    } busy{this};
    SetBusyCursor(true);
    const int code = FFileHandle.Open(QFile::encodeName(FFileName).toStdString());
    if (code != 0)
        RaiseViewerIOError(code);
    // The handle is open from here on, so a failed setup or a stored read error has to close it
    // again before the exception reaches the caller.
    try {
        FFile.OpenSource(FileByteReader(FFileHandle), FFileHandle.Size());
        ResetLineCount(FFile.ModeLineCount());
        RaiseIfReadFailed();
    } catch (...) {
        Close();
        throw;
    }
}

void TOvcCustomFileViewer::Close()
{
    // The handle can be open while the reader is not, for instance when OpenSource throws early,
    // so it is closed on this path too.
    if (!IsOpen()) {
        FFileHandle.Close();
        return;
    }
    FFile.Close();
    ResetLineCount(0);
    FFileHandle.Close();
}

void TOvcCustomFileViewer::RaiseIfReadFailed()
{
    if (const int code = FFile.TakeIoError(); code != 0)
        RaiseViewerIOError(code);
}

const char* TOvcCustomFileViewer::GetLineText(TLineIndex line, TColIndex& len)
{
    const char* text = FFile.GetLineText(line, len);
    RaiseIfReadFailed();
    return text;
}

TLineIndex TOvcCustomFileViewer::ClampLine(TLineIndex line)
{
    const TLineIndex result = FFile.ClampLine(line);
    RaiseIfReadFailed();
    return result;
}

bool TOvcCustomFileViewer::SearchText(std::string_view text, TViewerSearchOptions options)
{
    if (!InHexMode())
        return TOvcBaseViewer::SearchText(text, options);
    std::int64_t first = 0;
    std::int64_t last = 0;
    const bool found = FFile.HexSearch(text, options, CaretPos.Line, first, last);
    RaiseIfReadFailed();
    if (!found)
        return false;
    // The match's characters in the character column; the end column is exclusive.
    SetSelection(static_cast<TLineIndex>(first / 16), static_cast<TColIndex>(kHexCharColumn + first % 16),
                 static_cast<TLineIndex>(last / 16), static_cast<TColIndex>(kHexCharColumn + 1 + last % 16),
                 !(options & soBackward));
    return true;
}
