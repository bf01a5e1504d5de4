// Feeds arbitrary frame parameters and bytes, as a scanner might hand them over, to the frame
// assembler: one frame or several, lines known or not, data in pieces of any size.
#include "album/scanner.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    nubo::album::FrameAssembler a;
    std::size_t at = 0;
    auto byte = [&]() -> int { return at < size ? data[at++] : 0; };
    int expectedWidth = -1;
    for (int frame = 0; frame < 3 && at < size; ++frame) {
        nubo::album::ScanFrame f;
        f.format = byte() % 6;
        f.lastFrame = byte() & 1;
        f.pixelsPerLine = byte() + 1;
        f.bytesPerLine = f.pixelsPerLine * (byte() % 7);
        f.lines = byte() - 1; // -1: unknown
        f.depth = byte() % 17;
        if (!a.Begin(f))
            break;
        expectedWidth = f.pixelsPerLine;
        const std::size_t take = std::min<std::size_t>(size - at, std::size_t(byte()) * 64 + 1);
        for (std::size_t k = 0; k < take; k += 7)
            a.Add(reinterpret_cast<const char*>(data + at + k), qsizetype(std::min<std::size_t>(7, take - k)));
        at += take;
        a.End();
    }
    const QImage img = a.Picture();
    if (!img.isNull() && img.width() != expectedWidth)
        __builtin_trap();
    return 0;
}
