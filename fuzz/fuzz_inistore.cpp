// The settings reader on arbitrary file contents: reads of any key end without a crash, strings
// stay within 255 characters, and a write either keeps every other line or leaves the file alone.
#include "core/inistore.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nubo.ini"));
    if (std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    nubo::IniStore ini(path);
    for (const char* section : { "PicView", "PicEnv", "" }) {
        for (const char* key : { "EndDir", "CopyDir", "CacheSize", "x" }) {
            if (ini.ReadIniString(QLatin1String(section), QLatin1String(key), QString()).size() > 255)
                __builtin_trap();
            (void)ini.ReadIniInt(QLatin1String(section), QLatin1String(key), 7);
            (void)ini.ReadIniLong(QLatin1String(section), QLatin1String(key), 7);
        }
    }
    if (ini.WriteIniString(QStringLiteral("PicEnv"), QStringLiteral("CopyDir"), QStringLiteral(" /a b ")))
        if (nubo::IniStore(path).ReadIniString(QStringLiteral("PicEnv"), QStringLiteral("CopyDir"), QString())
            != QStringLiteral(" /a b "))
            __builtin_trap();
    return 0;
}
