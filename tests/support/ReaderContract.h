#pragma once
// The contract every reader of outside bytes keeps, written once as typed tests. A reader's
// tests instantiate them with a traits class of their own:
//
//   struct TGifReaderContract {
//       static std::vector<std::uint8_t> ValidInput();                     // a small valid file
//       static TReaderOutcome Read(std::span<const std::uint8_t> bytes);   // the reader over these bytes
//       static bool IsOwnError(int code);                                  // the codes the reader gives
//       // Only for readers that take a byte source (ByteSourceReaderContract):
//       static TReaderOutcome ReadSource(const TByteSource& source);
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Gif, ReaderContract, TGifReaderContract);
//   INSTANTIATE_TYPED_TEST_SUITE_P(Gif, ByteSourceReaderContract, TGifReaderContract);
//
// ReaderContract: the valid input reads; every prefix of it gives a result or the reader's own
// error. The bytes are handed over in a heap block of exactly their size, so a reader that
// looks past the end of what it was given is caught by the sanitizer pass of the test suite,
// as is one that leaks on a cut file.
// ByteSourceReaderContract: the reader over a healthy byte source gives what it gives over the
// bytes; over a source whose reads fail (from the first one on, or once some bytes were handed
// out) it gives a result or its own error, and it never asks for a negative position.

#include "ByteSource.h"
#include "MemoryByteSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

// What a reader made of its input: a result (ok), or its own error code.
struct TReaderOutcome {
    bool ok = false;
    int code = 0;

    static TReaderOutcome Result() { return {true, 0}; }
    static TReaderOutcome Error(int code) { return {false, code}; }
    bool operator==(const TReaderOutcome&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TReaderOutcome& outcome)
{
    return outcome.ok ? out << "result" : out << "error " << outcome.code;
}

// The lengths the contract cuts an input to: every one for small inputs; for larger ones the
// first and last 1024 and an even spread between, so a test stays quick.
inline std::vector<std::size_t> ContractPrefixLengths(std::size_t size)
{
    std::vector<std::size_t> lengths;
    if (size <= 4096) {
        for (std::size_t n = 0; n < size; ++n)
            lengths.push_back(n);
        return lengths;
    }
    for (std::size_t n = 0; n < 1024; ++n)
        lengths.push_back(n);
    for (std::size_t n = 1024; n < size - 1024; n += (size - 2048) / 2048 + 1)
        lengths.push_back(n);
    for (std::size_t n = size - 1024; n < size; ++n)
        lengths.push_back(n);
    return lengths;
}

// Hands the reader a copy of bytes in a block of exactly their size.
template <class TReader>
TReaderOutcome ReadExactBlock(std::span<const std::uint8_t> bytes)
{
    const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[std::max<std::size_t>(bytes.size(), 1)]);
    if (!bytes.empty())
        std::memcpy(block.get(), bytes.data(), bytes.size());
    return TReader::Read(std::span<const std::uint8_t>(block.get(), bytes.size()));
}

template <class TReader>
class ReaderContract : public testing::Test {};
TYPED_TEST_SUITE_P(ReaderContract);

TYPED_TEST_P(ReaderContract, TheValidInputReads)
{
    const std::vector<std::uint8_t> valid = TypeParam::ValidInput();
    ASSERT_FALSE(valid.empty());
    EXPECT_EQ(ReadExactBlock<TypeParam>(valid), TReaderOutcome::Result());
}

TYPED_TEST_P(ReaderContract, EveryPrefixGivesAResultOrItsOwnError)
{
    const std::vector<std::uint8_t> valid = TypeParam::ValidInput();
    for (const std::size_t length : ContractPrefixLengths(valid.size())) {
        const TReaderOutcome outcome = ReadExactBlock<TypeParam>(std::span(valid).first(length));
        if (!outcome.ok) {
            ASSERT_TRUE(TypeParam::IsOwnError(outcome.code)) << "length " << length << ": " << outcome;
        }
    }
}

REGISTER_TYPED_TEST_SUITE_P(ReaderContract, TheValidInputReads, EveryPrefixGivesAResultOrItsOwnError);

template <class TReader>
class ByteSourceReaderContract : public testing::Test {};
TYPED_TEST_SUITE_P(ByteSourceReaderContract);

TYPED_TEST_P(ByteSourceReaderContract, AHealthySourceGivesWhatTheBytesGive)
{
    const std::vector<std::uint8_t> valid = TypeParam::ValidInput();
    for (const std::size_t length : {valid.size(), valid.size() / 2, std::size_t{0}}) {
        SCOPED_TRACE(length);
        const std::vector<std::uint8_t> bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length));
        TMemoryByteSource source(bytes);
        EXPECT_EQ(TypeParam::ReadSource(source.Source()), ReadExactBlock<TypeParam>(bytes));
        EXPECT_FALSE(source.askedNegative);
    }
}

TYPED_TEST_P(ByteSourceReaderContract, FailingReadsGiveAResultOrItsOwnError)
{
    const std::vector<std::uint8_t> valid = TypeParam::ValidInput();
    for (const int failFromRead : {0, 1, 2, 3}) {
        TMemoryByteSource source(valid);
        source.failFromRead = failFromRead;
        const TReaderOutcome outcome = TypeParam::ReadSource(source.Source());
        if (!outcome.ok) {
            EXPECT_TRUE(TypeParam::IsOwnError(outcome.code)) << "read " << failFromRead << " fails: " << outcome;
        }
        EXPECT_FALSE(source.askedNegative);
    }
    for (const std::size_t after : ContractPrefixLengths(valid.size())) {
        TMemoryByteSource source(valid);
        source.failAfterBytes = static_cast<std::int64_t>(after);
        source.failError = 5;
        const TReaderOutcome outcome = TypeParam::ReadSource(source.Source());
        if (!outcome.ok) {
            ASSERT_TRUE(TypeParam::IsOwnError(outcome.code)) << "fails after " << after << " bytes: " << outcome;
        }
        ASSERT_FALSE(source.askedNegative);
    }
}

REGISTER_TYPED_TEST_SUITE_P(ByteSourceReaderContract, AHealthySourceGivesWhatTheBytesGive,
                            FailingReadsGiveAResultOrItsOwnError);
