// Writers of the own codecs: round trips through our readers and through independent readers on this
// machine (GraphicsMagick, netpbm, Python's imaging library), and the bytes of the metafile.
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include "imaging/codecs/codecs.h"
#include "testsupport.h"

using namespace nubo::codecs;

namespace {

// Fills white, then paints a black ellipse, a black band w/7+1 columns wide at the left, and every
// third pixel of the bottom row, so only black and white occur. For 1x1 the band is 0/7+1 = 1
// column wide, so the single pixel is black, which is why the "1x1" row counts one colour.
QImage TwoColour(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QRect(w / 4, h / 5, w / 2, h / 2));
    p.fillRect(0, 0, w / 7 + 1, h, Qt::black);
    p.end();
    for (int x = 0; x < w; x += 3)
        img.setPixel(x, h - 1, 0xFF000000u); // single pixels and short runs
    return img;
}

// Builds a colour table of `colours` entries from multiples taken mod 256. The top half holds
// index (x/4)%colours, giving runs of four pixels; for example x=9 with 16 colours gives index 2.
// The bottom half takes indices from a generator with a fixed seed, so every run produces the same
// picture.
QImage Indexed(int w, int h, int colours)
{
    QImage img(w, h, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < colours; ++i)
        table << qRgb((i * 37) & 0xFF, (i * 91 + 7) & 0xFF, (i * 151 + 3) & 0xFF);
    img.setColorTable(table);
    quint32 seed = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            // Bits 16 and up of the generator state are used as the random index, reduced mod the
            // colour count.
            img.setPixel(x, y, uint(y < h / 2 ? (x / 4) % colours : (seed >> 16) % quint32(colours)));
        }
    return img;
}

// Red rises across, green rises down and blue is x^y, so neighbouring pixels rarely match. The
// first four columns have alpha 0, which is why exact comparisons first lay the picture on white.
QImage Photo(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba(x * 255 / w, y * 255 / h, (x ^ y) & 0xFF, x < 4 ? 0 : 255));
    return img;
}

// Maps the row names used by the data functions to pictures; any other name, "photo" included,
// falls through to the 203x97 photo.
QImage PictureNamed(const QString& name)
{
    if (name == "two colours")
        return TwoColour(203, 97);
    if (name == "16 colours")
        return Indexed(37, 5, 16);
    if (name == "256 colours")
        return Indexed(64, 64, 256);
    if (name == "1x1")
        return TwoColour(1, 1);
    if (name == "1-bit") // as a 1-bit conversion hands it over, black first
        return TwoColour(203, 97).convertToFormat(QImage::Format_Mono, { 0xFF000000u, 0xFFFFFFFFu });
    return Photo(203, 97);
}

// Pixels as opaque RGB, for comparing pictures whatever their format.
bool SamePixels(const QImage& a, const QImage& b, QString* where = nullptr)
{
    // Pictures of different sizes never match, and the message gives both sizes.
    if (a.size() != b.size()) {
        if (where)
            *where
                = QStringLiteral("sizes %1x%2 and %3x%4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
        return false;
    }
    // Both sides are turned into RGB32 and the alpha byte is forced to 0xFF, so only colour
    // counts. The first differing pixel is reported with both values in hex.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if ((x.pixel(col, row) | 0xFF000000u) != (y.pixel(col, row) | 0xFF000000u)) {
                if (where)
                    *where = QStringLiteral("pixel %1,%2: %3 and %4")
                                 .arg(col)
                                 .arg(row)
                                 .arg(x.pixel(col, row), 0, 16)
                                 .arg(y.pixel(col, row), 0, 16);
                return false;
            }
    return true;
}

// The digit after "img" or "wpg" is passed on as the bit depth. Every name not listed, "psd"
// included, goes to the PSD writer. The writer's return code is handed back, and the tests treat 0
// as success.
int Encode(const QString& format, const QImage& img, QByteArray* out)
{
    if (format == "msp")
        return EncodeMsp(img, out);
    if (format == "img1")
        return EncodeGemImg(img, 1, out);
    if (format == "img4")
        return EncodeGemImg(img, 4, out);
    if (format == "img8")
        return EncodeGemImg(img, 8, out);
    if (format == "wpg1")
        return EncodeWpg(img, 1, out);
    if (format == "wpg4")
        return EncodeWpg(img, 4, out);
    if (format == "wpg8")
        return EncodeWpg(img, 8, out);
    if (format == "mac")
        return EncodeMacPaint(img, out);
    if (format == "wmf")
        return EncodeWmf(img, out);
    return EncodePsd(img, out);
}

