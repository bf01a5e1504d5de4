// The icon reader: Windows programs that Debian ships against icoutils, made NE programs and
// ".ico" files, damaged files, and the strip's arithmetic.
#include "icontestfiles.h"
#include "testsupport.h"
#include "tools/iconreader.h"
#include "tools/iconsave.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace nubo;
using namespace nubo::test;

namespace {

// Runs a program and returns its standard output. It returns an empty string when the program does
// not finish within a minute or exits non-zero.
QString Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What icoutils makes of group k: its 32 x 32 image of the most bits laid over grey 192.
QImage Expected(const QString& program, const QString& name, const QString& dir)
{
    // The fixed file names are removed first, so a failed extraction cannot leave a previous
    // group's file behind to be read.
    const QString ico = dir + "/g.ico";
    QFile::remove(ico);
    // Resource type 14 is the Windows icon-group type; the named group is extracted as an ".ico"
    // file.
    Run("wrestool", { "-x", "--type=14", "--name=" + name, "-o", ico, program });
    const QString list = Run("icotool", { "-l", ico });
    // Keeps the 32 x 32 entry with the most bits. Because the comparison is strict, the first of
    // equal depths wins: entries with depths 4, 8 and 8 keep the index of the first 8.
    int best = -1, bestBits = -1;
    const QRegularExpression re(R"(--index=(\d+) --width=32 --height=32 --bit-depth=(\d+))");
    for (auto it = re.globalMatch(list); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(2).toInt() > bestBits) {
            bestBits = m.captured(2).toInt();
            best = m.captured(1).toInt();
        }
    }
    // A group without a 32 x 32 entry gives a null image, which debianPrograms rejects.
    if (best < 0)
        return QImage();
    const QString png = dir + "/i.png";
    QFile::remove(png);
    Run("icotool", { "-x", "-i", QString::number(best), "-o", png, ico });
    QImage img(png);
    if (img.isNull())
        return img;
    // Converted to ARGB32 so qAlpha sees the real alpha of every source format.
    img = img.convertToFormat(QImage::Format_ARGB32);
    QImage out(img.size(), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            const unsigned a = qAlpha(c);
            // Blends each channel over grey 192 with rounding. With v = 0 and a = 128, (0 + 192 *
            // 127 + 127) / 255 gives 96. An opaque pixel keeps v, and a transparent one gives 192.
            const auto mix = [a](unsigned v) { return (v * a + 192 * (255 - a) + 127) / 255; };
            out.setPixel(x, y, qRgb(mix(qRed(c)), mix(qGreen(c)), mix(qBlue(c))));
        }
    return out;
}

// Returns an empty string for equal images. Otherwise it returns the size mismatch or the first
// differing pixel in row order, with both colours in eight-wide hexadecimal.
QString FirstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return QStringLiteral("size %1x%2 against %3x%4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("pixel (%1, %2): %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16);
    return QString();
}

} // namespace

