// History entries as the store hands them back: any text parsed (a malformed one raises
// EConvertError, nothing else), and every entry made from fields reads back as those fields,
// both for the fields a parse found and for fields taken from the input's first six bytes.
#include "History.h"

#include "SysUtils.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct TFields {
    std::uint16_t kind = 0, recordLength = 0, breakByte = 0;
    QString fileName;
    bool operator==(const TFields&) const = default;
};

TFields Parse(const QString& entry)
{
    TFields f;
    f.kind = ParseHistoryEntry(entry, f.recordLength, f.breakByte, f.fileName);
    return f;
}

void CheckRoundTrip(const TFields& fields)
{
    const QString entry = MakeHistoryEntry(fields.kind, fields.recordLength, fields.breakByte, fields.fileName);
    if (Parse(entry) != fields)
        std::abort();
}

std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        CheckRoundTrip(Parse(text));
    } catch (const EConvertError&) {}
    if (size >= 6) {
        TFields made{U16(data), U16(data + 2), U16(data + 4),
                     QString::fromUtf8(reinterpret_cast<const char*>(data + 6), static_cast<qsizetype>(size - 6))};
        CheckRoundTrip(made);
    }
    return 0;
}
