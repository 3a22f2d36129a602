#include "ZipFileReader.h"

#include "ByteCursor.h"
#include "FileIo.h"
#include "ZipInput_p.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>

namespace {

constexpr std::uint32_t kLocalHeader = 0x04034B50;
constexpr std::uint32_t kCentralHeader = 0x02014B50;
constexpr std::uint32_t kEndRecord = 0x06054B50;
constexpr std::uint32_t kSpanMarker = 0x08074B50;  // also the optional data descriptor signature
constexpr std::uint32_t kZip64EndRecord = 0x06064B50;
constexpr std::uint32_t kZip64Locator = 0x07064B50;
constexpr std::uint32_t kDigitalSignature = 0x05054B50;

constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
constexpr std::uint16_t kFlagUtf8 = 0x0800;
constexpr std::size_t kNameLimit = 255;
constexpr std::uint32_t kNoSize32 = 0xFFFFFFFF;

// A set has at most 65,535 diskettes; a user who keeps answering OK without changing
// diskettes still gets to the end of the reading.
constexpr int kPromptLimit = 65536;

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// The ZIP64 extended information block (id 1) of an extra field. Its fields appear in the
// order uncompressed size, compressed size, local header offset, disk, and only for the
// values whose 32-bit field is all ones; a local header must carry both sizes.
bool ApplyZip64Sizes(std::span<const std::uint8_t> extra, bool local, std::uint32_t rawUncompressed,
                     std::uint32_t rawCompressed, ZipFile& rec)
{
    TByteCursor blocks(extra);
    std::uint16_t id = 0;
    std::uint16_t size = 0;
    while (blocks.ReadU16(id) && blocks.ReadU16(size)) {
        std::span<const std::uint8_t> data;
        if (!blocks.ReadBytes(size, data))
            return false;
        if (id != 0x0001)
            continue;
        TByteCursor fields(data);
        if (local && size >= 16)
            return fields.ReadU64(rec.UncompressedSize) && fields.ReadU64(rec.CompressedSize);
        if (rawUncompressed == kNoSize32 && !fields.ReadU64(rec.UncompressedSize))
            return false;
        if (rawCompressed == kNoSize32 && !fields.ReadU64(rec.CompressedSize))
            return false;
        return true;
    }
    return false;
}

// The fields a local header and a central header share, in the same order: version needed,
// flags, method, time, date, CRC-32, the two 32-bit sizes, name and extra-field lengths.
// The 32-bit sizes as stored tell whether a ZIP64 block holds the true ones.
bool DecodeEntryFields(TByteCursor& fields, ZipFile& rec, std::uint32_t& rawCompressed, std::uint32_t& rawUncompressed)
{
    if (!fields.ReadU16(rec.VersionNeeded) || !fields.ReadU16(rec.Flags) || !fields.ReadU16(rec.Method) ||
        !fields.ReadU16(rec.FileTime) || !fields.ReadU16(rec.FileDate) || !fields.ReadU32(rec.Crc32) ||
        !fields.ReadU32(rawCompressed) || !fields.ReadU32(rawUncompressed) || !fields.ReadU16(rec.NameLength) ||
        !fields.ReadU16(rec.ExtraLength))
        return false;
    rec.CompressedSize = rawCompressed;
    rec.UncompressedSize = rawUncompressed;
    return true;
}

}  // namespace

// One reading of one archive. Positions are unsigned 64-bit, every read is checked against
// the size fixed at open, and each walk only moves forward: an entry advances the position
// by at least its fixed header, so a walk ends within the file whatever its fields say.
class TZipDirectoryWalk {
public:
    // The handlers are taken when the reading starts: a handler that assigns a new one
    // while it runs must not destroy the function being called.
    TZipDirectoryWalk(TZipFileReader& reader, const std::string& name, TByteSource first)
        : reader_(reader), name_(name), onReadFile_(reader.OnReadFile), onDiskPrompt_(reader.OnDiskPrompt),
          opener_(reader.sourceOpener_), first_(std::move(first))
    {}
    void Run();

private:
    enum class TWalkEnd {
        Complete,      // reached the central directory or the end record
        Damaged,       // a header or its data does not fit; what was read stays
        SizesUnknown,  // a local header that cannot say how far its data goes
        RanOut,        // the central directory breaks off at the end of this file
        Stop,          // nothing sensible follows: end the reading
    };

