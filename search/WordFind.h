#pragma once
// Word Find: the first place a text occurs in a file, searched block by block. No Qt here.
//
// A file is read in blocks of kWordFindBlockSize bytes at fixed offsets; each block is searched
// up to its first zero byte. A text that straddles two blocks is found through the carried tail
// (the last bytes of the previous block), which is dropped when that block held a zero byte, so
// bytes that are not neighbours in the file never join into a hit. The search text is UTF-8
// bytes of any length; without case sensitivity only a-z and A-Z fold.

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kWordFindBlockSize = 4096;

class TWordFindScanner {
public:
    TWordFindScanner(std::string_view text, bool caseSensitive);

    // Starts a new file: the tail of the previous one never joins the next one's first block.
    void Reset();
    // Searches the next block of the file (at most kWordFindBlockSize bytes, as read). Returns
    // the 1-based byte offset in the file of the first hit, or 0 while there is none. An empty
    // text is never found.
    std::uint64_t Feed(std::span<const std::uint8_t> block);

    // The read buffer WordFindInFile fills, kept for the scanner's life: a fresh one per file
    // would cost more than reading a small file.
    std::vector<std::uint8_t>& ReadBuffer() { return readBuffer_; }

    // Whether the open file fd, found on device, lies on no pseudo file system
    // (IsOnPseudoFileSystem). The last device found readable is kept, so the files of one file
    // system cost one look in the scanner's life, a search.
    bool ContentsReadable(int fd, std::uint64_t device);

private:
    // The offset of the first occurrence of the text, or npos.
    std::size_t Find(std::string_view haystack) const;

    std::string text_;
    bool caseSensitive_ = false;
    std::string tail_;
    std::string joined_;
    std::array<std::size_t, 256> skip_{};
    std::array<std::size_t, 256> scan_{};
    std::uint64_t base_ = 0;
    std::vector<std::uint8_t> readBuffer_;
    std::uint64_t readableDevice_ = 0;
    bool readableDeviceKnown_ = false;
};

// The outcome for one file: a hit, no hit, a file that did not open or read (one on proc, sysfs,
// debugfs or tracefs is never read, wherever a link led), or a stop asked for between two blocks.
enum class TWordFindResult { Found, NotFound, Unreadable, Stopped };

// Searches one regular file (opened so that nothing can block). betweenBlocks, when given, runs
// before every block after the first and returns true to stop. position is the 1-based offset of
// the first hit.
TWordFindResult WordFindInFile(const std::string& path, TWordFindScanner& scanner, std::uint64_t& position,
                               const std::function<bool()>& betweenBlocks = {});

// The size and last-write time of the file as it was opened.
struct TWordFindFileInfo {
    std::int64_t size = 0;
    std::time_t lastWrite = 0;
};

// The same for the file name in the open directory directoryFd (the walk's), which spares the
// system a walk along the whole path. info, when given, receives the opened file's size and date
// whenever the file opened (any result but Unreadable from the open).
TWordFindResult WordFindInFileAt(int directoryFd, const std::string& name, TWordFindScanner& scanner,
                                 std::uint64_t& position, const std::function<bool()>& betweenBlocks = {},
                                 TWordFindFileInfo* info = nullptr);
