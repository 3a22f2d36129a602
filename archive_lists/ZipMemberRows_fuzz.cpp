// The rows an archive page and the archive search make of a ZIP directory: any bytes read by
// the ZIP reader (through its byte-source seam), every entry given to both row builders, and
// every stamp, as stored and as the input's first four bytes, through the date text, which is
// empty exactly when the DOS date or time is not a real one.
#include "ZipMemberRows.h"

#include "ExtListView.h"
#include "FuzzApplication.h"
#include "MemoryByteSource.h"

#include <QDate>
#include <QTime>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void CheckDateText(std::uint32_t stamp)
{
    const int year = 1980 + static_cast<int>(stamp >> 25);
    const bool real = QDate::isValid(year, (stamp >> 21) & 0x0F, (stamp >> 16) & 0x1F) &&
                      QTime::isValid((stamp >> 11) & 0x1F, (stamp >> 5) & 0x3F, (stamp & 0x1F) * 2);
    for (const bool longTime : {false, true})
        if (DosDateTimeText(stamp, longTime).isEmpty() == real)
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzApplication();
    if (size >= 4)
        CheckDateText(std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 | std::uint32_t{data[2]} << 16 |
                      std::uint32_t{data[3]} << 24);
    const std::vector<std::uint8_t> bytes(data, data + size);
    std::vector<TMemoryByteSource> sources;
    sources.reserve(4);
    TZipFileReader reader;
    reader.SetByteSourceOpener([&](const std::string&) -> TByteSource {
        if (sources.size() == sources.capacity())
            return {};
        return sources.emplace_back(bytes).Source();
    });
    reader.OnDiskPrompt = [](const TZipDiskPrompt&) { return false; };
    reader.SetFileName("fuzz.zip");
    TExtlistView page;
    TExtlistView search;
    int pageRows = 0;
    int searchRows = 0;
    for (const ZipFile& entry : reader.Entries()) {
        CheckDateText(static_cast<std::uint32_t>(entry.FileDate) << 16 | entry.FileTime);
        pageRows += AddZipMemberRow(page, entry, TZipRowTarget::ArchivePage) ? 1 : 0;
        searchRows += AddZipMemberRow(search, entry, TZipRowTarget::ArchiveSearch, QStringLiteral("*.txt"),
                                      QStringLiteral("/archives/fuzz.zip"))
                          ? 1
                          : 0;
    }
    // A row is added exactly when the builder says so, and the search keeps no more than the page.
    if (page.RowCount() != pageRows || search.RowCount() != searchRows || searchRows > pageRows)
        std::abort();
    for (int row = 0; row < page.RowCount(); ++row)
        if (page.Caption(row).isEmpty() || page.Caption(row).contains(u'/') || !page.SubItem(row, 3).startsWith(u' '))
            std::abort();
    return 0;
}
