#include "ViewedFile.h"

#include <algorithm>
#include <cerrno>
#include <utility>

TViewedFile::TViewedFile(TViewedFileHost* host) : host_(host), cache_(kDefaultPageSlots)
{
    edgeBuf_.resize(2 * kMaxSearchPattern);
    ResetLineIndex();
}

void TViewedFile::SetBufferPageCount(int value)
{
    cache_.SetSlotCount(value, curPage_);
    // The current page survives in a slot, but its buffer may have moved: look it up again
    // (a hit, no read).
    NoPage();
}

bool TViewedFile::SetFilterChars(bool value)
{
    if (value == filterChars_)
        return false;
    filterChars_ = value;
    // The built hex line shows the old filtering.
    bufLine_ = -1;
    return true;
}

bool TViewedFile::SetInHexMode(bool value)
{
    if (value == inHexMode_)
        return false;
    inHexMode_ = value;
    std::swap(lastLine_, otherLastLine_);
    bufLine_ = -1;
    return true;
}

int TViewedFile::Open(const std::string& path)
{
    Close();
    const int code = file_.Open(path);
    if (code != 0)
        return code;
    cache_.SetReader(FileByteReader(file_));
    return Start(file_.Size());
}

int TViewedFile::OpenSource(TByteReader reader, std::int64_t size)
{
    Close();
    cache_.SetReader(std::move(reader));
    return Start(size);
}

int TViewedFile::Start(std::int64_t size)
{
    isOpen_ = true;
    // Bigger files show their first 65535 pages: the cache cannot address page 65535.
    fileSize_ = std::clamp<std::int64_t>(size, 0, kViewerMaxFileSize);
    ioError_ = 0;
    lineCountPending_ = false;
    ResetLineIndex();
    cache_.Clear();
    return 0;
}

void TViewedFile::Close()
{
    if (!isOpen_)
        return;
    isOpen_ = false;
    fileSize_ = 0;
    NoPage();
    file_.Close();
    cache_.SetReader(nullptr);
}

TLineIndex TViewedFile::ModeLineCount() const
{
    if (!isOpen_)
        return 0;
    return lastLine_ < 0 ? MaxLongInt : lastLine_ + 1;
}

int TViewedFile::TakeIoError()
{
    return std::exchange(ioError_, 0);
}

void TViewedFile::SetIoError(int osError)
{
    // EIO has the number that the program's messages use for "access denied"; a device
    // that fails a read is the read fault of the DOS codes instead.
    if (osError == EIO)
        osError = 30;
    ioError_ = osError != 0 ? osError : 30;
}

void TViewedFile::ResetLineIndex()
{
    bufLine_ = -1;
    bufLen_ = 0;
    curLinePos_ = {0, 0};
    caretLinePos_ = {-1, 0};
    highLinePos_ = {0, 0};
    lastLine_ = -1;
    otherLastLine_ = -1;
    lastLineOfs_ = 0;
    const auto hexLast = static_cast<TLineIndex>(fileSize_ == 0 ? 0 : (fileSize_ - 1) / 16);
    if (inHexMode_)
        lastLine_ = hexLast;
    else
        otherLastLine_ = hexLast;
    // An empty file is one empty line in text mode too, also when it was opened in hex mode.
    if (fileSize_ == 0)
        TextLastLine() = 0;
    curOfs_ = 0;
    curPage_ = 0;
    NoPage();
}

void TViewedFile::RestoreLineStart()
{
    curOfs_ = curLinePos_.Offset;
    NoPage();
}

// cache

bool TViewedFile::EnsurePage()
{
    if (pageData_ && curOfs_ >= pageBase_ && curOfs_ < pageBase_ + pageLen_)
        return true;
    if (curOfs_ < 0 || curOfs_ >= fileSize_)
        return false;
    return LoadPage();
}

bool TViewedFile::EnsurePageAt(std::int64_t offset)
{
    curOfs_ = offset;
    return EnsurePage();
}

bool TViewedFile::LoadPage()
{
    // curOfs_ < fileSize_ <= kViewerMaxFileSize, so the page is at most 65534.
    curPage_ = static_cast<TPageNumber>(curOfs_ / kViewerPageSize);
    int osError = 0;
    const int slot = cache_.Lookup(curPage_, osError);
    if (slot < 0) {
        NoPage();
        SetIoError(osError);
        return false;
    }
    const TViewerPageRec& rec = cache_.Slot(slot);
    pageBase_ = std::int64_t{curPage_} * kViewerPageSize;
    const std::int64_t expected = std::min<std::int64_t>(kViewerPageSize, fileSize_ - pageBase_);
    // Nothing keeps another program from truncating the file: a short read is its new end.
    if (rec.BytesRead < expected)
        FileShrank(pageBase_ + rec.BytesRead);
    // A file that grew since opening shows its old size.
    pageLen_ = static_cast<std::int32_t>(std::min<std::int64_t>(rec.BytesRead, fileSize_ - pageBase_));
    pageData_ = rec.Buffer.get();
    return curOfs_ < pageBase_ + pageLen_;
}

bool TViewedFile::ByteAt(std::int64_t offset, int& byte)
{
    curOfs_ = offset;
    if (!EnsurePage())
        return false;
    byte = pageData_[curOfs_ - pageBase_];
    return true;
}

void TViewedFile::FileShrank(std::int64_t newSize)
{
    fileSize_ = std::max<std::int64_t>(0, newSize);
    const auto hexLast = static_cast<TLineIndex>(fileSize_ == 0 ? 0 : (fileSize_ - 1) / 16);
    (inHexMode_ ? lastLine_ : otherLastLine_) = hexLast;
    TLineIndex& textLast = TextLastLine();
    if (fileSize_ == 0) {
        textLast = 0;
        lastLineOfs_ = 0;
    } else if (textLast >= 0 && lastLineOfs_ > fileSize_) {
        textLast = -1;
        lastLineOfs_ = 0;
    }
    ForgetPositionsPast(fileSize_);
    bufLine_ = -1;
    ReportLineCount();
}

void TViewedFile::ForgetPositionsPast(std::int64_t size)
{
    if (curLinePos_.Offset > size)
        curLinePos_ = {0, 0};
    if (highLinePos_.Offset > size)
        highLinePos_ = {0, 0};
    if (caretLinePos_.Offset > size)
        caretLinePos_ = {-1, 0};
}

// host

// The hourglass for long work, unless a caller (the text search) already shows it: only the
// one shown here is taken away here, so the caller's stays until the caller is done.
bool TViewedFile::BeginBusy(bool longWork)
{
    if (!longWork || !host_ || host_->ViewerBusy())
        return false;
    host_->ViewerSetBusyCursor(true);
    return true;
}

void TViewedFile::EndBusy(bool shown)
{
    if (shown)
        host_->ViewerSetBusyCursor(false);
}

void TViewedFile::FlushLineCount()
{
    if (!lineCountPending_)
        return;
    lineCountPending_ = false;
    if (host_)
        host_->ViewerSetLineCount(ModeLineCount());
}

TLineIndex TViewedFile::CaretLine() const
{
    return host_ ? host_->ViewerCaretLine() : -1;
}

bool TViewedFile::ExpandTabs() const
{
    return host_ ? host_->ViewerExpandTabs() : true;
}
