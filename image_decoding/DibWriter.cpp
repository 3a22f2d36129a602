// The staged writer: decoded bytes collect in Stage and move to PixBuf in chunks.
// Invariant: StageLimit never exceeds min(StageSize, Capacity - PixPos), so no move writes past
// PixBuf; OutputFull is set by the first byte that arrives after PixBuf is exactly full.
#include "ImageLoader_p.h"

#include "Memory.h"

#include <algorithm>
#include <cstdlib>

bool AllocPixelBuffer()
{
    if (!SizeWithinCap(gLoad.Capacity)) {
        ImageError = ieNoMemory;
        return false;
    }
    // Zero-filled: the pixels a truncated file never supplies come out black. Fresh pages are
    // zero already, so the part no decoded byte reaches is never even touched.
    gLoad.PixBufSize = std::max<std::size_t>(gLoad.Capacity, 1);
    gLoad.PixBuf = static_cast<std::uint8_t*>(AllocZeroedBlock(gLoad.PixBufSize));
    if (!gLoad.PixBuf) {
        ImageError = ieNoMemory;
        return false;
    }
    gLoad.PixPos = 0;
    gLoad.StageFill = 0;
    gLoad.StageLimit = std::min(gLoad.StageLimit, gLoad.Capacity);
    return ImageError == ieNone;
}

void FreePixelBuffer()
{
    FreeZeroedBlock(gLoad.PixBuf, gLoad.PixBufSize);
    gLoad.PixBuf = nullptr;
    gLoad.PixBufSize = 0;
}

void MoveStageToPixels(std::uint32_t value)
{
    TImageLoadState& s = gLoad;
    if (s.StageLimit > 0 && s.PixBuf)
        std::memcpy(s.PixBuf + s.PixPos, s.Stage, s.StageLimit);
    s.PixPos += s.StageLimit;
    const std::size_t room = s.Capacity > s.PixPos ? s.Capacity - s.PixPos : 0;
    if (room == 0) {
        s.OutputFull = 1;
        s.StageFill = 0;
        s.StageLimit = 0;
        return;
    }
    s.StageLimit = std::min(s.StageSize, room);
    s.Stage[0] = static_cast<std::uint8_t>(value);
    s.StageFill = 1;
}

void FlushStage()
{
    TImageLoadState& s = gLoad;
    if (s.StageFill == 0 || !s.PixBuf)
        return;
    const std::size_t room = s.Capacity > s.PixPos ? s.Capacity - s.PixPos : 0;
    const std::size_t n = std::min(s.StageFill, room);
    std::memcpy(s.PixBuf + s.PixPos, s.Stage, n);
    s.PixPos += n;
    s.StageFill = 0;
    s.StageLimit = std::min(s.StageSize, s.Capacity - s.PixPos);
}
