/*
 * Runs the nubo-cli command-line tool: main picks a routine by the first argument and hands it the
 * rest, and each routine writes results to standard output and complaints to standard error. The
 * routines shown return 0 on success, 2 for bad arguments and 1 when a file fails, with convert's
 * unmakeable output folder also giving 2. Only the print- commands start a GUI application,
 * offscreen unless a platform is already named, because laying out text needs the font database;
 * the others run on a core application. album-pictures and weblist take their names straight from
 * argv as bytes.
 */
#include "album/albumfile.h"
#include "app/cliprint.h"
#include "archive/unlha.h"
#include "imaging/fileinfo.h"
#include "imaging/formatnames.h"
#include "imaging/formattable.h"
#include "imaging/imagingerrors.h"
#include "imaging/picturecodec.h"
#include "imaging/surface.h"
#include "imaging/thumbnail.h"
#include "core/errors.h"
#include "core/filenames.h"
#include "core/commandline.h"
#include "core/textfile.h"
#include "core/paths.h"
#include "fileops/fileengine.h"
#include "tools/conversion.h"
#include "tools/convertjob.h"
#include "tools/iconsave.h"
#include "catalog/thumbcache.h"
#include "core/startup.h"
#include "weblist/webcommand.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

void usage(QTextStream& out)
{
    // The same text goes to standard output for --help and to standard error when the command is
    // missing or unknown.
    out << "Usage: nubo-cli COMMAND [ARGS...]\n"
           "\n"
           "Commands:\n"
           "  info FILE...            width, height, bits per pixel, format code and format name\n"
           "  convert IN... -o DIR --format CODE [--subformat NAME] [--bits N] [--quality Q]\n"
           "          [--stamp WxH] [--jobs N]\n"
           "                          convert each IN into DIR, named by IN with the format's\n"
           "                          extension, on all cores; one line per file. CODE is a format\n"
           "                          code or a name of the conversion list (JFIF, TIF, PNG ...),\n"
           "                          NAME a sub-format (4:2:2, LZW, G4 ...). Without --bits each\n"
           "                          picture keeps its depth where the format allows it. Q from 2\n"
           "                          (finest) to 255, default 20; --stamp adds a reduced picture\n"
           "  convert IN OUT --format CODE [--bits N] [--quality Q] [--stamp WxH]\n"
           "                          save IN as OUT\n"
           "  formats                 the writable format codes with their depths\n"
           "  thumbnail IN OUT [--box WxH]\n"
           "                          IN reduced into the box (default 92x68), saved as JPEG\n"
           "  icons FILE [-o DIR]     save every icon of a Windows program or .ico file as a\n"
           "                          32x32 24-bit BMP over grey 192 (NAME01.bmp ...) in DIR\n"
           "  lha l ARCHIVE           list the members of an LHA archive\n"
           "  lha x ARCHIVE DEST/ [MEMBER...]   extract (all, or the members named)\n"
           "  lha a|u|m ARCHIVE BASE/ FILE...   add, update or move files (FILE relative to BASE)\n"
           "  lha d ARCHIVE MEMBER...           delete members\n"
           "  lha n ARCHIVE MEMBER NEWNAME      rename a member\n"
           "  weblist FOLDER [-o INDEXDIR] [--name PAGE] [--size WxH] [--jobs N]\n"
           "                          write the folder's HTML picture list and its thumbnails\n"
           "  album-pictures ALBUM    the picture files an album lists, one a line (a picture\n"
           "                          without a folder of its own lies beside the album)\n"
           "  print-list FOLDER --pdf OUT.pdf [--names]\n"
           "                          the folder's pictures as a list page, into a PDF file\n"
           "  print-album ALBUM --pdf OUT.pdf [--origin LEFT,TOP]\n"
           "                          an album's sheet (origin in millimetres) into a PDF file\n"
           "  --version               print the version\n"
           "  --help                  print this help\n";
}

int Info(const QStringList& files, QTextStream& out, QTextStream& err)
{
    // No file at all is a usage error; a file that cannot be read is reported with its message and
    // the rest still run, the run then ending in 1.
    if (files.isEmpty()) {
        err << "nubo-cli info: no file given\n";
        return 2;
    }
    int failed = 0;
    for (const QString& f : files) {
        nubo::PictureInfo info;
        const int rc = nubo::GetFileInfo(f, &info);
        if (rc != 0) {
            err << nubo::DisplayName(f) << "\t" << nubo::ImagingErrorMessage(rc) << "\n";
            ++failed;
            continue;
        }
        out << nubo::DisplayName(f) << "\t" << info.width << "\t" << info.height << "\t" << info.bits << "\t"
            << info.format << "\t" << nubo::FormatName(info.format) << "\n";
    }
    return failed ? 1 : 0;
}

