// Feeds arbitrary bytes to the alias file reader.
#include "settings/dirlist.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QStringList entries = nubo::ParseDirList(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const QString& e : entries) {
        // Every entry returned must fit in kMaxAliasLine and yield a non-empty folder through
        // AliasFolder.
        if (e.size() > nubo::kMaxAliasLine || nubo::AliasFolder(e).isEmpty())
            __builtin_trap();
    }
    return 0;
}
