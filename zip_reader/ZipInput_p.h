#pragma once
// Internals of the ZIP directory reader: a read-ahead window over the archive file and the
// decoding of entry names. Nothing outside zip_reader/ includes this.

#include "ByteSource.h"
#include "FileIo.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zip_reader {

// The archive as a run of bytes of a size fixed when it was opened: a file, or any byte
// source. Every read names its position and length and either delivers all of it or fails:
// nothing past the size is read, so a file that grows meanwhile cannot lead a walk beyond
// what it checked.
class TZipInput {
public:
    int Open(const std::string& path);
    void Open(TByteSource source);
    void Close();
    bool IsOpen() const { return static_cast<bool>(source_.read); }
    std::uint64_t Size() const { return size_; }

    bool ReadAt(std::uint64_t pos, void* out, std::size_t count);
    // Whether a read since the opening failed outright (the system reported an error), as
    // opposed to finding less than the size promised.
    bool ReadFailed() const { return readFailed_; }

    // The position of the last "PK\5\6" that starts at or below max(size - 5, 0), the same
    // answer as a byte-by-byte search backwards from the end, found by reading large blocks.
    bool FindLastEndRecord(std::uint64_t& found);

private:
    void Attach(TByteSource source);
    bool Fill(std::uint64_t pos);
    // Up to count bytes at pos: how many, or -1 when the read failed.
    std::int64_t ReadSource(std::uint64_t pos, void* out, std::size_t count);

    static constexpr std::size_t kWindow = 64 * 1024;
    TReadOnlyFile file_;  // open only while the source reads the file
    TByteSource source_;
    bool readFailed_ = false;
    std::uint64_t size_ = 0;
    std::vector<std::uint8_t> window_;
    std::uint64_t windowPos_ = 0;
    std::size_t windowLength_ = 0;
};

// The entry name from its first stored bytes. Flagged UTF-8: invalid sequences become U+FFFD.
// Unflagged: UTF-8 when the bytes are UTF-8 (Linux zip stores its names so without the flag),
// else code page 437. Either way, when the name was cut to its first bytes, a UTF-8 character
// the cut split is dropped.
std::string DecodeEntryName(const std::uint8_t* bytes, std::size_t count, bool utf8, bool cut);

}  // namespace zip_reader
