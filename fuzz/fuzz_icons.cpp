// Feeds arbitrary bytes to the icon reader: the resource tables and every icon image.
#include "tools/iconreader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    nubo::IconFile f;
    if (!f.Parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        return 0;
    for (int k = 0; k < f.Count() && k < 64; ++k) {
        const QImage img = f.Icon32(k);
        if (!img.isNull() && img.size() != QSize(32, 32))
            __builtin_trap();
    }
    return 0;
}
