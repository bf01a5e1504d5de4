#pragma once
#include <QString>

#include <array>
#include <functional>

namespace nubo {

// Values of the loading service shared by every window that loads pictures.
struct ImagingState {
    // 0: the GIF notice, 1: the notice about Photoshop files with transparency.
    std::array<bool, 2> NoticeSwitches { false, false };
    // Extracts one archive member into the work folder under a name of its own and hands back
    // that path; non-zero on failure. The caller removes the copy when done. Set by the archive
    // subsystem; while unset, archive members are not loaded.
    std::function<int(const QString& archivePath, const QString& member, QString* extracted)> WorkExtract;
};

} // namespace nubo
