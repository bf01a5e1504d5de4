// Feeds arbitrary bytes to the LHA archive reader: the archive's header walk is run as the
// archive commands run it, and every member decoded, with the output capped so that a lying
// size cannot run long.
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
    QString error;
    (void)nubo::lha::ReadAllHeaders(buf, bytes.size(), &entries, &error, [&](const nubo::lha::Entry& e) {
        if (e.isDirectory() || e.method == nubo::lha::Method::Unknown)
            return;
        std::uint64_t produced = 0;
        std::uint16_t crc = 0;
        const nubo::lha::Sink sink = [&](const std::uint8_t*, std::size_t n) {
            produced += n;
            return produced <= (std::uint64_t(1) << 23);
        };
        QString decodeError;
        (void)nubo::lha::Decode(e.method, buf, e.packedSize, e.size, sink, &crc, &decodeError);
    });
    (void)nubo::lha::ParseListing(nubo::lha::BuildListing(entries));
    return 0;
}
