// Feeds arbitrary bytes to the album file reader and the album picture list.
#include "album/albumfile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    nubo::album::AlbumFileData parsed;
    // For a successful parse: picture names carry no slash, and scales and sizes are positive.
    // Text font sizes lie in 1..1000 and left positions within kMaxTwips, the bounds that
    // ParseAlbumFile clamps to.
    if (nubo::album::ParseAlbumFile(bytes, &parsed) == nubo::album::AlbumReadStatus::Ok) {
        for (const auto& p : parsed.pictures) {
            if (p.fileName.contains(QLatin1Char('/')) || p.nativeFileName.contains(QLatin1Char('/')))
                __builtin_trap();
            if (p.scale <= 0 || p.width <= 0 || p.height <= 0)
                __builtin_trap();
        }
        for (const auto& t : parsed.texts) {
            if (t.fontSize < 1 || t.fontSize > 1000 || std::abs(t.left) > nubo::album::kMaxTwips)
                __builtin_trap();
        }
    }
    // The picture-list reader runs on every input, parsed or not. Its count must match both lists,
    // and no name may be empty or hold a slash.
    const nubo::album::AlbumBmpInfo info = nubo::album::FileBmpInfoOfBytes(bytes);
    if (info.BC != info.Bfn.size() || info.BC != info.BDir.size())
        __builtin_trap();
    for (const QString& n : info.Bfn) {
        if (n.isEmpty() || n.contains(QLatin1Char('/')))
            __builtin_trap();
    }
    return 0;
}