// Only the formats this program reads back are handled: every "img" variant uses one GEM reader,
// and any other name goes to the PSD reader.
int Decode(const QString& format, const QByteArray& data, QImage* out)
{
    if (format == "msp")
        return DecodeMsp(data, out);
    if (format.startsWith("img"))
        return DecodeGemImg(data, out);
    return DecodePsd(data, out);
}

// Runs an independent reader on `data` (saved under `name`) and loads the picture it prints.
// Skips the test when the reader is not installed.
QImage RunReader(const QString& program, QStringList args, const QString& name, const QByteArray& data, QString* error)
{
    // The data is saved under `name` in the test home folder, so readers that go by extension see
    // it. Each "%f" in the arguments becomes that path.
    const QString path = nubo::test::WriteFile(QDir(nubo::test::Home()).filePath(name), data);
    for (QString& a : args)
        a.replace("%f", path);
    QProcess p;
    p.start(program, args);
    // A timeout after 60 s, a crash or a nonzero exit returns a null picture with the reader's
    // standard error in *error; `error` must not be null. Otherwise standard output is decoded as
    // an image, since every reader here writes its result to standard output.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    return QImage::fromData(p.readAllStandardOutput());
}

// Run as `python3 -c`, the script receives the file path as sys.argv[1] and writes an RGB PNG to
// standard output.
constexpr const char* kPillowToPng = "import sys\nfrom PIL import Image\n"
                                     "Image.open(sys.argv[1]).convert('RGB').save(sys.stdout.buffer, 'PNG')\n";

} // namespace

class CodecWritersTest : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void independentReaders_data();
    void independentReaders();
    void gemPlanesIndependent();
    void wmfStructure();
    void macPaintLayout();
    void encoderErrors();
};

// The table builds all 30 rows from 5 formats and 6 pictures. `capacity` is how many colours a
// format can hold. Exact rows compare pixels, and the rest check that writing is stable. For
// example, img4 with "256 colours" gives 256 <= 16, which is false, so that row only checks
// stability. img4 with "two colours" is exact.
void CodecWritersTest::roundTrip_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("exact");
    const struct {
        const char* format;
        int capacity;
    } formats[] = { { "msp", 2 }, { "img1", 2 }, { "img4", 16 }, { "img8", 256 }, { "psd", 1 << 24 } };
    const struct {
        const char* name;
        int colours;
    } pictures[] = { { "two colours", 2 }, { "16 colours", 16 }, { "256 colours", 256 }, { "photo", 1 << 24 },
        { "1x1", 1 }, { "1-bit", 2 } };
    for (const auto& f : formats)
        for (const auto& p : pictures) {
            // Two-coloured formats keep black and white only; the indexed test pictures are colourful.
            const bool exact = p.colours <= f.capacity && (f.capacity > 2 || p.colours <= 2);
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(f.format, p.name))) << f.format << p.name << exact;
        }
}