    bool Read(void* out, std::size_t count);
    bool ReadSignature(std::uint32_t& signature);
    bool ReadU32At(std::uint64_t at, std::uint32_t& value);
    bool ReadName(std::uint16_t length, std::uint16_t flags, std::string& name);
    bool Report(const ZipFile& rec);
    bool Prompt(TZipDiskPromptKind kind, std::uint32_t number);
    bool Open();

    TWalkEnd ReadLocalHeaders();
    TWalkEnd ReadCentralDirectory();
    // False ends the reading; true leaves pos_ where the main loop reads the next signature.
    bool FindCentralDirectory();

    TZipFileReader& reader_;
    const std::string& name_;
    const TReadFile onReadFile_;
    const TZipDiskPromptHook onDiskPrompt_;
    const TZipByteSourceOpener opener_;
    TByteSource first_;  // the source the reading starts from, when an opener gave it
    zip_reader::TZipInput input_;
    std::uint64_t pos_ = 0;
    bool stopped_ = false;
    int prompts_ = 0;
    std::uint32_t disk_ = 0;
    // Local entries wait here until their walk is known to be sound: an archive whose local
    // headers break off is listed from its central directory instead, without doubles.
    std::vector<ZipFile> pending_;
};

bool TZipDirectoryWalk::Read(void* out, std::size_t count)
{
    if (!input_.ReadAt(pos_, out, count))
        return false;
    pos_ += count;
    return true;
}

bool TZipDirectoryWalk::ReadSignature(std::uint32_t& signature)
{
    if (!ReadU32At(pos_, signature))
        return false;
    pos_ += 4;
    return true;
}

bool TZipDirectoryWalk::ReadU32At(std::uint64_t at, std::uint32_t& value)
{
    std::uint8_t bytes[4] = {};
    if (!input_.ReadAt(at, bytes, sizeof bytes))
        return false;
    TByteCursor field(bytes, sizeof bytes);
    return field.ReadU32(value);
}

bool TZipDirectoryWalk::ReadName(std::uint16_t length, std::uint16_t flags, std::string& name)
{
    if (length > input_.Size() - pos_)
        return false;
    std::array<std::uint8_t, kNameLimit> bytes{};
    const std::size_t kept = std::min<std::size_t>(length, kNameLimit);
    if (!input_.ReadAt(pos_, bytes.data(), kept))
        return false;
    pos_ += length;
    name = zip_reader::DecodeEntryName(bytes.data(), kept, (flags & kFlagUtf8) != 0, length > kNameLimit);
    return true;
}

bool TZipDirectoryWalk::Report(const ZipFile& rec)
{
    reader_.FEntries.push_back(rec);
    if (!onReadFile_)
        return true;
    try {
        onReadFile_(reader_.FEntries.back());
    } catch (...) {
        stopped_ = true;
        return false;
    }
    return true;
}

bool TZipDirectoryWalk::Prompt(TZipDiskPromptKind kind, std::uint32_t number)
{
    if (++prompts_ > kPromptLimit || !onDiskPrompt_)
        return false;
    try {
        return onDiskPrompt_(TZipDiskPrompt{kind, number});
    } catch (...) {
        return false;
    }
}

// The same archive again: the file of that name, or what the opener gives for it.
bool TZipDirectoryWalk::Open()
{
    pos_ = 0;
    if (!opener_)
        return input_.Open(name_) == 0;
    TByteSource source = first_.read ? std::move(first_) : opener_(name_);
    first_ = {};
    if (!source.read)
        return false;
    input_.Open(std::move(source));
    return true;
}