// Checks IconFile against icoutils and against NE and ".ico" data built in memory, then checks
// IconStrip's geometry, NumberedIconNames and SaveIconBitmap.
class TestIconReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The trash used by savedBitmap lands under Home()/data because of this setting.
    void initTestCase() { qputenv("XDG_DATA_HOME", (Home() + "/data").toUtf8()); }

    void debianPrograms_data()
    {
        QTest::addColumn<QString>("path");
        // Windows programs from installed packages; a missing file skips its row instead of
        // failing it.
        for (const char* p : { "/usr/share/nsis/Stubs/zlib-x86-unicode", "/usr/share/nsis/Stubs/zlib-amd64-unicode",
                 "/usr/share/nsis/Stubs/lzma_solid-x86-ansi", "/usr/lib/python3/dist-packages/distlib/t32.exe",
                 "/usr/lib/python3/dist-packages/distlib/w64.exe", "/usr/share/win32/win32-loader.exe" })
            QTest::newRow(p) << QString::fromLatin1(p);
    }
    // The count equals the icon groups wrestool lists, and each icon equals icoutils' image
    // over grey, pixel for pixel.
    void debianPrograms()
    {
        QFETCH(QString, path);
        if (QStandardPaths::findExecutable("wrestool").isEmpty() || QStandardPaths::findExecutable("icotool").isEmpty())
            QSKIP("icoutils is not installed");
        if (!QFileInfo::exists(path))
            QSKIP("the package of this program is not installed");
        // Names are collected in listing order, and names[k] is paired with IconFile's icon k, so
        // both must list groups in the same order.
        const QString listing = Run("wrestool", { "-l", "--type=14", path });
        QStringList names;
        const QRegularExpression re(R"(--name=(\S+))");
        for (const QString& line : listing.split('\n', Qt::SkipEmptyParts))
            names << re.match(line).captured(1);
        IconFile f;
        QVERIFY2(f.Load(path), qPrintable(f.Error()));
        QCOMPARE(f.Count(), names.size());
        for (int k = 0; k < f.Count(); ++k) {
            QString why;
            const QImage got = f.Icon32(k, &why);
            QVERIFY2(!got.isNull(), qPrintable(why));
            // Expected reuses the same g.ico and i.png in the test home for every icon,
            // overwriting them each time.
            const QImage want = Expected(path, names[k], Home());
            QVERIFY(!want.isNull());
            const QString diff = FirstDifference(got, want);
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
        }
    }

    // Many groups in a 16-bit program: every icon in order, its mask over grey.
    void neProgramWithManyGroups()
    {
        // 120 four-bit 32 x 32 icons, each patterned by its index, built into one 16-bit program.
        QList<QByteArray> icons;
        for (int i = 0; i < 120; ++i)
            icons << Dib4(32, i);
        IconFile f;
        QVERIFY2(f.Parse(NeProgram(icons)), qPrintable(f.Error()));
        QCOMPARE(f.Count(), 120);
        // Checks the first icon, the second, icon 36 (the first on the strip's second page) and
        // the last.
        for (int k : { 0, 1, 36, 119 }) {
            const QImage img = f.Icon32(k);
            QCOMPARE(img.size(), QSize(32, 32));
            // Corners plus one point on each side of the diagonal, so both the colour image and
            // the mask are checked.
            for (auto [x, y] : { std::pair { 0, 0 }, { 5, 3 }, { 3, 5 }, { 31, 31 }, { 31, 0 }, { 0, 31 } })
                QCOMPARE(img.pixel(x, y), Dib4Pixel(x, y, k));
        }
    }

    // An ".ico" file is one icon; without a 32 x 32 image the nearest size is scaled.
    void icoFile()
    {
        IconFile f;
        // Of the 16 and 32 pixel images, the 32 x 32 one with pattern 3 is the one expected to be
        // used.
        QVERIFY(f.Parse(IcoFile({ { 16, Dib4(16, 0) }, { 32, Dib4(32, 3) } })));
        QCOMPARE(f.Count(), 1);
        QCOMPARE(f.Icon32(0).pixel(10, 4), Dib4Pixel(10, 4, 3));
        QVERIFY(f.Parse(IcoFile({ { 16, Dib4(16, 0) }, { 48, Dib4(48, 0) } })));
        const QImage scaled = f.Icon32(0);
        QCOMPARE(scaled.size(), QSize(32, 32));
        QCOMPARE(scaled.pixel(0, 31), qRgb(192, 192, 192)); // below the diagonal stays masked
    }

    // Damaged files end in a message (or an icon that reports its fault), never in a crash
    // or a read outside the bytes.
    void damagedFiles_data()
    {
        // Each row is raw file bytes. Rows with loads false must fail to parse with a message and
        // no icons; rows with loads true parse to one icon that Icon32 refuses.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("loads"); // the table reads, but the icon is refused
        const QByteArray ne = NeProgram({ Dib4(32, 0) });
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("text") << QByteArray("hello world") << false;
        // A 64-byte MZ header whose pointer at 0x3c, the next header's offset, lies near 2 GiB,
        // far past the data.
        QByteArray mz(0x40, '\0');
        mz[0] = 'M';
        mz[1] = 'Z';
        Put32(mz, 0x3c, 0x7ffffff0);
        QTest::newRow("header past the end") << mz << false;
        QByteArray pe = mz;
        // Now the pointer is valid, but after the PE signature and a zeroed 20-byte COFF header
        // the file ends.
        Put32(pe, 0x3c, 0x40);
        pe += QByteArray("PE\0\0", 4) + QByteArray(20, '\0');
        QTest::newRow("PE cut after its header") << pe << false;
        QByteArray table = ne;
        // Taking the NE header at 0x40, offset 0x24 is its resource table offset, set here to
        // 0xfff0, beyond the data.
        Put16(table, 0x40 + 0x24, 0xfff0);
        QTest::newRow("NE table outside") << table << false;
        QByteArray shift = ne;
        // The word at 0x80 is the resource shift named by this row. A shift of 40 puts offsets
        // beyond 32 bits.
        Put16(shift, 0x80, 40);
        QTest::newRow("NE shift too large") << shift << false;
        // An ".ico" header claiming 65535 entries, with no entry bytes after it.
        QTest::newRow("ico count too large") << QByteArray("\0\0\1\0\xff\xff", 6) << false;
        QByteArray icoPast = IcoFile({ { 32, Dib4(32, 0) } });
        // The first directory entry starts at byte 6, and its field at +12 is the image offset,
        // here pushed past the data.
        Put32(icoPast, 6 + 12, 0x7fffffff);
        QTest::newRow("ico image outside") << icoPast << false;
        // Patches one field of the icon's BITMAPINFOHEADER: 4 is width, 8 height, 14 the 16-bit
        // bit count, 16 compression and 32 the number of colours used.
        const auto badDib = [](int at, quint32 v, bool wide) {
            QByteArray d = Dib4(32, 0);
            if (wide)
                Put32(d, at, v);
            else
                Put16(d, at, unsigned(v));
            return IcoFile({ { 32, d } });
        };
        QTest::newRow("width 300") << badDib(4, 300, true) << true;
        QTest::newRow("height 0") << badDib(8, 0, true) << true;
        QTest::newRow("palette 17 of 4 bits") << badDib(32, 17, true) << true;
        QTest::newRow("7 bits") << badDib(14, 7, false) << true;
        QTest::newRow("compressed") << badDib(16, 2, true) << true;
        // Keeps the 40-byte header, the 64-byte palette and 32 rows of 16 bytes of 4-bit pixels,
        // dropping the mask that follows.
        QByteArray noMask = IcoFile({ { 32, Dib4(32, 0).left(40 + 64 + 16 * 32) } });
        QTest::newRow("no mask") << noMask << true;
        QByteArray cut = IcoFile({ { 32, Dib4(32, 0) } });
        // The entry's size field at +8 is cut to 60 bytes, less than the header and palette need.
        Put32(cut, 6 + 8, 60);
        QTest::newRow("image cut short") << cut << true;
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, loads);
        IconFile f;
        // Parse must succeed exactly on the rows marked loads.
        QCOMPARE(f.Parse(bytes), loads);
        if (!loads) {
            QVERIFY(!f.Error().isEmpty());
            QCOMPARE(f.Count(), 0);
            return;
        }
        QCOMPARE(f.Count(), 1);
        QString why;
        // The fault surfaces only when the icon is drawn, as a null image plus a reason.
        QVERIFY(f.Icon32(0, &why).isNull());
        QVERIFY(why.startsWith(QStringLiteral("ファイルが壊れています")));
    }

    // A resource tree whose type entry points back at its own root is refused, not walked.
    void resourceLoop()
    {
        // A hand-built 0x200-byte PE with one section holding a resource directory.
        QByteArray b(0x200, '\0');
        b[0] = 'M';
        b[1] = 'Z';
        Put32(b, 0x3c, 0x40);
        memcpy(b.data() + 0x40, "PE\0\0", 4);
        // The COFF header follows the four-byte signature at 0x40, and the optional header follows
        // 20 bytes later.
        const int coff = 0x44, opt = coff + 20;
        Put16(b, coff + 2, 1); // one section
        // 224 is the PE32 optional header size, and 0x10b its magic.
        Put16(b, coff + 16, 224);
        Put16(b, opt, 0x10b);
        // 16 data directories; the resource directory is entry 2, so its RVA and size sit at 96 +
        // 16 and 96 + 20.
        Put32(b, opt + 92, 16);
        Put32(b, opt + 96 + 16, 0x1000); // resources at RVA 0x1000
        Put32(b, opt + 96 + 20, 0x100);
        const int sec = opt + 224;
        // Virtual size and address, then raw size and file offset: RVA 0x1000 maps to file offset
        // 0x100, where the directory is built.
        Put32(b, sec + 8, 0x100);
        Put32(b, sec + 12, 0x1000);
        Put32(b, sec + 16, 0x100);
        Put32(b, sec + 20, 0x100);
        Put16(b, 0x100 + 14, 1); // one entry: type 14 -> directory at offset 0 (the root)
        Put32(b, 0x100 + 16, 14);
        // The high bit marks a subdirectory, and its low bits, 0, point back at the root.
        Put32(b, 0x100 + 20, 0x80000000u);
        IconFile f;
        QVERIFY(!f.Parse(b));
        QVERIFY(!f.Error().isEmpty());
    }

    void iconAt_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("icon");
        // Cells are 39 pixels square, and a page holds 12 columns by 3 rows, filled row by row.
        // The result is the icon index, or -1.
        QTest::newRow("first") << 0 << 0 << 40 << 0;
        // x 470 is column 12, the first column of the second page, which starts at icon 36.
        QTest::newRow("second page's first") << 470 << 10 << 40 << 36;
        // Column 11, row 2 on the first page gives 2 * 12 + 11 = 35.
        QTest::newRow("row 2 column 11") << 11 * 39 + 5 << 2 * 39 + 5 << 40 << 35;
        QTest::newRow("beyond the count") << 470 + 39 << 10 << 37 << -1;
        QTest::newRow("below the third row") << 5 << 117 << 40 << -1;
        // x 421201 is column 10800, the first column of page 900, which starts at 36 * 900; this x
        // is far beyond 16-bit coordinates.
        QTest::newRow("far right, many icons") << 39 * 12 * 900 + 1 << 1 << 40000 << 36 * 900;
        // A negative x gives -1 rather than being rounded into column 0.
        QTest::newRow("negative") << -1 << 5 << 40 << -1;
    }
    void iconAt()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, count);
        QFETCH(int, icon);
        QCOMPARE(IconStrip::IconAt(x, y, count), icon);
    }

    void scrollMaximum_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("maximum");
        // The maximum is the rightmost column in use minus 11. 37 icons put icon 36 in column 12,
        // giving 1.
        QTest::newRow("36") << 36 << 0;
        QTest::newRow("37") << 37 << 1;
        // The second page's first row fills columns 12 to 23, giving 23 - 11 = 12.
        QTest::newRow("48") << 48 << 12;
        // The third page's first row reaches column 35, giving 24.
        QTest::newRow("100") << 100 << 24;
    }
    void scrollMaximum()
    {
        QFETCH(int, count);
        QFETCH(int, maximum);
        QCOMPARE(IconStrip::ScrollMaximum(count), maximum);
        // The last icon's column is within the view at the maximum.
        QVERIFY(IconStrip::Column(count - 1) < maximum + IconStrip::kColumns);
    }

    // 全て保存 names icons in pick order, with numbers compared as numbers past 999.
    void numberedNames()
    {
        // 0 marks an unpicked icon, and any other value is its pick position. The result pairs
        // each picked index with its name, in pick order.
        QList<int> order(40, 0);
        order[4] = 1;
        order[1] = 2;
        order[8] = 3;
        const auto names = NumberedIconNames(order, "ab");
        QCOMPARE(names.size(), 3);
        QCOMPARE(names[0], qMakePair(4, QStringLiteral("ab01.bmp")));
        QCOMPARE(names[1], qMakePair(1, QStringLiteral("ab02.bmp")));
        QCOMPARE(names[2], qMakePair(8, QStringLiteral("ab03.bmp")));

        // Pick positions 2, 999 and 1000 must sort as numbers, so index 0, picked 1000th, comes
        // last.
        QList<int> many(1200, 0);
        many[0] = 1000;
        many[1] = 999;
        many[2] = 2;
        const auto big = NumberedIconNames(many, "x");
        QCOMPARE(big[0], qMakePair(2, QStringLiteral("x001.bmp")));
        QCOMPARE(big[1], qMakePair(1, QStringLiteral("x002.bmp")));
        QCOMPARE(big[2], qMakePair(0, QStringLiteral("x003.bmp")));
    }

    // The bitmap written reads back as the same pixels; an old file goes to the trash.
    void savedBitmap()
    {
        // A white 34 x 34 image with one coloured pixel at (3, 2).
        QImage img(34, 34, QImage::Format_RGB32);
        img.fill(Qt::white);
        img.setPixel(3, 2, qRgb(10, 20, 30));
        const QString path = Home() + "/s/x.ico";
        QDir().mkpath(Home() + "/s");
        // An existing file at the target path, which the save must move to the trash.
        WriteFile(path, "old");
        QCOMPARE(SaveIconBitmap(path, img), 0);
        QImage back(path, "BMP");
        QCOMPARE(back.size(), QSize(34, 34));
        QCOMPARE(back.pixel(3, 2), qRgb(10, 20, 30));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.readAll();
        QCOMPARE(b.left(2), QByteArray("BM"));
        // After the 14-byte file header, byte 28 is the info header's bit count, which must be 24.
        QCOMPARE(int(b[28]), 24);
        // Home()/data is the XDG_DATA_HOME set in initTestCase, so the old file is found in its
        // trash.
        QVERIFY(QFileInfo::exists(Home() + "/data/Trash/files/x.ico"));
    }
};

NUBO_TEST_MAIN(TestIconReader)
#include "tst_iconreader.moc"