int Formats(QTextStream& out)
{
    // One tab-separated line per writable code: the code, its save depths joined by commas, and
    // its display name.
    for (int code : nubo::WritableFormats()) {
        QStringList depths;
        for (int d : nubo::SaveDepths(code))
            depths << QString::number(d);
        out << code << "\t" << depths.join(QLatin1Char(',')) << "\t" << nubo::FormatDisplayName(code) << "\n";
    }
    return 0;
}

// The format of --format: a format code or an entry of the conversion window's list.
bool ParseFormat(const QString& text, const QString& subformat, int* row, int* flavor, int* code)
{
    // A text that parses as a whole number is taken as a format code; anything else is looked up
    // by entry name.
    bool isNumber = false;
    const int n = text.toInt(&isNumber);
    int oneBit = 0;
    if (isNumber) {
        // A code the conversion list lacks fails the parse; otherwise FindConversionCode supplies
        // the row and flavour.
        if (!nubo::FindConversionCode(n, row, flavor, &oneBit))
            return false;
        *code = n;
    } else {
        *row = -1;
        const QList<nubo::ConvFormat>& t = nubo::ConversionFormats();
        // Names are compared without case and the last match wins; a name leaves code 0, so the
        // format later comes from the row's own save parameters.
        for (int i = 0; i < t.size(); ++i)
            if (t[i].entry.compare(text, Qt::CaseInsensitive) == 0)
                *row = i;
        if (*row < 0)
            return false;
        *flavor = 0;
        *code = 0;
    }
    // A sub-format replaces flavour and code with those of the named flavour of the chosen row,
    // e.g. --format TIF --subformat lzw picks the row's LZW flavour; an unknown name fails the
    // whole parse.
    if (!subformat.isEmpty()) {
        const QList<nubo::ConvFlavor>& fl = nubo::ConversionFormats()[*row].flavors;
        *flavor = -1;
        for (int k = 0; k < fl.size(); ++k)
            if (fl[k].name.compare(subformat, Qt::CaseInsensitive) == 0)
                *flavor = k;
        if (*flavor < 0)
            return false;
        *code = fl[*flavor].code;
    }
    return true;
}

