#include "imaging/fileinfo.h"
#include "imaging/formatnames.h"
#include "imaging/formattable.h"
#include "imaging/imagingerrors.h"
#include "imaging/picturecodec.h"
#include "imaging/surface.h"
#include "imaging/thumbnail.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <cstring>

namespace {

void usage(QTextStream& out)
{
    out << "Usage: nubo-cli COMMAND [ARGS...]\n"
           "\n"
           "Commands:\n"
           "  info FILE...            width, height, bits per pixel, format code and format name\n"
           "  convert IN OUT --format CODE [--bits N] [--quality Q] [--stamp WxH]\n"
           "                          save IN as OUT in the format of CODE; Q from 2 (finest)\n"
           "                          to 255, default 20; --stamp adds a reduced picture (JPEG)\n"
           "  formats                 the writable format codes with their depths\n"
           "  thumbnail IN OUT [--box WxH]\n"
           "                          IN reduced into the box (default 92x68), saved as JPEG\n"
           "  --version               print the version\n"
           "  --help                  print this help\n";
}

int Info(const QStringList& files, QTextStream& out, QTextStream& err)
{
    if (files.isEmpty()) {
        err << "nubo-cli info: no file given\n";
        return 2;
    }
    int failed = 0;
    for (const QString& f : files) {
        nubo::PictureInfo info;
        const int rc = nubo::GetFileInfo(f, &info);
        if (rc != 0) {
            err << f << "\t" << nubo::ImagingErrorMessage(rc) << "\n";
            ++failed;
            continue;
        }
        out << f << "\t" << info.width << "\t" << info.height << "\t" << info.bits << "\t" << info.format << "\t"
            << nubo::FormatName(info.format) << "\n";
    }
    return failed ? 1 : 0;
}

int Formats(QTextStream& out)
{
    for (int code : nubo::WritableFormats()) {
        QStringList depths;
        for (int d : nubo::SaveDepths(code))
            depths << QString::number(d);
        out << code << "\t" << depths.join(QLatin1Char(',')) << "\t" << nubo::FormatDisplayName(code) << "\n";
    }
    return 0;
}

int Convert(const QStringList& args, QTextStream& err)
{
    QStringList files;
    int format = -1, bits = 0, quality = 20;
    QSize stamp;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto number = [&](int* v) {
            bool ok = false;
            if (i + 1 < args.size())
                *v = args[++i].toInt(&ok);
            return ok;
        };
        if (a == QLatin1String("--format")) {
            if (!number(&format)) {
                err << "nubo-cli convert: --format needs a format code (see: nubo-cli formats)\n";
                return 2;
            }
        } else if (a == QLatin1String("--bits")) {
            if (!number(&bits)) {
                err << "nubo-cli convert: --bits needs a number\n";
                return 2;
            }
        } else if (a == QLatin1String("--quality")) {
            if (!number(&quality) || quality < 2 || quality > 255) {
                err << "nubo-cli convert: --quality needs a number from 2 to 255\n";
                return 2;
            }
        } else if (a == QLatin1String("--stamp")) {
            const QStringList wh = i + 1 < args.size() ? args[++i].split(QLatin1Char('x')) : QStringList();
            bool okw = false, okh = false;
            if (wh.size() == 2)
                stamp = QSize(wh[0].toInt(&okw), wh[1].toInt(&okh));
            if (!okw || !okh || stamp.isEmpty()) {
                err << "nubo-cli convert: --stamp needs WIDTHxHEIGHT\n";
                return 2;
            }
        } else if (a.startsWith(QLatin1String("--"))) {
            err << "nubo-cli convert: unknown option " << a << "\n";
            return 2;
        } else {
            files << a;
        }
    }
    if (files.size() != 2 || format < 0) {
        err << "nubo-cli convert: usage: convert IN OUT --format CODE [--bits N] [--quality Q] [--stamp WxH]\n";
        return 2;
    }
    const QString in = files[0], outPath = files[1];
    nubo::ImageSurface s;
    int rc = s.Load(in, 0, 0);
    if (rc != 0) {
        err << in << ": " << nubo::ImagingErrorMessage(rc) << "\n";
        return 1;
    }
    if (bits == 0) {
        bits = s.BitmapBits();
        if (!nubo::SaveDepths(format).contains(bits))
            bits = nubo::PresetDepth(format);
    }
    if (stamp.isValid())
        rc = s.SaveWithStamp(outPath, format, bits, quality, stamp.width(), stamp.height(), 24);
    else
        rc = s.Save(outPath, format, bits, quality);
    if (rc != 0) {
        err << outPath << ": " << nubo::ImagingErrorMessage(rc) << "\n";
        return 1;
    }
    return 0;
}

int Thumbnail(const QStringList& args, QTextStream& err)
{
    QStringList files;
    QSize box(92, 68);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--box") && i + 1 < args.size()) {
            const QStringList wh = args[++i].split(QLatin1Char('x'));
            box = wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
        } else {
            files << args[i];
        }
    }
    if (files.size() != 2 || box.isEmpty()) {
        err << "nubo-cli thumbnail: usage: thumbnail IN OUT [--box WxH]\n";
        return 2;
    }
    QImage t;
    int rc = nubo::MakeThumbnail(files[0], box, &t);
    if (rc == 0) {
        nubo::ImageSurface s;
        s.SetImage(t, 24);
        rc = s.Save(files[1], nubo::fmt::kJpeg, 24, 20);
    }
    if (rc != 0) {
        err << files[0] << ": " << nubo::ImagingErrorMessage(rc) << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Pictures are decoded, scaled and written without a window system, which also keeps the
    // start of each run short.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("nubo-cli"));
    QTextStream out(stdout), err(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        usage(err);
        return 2;
    }
    const QString cmd = args.first();
    if (cmd == QLatin1String("--version")) {
        out << "nubo-cli " << NUBO_VERSION << "\n";
        return 0;
    }
    if (cmd == QLatin1String("--help") || cmd == QLatin1String("-h")) {
        usage(out);
        return 0;
    }
    if (cmd == QLatin1String("info"))
        return Info(args.mid(1), out, err);
    if (cmd == QLatin1String("convert"))
        return Convert(args.mid(1), err);
    if (cmd == QLatin1String("thumbnail"))
        return Thumbnail(args.mid(1), err);
    if (cmd == QLatin1String("formats"))
        return Formats(out);
    err << "nubo-cli: unknown command: " << cmd << "\n";
    usage(err);
    return 2;
}
