/*
 * Adapts an open TReadOnlyFile to the reader callback, which keeps a reference to the file, so the
 * file must outlive every copy of it.
 */
#include "ByteSource.h"

#include "FileIo.h"

TByteReader FileByteReader(TReadOnlyFile& file)
{
    return [&file](std::int64_t offset, void* buffer, std::size_t count, int& osError) -> std::int64_t {
        const std::int64_t got = file.ReadAt(offset, buffer, count);
        if (got < 0)
            osError = file.LastError();
        return got;
    };
}

TByteSource FileByteSource(TReadOnlyFile& file)
{
    const std::int64_t size = file.Size();
    return {size > 0 ? size : 0, FileByteReader(file)};
}
