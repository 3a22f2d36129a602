#include "History.h"

#include "RegIniFile.h"
#include "Settings.h"
#include "SysUtils.h"

namespace {

// Characters first .. first + count - 1 (1-based) of text; nothing when count is not positive,
// so a missing field end gives an empty field rather than the rest of the entry.
QString CopyChars(const QString& text, qsizetype first, qsizetype count)
{
    if (count <= 0 || first < 1 || first > text.size())
        return {};
    return text.mid(first - 1, count);
}

// 1-based position of the first match, 0 when there is none.
qsizetype Pos(const QString& needle, const QString& text)
{
    return text.indexOf(needle) + 1;
}

std::uint16_t Field16(const QString& text)
{
    return static_cast<std::uint16_t>(StrToInt(text));
}

}  // namespace

QString HistoryValueName(int number)
{
    return QStringLiteral("File%1").arg(number);
}

QString MakeHistoryEntry(std::uint16_t kind, std::uint16_t recordLength, std::uint16_t breakByte,
                         const QString& fileName)
{
    return QStringLiteral("|%1||%2|||%3||||").arg(kind).arg(recordLength).arg(breakByte) + fileName;
}

std::uint16_t ParseHistoryEntry(const QString& entry, std::uint16_t& recordLength, std::uint16_t& breakByte,
                                QString& fileName)
{
    const qsizetype p2 = Pos(QStringLiteral("||"), entry);
    // The first character is the leading "|", whatever it holds.
    const std::uint16_t kind = Field16(CopyChars(entry, 2, p2 - 2));
    const qsizetype p3 = Pos(QStringLiteral("|||"), entry);
    recordLength = Field16(CopyChars(entry, p2 + 2, p3 - p2 - 2));
    const qsizetype p4 = Pos(QStringLiteral("||||"), entry);
    breakByte = Field16(CopyChars(entry, p3 + 3, p4 - p3 - 3));
    fileName = entry.mid(p4 + 3);
    return kind;
}

void AddToHistory(const QString& fileName, std::uint16_t kind, std::uint16_t recordLength, std::uint16_t breakByte)
{
    const QString history = QStringLiteral("History");
    RegBatch([&] {
        TRegIniFile ini(SettingsKey());
        for (int i = FilesToRemember(ini) - 1; i >= 1; --i) {
            const QString entry = ini.ReadString(history, HistoryValueName(i), QString());
            if (!entry.isEmpty())
                ini.WriteString(history, HistoryValueName(i + 1), entry);
        }
        ini.WriteString(history, HistoryValueName(1), MakeHistoryEntry(kind, recordLength, breakByte, fileName));
    });
}

QString NumberToZeroPaddedText(std::uint16_t value, std::uint16_t width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}
