// The LZH header walk under the readers' contract: its codes are the ways a walk ends that
// are faults (a cut header, an unknown level, sizes that contradict each other); the end
// marker and the end of the file are results.
#include "LzhHeaders.h"

#include "ArchiveFixtures.h"
#include "ReaderContract.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Reads from the bytes in place; a read past their end is a fault of the walk.
TLzhWalkEnd WalkSpan(std::span<const std::uint8_t> bytes, std::vector<TLzhMember>* members = nullptr)
{
    const TLzhReadAt readAt = [bytes](std::uint64_t pos, void* out, std::size_t count) {
        if (pos > bytes.size() || count > bytes.size() - pos) {
            ADD_FAILURE() << "read of " << count << " at " << pos << " past " << bytes.size();
            return false;
        }
        if (count > 0)
            std::memcpy(out, bytes.data() + pos, count);
        return true;
    };
    return WalkLzhHeaders(bytes.size(), readAt, [members](const TLzhMember& member) {
        if (members != nullptr)
            members->push_back(member);
    });
}

template <const char* kArchive>
struct TLzhWalkContract {
    static std::vector<std::uint8_t> ValidInput() { return ReadFileBytes(FixturePath(kArchive)); }
    static TReaderOutcome Read(std::span<const std::uint8_t> bytes)
    {
        const TLzhWalkEnd end = WalkSpan(bytes);
        if (end == TLzhWalkEnd::EndMarker || end == TLzhWalkEnd::EndOfFile)
            return TReaderOutcome::Result();
        return TReaderOutcome::Error(static_cast<int>(end));
    }
    static bool IsOwnError(int code)
    {
        return code == static_cast<int>(TLzhWalkEnd::Truncated) ||
               code == static_cast<int>(TLzhWalkEnd::UnknownLevel) || code == static_cast<int>(TLzhWalkEnd::Damaged);
    }
};

constexpr char kLevel0[] = "level0.lzh";
constexpr char kLevel1[] = "level1.lzh";
constexpr char kLevel2[] = "level2.lzh";
using TLzhContracts = testing::Types<TLzhWalkContract<kLevel0>, TLzhWalkContract<kLevel1>, TLzhWalkContract<kLevel2>>;

INSTANTIATE_TYPED_TEST_SUITE_P(Lzh, ReaderContract, TLzhContracts);
// The walk reads through its own read function; the lister keeps it on the file.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ByteSourceReaderContract);

TEST(LzhHeadersContract, ACutArchiveListsTheStartOfTheWholeList)
{
    for (const char* archive : {kLevel0, kLevel1, kLevel2}) {
        SCOPED_TRACE(archive);
        const std::vector<std::uint8_t> valid = ReadFileBytes(FixturePath(archive));
        std::vector<TLzhMember> all;
        ASSERT_EQ(WalkSpan(valid, &all), TLzhWalkEnd::EndMarker);
        ASSERT_FALSE(all.empty());
        for (const std::size_t length : ContractPrefixLengths(valid.size())) {
            std::vector<TLzhMember> members;
            WalkSpan(std::span(valid).first(length), &members);
            ASSERT_LE(members.size(), all.size()) << length;
            for (std::size_t i = 0; i < members.size(); ++i) {
                ASSERT_EQ(members[i].Name, all[i].Name) << length;
                ASSERT_EQ(members[i].UnpackedSize, all[i].UnpackedSize) << length;
            }
        }
    }
}

}  // namespace
