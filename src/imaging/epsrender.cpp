#include "imaging/epsrender.h"

#include "imaging/imagingerrors.h"
#include "imaging/imaginglog.h"
#include "imaging/limits.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <sys/resource.h>

namespace nubo {

namespace {

constexpr rlim_t kChildMemory = 768ULL * 1024 * 1024;
constexpr rlim_t kChildSeconds = 15;
constexpr int kTimeoutMs = 20000;
// The rendered page, and so what this process reads and holds of it: a drawing whose box
// would give more is rendered at a lower resolution.
constexpr qint64 kMaxRenderedPixels = 16LL * 1024 * 1024;
// The page as raw PPM with its header.
constexpr qint64 kMaxPpmBytes = kMaxRenderedPixels * 3 + 1024;

// "P6 w h 255" and the pixels, checked against what was read.
int ParsePpm(const QByteArray& ppm, QImage* out)
{
    qsizetype pos = 0;
    auto token = [&]() -> QByteArray {
        while (pos < ppm.size()) {
            const char c = ppm[pos];
            if (c == '#') {
                while (pos < ppm.size() && ppm[pos] != '\n')
                    ++pos;
            } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
                ++pos;
            } else {
                break;
            }
        }
        const qsizetype start = pos;
        while (pos < ppm.size() && !QByteArrayView(" \n\r\t").contains(ppm[pos]))
            ++pos;
        return ppm.mid(start, pos - start);
    };
    if (token() != "P6")
        return imgerr::kRead;
    bool okw = false, okh = false, okm = false;
    const qint64 w = token().toLongLong(&okw), h = token().toLongLong(&okh);
    const int max = token().toInt(&okm);
    ++pos; // the one blank after the header
    if (!okw || !okh || !okm || max != 255 || w <= 0 || h <= 0)
        return imgerr::kRead;
    if (!PictureFits(w, h) || w * h > kMaxRenderedPixels)
        return imgerr::kNoMemory;
    if (ppm.size() - pos < w * h * 3)
        return imgerr::kRead;
    QImage img(int(w), int(h), QImage::Format_RGB888);
    if (img.isNull())
        return imgerr::kNoMemory;
    for (int y = 0; y < int(h); ++y)
        std::memcpy(img.scanLine(y), ppm.constData() + pos + qsizetype(y) * w * 3, size_t(w) * 3);
    *out = img;
    return 0;
}

// The first "%%BoundingBox: llx lly urx ury" with numbers (not "(atend)"), of a sane size.
bool BoundingBox(const QByteArray& data, int* box)
{
    static const QByteArray key("%%BoundingBox:");
    for (qsizetype at = data.indexOf(key); at >= 0; at = data.indexOf(key, at + key.size())) {
        qsizetype end = at + key.size();
        while (end < data.size() && data[end] != '\n' && data[end] != '\r' && end - at < 200)
            ++end;
        const QList<QByteArray> parts = data.mid(at + key.size(), end - at - key.size()).simplified().split(' ');
        if (parts.size() != 4)
            continue;
        bool ok = true;
        for (int i = 0; i < 4 && ok; ++i)
            box[i] = int(parts[i].toDouble(&ok));
        const int w = box[2] - box[0], h = box[3] - box[1];
        if (ok && w > 0 && h > 0 && w <= 14400 && h <= 14400)
            return true;
    }
    return false;
}

// The resolution, at most `dpi`, at which the box's page stays within kMaxRenderedPixels.
int DpiWithin(const int* box, int dpi)
{
    const double w = box[2] - box[0], h = box[3] - box[1];
    const double at = (w * dpi / 72.0 + 1) * (h * dpi / 72.0 + 1);
    if (at <= double(kMaxRenderedPixels))
        return dpi;
    const double scale = std::sqrt(double(kMaxRenderedPixels) / at);
    return std::max(1, int(std::floor(dpi * scale)));
}

// Runs Ghostscript in a child with its memory, CPU time and wall time limited; *ppm is its page
// (empty when it showed none). With a box the page is the box's size and is shown at the end.
int RunGhostscript(const QString& gs, const QString& file, int dpi, const int* box, QByteArray* ppm)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice()); // never gathered: a chatty program costs nothing
    p.setStandardInputFile(QProcess::nullDevice());
    p.setChildProcessModifier([] {
        const rlimit mem { kChildMemory, kChildMemory };
        const rlimit cpu { kChildSeconds, kChildSeconds };
        setrlimit(RLIMIT_AS, &mem);
        setrlimit(RLIMIT_CPU, &cpu);
    });
    QStringList args { QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
        QStringLiteral("-dNOPAUSE"), QStringLiteral("-dTextAlphaBits=4"), QStringLiteral("-dGraphicsAlphaBits=4"),
        QStringLiteral("-sDEVICE=ppmraw"), QStringLiteral("-r%1").arg(dpi), QStringLiteral("-dFirstPage=1"),
        QStringLiteral("-dLastPage=1"), QStringLiteral("-sOutputFile=%stdout") };
    if (box) {
        args << QStringLiteral("-dDEVICEWIDTHPOINTS=%1").arg(box[2] - box[0])
             << QStringLiteral("-dDEVICEHEIGHTPOINTS=%1").arg(box[3] - box[1]) << QStringLiteral("-dFIXEDMEDIA")
             << QStringLiteral("-c") << QStringLiteral("%1 %2 translate").arg(-box[0]).arg(-box[1])
             << QStringLiteral("-f") << file << QStringLiteral("-c") << QStringLiteral("showpage");
    } else {
        args << QStringLiteral("-dEPSCrop") << QStringLiteral("-f") << file;
    }
    p.start(gs, args);
    if (!p.waitForStarted())
        return imgerr::kUnavailable;
    // The page is read as it comes and never beyond the largest one taken: a drawing that
    // renders larger stops the program at once.
    QElapsedTimer clock;
    clock.start();
    ppm->clear();
    bool tooLarge = false;
    for (;;) {
        const qint64 left = kTimeoutMs - clock.elapsed();
        const bool ended = p.state() == QProcess::NotRunning;
        if (!ended && left <= 0) {
            p.kill();
            p.waitForFinished();
            qCDebug(lcImaging) << "EPS rendering stopped after the time limit";
            return imgerr::kRead;
        }
        if (!ended)
            p.waitForReadyRead(int(std::min<qint64>(left, 250)));
        ppm->append(p.read(kMaxPpmBytes + 1 - ppm->size()));
        if (ppm->size() > kMaxPpmBytes) {
            tooLarge = true;
            p.kill();
            p.waitForFinished();
            break;
        }
        if (ended && p.bytesAvailable() == 0)
            break;
    }
    if (tooLarge) {
        ppm->clear();
        return imgerr::kNoMemory;
    }
    qCDebug(lcImaging) << "gs:" << p.exitCode();
    if (p.exitStatus() != QProcess::NormalExit)
        return imgerr::kNoMemory; // killed at a limit
    return p.exitCode() != 0 ? imgerr::kRead : 0; // a page or not, the program failed on the way
}

} // namespace

int RenderEps(const QByteArray& data, int dpi, QImage* out)
{
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty())
        return imgerr::kUnavailable;
    QTemporaryFile in; // a fresh name in the temporary folder
    if (!in.open() || in.write(data) != data.size() || !in.flush())
        return imgerr::kRead;
    // An EPS is rendered cropped to its bounding box. One that never shows its page (it leaves
    // that to the program placing it) is rendered again on a page of its bounding box's size,
    // with the page shown after it.
    int box[4] = { 0, 0, 0, 0 };
    const bool haveBox = BoundingBox(data, box);
    if (haveBox)
        dpi = DpiWithin(box, dpi);
    QByteArray ppm;
    int rc = RunGhostscript(gs, in.fileName(), dpi, {}, &ppm);
    if (rc == 0 && ppm.isEmpty()) {
        if (!haveBox)
            return imgerr::kRead;
        rc = RunGhostscript(gs, in.fileName(), dpi, box, &ppm);
        if (rc == 0 && ppm.isEmpty())
            return imgerr::kRead;
    }
    if (rc != 0)
        return rc;
    return ParsePpm(ppm, out);
}

} // namespace nubo
