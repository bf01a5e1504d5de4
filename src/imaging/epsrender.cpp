#include "imaging/epsrender.h"

#include "imaging/imaginglog.h"
#include "imaging/imagingerrors.h"
#include "imaging/limits.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cstring>

#include <sys/resource.h>

namespace nubo {

namespace {

constexpr rlim_t kChildMemory = 768ULL * 1024 * 1024;
constexpr rlim_t kChildSeconds = 15;
constexpr int kTimeoutMs = 20000;
// The output page itself stays well inside the child's memory.
constexpr qint64 kMaxRenderedPixels = 64LL * 1024 * 1024;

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

} // namespace

int RenderEps(const QByteArray& data, int dpi, QImage* out)
{
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty())
        return imgerr::kUnavailable;
    QTemporaryFile in; // a fresh name in the temporary folder
    if (!in.open() || in.write(data) != data.size() || !in.flush())
        return imgerr::kRead;
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setChildProcessModifier([] {
        const rlimit mem { kChildMemory, kChildMemory };
        const rlimit cpu { kChildSeconds, kChildSeconds };
        setrlimit(RLIMIT_AS, &mem);
        setrlimit(RLIMIT_CPU, &cpu);
    });
    const QStringList args { QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
        QStringLiteral("-dNOPAUSE"), QStringLiteral("-dEPSCrop"), QStringLiteral("-dTextAlphaBits=4"),
        QStringLiteral("-dGraphicsAlphaBits=4"), QStringLiteral("-sDEVICE=ppmraw"),
        QStringLiteral("-r%1").arg(dpi), QStringLiteral("-dFirstPage=1"), QStringLiteral("-dLastPage=1"),
        QStringLiteral("-sOutputFile=%stdout"), QStringLiteral("-f"), in.fileName() };
    p.start(gs, args);
    if (!p.waitForStarted())
        return imgerr::kUnavailable;
    if (!p.waitForFinished(kTimeoutMs)) {
        p.kill();
        p.waitForFinished();
        qCDebug(lcImaging) << "EPS rendering stopped after the time limit";
        return imgerr::kRead;
    }
    const QByteArray ppm = p.readAllStandardOutput();
    qCDebug(lcImaging) << "gs:" << p.exitCode() << p.readAllStandardError().left(200);
    if (p.exitStatus() != QProcess::NormalExit)
        return imgerr::kNoMemory; // killed at a limit
    const int rc = ParsePpm(ppm, out);
    if (rc == 0 && p.exitCode() != 0)
        return imgerr::kRead; // a page, but the program failed on the way
    return rc;
}

} // namespace nubo
