// The rich edit's plain-text decoding over any bytes: valid UTF-16 out, every line break a
// single LF, and never more characters than bytes in. Bytes that are valid UTF-8 throughout
// come back as that text (the first byte-order mark dropped, line breaks made LF).
#include "RichEdit.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = DecodePlainText(bytes);
    if (!text.isValidUtf16() || text.contains(u'\r') || text.size() > bytes.size())
        std::abort();
    QStringDecoder strict(QStringDecoder::Utf8,
                          QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString utf8 = strict.decode(bytes);
    if (!strict.hasError()) {
        if (utf8.startsWith(QChar(0xFEFF)))
            utf8.remove(0, 1);
        utf8.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // The text's own line and paragraph separators end lines too, and so do the two marks
        // the text document would take for the ends of its frames.
        for (const char16_t mark : {u'\r', u'\u2028', u'\u2029', u'\uFDD0', u'\uFDD1'})
            utf8.replace(QChar(mark), u'\n');
        if (text != utf8)
            std::abort();
    }
    return 0;
}