int Convert(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QStringList files;
    QString formatText, subformat, outDir;
    int bits = 0, quality = 20, jobs = 0;
    bool qualityGiven = false;
    QSize stamp;
    const QString usageLine = QStringLiteral(
        "usage: convert IN... -o DIR --format CODE [--subformat NAME] [--bits N] [--quality Q] [--stamp WxH] "
        "[--jobs N]\n       convert IN OUT --format CODE [--bits N] [--quality Q] [--stamp WxH]\n");
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // number() consumes the next argument and reports whether it parsed as an integer; at the
        // end of the list it consumes nothing and fails.
        auto number = [&](int* v) {
            bool ok = false;
            if (i + 1 < args.size())
                *v = args[++i].toInt(&ok);
            return ok;
        };
        // text() consumes the next argument and fails when there is none or when it is empty.
        auto text = [&](QString* v) {
            if (i + 1 >= args.size())
                return false;
            *v = args[++i];
            return !v->isEmpty();
        };
        if (a == QLatin1String("--format")) {
            if (!text(&formatText)) {
                err << "nubo-cli convert: --format needs a format code or name (see: nubo-cli formats)\n";
                return 2;
            }
        } else if (a == QLatin1String("--subformat")) {
            if (!text(&subformat)) {
                err << "nubo-cli convert: --subformat needs a name such as 4:2:2, LZW or G4\n";
                return 2;
            }
        } else if (a == QLatin1String("-o") || a == QLatin1String("--output")) {
            if (!text(&outDir)) {
                err << "nubo-cli convert: -o needs a folder\n";
                return 2;
            }
        } else if (a == QLatin1String("--bits")) {
            if (!number(&bits)) {
                err << "nubo-cli convert: --bits needs a number\n";
                return 2;
            }
        } else if (a == QLatin1String("--jobs")) {
            // A thread count below 1 is refused; without --jobs the runner receives 0.
            if (!number(&jobs) || jobs < 1) {
                err << "nubo-cli convert: --jobs needs a number of threads\n";
                return 2;
            }
        } else if (a == QLatin1String("--quality")) {
            if (!number(&quality)) {
                err << "nubo-cli convert: --quality needs a number\n";
                return 2;
            }
            // Marked so that the range check below applies only to an explicit value, never to the
            // default 20.
            qualityGiven = true;
        } else if (a == QLatin1String("--stamp")) {
            // Example: "640x480" gives a 640 by 480 stamp; "640" is refused for having one part,
            // and "0x480" as an empty size.
            const QStringList wh = i + 1 < args.size() ? args[++i].split(QLatin1Char('x')) : QStringList();
            bool okw = false, okh = false;
            if (wh.size() == 2)
                stamp = QSize(wh[0].toInt(&okw), wh[1].toInt(&okh));
            if (!okw || !okh || stamp.isEmpty()) {
                err << "nubo-cli convert: --stamp needs WIDTHxHEIGHT\n";
                return 2;
            }
        } else if (a.startsWith(QLatin1String("--")) && a.size() > 2) {
            err << "nubo-cli convert: unknown option " << a << "\n";
            return 2;
        } else {
            files << a;
        }
    }
    int row = -1, flavor = 0, code = 0;
    // Two forms are accepted: with -o any number of inputs, without it exactly IN and OUT. "a.bmp
    // b.png --format PNG" saves a.bmp as b.png, while three names without -o are refused.
    if (formatText.isEmpty() || files.isEmpty() || (outDir.isEmpty() && files.size() != 2)) {
        err << "nubo-cli convert: " << usageLine;
        return 2;
    }
    if (!ParseFormat(formatText, subformat, &row, &flavor, &code)) {
        err << "nubo-cli convert: " << formatText << (subformat.isEmpty() ? QString() : " " + subformat)
            << ": not a format of the conversion list (see: nubo-cli formats)\n";
        return 2;
    }
    const nubo::ConvFormat& f = nubo::ConversionFormats()[row];
    // An explicit depth has to be one the chosen row writes; 0 stands for each picture's own
    // depth.
    if (bits != 0 && !f.depths.contains(bits)) {
        err << "nubo-cli convert: " << f.entry << " is not written at " << bits << " bits per pixel\n";
        return 2;
    }
    const auto [qlo, qhi] = nubo::QualityRange(row);
    // The range is enforced only for a row that takes a quality at all and only for a value given
    // on the command line.
    if (qualityGiven && f.quality != nubo::QualityKind::None && (quality < qlo || quality > qhi)) {
        err << "nubo-cli convert: --quality needs a number from " << qlo << " to " << qhi << " for " << f.entry
            << "\n";
        return 2;
    }
    nubo::ConvJobSpec job;
    job.choices.formatIndex = row;
    job.choices.flavorIndex = flavor;
    job.choices.bits = bits;
    job.choices.customQuality = quality;
    job.choices.stampTicked = stamp.isValid();
    job.perPictureBits = bits == 0;
    job.stampSize = stamp;
    // A stamp is allowed only for a row that saves one; this is checked before anything is loaded.
    if (stamp.isValid() && !f.saveStamp) {
        err << "nubo-cli convert: --stamp is for JFIF pictures only\n";
        return 2;
    }
    // Without --bits the depth comes from DepthForPicture, given the row and the loaded picture's
    // bitmap depth.
    auto bitsFor = [&](const nubo::ImageSurface& s) {
        return bits != 0 ? bits : nubo::DepthForPicture(row, s.BitmapBits());
    };

    if (outDir.isEmpty()) { // IN OUT
        const QString in = files[0], outPath = files[1];
        nubo::ImageSurface s;
        // The single-file form loads and saves on this thread, without the runner.
        int rc = s.Load(in, 0, 0);
        if (rc != 0) {
            err << nubo::DisplayName(in) << ": " << nubo::ImagingErrorMessage(rc) << "\n";
            return 1;
        }
        nubo::ConvChoices c = job.choices;
        c.bits = bitsFor(s);
        nubo::SaveParams p = nubo::TakeSaveParams(c);
        // A code from a number or a sub-format overrides the format TakeSaveParams chose for the
        // row.
        if (code != 0)
            p.format = code;
        if (stamp.isValid())
            rc = s.SaveWithStamp(outPath, p.format, p.bits, p.quality, stamp.width(), stamp.height(), 24);
        else
            rc = s.Save(outPath, p.format, p.bits, p.quality);
        if (rc != 0) {
            err << nubo::DisplayName(outPath) << ": " << nubo::ImagingErrorMessage(rc) << "\n";
            return 1;
        }
        return 0;
    }

    // A folder that is not there yet is made, as a script expects of an output folder.
    outDir = nubo::AbsoluteFromCurrent(outDir);
    // The folder path is made only when FolderError reports a problem, and a failure to make it
    // ends the run with 2 before any input is read.
    if (nubo::FolderError(outDir) != 0 && nubo::MakeFolderPath(outDir) != 0) {
        err << "nubo-cli convert: " << nubo::DisplayName(outDir) << ": the folder cannot be made\n";
        return 2;
    }
    job.outputFolder = outDir;
    // Two inputs that would share one output name: the later ones are refused, never raced.
    QStringList sources;
    QHash<QString, QString> taken;
    int failed = 0;
    for (const QString& in : files) {
        // Only the file-name part is joined to DIR, so inputs such as x/a.bmp and y/a.bmp in
        // different folders map to one target.
        const QString target
            = nubo::JoinPath(outDir, nubo::FileNamePart(nubo::SerialTarget(in, f.extension, false)));
        // The first input keeps the name; each later one is counted as failed and left out of
        // sources.
        if (taken.contains(target)) {
            err << nubo::DisplayName(in) << ": " << nubo::DisplayName(target) << " is also the output of "
                << nubo::DisplayName(taken.value(target)) << "\n";
            ++failed;
            continue;
        }
        taken.insert(target, in);
        sources << in;
    }
    nubo::ConversionRunner runner;
    QObject::connect(&runner, &nubo::ConversionRunner::itemDone, &runner, [&](const nubo::ConvItemResult& r) {
        // Each finished item gives one line: the load error, an overwrite left undone, the save
        // error, or "source -> target". Save codes of 20000 and above are worded by the imaging
        // messages, lower ones by the general error description.
        if (r.loadError != 0)
            err << nubo::DisplayName(r.source) << ": " << nubo::ImagingErrorMessage(r.loadError) << "\n";
        else if (r.saveError != 0 && r.trashError != 0)
            err << nubo::DisplayName(r.source) << ": " << nubo::DisplayName(r.target)
                << ": the old version could not be moved to the trash; left as it was\n";
        else if (r.saveError != 0)
            err << nubo::DisplayName(r.source) << ": " << nubo::DisplayName(r.target) << ": "
                << (r.saveError >= 20000 ? nubo::ImagingErrorMessage(r.saveError)
                                         : nubo::ErrorDescription(r.saveError))
                << "\n";
        else
            out << nubo::DisplayName(r.source) << " -> " << nubo::DisplayName(r.target) << "\n";
        // A success that still carries a trash error gets this extra line on standard error after
        // its success line.
        if (r.ok() && r.trashError != 0) // overwrite mode: the source
            err << nubo::DisplayName(r.source) << ": converted, but could not be moved to the trash\n";
        // Flushing per item makes each line appear as its file finishes rather than at exit.
        out.flush();
        err.flush();
    });
    runner.Start(sources, job, jobs);
    // Wait blocks until every item is done, so the failure count read below is final.
    runner.Wait();
    // Any refused duplicate or any failed item makes the exit code 1.
    return failed + runner.Failed() > 0 ? 1 : 0;
}

