// The source stream and the buffered input every reader but the BMP one goes through.
// Invariant: bytes handed out by ReadSourceByte were read from the source by this load; a
// short or failed read ends the input instead of handing out what the buffer held before.
#include "ImageLoader_p.h"

#include "Memory.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Reads the whole stream into memory; false when it cannot be read (or does not fit).
bool ReadWholeFile(TImageSource& source)
{
    if (!SizeWithinCap(static_cast<std::uint64_t>(source.size))) {
        ImageError = ieNoMemory;
        return false;
    }
    const std::size_t allocated = static_cast<std::size_t>(source.size) + 1;
    auto* memory = static_cast<std::uint8_t*>(AllocZeroedBlock(allocated));
    if (!memory) {
        ImageError = ieNoMemory;
        return false;
    }
    std::int64_t got = 0;
    while (got < source.size) {
        int osError = 0;
        const auto want = static_cast<std::size_t>(source.size - got);
        const std::int64_t n = source.stream.read(got, memory + got, want, osError);
        // A source that claims more than it was asked for is as broken as one that fails.
        if (n < 0 || static_cast<std::uint64_t>(n) > want) {
            FreeZeroedBlock(memory, allocated);
            ImageError = ieOpenRead;
            return false;
        }
        if (n == 0)
            break;  // the file shrank since we asked for its size
        got += n;
    }
    source.file.Close();
    source.stream = {};
    source.streaming = false;
    source.ownedMemory = memory;
    source.ownedSize = allocated;
    source.memory = memory;
    source.size = got;
    return true;
}

}  // namespace

bool OpenSource(bool wholeFileInMemory)
{
    gLoad.SourceOpen = false;
    TImageSource& source = gLoad.Source;
    source = TImageSource{};
    if (gLoad.FromGivenBytes) {
        source.memory = gLoad.GivenBytes;
        source.size = static_cast<std::int64_t>(gLoad.GivenSize);
    } else {
        if (gLoad.GivenSource) {
            source.stream = *gLoad.GivenSource;
            if (!source.stream.read) {
                ImageError = ieOpenRead;
                return false;
            }
        } else {
            if (source.file.Open(gLoad.FileName) != 0) {
                ImageError = ieOpenRead;
                return false;
            }
            source.stream = FileByteSource(source.file);
        }
        source.streaming = true;
        source.size = std::max<std::int64_t>(source.stream.size, 0);
        if (wholeFileInMemory && !ReadWholeFile(source)) {
            source.file.Close();
            source.stream = {};
            source.streaming = false;
            return false;
        }
    }
    gLoad.SourceSize = source.size;
    if (gLoad.SourceSize > 0)
        ProgressScale = static_cast<float>(100.0 / static_cast<double>(gLoad.SourceSize));
    gLoad.SourceOpen = true;
    return true;
}

void CloseSource()
{
    if (!gLoad.SourceOpen)
        return;
    TImageSource& source = gLoad.Source;
    source.file.Close();
    source.stream = {};
    source.streaming = false;
    FreeZeroedBlock(source.ownedMemory, source.ownedSize);
    source.ownedMemory = nullptr;
    source.ownedSize = 0;
    source.memory = nullptr;
    gLoad.SourceOpen = false;
}

std::int64_t SourceRead(void* buffer, std::int64_t count)
{
    TImageSource& source = gLoad.Source;
    std::int64_t n = 0;
    if (gLoad.SourceOpen && count > 0) {
        if (source.memory || !source.streaming) {
            n = std::clamp<std::int64_t>(source.size - source.position, 0, count);
            if (n > 0)
                std::memcpy(buffer, source.memory + source.position, static_cast<std::size_t>(n));
        } else {
            int osError = 0;
            n = source.stream.read(source.position, buffer, static_cast<std::size_t>(count), osError);
            // A source that claims more than it was asked for is as broken as one that fails.
            if (n < 0 || n > count)
                n = -1;
        }
        if (n > 0)
            source.position += n;
    }
    gLoad.LastRead = n;
    return n;
}

const std::uint8_t* SourceReadInPlace(std::int64_t count, std::int64_t& got)
{
    static const std::uint8_t kNothing = 0;
    TImageSource& source = gLoad.Source;
    got = 0;
    // In memory means nothing is streamed: read whole, or bytes given.
    if (!gLoad.SourceOpen || source.streaming)
        return nullptr;
    got = std::clamp<std::int64_t>(source.size - source.position, 0, std::max<std::int64_t>(count, 0));
    const std::uint8_t* bytes = got > 0 ? source.memory + source.position : &kNothing;
    source.position += got;
    gLoad.LastRead = got;
    return bytes;
}

bool SourceSeek(std::int64_t position)
{
    if (!gLoad.SourceOpen || position < 0 || position > gLoad.Source.size)
        return false;
    gLoad.Source.position = position;
    return true;
}

bool AllocIoBuffers()
{
    gLoad.InBufSize = std::max(gLoad.InBufSize, kMinIoBufferSize);
    gLoad.StageSize = std::max(gLoad.StageSize, kMinIoBufferSize);
    gLoad.InPos = gLoad.InBufSize;
    gLoad.InValid = 0;
    gLoad.StageLimit = gLoad.StageSize;
    if (!SizeWithinCap(gLoad.InBufSize) || !SizeWithinCap(gLoad.StageSize)) {
        ImageError = ieNoMemory;
        return false;
    }
    gLoad.InBuf = static_cast<std::uint8_t*>(std::calloc(1, gLoad.InBufSize));
    gLoad.Stage = static_cast<std::uint8_t*>(std::calloc(1, gLoad.StageSize));
    if (!gLoad.InBuf || !gLoad.Stage) {
        ImageError = ieNoMemory;
        return false;
    }
    return ImageError == ieNone;
}

void FreeIoBuffers()
{
    std::free(gLoad.InBuf);
    std::free(gLoad.Stage);
    gLoad.InBuf = nullptr;
    gLoad.Stage = nullptr;
    gLoad.InValid = 0;
    gLoad.InPos = 0;
}

std::uint8_t RefillSourceByte()
{
    const std::int64_t left = gLoad.SourceSize - gLoad.Consumed;
    if (left <= 0 || !gLoad.InBuf) {
        gLoad.EndOfInput = 1;
        return 0;
    }
    const std::int64_t n = std::min<std::int64_t>(left, static_cast<std::int64_t>(gLoad.InBufSize));
    gLoad.Consumed += n;
    const std::int64_t got = SourceRead(gLoad.InBuf, n);
    if (got <= 0) {
        gLoad.InValid = 0;
        gLoad.InPos = 0;
        gLoad.EndOfInput = 1;
        return 0;
    }
    gLoad.InValid = static_cast<std::size_t>(got);
    gLoad.InPos = 1;
    ReportProgress(0, static_cast<double>(gLoad.Consumed));
    return gLoad.InBuf[0];
}
