// Reads any bytes as an archive. Diskette prompts are answered OK twice and then Cancel, so
// the paths that open the archive again are walked too; each opening gets the same bytes. A
// second reading has its reads fail halfway through the bytes.
#include "ZipFileReader.h"

#include "MemoryByteSource.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void ReadArchive(const std::vector<std::uint8_t>& bytes, std::int64_t failAfterBytes)
{
    std::vector<TMemoryByteSource> sources;
    sources.reserve(8);
    TZipFileReader reader;
    reader.SetByteSourceOpener([&](const std::string&) -> TByteSource {
        if (sources.size() == sources.capacity())
            return {};
        TMemoryByteSource& source = sources.emplace_back(bytes);
        source.failAfterBytes = failAfterBytes;
        return source.Source();
    });
    std::uint64_t total = 0;
    reader.OnReadFile = [&total](const ZipFile& e) { total += e.FileName.size() + e.CompressedSize; };
    int answers = 0;
    reader.OnDiskPrompt = [&answers](const TZipDiskPrompt&) { return ++answers <= 2; };
    reader.SetFileName("fuzz.zip");
    if (reader.FileCount() != reader.Entries().size())
        std::abort();
    for (const ZipFile& e : reader.Entries())
        if (e.FileName.size() > 3 * 255)
            std::abort();
    for (const TMemoryByteSource& source : sources)
        if (source.askedNegative || source.furthestEnd > static_cast<std::int64_t>(bytes.size()))
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    ReadArchive(bytes, -1);
    ReadArchive(bytes, static_cast<std::int64_t>(size / 2));
    return 0;
}