int Thumbnail(const QStringList& args, QTextStream& err)
{
    QStringList files;
    QSize box(92, 68);
    for (int i = 0; i < args.size(); ++i) {
        // "--box" given last has no value and is taken as a file name, which then fails the
        // two-name check.
        if (args[i] == QLatin1String("--box") && i + 1 < args.size()) {
            const QStringList wh = args[++i].split(QLatin1Char('x'));
            // A malformed box such as "92" becomes an empty size and ends in the usage error.
            box = wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
        } else {
            files << args[i];
        }
    }
    if (files.size() != 2 || box.isEmpty()) {
        err << "nubo-cli thumbnail: usage: thumbnail IN OUT [--box WxH]\n";
        return 2;
    }
    // The catalog's sizing: the bound side fills the box, the other is rounded to the nearest
    // pixel (halves to even).
    QImage t;
    QSize full;
    int notice = 0;
    int rc = nubo::LoadReducedPicture(
        files[0], [&](QSize s) { return nubo::ThumbnailSize(s, 15, 15, box * 15); }, &t, &full, &notice);
    // The kind of file the name asks for.
    const QString outName = nubo::FileNamePart(files[1]);
    // The extension is taken after the last dot; a name without a dot yields the whole lowered
    // name and so no format.
    const QString ext = outName.mid(outName.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    const int format = ext == QLatin1String("png") ? nubo::fmt::kPng
        : QStringList { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("jpe") }.contains(ext)
        ? nubo::fmt::kJpeg
        : 0;
    // The output name is checked only after loading, so with a wrong output name this error is
    // reported even when the input could not be read.
    if (format == 0) {
        err << "nubo-cli thumbnail: " << nubo::DisplayName(files[1]) << ": name the output .png or .jpg\n";
        return 2;
    }
    if (rc == 0) {
        nubo::ImageSurface s;
        s.SetImage(t, 24);
        rc = s.Save(files[1], format, 24, 20);
    }
    if (rc != 0) {
        err << nubo::DisplayName(files[0]) << ": " << nubo::ImagingErrorMessage(rc) << "\n";
        return 1;
    }
    return 0;
}

int Lha(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QString output;
    // Unlha receives every argument after "lha"; on failure its output text is the error message.
    const int rc = nubo::lha::Unlha(args, &output);
    if (rc != 0) {
        err << "nubo-cli lha: " << output << "\n";
        return 1;
    }
    if (!output.isEmpty())
        out << QString(output).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return 0;
}

// The album's name is taken as bytes, so a Shift-JIS name works too; names go out as bytes.
int AlbumPictures(int argc, char** argv, QTextStream& err)
{
    // argv[0] is the program, argv[1] the command and argv[2] the album, so exactly three are
    // needed.
    if (argc != 3) {
        err << "nubo-cli album-pictures: usage: album-pictures ALBUM\n";
        return 2;
    }
    const QString album = nubo::NameFromNative(QByteArray(argv[2]));
    // Opening the album first lets a missing or unreadable file be reported with the text of
    // errno; it is closed again before FileBmpInfo reads it.
    QFile check;
    if (!nubo::OpenExact(check, album)) {
        err << "nubo-cli album-pictures: " << nubo::DisplayName(album) << ": " << QString::fromLocal8Bit(std::strerror(errno)) << "\n";
        return 1;
    }
    check.close();
    const nubo::album::AlbumBmpInfo info = nubo::album::FileBmpInfo(album);
    for (int i = 0; i < info.BC; ++i) {
        // A picture with an empty folder entry is looked for in the album's own folder.
        const QString folder = info.BDir[i].isEmpty() ? nubo::DirectoryPart(album) : info.BDir[i];
        const QByteArray line = nubo::NativeName(nubo::JoinPath(folder, info.Bfn[i])) + '\n';
        // Each path is written as native bytes with fwrite, bypassing the QTextStream, so names
        // keep their byte encoding.
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Pictures are decoded, scaled and written without a window system, which also keeps the
    // start of each run short.
    // Printing lays out text, which takes the font database of a (window-less) GUI application.
    const bool printing = argc > 1 && std::strncmp(argv[1], "print-", 6) == 0;
    // A platform already named in the environment is kept; offscreen has to be set before the
    // application object exists, since the platform is chosen when it is created.
    if (printing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app(
        printing ? new QGuiApplication(argc, argv) : new QCoreApplication(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("nubo-cli"));
    QTextStream out(stdout), err(stderr);
    // The first of these arguments is the command; each routine gets the ones after it.
    const QStringList args = nubo::ArgumentsFromArgv(argc, argv);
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
        return Convert(args.mid(1), out, err);
    if (cmd == QLatin1String("thumbnail"))
        return Thumbnail(args.mid(1), err);
    if (cmd == QLatin1String("lha"))
        return Lha(args.mid(1), out, err);
    if (cmd == QLatin1String("icons"))
        return nubo::IconsCommand(args.mid(1), out, err);
    if (cmd == QLatin1String("album-pictures")) {
        // The buffered text stream is flushed before AlbumPictures writes straight to stdout, so
        // nothing held in it appears after the raw lines.
        out.flush();
        return AlbumPictures(argc, argv, err);
    }
    if (cmd == QLatin1String("formats"))
        return Formats(out);
    if (cmd == QLatin1String("print-list"))
        return nubo::cli::PrintList(args.mid(1), out, err);
    if (cmd == QLatin1String("print-album"))
        return nubo::cli::PrintAlbum(args.mid(1), out, err);
    if (cmd == QLatin1String("weblist")) {
        QStringList raw; // names exactly as given, also when they are not UTF-8
        // argv from index 2 skips the program and the command name.
        for (int i = 2; i < argc; ++i)
            raw << nubo::NameFromNative(QByteArrayView(argv[i]));
        // The program folder is resolved from the executable's own folder.
        return nubo::WebListCommand(raw, nubo::ResolveProgramDir(QCoreApplication::applicationDirPath()), out, err);
    }
    err << "nubo-cli: unknown command: " << cmd << "\n";
    usage(err);
    return 2;
}
