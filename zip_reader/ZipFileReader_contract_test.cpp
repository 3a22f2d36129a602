// The ZIP directory reader under the readers' contract. It has no error code of its own: damage
// ends a reading quietly with the entries read so far, so every input gives a result, and what
// a cut or failing archive lists is the start of what the whole one lists.
#include "ZipFileReader.h"

#include "ArchiveFixtures.h"
#include "ReaderContract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The bytes as a source that reads them in place. A read past their end is a fault of the
// reader: it must never ask for more than the size it was given.
TByteSource SpanSource(std::span<const std::uint8_t> bytes)
{
    const auto size = static_cast<std::int64_t>(bytes.size());
    return {size, [bytes, size](std::int64_t offset, void* buffer, std::size_t count, int&) -> std::int64_t {
                if (offset < 0 || offset > size || count > static_cast<std::uint64_t>(size - offset)) {
                    ADD_FAILURE() << "read of " << count << " at " << offset << " past " << size;
                    return 0;
                }
                if (count > 0)
                    std::memcpy(buffer, bytes.data() + offset, count);
                return static_cast<std::int64_t>(count);
            }};
}

// The entries the reader lists from a source, each opening of the archive getting the same one.
std::vector<ZipFile> ListSource(const TByteSource& source)
{
    TZipFileReader reader;
    reader.SetByteSourceOpener([&source](const std::string&) { return source; });
    reader.SetFileName("contract.zip");
    return reader.Entries();
}

bool SameEntry(const ZipFile& a, const ZipFile& b)
{
    return a.FileName == b.FileName && a.CompressedSize == b.CompressedSize &&
           a.UncompressedSize == b.UncompressedSize && a.Crc32 == b.Crc32 && a.FileDate == b.FileDate &&
           a.FileTime == b.FileTime;
}

bool IsStartOf(const std::vector<ZipFile>& part, const std::vector<ZipFile>& whole)
{
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin(), SameEntry);
}

// Along the local headers (r.zip) and from the central directory behind a stub (stub_noA.zip).
template <const char* kArchive>
struct TZipReaderContract {
    static std::vector<std::uint8_t> ValidInput() { return ReadFileBytes(FixturePath(kArchive)); }
    static TReaderOutcome ReadSource(const TByteSource& source)
    {
        ListSource(source);
        return TReaderOutcome::Result();
    }
    static TReaderOutcome Read(std::span<const std::uint8_t> bytes) { return ReadSource(SpanSource(bytes)); }
    static bool IsOwnError(int) { return false; }
};

constexpr char kLocalWalk[] = "r.zip";
constexpr char kCentralWalk[] = "stub_noA.zip";
using TLocalWalkContract = TZipReaderContract<kLocalWalk>;
using TCentralWalkContract = TZipReaderContract<kCentralWalk>;
using TZipContracts = testing::Types<TLocalWalkContract, TCentralWalkContract>;

INSTANTIATE_TYPED_TEST_SUITE_P(Zip, ReaderContract, TZipContracts);
INSTANTIATE_TYPED_TEST_SUITE_P(Zip, ByteSourceReaderContract, TZipContracts);

TEST(ZipFileReaderContract, CutAndFailingArchivesListTheStartOfTheWholeList)
{
    for (const char* archive : {kLocalWalk, kCentralWalk}) {
        SCOPED_TRACE(archive);
        const std::vector<std::uint8_t> valid = ReadFileBytes(FixturePath(archive));
        const std::vector<ZipFile> all = ListSource(SpanSource(valid));
        ASSERT_EQ(all.size(), 8u);
        for (const std::size_t length : ContractPrefixLengths(valid.size())) {
            const std::vector<std::uint8_t> cut(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length));
            ASSERT_TRUE(IsStartOf(ListSource(SpanSource(cut)), all)) << "cut to " << length;
            TMemoryByteSource failing(valid);
            failing.failAfterBytes = static_cast<std::int64_t>(length);
            ASSERT_TRUE(IsStartOf(ListSource(failing.Source()), all)) << "fails after " << length;
        }
    }
}

}  // namespace
