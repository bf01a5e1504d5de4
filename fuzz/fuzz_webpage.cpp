// Feeds arbitrary bytes to the web page reader and the link decoder.
#include "album/albumimport.h"
#include "weblist/webpage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<nubo::WebPageRecord> records = nubo::ParseWebPage(bytes);
    if (records.size() > nubo::kMaxWebPageRecords)
        __builtin_trap();
    for (const nubo::WebPageRecord& r : records) {
        if (r.width < 0 || r.height < 0)
            __builtin_trap();
        // What is written back reads back the same.
        if (nubo::DecodeLinkPath(nubo::EncodeLinkPath(r.source)) != r.source)
            __builtin_trap();
    }
    // Every name a page leads to is an absolute path without "." or ".." steps.
    for (const nubo::album::ImportRecord& r : nubo::album::ImportListFromPage(QStringLiteral("/page"), records)) {
        if (!r.source.startsWith(QLatin1Char('/')) || r.source.contains(QLatin1String("/../"))
            || r.source.endsWith(QLatin1String("/..")) || r.source.contains(QLatin1String("/./")))
            __builtin_trap();
    }
    return 0;
}
