#pragma once
// Lists the entries of a ZIP archive from its headers alone: nothing is extracted, decompressed
// or checked. An archive that starts with a local header is walked along its local headers;
// any other file is searched from its end for the end record, and its central directory is
// walked. Sets spanned over several diskettes ask, through a hook, for the diskette to insert
// and then open the same path again. Damage ends the reading silently and keeps what was read.
// No Qt here: the application turns the prompts into message boxes.

#include "ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// One archive entry. Sizes are 64-bit: ZIP64 entries carry theirs in an extra field, and an
// entry whose true sizes cannot be found is never reported.
struct ZipFile {
    std::uint16_t VersionNeeded = 0;
    std::uint16_t Flags = 0;
    std::uint16_t Method = 0;
    std::uint16_t FileTime = 0;  // DOS time (low half of the DOS date-time)
    std::uint16_t FileDate = 0;  // DOS date (high half)
    std::uint32_t Crc32 = 0;
    std::uint64_t CompressedSize = 0;
    std::uint64_t UncompressedSize = 0;
    std::uint16_t NameLength = 0;   // as stored in the archive
    std::uint16_t ExtraLength = 0;  // as stored in the archive
    // At most the first 255 stored bytes, decoded to UTF-8: as UTF-8 when flag bit 11 says so
    // or when the bytes are UTF-8 with a byte above 127, else as code page 437; "/" separates
    // the member's folders.
    std::string FileName;
};

using TReadFile = std::function<void(const ZipFile& zipDirRec)>;

// What the reader asks the user. LastDiskette: the file is the first diskette of a spanned
// set, whose directory is on the last one. Diskette: insert diskette number Number.
enum class TZipDiskPromptKind { LastDiskette, Diskette };
struct TZipDiskPrompt {
    TZipDiskPromptKind Kind = TZipDiskPromptKind::Diskette;
    std::uint32_t Number = 0;
};
// Returns true for OK (open the same path again), false for Cancel (stop reading).
// Without a hook every prompt is answered with Cancel.
using TZipDiskPromptHook = std::function<bool(const TZipDiskPrompt& prompt)>;

// Opens the archive of the given name as a byte source, each time the reader opens it (the
// first time and again after a diskette prompt answered OK). A source without a read function
// says the archive cannot be opened.
using TZipByteSourceOpener = std::function<TByteSource(const std::string& name)>;

namespace zip_reader {
// Raised only by FileSize and FileCount while no file name is set.
class EInvalidOperation : public std::logic_error {
public:
    using std::logic_error::logic_error;
};
}  // namespace zip_reader

class TZipFileReader {
public:  // construction
    TZipFileReader() = default;
    ~TZipFileReader() = default;
    TZipFileReader(const TZipFileReader&) = delete;
    TZipFileReader& operator=(const TZipFileReader&) = delete;

public:  // properties
    // Fired once for each entry, synchronously, while the archive is read. An exception that
    // leaves the handler ends the reading (it never leaves SetFileName). The handlers set when
    // a reading starts serve that whole reading.
    TReadFile OnReadFile;
    TZipDiskPromptHook OnDiskPrompt;

    // Reads the archive when value names a regular file; otherwise nothing changes (the
    // previous list and name stay). An assignment while a reading is in progress is refused,
    // so a handler that pumps messages cannot release the records being read.
    void SetFileName(const std::string& value);
    // With an opener, SetFileName reads whatever the opener gives for the name instead of the
    // file system (tests give stand-ins; the search opens only the files it may read), and
    // "nothing changes" when it gives no source. A read that
    // fails ends the reading and keeps the entries read so far, as damage does. An empty
    // opener goes back to the files.
    void SetByteSourceOpener(TZipByteSourceOpener opener) { sourceOpener_ = std::move(opener); }
    const std::string& FileName() const { return FFileName; }

    // Both raise zip_reader::EInvalidOperation "Filename not Assigned!" while FileName is empty.
    std::uint64_t FileSize() const;
    std::size_t FileCount() const;

    // The records of the last reading, in the order reported.
    const std::vector<ZipFile>& Entries() const { return FEntries; }
    bool Reading() const { return FReading; }

private:
    void ClearEntries() { FEntries.clear(); }
    void ReadDirectory(const std::string& name, TByteSource first);

    std::vector<ZipFile> FEntries;
    std::string FFileName;
    std::uint64_t FFileSize = 0;
    bool FReading = false;
    TZipByteSourceOpener sourceOpener_;

    friend class TZipDirectoryWalk;
};