// Encodes the picture, reads the header back, decodes it, then either compares pixels or
// re-encodes the decoded picture, depending on `exact`.
void CodecWritersTest::roundTrip()
{
    QFETCH(QString, format);
    QFETCH(QString, picture);
    QFETCH(bool, exact);
    const QImage img = PictureNamed(picture);
    QByteArray bytes;
    QCOMPARE(Encode(format, img, &bytes), 0);
    CodecInfo info;
    // msp and psd have their own header readers; img1, img4 and img8 all use the GEM header
    // reader.
    const int infoResult = format == "msp" ? ReadMspInfo(bytes, &info)
        : format == "psd"                  ? ReadPsdInfo(bytes, &info)
                                           : ReadGemImgInfo(bytes, &info);
    QCOMPARE(infoResult, 0);
    QCOMPARE(QSize(info.width, info.height), img.size());
    if (format == "psd") // the picture's depth is kept
        QCOMPARE(info.bits, img.format() == QImage::Format_Mono ? 1 : img.format() == QImage::Format_Indexed8 ? 8 : 24);
    QImage decoded;
    QCOMPARE(Decode(format, bytes, &decoded), 0);
    QString where;
    if (exact) {
        // Transparent parts are laid on white.
        QImage expected(img.size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        // Without this step the photo's four transparent columns would compare against their raw
        // colour, because SamePixels ignores only the alpha byte.
        QPainter(&expected).drawImage(0, 0, img);
        QVERIFY2(SamePixels(decoded, expected, &where), qPrintable(where));
    } else {
        // Reduced pictures are stable: writing the decoded picture again gives the same bytes.
        QByteArray again;
        QCOMPARE(Encode(format, decoded, &again), 0);
        // Identical bytes show that re-reducing an already reduced picture changes nothing.
        QVERIFY(again == bytes);
    }
}

// Each row names the reader and its arguments, and "%f" stands for the saved file. Every picture
// gets six rows, and six more rows follow for special cases, 18 in all. Python is given by
// absolute path; the other programs are searched on PATH.
void CodecWritersTest::independentReaders_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    const QStringList gm = { "convert", "%f", "png:-" };
    const QStringList pillow = { "-c", kPillowToPng, "%f" };
    for (const char* picture : { "two colours", "photo" }) {
        QTest::newRow(qPrintable(QStringLiteral("msp %1 / python").arg(picture)))
            << "msp" << picture << "/usr/bin/python3" << pillow;
        QTest::newRow(qPrintable(QStringLiteral("psd %1 / python").arg(picture)))
            << "psd" << picture << "/usr/bin/python3" << pillow;
        QTest::newRow(qPrintable(QStringLiteral("img1 %1 / gemtopnm").arg(picture)))
            << "img1" << picture << "gemtopnm" << QStringList { "%f" };
        QTest::newRow(qPrintable(QStringLiteral("mac %1 / macptopbm").arg(picture)))
            << "mac" << picture << "macptopbm" << QStringList { "%f" };
        QTest::newRow(qPrintable(QStringLiteral("mac %1 / gm").arg(picture))) << "mac" << picture << "gm" << gm;
        QTest::newRow(qPrintable(QStringLiteral("wpg1 %1 / gm").arg(picture))) << "wpg1" << picture << "gm" << gm;
    }
    // An 8-bit picture keeps its palette. (Python's imaging library reads bitmap-mode files with
    // 1 as white, the other way round from the format and the other readers.)
    QTest::newRow("psd 256 colours / python") << "psd"
                                              << "256 colours"
                                              << "/usr/bin/python3" << pillow;
    // "large" is built in independentReaders as a 700x800 picture, wider and taller than the
    // 576x720 MacPaint page.
    QTest::newRow("mac larger than the page / gm") << "mac"
                                                   << "large"
                                                   << "gm" << gm;
    QTest::newRow("wpg4 16 colours / gm") << "wpg4"
                                          << "16 colours"
                                          << "gm" << gm;
    QTest::newRow("wpg8 256 colours / gm") << "wpg8"
                                           << "256 colours"
                                           << "gm" << gm;
    QTest::newRow("wpg8 1x1 / gm") << "wpg8"
                                   << "1x1"
                                   << "gm" << gm;
    // For the metafile, -density 96x96 sets the rendering resolution. The test then requires the
    // rendered size to equal the picture's.
    QTest::newRow("wmf photo / gm") << "wmf"
                                    << "photo"
                                    << "gm" << QStringList { "convert", "-density", "96x96", "%f", "png:-" };
}

