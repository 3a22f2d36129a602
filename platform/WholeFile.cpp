/*
 * Loads a file into memory up to a size limit and words each failure for the user. The size known
 * at opening sets the first buffer, then reads continue from a running offset until one returns
 * nothing, with the buffer growing when it is full. Each failure sets error to the same prefix
 * followed by a reason and returns false.
 */
#include "WholeFile.h"

#include "FileIo.h"

#include <algorithm>
#include <cstring>

QString ViewOpenErrorReason(int code)
{
    switch (code) {
    case 2: return QStringLiteral("The system cannot find the file specified.");
    case 3: return QStringLiteral("The system cannot find the path specified.");
    case 4: return QStringLiteral("The system cannot open the file.");
    case 5: return QStringLiteral("Access is denied.");
    case kIoDeviceErrorCode:
        return QStringLiteral("The request could not be performed because of an I/O device error.");
    // Other codes are looked up as errno numbers.
    default: return QString::fromLocal8Bit(std::strerror(code));
    }
}

bool ViewReadWholeFile(const QString& fileName, std::int64_t maxSize, QByteArray& bytes, QString& error)
{
    const QString failure = QStringLiteral("Cannot open file \"%1\". ").arg(fileName);
    TReadOnlyFile file;
    if (const int code = file.Open(fileName.toStdString()); code != 0) {
        error = failure + ViewOpenErrorReason(code);
        return false;
    }
    const std::int64_t size = file.Size();
    if (size > maxSize) {
        error = failure + QStringLiteral("The file is too large for this view.");
        return false;
    }
    // The size is only a hint while another program writes the file: read to the real end,
    // but never past maxSize.
    bytes.resize(static_cast<qsizetype>(std::max<std::int64_t>(size, 0)));
    std::int64_t offset = 0;
    while (true) {
        if (offset == bytes.size()) {
            if (bytes.size() >= maxSize) {
                // The buffer already holds maxSize bytes, so one more byte is tried outside it to
                // tell a file that just fits from one that is too long.
                char probe;
                if (file.ReadAt(offset, &probe, 1) > 0) {
                    error = failure + QStringLiteral("The file is too large for this view.");
                    return false;
                }
                break;
            }
            // With a limit of 100000, a full buffer of 70000 bytes grows to 100000, not to 135536.
            bytes.resize(static_cast<qsizetype>(std::min<std::int64_t>(bytes.size() + 65536, maxSize)));
        }
        const std::int64_t got =
            file.ReadAt(offset, bytes.data() + offset, static_cast<std::size_t>(bytes.size() - offset));
        if (got < 0) {
            error = failure + ViewOpenErrorReason(OpenErrorToCode(file.LastError()));
            return false;
        }
        if (got == 0)
            break;
        offset += got;
    }
    // Cuts off the part of the buffer that no read filled.
    bytes.resize(static_cast<qsizetype>(offset));
    return true;
}
