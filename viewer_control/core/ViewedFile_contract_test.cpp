// The file viewer's core under the readers' contract: any bytes show as lines, and a failing
// read comes back as the viewer's I/O code.
#include "ViewedFile.h"
#include "ViewedFile_testsupport.h"

#include "ReaderContract.h"

#include <cerrno>
#include <string>

namespace {

struct TViewedFileContract {
    static std::vector<std::uint8_t> ValidInput()
    {
        std::vector<std::uint8_t> bytes;
        for (int line = 0; line < 700; ++line) {
            const std::string text = "line " + std::to_string(line) + (line % 3 == 0 ? "\r\n" : "\r");
            bytes.insert(bytes.end(), text.begin(), text.end());
        }
        bytes.push_back(0);
        return bytes;
    }

    // Every text line forward and back, then every hex line.
    static TReaderOutcome ReadSource(const TByteSource& source)
    {
        TRecordingHost host;
        TViewedFile file(&host);
        file.OpenSource(source.read, source.size);
        // A failed scan leaves the count unknown (MaxLongInt): the lines stop there.
        const TLineIndex last = file.ClampLine(MaxLongInt);
        int code = file.TakeIoError();
        if (code == 0) {
            for (TLineIndex line = 0; line <= last; ++line)
                LineText(file, line);
            for (TLineIndex line = last; line >= 0; --line)
                LineText(file, line);
            file.SetInHexMode(true);
            for (TLineIndex line = 0; line < file.ModeLineCount(); ++line)
                LineText(file, line);
            code = file.TakeIoError();
        }
        return code == 0 ? TReaderOutcome::Result() : TReaderOutcome::Error(code);
    }

    static TReaderOutcome Read(std::span<const std::uint8_t> bytes)
    {
        TMemoryByteSource source({bytes.begin(), bytes.end()});
        return ReadSource(source.Source());
    }

    // The codes of FileIo.h and a read fault; the test source fails with 5.
    static bool IsOwnError(int code) { return code == 2 || code == 3 || code == 4 || code == 5 || code == 30; }
};

INSTANTIATE_TYPED_TEST_SUITE_P(ViewedFile, ReaderContract, TViewedFileContract);
INSTANTIATE_TYPED_TEST_SUITE_P(ViewedFile, ByteSourceReaderContract, TViewedFileContract);

}  // namespace