void TZipDirectoryWalk::Run()
{
    bool localFlag = true;
    if (!Open())
        return;
    reader_.FFileSize = input_.Size();
    // A read the system failed ends the reading at once: what follows would be guesses, and
    // no diskette prompt can help.
    while (!stopped_ && !input_.ReadFailed()) {
        std::uint32_t signature = 0;
        if (!ReadSignature(signature))
            break;
        if (signature == kLocalHeader && localFlag) {
            const TWalkEnd end = ReadLocalHeaders();
            if (end == TWalkEnd::Complete)
                break;
            // Damage or unknown sizes: the central directory, when there is one, lists the
            // whole archive; the local entries read so far are kept for an archive without.
            localFlag = false;
            if (input_.ReadFailed() || !FindCentralDirectory())
                break;
        } else if (signature == kSpanMarker) {
            input_.Close();
            reader_.FFileSize = 0;
            if (!Prompt(TZipDiskPromptKind::LastDiskette, 0) || !Open())
                break;
        } else if (localFlag) {
            localFlag = false;
            if (!FindCentralDirectory())
                break;
        } else if (signature == kCentralHeader) {
            const TWalkEnd end = ReadCentralDirectory();
            if (end != TWalkEnd::RanOut || input_.ReadFailed())
                break;
            // The central directory goes on on the next diskette.
            input_.Close();
            if (disk_ >= 0xFFFF)
                break;
            ++disk_;
            if (!Prompt(TZipDiskPromptKind::Diskette, disk_) || !Open())
                break;
        } else {
            break;  // not a ZIP archive, or not the diskette that was asked for
        }
    }
    input_.Close();
    // Local entries nobody replaced (no central directory was found): they are all we have.
    if (!stopped_) {
        for (const ZipFile& rec : pending_)
            if (!Report(rec))
                break;
    }
    pending_.clear();
}

TZipDirectoryWalk::TWalkEnd TZipDirectoryWalk::ReadLocalHeaders()
{
    const std::uint64_t size = input_.Size();
    for (;;) {
        ZipFile rec;
        std::uint8_t h[26];
        if (!Read(h, sizeof h))
            return TWalkEnd::Damaged;
        TByteCursor fields(h, sizeof h);
        std::uint32_t rawCompressed = 0;
        std::uint32_t rawUncompressed = 0;
        if (!DecodeEntryFields(fields, rec, rawCompressed, rawUncompressed))
            return TWalkEnd::Damaged;
        if (!ReadName(rec.NameLength, rec.Flags, rec.FileName))
            return TWalkEnd::Damaged;
        if (rec.ExtraLength > size - pos_)
            return TWalkEnd::Damaged;
        bool zip64 = false;
        if (rawCompressed == kNoSize32 || rawUncompressed == kNoSize32) {
            std::vector<std::uint8_t> extra(rec.ExtraLength);
            if (!input_.ReadAt(pos_, extra.data(), extra.size()) ||
                !ApplyZip64Sizes(extra, true, rawUncompressed, rawCompressed, rec))
                return TWalkEnd::SizesUnknown;
            zip64 = true;
        }
        pos_ += rec.ExtraLength;
        // Streamed archives ("zip -" into a pipe) write their sizes after the data only.
        if ((rec.Flags & kFlagDataDescriptor) != 0 && rec.CompressedSize == 0)
            return TWalkEnd::SizesUnknown;
        // The data must leave room for at least an end record after it.
        if (size < 22 || pos_ > size - 22 || rec.CompressedSize > size - 22 - pos_)
            return TWalkEnd::Damaged;
        pos_ += rec.CompressedSize;
        if ((rec.Flags & kFlagDataDescriptor) != 0) {
            // The descriptor after the data: an optional signature, the CRC and both sizes.
            std::uint32_t first = 0;
            if (!ReadU32At(pos_, first))
                return TWalkEnd::Damaged;
            const std::uint64_t length = (first == kSpanMarker ? 4 : 0) + 4 + (zip64 ? 16 : 8);
            if (length > size - pos_)
                return TWalkEnd::Damaged;
            pos_ += length;
        }
        pending_.push_back(std::move(rec));
        std::uint32_t signature = 0;
        if (!ReadSignature(signature))
            return TWalkEnd::Damaged;
        if (signature == kCentralHeader || signature == kEndRecord) {
            std::vector<ZipFile> ready;
            ready.swap(pending_);
            for (const ZipFile& entry : ready)
                if (!Report(entry))
                    break;
            return TWalkEnd::Complete;
        }
        if (signature != kLocalHeader)
            return TWalkEnd::Damaged;
    }
}