void CodecWritersTest::independentReaders()
{
    QFETCH(QString, format);
    QFETCH(QString, picture);
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    // A program counts as present when it is on PATH or exists as a file, which covers the
    // absolute Python path.
    if (QStandardPaths::findExecutable(program).isEmpty() && !QFileInfo::exists(program))
        QSKIP(qPrintable(program + " is not installed"));
    const QImage img = picture == "large" ? TwoColour(700, 800) : PictureNamed(picture);
    QByteArray bytes;
    QCOMPARE(Encode(format, img, &bytes), 0);
    QString error;
    // The extension is the first three letters of the format: "img1" gives "img" and "wpg8" gives
    // "wpg".
    const QImage theirs = RunReader(program, args, "picture." + format.left(3), bytes, &error);
    // A Python without the imaging module fails with "No module named" on standard error, and that
    // becomes a skip rather than a failure.
    if (theirs.isNull() && error.contains("No module named"))
        QSKIP("Python's imaging library is not installed");
    QVERIFY2(!theirs.isNull(), qPrintable(error));

    // What the picture must look like: our own decode where we read the format, else the picture
    // as the writer reduces it.
    QImage expected;
    if (format == "msp" || format == "psd" || format == "img1") {
        QCOMPARE(Decode(format, bytes, &expected), 0);
    } else if (format == "mac") {
        // MacPaint always writes a full 576x720 page, so the expected picture is the original on a
        // white page. For "large", only the top-left 576x720 of the 700x800 picture survives.
        expected = QImage(576, 720, QImage::Format_RGB32);
        expected.fill(Qt::white);
        QPainter(&expected).drawImage(0, 0, img);
        if (picture == "photo") {
            // Dithered: compare against the same file written from the reader's own picture.
            QByteArray again;
            // The reader's picture must encode back to exactly the bytes it was read from.
            QCOMPARE(EncodeMacPaint(theirs, &again), 0);
            QVERIFY(again == bytes);
            return;
        }
    } else if (format == "wpg1" && picture == "photo") {
        // Without the original resolution, the re-encoded start record would hold a different size
        // in inches, and the byte comparison would fail.
        QImage copy = theirs;
        copy.setDotsPerMeterX(img.dotsPerMeterX()); // the start record holds the size in inches
        copy.setDotsPerMeterY(img.dotsPerMeterY());
        QByteArray again;
        QCOMPARE(EncodeWpg(copy, 1, &again), 0);
        QVERIFY(again == bytes);
        return;
    } else {
        // Only the wpg4, wpg8 and wmf rows remain here; their expected picture is the original,
        // unreduced.
        expected = img;
    }
    // The mean is the absolute RGB difference per channel on a 0-255 scale. For the 203x97 photo
    // that means 59073 channel values, whose sum must stay below 236292.
    if (format == "wmf") {
        // The metafile renderer resamples: allow a small mean difference.
        QCOMPARE(theirs.size(), img.size());
        const QImage a = theirs.convertToFormat(QImage::Format_RGB32);
        QImage b(img.size(), QImage::Format_RGB32);
        b.fill(Qt::white);
        QPainter(&b).drawImage(0, 0, img);
        double sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            }
        const double mean = sum / (3.0 * a.width() * a.height());
        QVERIFY2(mean < 4.0, qPrintable(QString::number(mean)));
        return;
    }
    QString where;
    QVERIFY2(SamePixels(theirs, expected, &where), qPrintable(where));
}

// The 37x23 sixteen-colour picture is written with four planes. Pixel by pixel, our index and
// their colour must pair one to one: value() returns the probe itself on first sight, so only
// later disagreements fail. At the end, every one of the 16 indices must have been paired.
void CodecWritersTest::gemPlanesIndependent()
{
    // The netpbm reader keeps its own sixteen colours, so compare which pixels share a colour.
    if (QStandardPaths::findExecutable("gemtopnm").isEmpty())
        QSKIP("gemtopnm is not installed");
    const QImage img = Indexed(37, 23, 16);
    QByteArray bytes;
    QCOMPARE(EncodeGemImg(img, 4, &bytes), 0);
    QString error;
    const QImage theirs = RunReader("gemtopnm", { "%f" }, "planes.img", bytes, &error);
    QVERIFY2(!theirs.isNull(), qPrintable(error));
    QImage ours;
    QCOMPARE(DecodeGemImg(bytes, &ours), 0);
    QCOMPARE(theirs.size(), ours.size());
    QHash<int, QRgb> forward;
    QHash<QRgb, int> backward;
    for (int y = 0; y < ours.height(); ++y)
        for (int x = 0; x < ours.width(); ++x) {
            const int index = ours.pixelIndex(x, y);
            const QRgb colour = theirs.pixel(x, y);
            QCOMPARE(forward.value(index, colour), colour);
            QCOMPARE(backward.value(colour, index), index);
            forward.insert(index, colour);
            backward.insert(colour, index);
        }
    QCOMPARE(forward.size(), 16);
}

