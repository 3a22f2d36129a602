#pragma once
// The file viewer control: the base viewer showing one file of up to 268,431,360 bytes through
// a small page cache, as text lines broken at TheByte or as 16-byte hex lines (TViewedFile does
// the reading; this class ties it to the control). Opening and read errors raise EInOutError
// with the viewer's messages.

#include "OvcBaseViewer.h"
#include "ViewedFile.h"

#include <QString>

#include <string_view>

class TOvcCustomFileViewer : public TOvcBaseViewer, private TViewedFileHost {
    Q_OBJECT

public:
    explicit TOvcCustomFileViewer(QWidget* parent = nullptr);
    ~TOvcCustomFileViewer() override;

public:  // properties
    // Page slots of the cache, brought into 2..512.
    int BufferPageCount() const { return FFile.BufferPageCount(); }
    void SetBufferPageCount(int value);
    // Stored and opened exactly as given; an open viewer opens the new file at once.
    QString GetFileName() const { return FFileName; }
    void SetFileName(const QString& value);
    bool FilterChars() const { return FFile.FilterChars(); }
    void SetFilterChars(bool value);
    bool InHexMode() const { return FFile.InHexMode(); }
    void SetInHexMode(bool value);
    // An open viewer reads the file again with the new break byte, from line 0.
    std::uint8_t TheByte() const { return FFile.TheByte(); }
    void SetTheByte(std::uint8_t value);
    bool IsOpen() const { return FFile.IsOpen(); }
    void SetIsOpen(bool value);

public:  // search
    // Hex mode searches the file's bytes; text mode the base viewer's lines.
    bool SearchText(std::string_view text, TViewerSearchOptions options) override;

    // The reader underneath, for tests that count its page reads.
    const TViewedFile& ViewedFile() const { return FFile; }

protected:  // the base viewer's contract
    const char* GetLineText(TLineIndex line, TColIndex& len) override;
    TLineIndex ClampLine(TLineIndex line) override;

private:  // TViewedFileHost
    void ViewerSetLineCount(TLineIndex count) override { SetLineCount(count); }
    void ViewerSetBusyCursor(bool busy) override { SetBusyCursor(busy); }
    bool ViewerBusy() const override { return IsBusy; }
    TLineIndex ViewerCaretLine() const override { return CaretPos.Line; }
    bool ViewerExpandTabs() const override { return ExpandTabs(); }

private:
    void Open();
    void Close();
    void RaiseIfReadFailed();

    QString FFileName;
    TViewedFile FFile;
};

// The class the application creates for its hex and break-byte views.
class TOvcFileViewer : public TOvcCustomFileViewer {
    Q_OBJECT
    Q_PROPERTY(int BufferPageCount READ BufferPageCount WRITE SetBufferPageCount)
    Q_PROPERTY(QString FileName READ GetFileName WRITE SetFileName)
    Q_PROPERTY(bool FilterChars READ FilterChars WRITE SetFilterChars)
    Q_PROPERTY(bool InHexMode READ InHexMode WRITE SetInHexMode)
    Q_PROPERTY(int TheByte READ TheByteValue WRITE SetTheByteValue)
    Q_PROPERTY(bool IsOpen READ IsOpen WRITE SetIsOpen)

public:
    explicit TOvcFileViewer(QWidget* parent = nullptr) : TOvcCustomFileViewer(parent) {}

private:
    int TheByteValue() const { return TheByte(); }
    void SetTheByteValue(int value) { SetTheByte(static_cast<std::uint8_t>(value)); }
};