bool TZipDirectoryWalk::FindCentralDirectory()
{
    std::uint64_t endPos = 0;
    if (!input_.FindLastEndRecord(endPos))
        return false;
    pos_ = endPos + 4;
    std::uint8_t e[18];
    if (!Read(e, sizeof e))
        return false;
    reader_.FFileSize = input_.Size() - endPos - 8;
    TByteCursor endFields(e, sizeof e);
    std::uint16_t thisDisk16 = 0;
    std::uint16_t directoryDisk16 = 0;
    std::uint16_t totalEntries = 0;
    std::uint32_t directorySize32 = 0;
    std::uint32_t directoryOffset32 = 0;
    if (!endFields.ReadU16(thisDisk16) || !endFields.ReadU16(directoryDisk16) || !endFields.Skip(2) ||
        !endFields.ReadU16(totalEntries) || !endFields.ReadU32(directorySize32) ||
        !endFields.ReadU32(directoryOffset32))
        return false;
    std::uint32_t thisDisk = thisDisk16;
    std::uint32_t directoryDisk = directoryDisk16;
    std::uint64_t directorySize = directorySize32;
    std::uint64_t directoryOffset = directoryOffset32;
    // Where the directory's own end sits: the ZIP64 end record when there is one.
    std::uint64_t directoryEnd = endPos;

    // A ZIP64 archive keeps its true figures in the ZIP64 end record that the locator,
    // 20 bytes before the end record, points to.
    if (endPos >= 20 && (directoryOffset == kNoSize32 || directorySize == kNoSize32 || thisDisk == 0xFFFF ||
                         directoryDisk == 0xFFFF || totalEntries == 0xFFFF)) {
        std::uint8_t locator[20];
        TByteCursor locatorFields(locator, sizeof locator);
        std::uint32_t locatorSignature = 0;
        std::uint64_t recordPos = 0;
        if (input_.ReadAt(endPos - 20, locator, sizeof locator) && locatorFields.ReadU32(locatorSignature) &&
            locatorSignature == kZip64Locator && locatorFields.Skip(4) && locatorFields.ReadU64(recordPos)) {
            std::uint8_t record[56];
            TByteCursor recordFields(record, sizeof record);
            std::uint32_t recordSignature = 0;
            std::uint32_t recordThisDisk = 0;
            std::uint32_t recordDirectoryDisk = 0;
            std::uint64_t recordDirectorySize = 0;
            std::uint64_t recordDirectoryOffset = 0;
            // The figures are taken all together or not at all.
            if (recordPos <= endPos - 20 && sizeof record <= endPos - 20 - recordPos &&
                input_.ReadAt(recordPos, record, sizeof record) && recordFields.ReadU32(recordSignature) &&
                recordSignature == kZip64EndRecord && recordFields.Seek(16) && recordFields.ReadU32(recordThisDisk) &&
                recordFields.ReadU32(recordDirectoryDisk) && recordFields.Seek(40) &&
                recordFields.ReadU64(recordDirectorySize) && recordFields.ReadU64(recordDirectoryOffset)) {
                thisDisk = recordThisDisk;
                directoryDisk = recordDirectoryDisk;
                directorySize = recordDirectorySize;
                directoryOffset = recordDirectoryOffset;
                directoryEnd = recordPos;
            }
        }
    }

    if (input_.ReadFailed())
        return false;
    if (directoryDisk != thisDisk) {
        input_.Close();
        if (directoryDisk >= 0xFFFF)
            return false;
        disk_ = directoryDisk + 1;
        if (!Prompt(TZipDiskPromptKind::Diskette, disk_) || !Open())
            return false;
        pos_ = directoryOffset;  // on the diskette now in the drive
        return true;
    }
    // The directory lies before its end record. An archive glued behind a stub without
    // adjusting its offsets ("zip -A" not run) has its directory just before the end
    // record instead of at the offset written: take that place when the offset shows none.
    pos_ = directoryOffset < directoryEnd ? directoryOffset : directoryEnd;
    std::uint32_t probe = 0;
    const bool atOffset = ReadU32At(pos_, probe) && probe == kCentralHeader;
    if (!atOffset && directorySize > 0 && directorySize <= directoryEnd) {
        const std::uint64_t implied = directoryEnd - directorySize;
        if (implied != pos_ && ReadU32At(implied, probe) && probe == kCentralHeader)
            pos_ = implied;
    }
    return true;
}