// Three depths (24, 8 and 1 bit) are each checked against the placeable metafile layout. u16 reads
// little-endian, so bytes D7 CD give 0xCDD7.
void CodecWritersTest::wmfStructure()
{
    const QImage pictures[]
        = { Photo(31, 7), Indexed(9, 4, 200), TwoColour(17, 3).convertToFormat(QImage::Format_Mono) };
    const int bitCounts[] = { 24, 8, 1 };
    for (int i = 0; i < 3; ++i) {
        QByteArray b;
        QCOMPARE(EncodeWmf(pictures[i], &b), 0);
        auto u16 = [&](qint64 at) { return int(uchar(b[at]) | (uchar(b[at + 1]) << 8)); };
        auto u32 = [&](qint64 at) { return quint32(u16(at)) | (quint32(u16(at + 2)) << 16); };
        QCOMPARE(u32(0), 0x9AC6CDD7u);
        QCOMPARE(u16(10), pictures[i].width()); // right
        QCOMPARE(u16(12), pictures[i].height()); // bottom
        int sum = 0;
        for (int at = 0; at < 20; at += 2)
            sum ^= u16(at);
        QCOMPARE(u16(20), sum);
        // Metafile header: sizes in words.
        QCOMPARE(u16(22), 1);
        QCOMPARE(u16(24), 9);
        QCOMPARE(u16(26), 0x0300);
        QCOMPARE(qint64(u32(28)) * 2, b.size() - 22);
        // Records fill the file exactly and end with the end record.
        qint64 at = 22 + 18;
        quint32 largest = 0;
        QList<int> functions;
        while (at < b.size()) {
            const quint32 words = u32(at);
            QVERIFY(words >= 3);
            largest = std::max(largest, words);
            functions << u16(at + 4);
            if (u16(at + 4) == 0x0F43) {
                // Past the StretchDIB record's raster operation (4 bytes), usage (2) and eight
                // 16-bit size and position fields (16) lies the bitmap header. That header holds
                // its size 40, the width at +4, the height at +8 and the bit count at +14.
                const qint64 dib = at + 6 + 4 + 2 + 16;
                QCOMPARE(u32(dib), 40u);
                QCOMPARE(int(u32(dib + 4)), pictures[i].width());
                QCOMPARE(int(u32(dib + 8)), pictures[i].height());
                QCOMPARE(u16(dib + 14), bitCounts[i]);
                QCOMPARE(u16(at + 6 + 4 + 2 + 2), pictures[i].width()); // source width
            }
            at += qint64(words) * 2;
        }
        QCOMPARE(at, b.size());
        // The header's largest-record field, at 22+12, must equal the biggest record seen.
        QCOMPARE(u32(22 + 12), largest);
        // The records must come in this order: window origin, window extent, stretch mode, the
        // bitmap, then the end record.
        QCOMPARE(functions, (QList<int> { 0x020B, 0x020C, 0x0107, 0x0F43, 0x0000 }));
    }
}

// Walks the PackBits stream. A count n below 128 copies n+1 literal bytes; otherwise one byte
// repeats 257-n times, so 255 gives 2 and 129 gives 128. Each of the 720 rows must yield exactly
// 72 bytes (576 pixels), so no run crosses a row boundary.
void CodecWritersTest::macPaintLayout()
{
    // 512-byte header, then 720 rows of 72 bytes each packed on its own.
    QByteArray b;
    QCOMPARE(EncodeMacPaint(TwoColour(50, 30), &b), 0);
    QVERIFY(b.left(512) == QByteArray(512, '\0'));
    qint64 at = 512;
    for (int row = 0; row < 720; ++row) {
        int produced = 0;
        while (produced < 72) {
            QVERIFY(at < b.size());
            const int n = uchar(b[at++]);
            if (n < 128) {
                produced += n + 1;
                at += n + 1;
            } else {
                produced += 257 - n;
                at += 1;
            }
        }
        QCOMPARE(produced, 72);
    }
    // Nothing may follow the 720th row.
    QCOMPARE(at, b.size());
}

// Each call must return kErrParameter: a null picture, GEM depths 2 and 24, WPG depth 3, and
// one-row pictures 32768 wide for the metafile, 30001 wide for PSD and 65536 wide for MSP. Only
// the return code is checked.
void CodecWritersTest::encoderErrors()
{
    QByteArray b;
    const QImage small = TwoColour(8, 8);
    QCOMPARE(EncodeMsp(QImage(), &b), kErrParameter);
    QCOMPARE(EncodeGemImg(small, 2, &b), kErrParameter);
    QCOMPARE(EncodeGemImg(small, 24, &b), kErrParameter);
    QCOMPARE(EncodeWpg(small, 3, &b), kErrParameter);
    QCOMPARE(EncodeWpg(QImage(), 8, &b), kErrParameter);
    QCOMPARE(EncodeMacPaint(QImage(), &b), kErrParameter);
    QCOMPARE(EncodeWmf(QImage(32768, 1, QImage::Format_RGB32), &b), kErrParameter);
    QCOMPARE(EncodePsd(QImage(30001, 1, QImage::Format_RGB32), &b), kErrParameter);
    QCOMPARE(EncodeMsp(QImage(65536, 1, QImage::Format_Mono), &b), kErrParameter);
}

NUBO_TEST_MAIN(CodecWritersTest)
#include "tst_codecwriters.moc"
