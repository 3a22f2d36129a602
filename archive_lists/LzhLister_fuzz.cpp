// The LZH lister over any bytes: written to a file (one per process, rewritten for every
// input) and listed into a list view in both modes, every member and then only those the mask
// passes. Listing an existing file always succeeds; the masked rows are a subset.
#include "LzhLister.h"

#include "ExtListView.h"
#include "FuzzApplication.h"
#include "FuzzTempFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzApplication();
    static TFuzzTempFile file("fuzz.lzh");
    const QString path = QString::fromStdString(file.Write({data, size}));
    TExtlistView all;
    TExtlistView masked;
    QString error;
    if (!ListLzhArchive(0, path, &all, QStringLiteral("*.*"), &error) ||
        !ListLzhArchive(1, path, &masked, QStringLiteral("*.txt"), &error) || !error.isEmpty())
        std::abort();
    if (masked.RowCount() > all.RowCount())
        std::abort();
    for (int row = 0; row < masked.RowCount(); ++row)
        if (masked.SubItem(row, 3) != path)
            std::abort();
    return 0;
}