TZipDirectoryWalk::TWalkEnd TZipDirectoryWalk::ReadCentralDirectory()
{
    const std::uint64_t size = input_.Size();
    for (;;) {
        const std::uint64_t entryStart = pos_;
        ZipFile rec;
        std::uint8_t h[42];
        if (!Read(h, sizeof h))
            return TWalkEnd::RanOut;
        // A central header is a local one with the "version made by" word in front.
        TByteCursor fields(h, sizeof h);
        std::uint32_t rawCompressed = 0;
        std::uint32_t rawUncompressed = 0;
        std::uint16_t commentLength = 0;
        if (!fields.Skip(2) || !DecodeEntryFields(fields, rec, rawCompressed, rawUncompressed) ||
            !fields.ReadU16(commentLength))
            return TWalkEnd::RanOut;
        if (!ReadName(rec.NameLength, rec.Flags, rec.FileName))
            return TWalkEnd::RanOut;
        if (rec.ExtraLength > size - pos_)
            return TWalkEnd::RanOut;
        if (rawCompressed == kNoSize32 || rawUncompressed == kNoSize32) {
            std::vector<std::uint8_t> extra(rec.ExtraLength);
            // Without its true sizes the entry is not listed, and nothing after it.
            if (!input_.ReadAt(pos_, extra.data(), extra.size()) ||
                !ApplyZip64Sizes(extra, false, rawUncompressed, rawCompressed, rec))
                return TWalkEnd::Stop;
        }
        pos_ += rec.ExtraLength;
        if (commentLength > size - pos_)
            return TWalkEnd::RanOut;
        pos_ += commentLength;

        // The central directory, once found, lists the whole archive.
        pending_.clear();
        if (!Report(rec))
            return TWalkEnd::Stop;
        reader_.FFileSize = SaturatingAdd(reader_.FFileSize, SaturatingAdd(pos_ - entryStart, rec.CompressedSize));

        if (size - pos_ < 4)
            return TWalkEnd::RanOut;
        std::uint32_t signature = 0;
        if (!ReadSignature(signature))
            return TWalkEnd::RanOut;
        if (signature == kEndRecord || signature == kZip64EndRecord || signature == kDigitalSignature)
            return TWalkEnd::Complete;
        if (size - pos_ <= 42)
            return TWalkEnd::RanOut;
        if (signature != kCentralHeader)
            return TWalkEnd::Stop;
    }
}

void TZipFileReader::SetFileName(const std::string& value)
{
    if (FReading)
        return;
    TByteSource first;
    if (sourceOpener_) {
        first = sourceOpener_(value);
        if (!first.read)
            return;
    } else if (!IsRegularFile(value)) {
        return;
    }
    FFileName = value;
    ReadDirectory(value, std::move(first));
}

void TZipFileReader::ReadDirectory(const std::string& name, TByteSource first)
{
    FReading = true;
    ClearEntries();
    FFileName = name;
    FFileSize = 0;
    try {
        // The walk refers to its own copy: a handler may not change the name, but the
        // reading must not depend on that.
        const std::string path = name;
        TZipDirectoryWalk walk(*this, path, std::move(first));
        walk.Run();
    } catch (...) {
        // A reading that fails for want of memory keeps the entries reported so far.
    }
    FReading = false;
}

std::uint64_t TZipFileReader::FileSize() const
{
    if (FFileName.empty())
        throw zip_reader::EInvalidOperation("Filename not Assigned!");
    return FFileSize;
}

std::size_t TZipFileReader::FileCount() const
{
    if (FFileName.empty())
        throw zip_reader::EInvalidOperation("Filename not Assigned!");
    return FEntries.size();
}
