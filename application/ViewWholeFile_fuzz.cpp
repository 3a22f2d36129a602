// The whole-file read of the views that hold their file whole, over any bytes in a file (one
// per process, rewritten for every input), with each view's own cap and with caps just below,
// at and above the file's size. A file within the cap reads back byte for byte; a larger one
// fails with the view's message, and so does a file that is not there.
#include "WholeFile.h"

#include "FuzzTempFile.h"
#include "OvcTextFileEditor.h"
#include "PictureControl.h"
#include "RichEdit.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(const QString& path, std::int64_t cap, const QByteArray& expected)
{
    QByteArray bytes;
    QString error;
    const bool read = ViewReadWholeFile(path, cap, bytes, error);
    const bool fits = expected.size() <= cap;
    if (read != fits)
        std::abort();
    if (read && bytes != expected)
        std::abort();
    if (!read && (!error.startsWith(QStringLiteral("Cannot open file \"") + path + u'"') ||
                  !error.endsWith(QStringLiteral("The file is too large for this view."))))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TFuzzTempFile file("view.bin");
    const QString path = QString::fromStdString(file.Write({data, size}));
    const QByteArray expected(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto n = static_cast<std::int64_t>(size);
    for (const std::int64_t cap : {TRichEdit::MaxFileSize, TImage::MaxFileSize, TOvcTextFileEditor::MaxFileSize, n - 1,
                                   n, n + 1, std::int64_t{0}, n / 2})
        Check(path, cap, expected);

    QByteArray bytes;
    QString error;
    if (ViewReadWholeFile(path + QStringLiteral(".missing"), n + 1, bytes, error) || !error.startsWith(u"Cannot"))
        std::abort();
    return 0;
}
