// nubo-cli convert: several pictures into a folder, one line per file, the exit status.
#include "archive/lharchive.h"
#include "core/filenames.h"
#include "imaging/formatnames.h"
#include "imaging/surface.h"
#include "testsupport.h"

#include <QGuiApplication>
#include <QProcess>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The process environment, handed unchanged to posix_spawn so the child inherits XDG_DATA_HOME as
// set in initTestCase.
extern char** environ;

using namespace nubo;

namespace {

// Result of one nubo-cli run. exit stays -1 when the process does not finish in time; out and err
// hold the non-empty lines of standard output and standard error.
struct Run {
    int exit = -1;
    QStringList out, err;
};

// Starts NUBO_CLI with the subcommand first and the arguments after it, then waits up to two
// minutes. On a timeout it returns the default Run, so tests fail on the exit comparison instead
// of hanging.
Run Cli(const QStringList& args, const QString& command = QStringLiteral("convert"))
{
    QProcess p;
    p.start(QStringLiteral(NUBO_CLI), QStringList { command } + args);
    Run r;
    if (!p.waitForFinished(120000))
        return r;
    r.exit = p.exitCode();
    // SkipEmptyParts drops the empty piece after the final newline, so "a\nb\n" gives two lines
    // and out.size() counts printed lines.
    r.out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    r.err = QString::fromUtf8(p.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return r;
}

// nubo-cli with arguments as raw bytes, as a shell passes them (QProcess would re-encode them).
int CliBytes(const QList<QByteArray>& args, QByteArray* out = nullptr, QByteArray* err = nullptr)
{
    // The temporary folder holds the two redirected streams and is removed on return, after both
    // files have been read.
    QTemporaryDir d;
    const QByteArray outPath = QFile::encodeName(d.filePath("out")), errPath = QFile::encodeName(d.filePath("err"));
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child's descriptors 1 and 2 are opened on these files, truncated, before the program
    // starts; the test's own streams are untouched.
    posix_spawn_file_actions_addopen(&fa, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // argv[0] is the program path. argv holds pointers into these QByteArrays, so all must outlive
    // the spawn.
    QList<QByteArray> all = QList<QByteArray> { NUBO_CLI } + args;
    std::vector<char*> argv;
    // A non-const reference makes data() return the writable char* that argv needs.
    for (QByteArray& a : all)
        argv.push_back(a.data());
    // posix_spawn needs argv to end with a null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    // NUBO_CLI is used as a path, with no PATH search. The file actions are destroyed whether or
    // not the spawn started.
    const bool started = posix_spawn(&pid, NUBO_CLI, &fa, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&fa);
    // A failed start, a failed wait or a child ended by a signal all return -1. The caller's out
    // and err are then left as they were.
    if (!started || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    QFile o(d.filePath("out")), e(d.filePath("err"));
    if (out && o.open(QIODevice::ReadOnly))
        *out = o.readAll();
    if (err && e.open(QIODevice::ReadOnly))
        *err = e.readAll();
    // Only the low eight bits of the child's exit code come back.
    return WEXITSTATUS(status);
}

// Writes a test picture at path and returns the path. Red rises 6 per column, green 8 per row, and
// blue alternates 0 and 255 in a checkerboard, so a 40 x 30 picture ends at red 234 and green 232.
// Missing parent folders are made first.
QString Picture(const QString& path, int bits, QSize size = QSize(40, 30))
{
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgb(x * 6, y * 8, (x + y) % 2 ? 255 : 0));
    ImageSurface s;
    s.SetImage(img, 24);
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    // Names ending ".png" are saved as PNG and every other name as BMP. A failed save aborts the
    // whole run.
    if (s.Save(path, path.endsWith(QLatin1String(".png")) ? fmt::kPng : fmt::kBmp, bits, 20) != 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

// Drives the built nubo-cli through convert, info, lha and thumbnail. in holds source pictures
// made once; out is a folder most tests empty and refill.
class TestConvertCli : public QObject {
    Q_OBJECT
    QString in, out;

private Q_SLOTS:
    void initTestCase()
    {
        in = test::Home() + "/in";
        out = test::Home() + "/out";
        QDir().mkpath(out);
        Picture(in + "/a.bmp", 24);
        Picture(in + "/b.png", 8);
        Picture(in + "/sub/a.png", 24);
        test::WriteFile(in + "/broken.jpg", "not a picture");
        // Keeps whatever the CLI writes under its data folder, such as the trash that lha m moves
        // files into, inside the test home.
        qputenv("XDG_DATA_HOME", QFile::encodeName(test::Home() + "/xdg"));
    }

    // Every argument is taken by its bytes: a Shift-JIS name never reaches the file that a
    // lossy decoding of it names (here present too, as a trap).
    void exactNamesFromArgv()
    {
        const QString dir = test::Home() + "/argv";
        // Folder and file names are built as bytes, so each test file is named exactly by the
        // bytes given.
        const QByteArray d = QFile::encodeName(dir) + '/';
        // lookAlike is sjis decoded as UTF-8 and encoded again. Invalid sequences become
        // replacement characters, so the bytes differ, as the next line checks.
        const QByteArray sjis = "\x8e\xca\x90\x5e", lookAlike = QString::fromUtf8(sjis).toUtf8();
        QVERIFY(sjis != lookAlike);
        // The two pictures have different sizes, 40 x 30 and 20 x 10, so a reported size shows
        // which file was opened.
        Picture(NameFromNative(d + sjis + ".bmp"), 24, QSize(40, 30));
        Picture(NameFromNative(d + lookAlike + ".bmp"), 24, QSize(20, 10));

        QByteArray out, err;
        QCOMPARE(CliBytes({ "info", d + sjis + ".bmp" }, &out, &err), 0);
        // Width 40 and height 30 between tabs prove info read the Shift-JIS-named file, not the 20
        // x 10 look-alike.
        QVERIFY2(out.contains("\t40\t30\t"), out.constData());

        // convert IN OUT: the named output is written, its look-alike left alone.
        test::WriteFile(NameFromNative(d + lookAlike + ".png"), "keep");
        QCOMPARE(CliBytes({ "convert", d + sjis + ".bmp", d + sjis + ".png", "--format", "PNG" }, &out, &err), 0);
        ImageSurface s;
        QCOMPARE(s.Load(NameFromNative(d + sjis + ".png")), 0);
        QCOMPARE(s.InfoWidth(), 40);
        QFile keep(NameFromNative(d + lookAlike + ".png"));
        QVERIFY(keep.open(QIODevice::ReadOnly));
        QCOMPARE(keep.readAll(), QByteArray("keep"));

        // lha m: the named file is stored and moved to the trash; the look-alike stays.
        QCOMPARE(CliBytes({ "lha", "m", d + "t.lzh", d, sjis + ".bmp" }, &out, &err), 0);
        QList<lha::Entry> members;
        QString error;
        QVERIFY2(lha::ReadEntries(dir + "/t.lzh", &members, &error), qPrintable(error));
        QCOMPARE(members.size(), 1);
        // rawPath keeps the name's stored bytes, which must equal the argument's bytes.
        QCOMPARE(members[0].rawPath, sjis + ".bmp");
        // access returns non-zero once the file is gone from the folder.
        QVERIFY(::access((d + sjis + ".bmp").constData(), F_OK) != 0);
        QVERIFY(::access((d + lookAlike + ".bmp").constData(), F_OK) == 0);
    }

    // Data for convert. An argument starting with "OUT" has that prefix replaced by the output
    // folder, and other non-option arguments containing a dot get the input folder prepended. Each
    // written entry is "name:format code". In these rows, exit 1 still leaves the files that
    // succeeded, while exit 2 leaves none.
    void convert_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QStringList>("written"); // in the output folder, format code each
        QTest::addColumn<int>("errorLines");
        QTest::newRow("all into TIF LZW") << QStringList { "a.bmp", "b.png", "-o", "OUT", "--format", "TIF",
            "--subformat", "LZW" } << 0 << QStringList { "a.tif:3", "b.tif:3" } << 0;
        QTest::newRow("by code, 4:2:2") << QStringList { "a.bmp", "b.png", "-o", "OUT", "--format", "23" } << 0
                                        << QStringList { "a.jpg:10", "b.jpg:10" } << 0;
        QTest::newRow("a broken input fails alone")
            << QStringList { "a.bmp", "broken.jpg", "-o", "OUT", "--format", "PCX" } << 1
            << QStringList { "a.pcx:1" } << 1;
        // Both inputs map to a.png: one is written, and the other gives one error line and exit 1.
        QTest::newRow("one output name for two inputs")
            << QStringList { "a.bmp", "sub/a.png", "-o", "OUT", "--format", "PNG" } << 1
            << QStringList { "a.png:75" } << 1;
        QTest::newRow("depth not offered") << QStringList { "a.bmp", "-o", "OUT", "--format", "PNG", "--bits", "16" }
                                           << 2 << QStringList {} << 1;
        QTest::newRow("quality out of range")
            << QStringList { "a.bmp", "-o", "OUT", "--format", "JFIF", "--quality", "300" } << 2 << QStringList {}
            << 1;
        QTest::newRow("unknown sub-format")
            << QStringList { "a.bmp", "-o", "OUT", "--format", "TIF", "--subformat", "G4" } << 2 << QStringList {}
            << 1;
        // After the rewrite this becomes in/a.bmp/sub, and no folder can be made below a file.
        QTest::newRow("folder that cannot be made")
            << QStringList { "a.bmp", "-o", "a.bmp/sub", "--format", "PNG" } << 2 << QStringList {} << 1;
        QTest::newRow("unsupported format") << QStringList { "a.bmp", "-o", "OUT", "--format", "Winfax" } << 1
                                            << QStringList {} << 1;
        // Without -o the second argument is the output file itself, so "OUT/single.ras" becomes
        // out/single.ras.
        QTest::newRow("single form") << QStringList { "a.bmp", "OUT/single.ras", "--format", "55" } << 0
                                     << QStringList { "single.ras:55" } << 0;
    }
    void convert()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, written);
        // The folder is emptied for every row so the file count sees only this row's output.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        // Rewritten in place. Option values such as "TIF", "23" or "300" have no dot and stay as
        // they are.
        for (QString& a : args) {
            if (a.startsWith(QLatin1String("OUT")))
                a.replace(0, 3, out);
            else if (!a.startsWith(QLatin1String("-")) && a.contains(QLatin1Char('.')))
                a = in + "/" + a;
        }
        const Run r = Cli(args);
        QTEST(r.exit, "exit");
        QTEST(int(r.err.size()), "errorLines");
        // Only the -o form is checked for one output line per written file.
        const bool multi = args.contains(QStringLiteral("-o"));
        if (multi)
            QCOMPARE(r.out.size(), written.size()); // one line per converted file
        // Only files are listed, so folders made during the run are not counted.
        QStringList found = QDir(out).entryList(QDir::Files);
        QCOMPARE(found.size(), written.size());
        for (const QString& w : written) {
            ImageSurface s;
            // section(':', 0, 0) gives the file name and section(':', 1) the expected code;
            // "a.tif:3" loads out/a.tif and expects 3.
            QCOMPARE(s.Load(out + "/" + w.section(':', 0, 0)), 0);
            QCOMPARE(s.InfoFormat(), w.section(':', 1).toInt());
        }
    }

    // A missing output folder is made, parents and all.
    void convertMakesOutputFolder()
    {
        const QString made = out + "/new/deeper";
        // The whole output folder is removed, so both "new" and "deeper" must be created.
        QDir(out).removeRecursively();
        const Run r = Cli({ in + "/a.bmp", "-o", made, "--format", "PNG" });
        QCOMPARE(r.exit, 0);
        ImageSurface s;
        QCOMPARE(s.Load(made + "/a.png"), 0);
    }

    // The thumbnail is written in the kind its name asks for; another name is refused.
    void thumbnailFormatByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("exit");
        QTest::addColumn<int>("format");
        QTest::newRow("png") << "t.png" << 0 << int(fmt::kPng);
        QTest::newRow("jpg") << "t.JPG" << 0 << int(fmt::kJpeg);
        QTest::newRow("jpeg") << "t.thumb.jpeg" << 0 << int(fmt::kJpeg);
        // A format of 0 marks the refused row: no file may appear, and exactly one error line is
        // expected.
        QTest::newRow("bmp refused") << "t.bmp" << 2 << 0;
    }
    void thumbnailFormatByName()
    {
        QFETCH(QString, name);
        QFETCH(int, format);
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        const Run r = Cli({ in + "/a.bmp", out + "/" + name }, QStringLiteral("thumbnail"));
        QTEST(r.exit, "exit");
        ImageSurface s;
        // Only the refused row has format 0; every other row loads the written file and checks its
        // format.
        if (format == 0) {
            QVERIFY(!QFileInfo::exists(out + "/" + name));
            QCOMPARE(r.err.size(), 1);
            return;
        }
        QCOMPARE(s.Load(out + "/" + name), 0);
        QCOMPARE(s.InfoFormat(), format);
    }

    // A portrait phone photo (EXIF orientation 6) gives an upright thumbnail.
    void thumbnailUpright()
    {
        // A 400 x 300 landscape image tagged with orientation 6 should show upright as 300 x 400.
        // The expected 51 x 68 thumbnail has that same 3:4 portrait shape.
        QImage img(400, 300, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString photo = test::WriteFile(in + "/portrait.jpg", test::JpegWithOrientation(img, 6));
        const Run r = Cli({ photo, out + "/p.png" }, QStringLiteral("thumbnail"));
        QCOMPARE(r.exit, 0);
        // Read with QImage, so only the size is compared.
        QImage t(out + "/p.png");
        QCOMPARE(t.size(), QSize(51, 68));
    }
};

NUBO_TEST_MAIN(TestConvertCli)
#include "tst_convertcli.moc"
