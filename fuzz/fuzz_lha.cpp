// Feeds arbitrary bytes to the LHA archive reader: every header is read and every member decoded,
// with the output capped so that a lying size cannot run long.
#include "archive/lhacodec.h"
#include "archive/lhaformat.h"
#include "archive/unlha.h"

#include <QBuffer>
#include <QList>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    QList<nubo::lha::Entry> entries;
    for (int i = 0; i < 64; ++i) {
        nubo::lha::Entry e;
        QString error;
        if (nubo::lha::ReadHeader(buf, &e, &error) != nubo::lha::HeaderResult::Ok)
            break;
        entries << e;
        if (!e.isDirectory() && e.method != nubo::lha::Method::Unknown) {
            std::uint64_t produced = 0;
            std::uint16_t crc = 0;
            const nubo::lha::Sink sink = [&](const std::uint8_t*, std::size_t n) {
                produced += n;
                return produced <= (std::uint64_t(1) << 23);
            };
            (void)nubo::lha::Decode(e.method, buf, e.packedSize, e.size, sink, &crc, &error);
        }
        const std::uint64_t next = static_cast<std::uint64_t>(e.dataOffset) + e.packedSize;
        if (next > static_cast<std::uint64_t>(bytes.size()) || !buf.seek(static_cast<qint64>(next)))
            break;
    }
    (void)nubo::lha::ParseListing(nubo::lha::BuildListing(entries));
    return 0;
}
