// Readers of the own codecs: real files from other programs, hand-made files, and damaged input.
#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include "imaging/codecs/codecs.h"
#include "magwriter.h"
#include "testsupport.h"

using namespace nubo::codecs;

namespace {

// Returns an empty array when the file cannot be opened, and the decoders then get that as their
// input.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An indexed picture with flat areas, stripes and noise, so encoders use every kind of run.
QImage Pattern(int w, int h, int colours, quint32 seed = 1)
{
    // Each channel steps by its own multiplier modulo 256, so neighbouring indexes differ in
    // colour.
    QImage img(w, h, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < colours; ++i)
        table << qRgb((i * 37) & 0xFF, (i * 91) & 0xFF, (i * 151) & 0xFF);
    img.setColorTable(table);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The seed advances for every pixel, not only in the noise rows, so the noise depends
            // on the width as well as the seed.
            seed = seed * 1103515245u + 12345u;
            int v;
            // Top third: vertical stripes 5 pixels wide; middle third: diagonal stripes 3 wide;
            // bottom third: the high bits of the linear congruential step.
            if (y < h / 3)
                v = (x / 5) % colours;
            else if (y < 2 * h / 3)
                v = ((x + y) / 3) % colours;
            else
                v = int((seed >> 16) % quint32(colours));
            // A bar of index 1 over columns w/2+1 to w/2+5 in the lower right quarter adds long
            // vertical runs.
            if (x > w / 2 && y > h / 2 && x < w / 2 + 6)
                v = 1;
            img.setPixel(x, y, uint(v));
        }
    }
    return img;
}

using Decoder = int (*)(const QByteArray&, QImage*);
using InfoReader = int (*)(const QByteArray&, CodecInfo*);

// Pairs a format's header reader with its full decoder so one test body can run any format.
struct Codec {
    InfoReader info;
    Decoder decode;
};

// Any name other than mag, msp or img selects the PSD reader.
Codec CodecFor(const QString& name)
{
    if (name == "mag")
        return { ReadMagInfo, DecodeMag };
    if (name == "msp")
        return { ReadMspInfo, DecodeMsp };
    if (name == "img")
        return { ReadGemImgInfo, DecodeGemImg };
    return { ReadPsdInfo, DecodePsd };
}

// Mean absolute difference per channel of two pictures of the same size.
double MeanDifference(const QImage& a, const QImage& b)
{
    // Both are compared as RGB32 and must share a size; a difference of 3 in one channel of every
    // pixel gives a mean of 1.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

// Each pixel's ARGB value goes into MD5 as hexadecimal text, row by row, and the first 12 hex
// digits are kept as a compact expected value.
QByteArray PixelHash(const QImage& img)
{
    QCryptographicHash h(QCryptographicHash::Md5);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            h.addData(QByteArray::number(img.pixel(x, y), 16));
    return h.result().toHex().left(12);
}

// Byte-order helpers for hand-built headers: LE writes the low byte first, BE the high byte first,
// and U32BE the high word first.
QByteArray U16LE(int v)
{
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}
QByteArray U16BE(int v)
{
    return QByteArray(1, char((v >> 8) & 0xFF)) + char(v & 0xFF);
}
QByteArray U32BE(quint32 v)
{
    return U16BE(int(v >> 16)) + U16BE(int(v & 0xFFFF));
}

} // namespace

// Every slot judges readers by return code: 0 for success, otherwise one of the named error
// constants.
class CodecReadersTest : public QObject {
    Q_OBJECT
private slots:
    void magSamples_data();
    void magSamples();
    void magWritten_data();
    void magWritten();
    void psdConformance();
    void psdAlpha();
    void psdModes();
    void reproducers_data();
    void reproducers();
    void mspVersion1();
    void gemHandMade();
    void hugeDeclaredSizes_data();
    void hugeDeclaredSizes();
    void truncated_data();
    void truncated();
    void recognition();
};

void CodecReadersTest::magSamples_data()
{
    // Both files report 640x400 at 4 bits; the 200-line one is decoded with each line doubled.
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("doubled");
    QTest::addColumn<QByteArray>("hash");
    // 640x200 flagged 200-line, and 640x400; both 16 colours. Hashes of decodes checked by eye.
    QTest::newRow("200-line") << "mag/test.mag" << true << QByteArray("01d1fb4d5be7");
    QTest::newRow("400-line") << "mag/test2.mag" << false << QByteArray("e0058432f12a");
}

void CodecReadersTest::magSamples()
{
    QFETCH(QString, file);
    QFETCH(bool, doubled);
    QFETCH(QByteArray, hash);
    const QString path = QDir(nubo::test::TestDataDir()).filePath(file);
    // Sample files live outside the tree; without them the test is skipped, not failed.
    if (!QFileInfo::exists(path))
        QSKIP(qPrintable(QStringLiteral("test data missing: %1 (set NUBO_TESTDATA)").arg(path)));
    const QByteArray data = ReadAll(path);
    QVERIFY(LooksLikeMag(data));
    CodecInfo info;
    QCOMPARE(ReadMagInfo(data, &info), 0);
    QCOMPARE(info.width, 640);
    QCOMPARE(info.height, 400);
    QCOMPARE(info.bits, 4);
    QImage img;
    QCOMPARE(DecodeMag(data, &img), 0);
    QCOMPARE(img.size(), QSize(640, 400));
    QCOMPARE(img.format(), QImage::Format_Indexed8);
    QCOMPARE(img.colorCount(), 16);
    // Each even row must equal the next byte for byte; an Indexed8 row here is 640 bytes.
    if (doubled) {
        for (int y = 0; y < 400; y += 2)
            QVERIFY(std::memcmp(img.constScanLine(y), img.constScanLine(y + 1), 640) == 0);
    }
    QCOMPARE(PixelHash(img), hash);
}

void CodecReadersTest::magWritten_data()
{
    QTest::addColumn<bool>("colours256");
    QTest::addColumn<bool>("lines200");
    QTest::addColumn<int>("startX");
    QTest::addColumn<QSize>("size");
    // Unaligned rows make the writer pad the left edge; 1x1 at x 7 in 256 colours fills one flag
    // byte covering columns 4 to 7.
    QTest::newRow("16 colours") << false << false << 0 << QSize(64, 40);
    QTest::newRow("16 colours, unaligned") << false << false << 13 << QSize(37, 21);
    QTest::newRow("16 colours, 200-line") << false << true << 0 << QSize(40, 19);
    QTest::newRow("256 colours") << true << false << 0 << QSize(48, 40);
    QTest::newRow("256 colours, unaligned") << true << false << 3 << QSize(29, 33);
    QTest::newRow("1x1") << true << false << 7 << QSize(1, 1);
}

void CodecReadersTest::magWritten()
{
    QFETCH(bool, colours256);
    QFETCH(bool, lines200);
    QFETCH(int, startX);
    QFETCH(QSize, size);
    const QImage picture = Pattern(size.width(), size.height(), colours256 ? 256 : 16);
    const QByteArray data = nubo::test::MakeMag(picture, colours256, lines200, startX, 5);
    CodecInfo info;
    QCOMPARE(ReadMagInfo(data, &info), 0);
    // The 200-line flag doubles the reported and decoded height, so decoded row y shows source row
    // y / 2.
    const int rows = size.height() * (lines200 ? 2 : 1);
    QCOMPARE(QSize(info.width, info.height), QSize(size.width(), rows));
    QCOMPARE(info.bits, colours256 ? 8 : 4);
    QImage img;
    QCOMPARE(DecodeMag(data, &img), 0);
    QCOMPARE(img.size(), QSize(size.width(), rows));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < size.width(); ++x)
            QCOMPARE(img.pixel(x, y), picture.pixel(x, lines200 ? y / 2 : y));
}

void CodecReadersTest::psdConformance()
{
    NUBO_TESTDATA_PATH(psd, "images/hopper.psd");
    NUBO_TESTDATA_PATH(ppm, "images/hopper.ppm");
    // Both the layered and the merged file must match the reference size and stay within a mean of
    // 4.8 per channel.
    const QImage reference(ppm);
    QVERIFY(!reference.isNull());
    for (const char* name : { "images/hopper.psd", "images/hopper_merged.psd" }) {
        QImage img;
        QCOMPARE(DecodePsd(ReadAll(QDir(nubo::test::TestDataDir()).filePath(name)), &img), 0);
        QCOMPARE(img.size(), reference.size());
        const double diff = MeanDifference(img, reference);
        QVERIFY2(diff <= 4.8, qPrintable(QStringLiteral("%1: mean difference %2").arg(name).arg(diff)));
    }
}

void CodecReadersTest::psdAlpha()
{
    // A red square on a transparent page; the negative layer count marks the alpha channel.
    NUBO_TESTDATA_PATH(rgba, "images/rgba.psd");
    QImage img;
    // The corner must be fully transparent and the middle opaque red.
    QCOMPARE(DecodePsd(ReadAll(rgba), &img), 0);
    QVERIFY(img.hasAlphaChannel());
    QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
    QCOMPARE(img.pixel(50, 50), qRgba(255, 0, 0, 255));
}

void CodecReadersTest::psdModes()
{
    QImage img;
    // Hand-made 2x1 pictures of the other modes, raw and RLE.
    auto psd = [](int channels, int depth, int mode, const QByteArray& colourData, int compression,
                   const QByteArray& planes) {
        // Signature, version 1, six reserved bytes, channel count, height 1, width 2, depth and
        // mode; then colour data with its length, empty resource and layer sections, the
        // compression word and the planes.
        QByteArray o("8BPS");
        o += U16BE(1) + QByteArray(6, '\0') + U16BE(channels) + U32BE(1) + U32BE(2) + U16BE(depth) + U16BE(mode);
        o += U32BE(quint32(colourData.size())) + colourData + U32BE(0) + U32BE(0) + U16BE(compression);
        return o + planes;
    };
    // Indexed colour data is 768 bytes: all reds, then all greens, then all blues.
    QByteArray palette(768, '\0');
    palette[5] = char(200); // red of index 5
    palette[256 + 5] = char(100); // green
    palette[512 + 5] = char(50); // blue
    // bits is channels times depth, so CMYK at 8 bits is 32. 16-bit grey keeps the high byte of
    // each big-endian sample, so 0x1099 gives 16. A set bitmap bit is black. The CMYK bytes count
    // down from no ink, so C 0 with M, Y and K at 255 is cyan, and K 0 is black.
    struct Case {
        const char* name;
        QByteArray file;
        QRgb left, right;
        int bits;
    } cases[] = {
        { "grayscale", psd(1, 8, 1, {}, 0, QByteArray("\x10\xF0", 2)), qRgb(16, 16, 16), qRgb(240, 240, 240), 8 },
        { "grayscale 16-bit", psd(1, 16, 1, {}, 0, QByteArray("\x10\x99\xF0\x01", 4)), qRgb(16, 16, 16),
            qRgb(240, 240, 240), 16 },
        { "bitmap", psd(1, 1, 0, {}, 0, QByteArray("\x80", 1)), qRgb(0, 0, 0), qRgb(255, 255, 255), 1 },
        { "indexed", psd(1, 8, 2, palette, 0, QByteArray("\x05\x00", 2)), qRgb(200, 100, 50), qRgb(0, 0, 0), 8 },
        { "CMYK", psd(4, 8, 4, {}, 0, QByteArray("\x00\xFF\xFF\xFF\xFF\xFF\xFF\x00", 8)), qRgb(0, 255, 255),
            qRgb(0, 0, 0), 32 },
        // RLE: row counts, then a run of two bytes per channel.
        { "RGB RLE",
            psd(3, 8, 3, {}, 1,
                U16BE(2) + U16BE(2) + U16BE(3) + QByteArray("\xFF\x0A", 2) + QByteArray("\xFF\x14", 2)
                    + QByteArray("\x01\x1E\x28", 3)),
            qRgb(10, 20, 30), qRgb(10, 20, 40), 24 },
    };
    // In the RLE case the three row byte counts (2, 2, 3) come first. 0xFF repeats the next byte
    // twice and 0x01 copies two literal bytes, so red is 10,10, green 20,20 and blue 30,40.
    for (const Case& c : cases) {
        CodecInfo info;
        QCOMPARE(ReadPsdInfo(c.file, &info), 0);
        QCOMPARE(info.bits, c.bits);
        QImage out;
        QVERIFY2(DecodePsd(c.file, &out) == 0, c.name);
        QCOMPARE(out.size(), QSize(2, 1));
        QVERIFY2(out.pixel(0, 0) == c.left && out.pixel(1, 0) == c.right, c.name);
    }
    // Modes and depths not taken, and ZIP compression.
    QCOMPARE(DecodePsd(psd(3, 8, 9, {}, 0, QByteArray(6, '\0')), &img), kErrSubType);
    QCOMPARE(DecodePsd(psd(3, 32, 3, {}, 0, QByteArray(24, '\0')), &img), kErrSubType);
    QCOMPARE(DecodePsd(psd(3, 4, 3, {}, 0, QByteArray(6, '\0')), &img), kErrBitsPerPixel);
    QCOMPARE(DecodePsd(psd(3, 8, 3, {}, 2, QByteArray(6, '\0')), &img), kErrCompression);
}

void CodecReadersTest::reproducers_data()
{
    // Files that crashed or hung other readers: ours must answer quickly with the size their header
    // promises or an error code.
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("expected"); // -1: either a clean decode or any error
    QTest::newRow("oob-write") << "psd-oob-write.psd" << -1;
    QTest::newRow("oob-write-x") << "psd-oob-write-x.psd" << -1;
    QTest::newRow("oob-write-y") << "psd-oob-write-y.psd" << -1;
    QTest::newRow("oob-write-overflow") << "psd-oob-write-overflow.psd" << -1;
    QTest::newRow("combined larger") << "combined_larger_than_size.psd" << kErrRead;
    QTest::newRow("timeout-1ee2") << "timeout-1ee28a249896e05b83840ae8140622de8e648ba9.psd" << kErrCompression;
    QTest::newRow("timeout-5988") << "timeout-598843abc37fc080ec36a2699ebbd44f795d3a6f.psd" << kErrCompression;
    QTest::newRow("timeout-c8ef") << "timeout-c8efc3fded6426986ba867a399791bae544f59bc.psd" << kErrCompression;
    QTest::newRow("timeout-dedc") << "timeout-dedc7a4ebd856d79b4359bbcc79e8ef231ce38f6.psd" << -1;
    // Five channels, a negative layer count and a layer above and left of the page must all
    // decode.
    QTest::newRow("five channels") << "five_channels.psd" << 0;
    QTest::newRow("negative layer count") << "negative_layer_count.psd" << 0;
    QTest::newRow("negative top-left layer") << "negative_top_left_layer.psd" << 0;
    QTest::newRow("msp bad checksum") << "hopper_bad_checksum.msp" << kErrFormat;
}

void CodecReadersTest::reproducers()
{
    QFETCH(QString, file);
    QFETCH(int, expected);
    const QString path = QDir(nubo::test::TestDataDir()).filePath("images/" + file);
    if (!QFileInfo::exists(path))
        QSKIP(qPrintable(QStringLiteral("test data missing: %1 (set NUBO_TESTDATA)").arg(path)));
    const QByteArray data = ReadAll(path);
    // Only the .msp file goes to the MSP reader; the rest are PSD.
    const Codec codec = CodecFor(file.endsWith(".msp") ? "msp" : "psd");
    CodecInfo info;
    // Both readers run on every file; the info result is checked only when decoding succeeds.
    const int infoResult = codec.info(data, &info);
    QImage img;
    const int result = codec.decode(data, &img);
    if (expected >= 0)
        QCOMPARE(result, expected);
    // A decode that succeeds must match the header's size; one that fails must return a code from
    // 20001 to 20027 and leave the image null.
    if (result == 0) {
        QCOMPARE(infoResult, 0);
        QCOMPARE(img.size(), QSize(info.width, info.height));
    } else {
        QVERIFY(result >= 20001 && result <= 20027);
        QVERIFY(img.isNull());
    }
}

void CodecReadersTest::mspVersion1()
{
    NUBO_TESTDATA_PATH(path, "images/hopper.msp");
    const QByteArray data = ReadAll(path);
    CodecInfo info;
    QCOMPARE(ReadMspInfo(data, &info), 0);
    QCOMPARE(QSize(info.width, info.height), QSize(128, 128));
    QCOMPARE(info.bits, 1);
    QImage img;
    QCOMPARE(DecodeMsp(data, &img), 0);
    QCOMPARE(img.format(), QImage::Format_Mono);
    // Raw rows after the 32-byte header, a set bit white.
    for (int y : { 0, 64, 127 })
        for (int x : { 0, 9, 127 }) {
            // Row y starts at 32 + 16y (128 pixels at 1 bit) and bits run from the top, so x 9 is
            // bit 6 of the row's second byte.
            const bool set = (uchar(data[32 + y * 16 + x / 8]) >> (7 - x % 8)) & 1;
            QCOMPARE(img.pixel(x, y), set ? 0xFFFFFFFFu : 0xFF000000u);
        }
}

void CodecReadersTest::gemHandMade()
{
    // 16x4, 1 plane, pattern length 2: a line repeated twice (solid run + literal), then a pattern run,
    // then a line of two solid runs.
    QByteArray f = U16BE(1) + U16BE(8) + U16BE(1) + U16BE(2) + U16BE(85) + U16BE(85) + U16BE(16) + U16BE(4);
    // Header words: version 1, length 8 words, 1 plane, pattern length 2, pixel sizes 85 x 85, 16
    // x 4. Then 00 00 FF 02 repeats the next line twice; 0x81 is a solid run of one 0xFF byte and
    // 0x80 0x01 a literal 0x0F.
    f += QByteArray("\x00\x00\xFF\x02", 4) + QByteArray("\x81\x80\x01\x0F", 4);
    // A pattern run: 00, a count of 1, then the 2-byte pattern AA 55.
    f += QByteArray("\x00\x01\xAA\x55", 4);
    // 0x01 is one byte of zeros and 0x81 one byte of ones; the top bit picks the fill.
    f += QByteArray("\x01\x81", 2);
    QImage img;
    QCOMPARE(DecodeGemImg(f, &img), 0);
    QCOMPARE(img.size(), QSize(16, 4));
    const char* rows[4] = { "1111111100001111", "1111111100001111", "1010101001010101", "0000000011111111" };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            QCOMPARE(img.pixel(x, y), rows[y][x] == '1' ? 0xFF000000u : 0xFFFFFFFFu); // set = black

    // Three planes with an XIMG palette: index 5 = planes 0 and 2.
    QByteArray x = U16BE(1) + U16BE(8 + 3 + 24) + U16BE(3) + U16BE(1) + U16BE(85) + U16BE(85) + U16BE(8) + U16BE(1);
    // The 8 + 3 + 24 word header covers the base header, the XIMG tag with its type word, and
    // three words for each of 8 colours.
    x += "XIMG" + U16BE(0);
    for (int i = 0; i < 8; ++i)
        x += U16BE(i == 5 ? 1000 : 0) + U16BE(i == 5 ? 500 : 0) + U16BE(0);
    // Each plane carries one literal byte, 0x80 in planes 0 and 2, so pixel 0 has index 1 + 4 = 5
    // and every other pixel has index 0.
    x += QByteArray("\x80\x01\x80\x80\x01\x00\x80\x01\x80", 9);
    QCOMPARE(DecodeGemImg(x, &img), 0);
    QCOMPARE(img.pixel(0, 0), qRgb(255, 128, 0));
    QCOMPARE(img.pixel(1, 0), qRgb(0, 0, 0));
    CodecInfo info;
    QCOMPARE(ReadGemImgInfo(x, &info), 0);
    QCOMPARE(info.bits, 3);
}

void CodecReadersTest::hugeDeclaredSizes_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("expected");
    // Signature, an 18-byte user name and terminator with no comment, then corners 0,0 to
    // 65535,65535, zeroed offsets and a zeroed 16-colour palette.
    QByteArray mag("MAKI02  TEST" + QByteArray(18, ' ') + char(0x1A));
    mag += QByteArray(4, '\0') + U16LE(0) + U16LE(0) + U16LE(65535) + U16LE(65535) + QByteArray(20, '\0');
    mag += QByteArray(48, '\0');
    QTest::newRow("mag 65536x65536") << "mag" << mag << kErrTooLarge;
    QByteArray msp = U16LE(0x694C) + U16LE(0x536E) + U16LE(65535) + U16LE(65535);
    msp += QByteArray(16, '\0');
    // The checksum is the XOR of the header words before it; the zeroed words leave it unchanged,
    // so the checksum agrees and the size is what gets tested.
    msp += U16LE(0x694C ^ 0x536E ^ 65535 ^ 65535) + QByteArray(6, '\0');
    QTest::newRow("msp 65535x65535") << "msp" << msp << kErrTooLarge;
    const QByteArray gem
        = U16BE(1) + U16BE(8) + U16BE(1) + U16BE(2) + U16BE(85) + U16BE(85) + U16BE(65535) + U16BE(65535);
    QTest::newRow("img 65535x65535") << "img" << gem + QByteArray(16, '\0') << kErrTooLarge;
    QByteArray psd("8BPS");
    psd += U16BE(1) + QByteArray(6, '\0') + U16BE(3) + U32BE(30000) + U32BE(30000) + U16BE(8) + U16BE(3);
    // Each PSD row ends in 14 zero bytes: three empty section lengths and compression 0.
    QTest::newRow("psd 30000x30000") << "psd" << psd + QByteArray(14, '\0') << kErrTooLarge;
    QByteArray psdZero("8BPS");
    // Height 0 with width 10 is a size error, not a too-large one.
    psdZero += U16BE(1) + QByteArray(6, '\0') + U16BE(3) + U32BE(0) + U32BE(10) + U16BE(8) + U16BE(3);
    QTest::newRow("psd zero height") << "psd" << psdZero + QByteArray(14, '\0') << kErrSize;
}

void CodecReadersTest::hugeDeclaredSizes()
{
    QFETCH(QString, codec);
    QFETCH(QByteArray, file);
    QFETCH(int, expected);
    const Codec c = CodecFor(codec);
    CodecInfo info;
    // Header reader and decoder must give the same code, and the image must stay null.
    QCOMPARE(c.info(file, &info), expected);
    QImage img;
    QCOMPARE(c.decode(file, &img), expected);
    QVERIFY(img.isNull());
}

void CodecReadersTest::truncated_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("headerBytes");
    const QImage picture = Pattern(61, 23, 16);
    QByteArray bytes;
    // headerBytes is the prefix the info reader needs: for MAG, 30 bytes of signature and user
    // name, 15 of comment and terminator, and the 32-byte header; for GEM, twice 8 + 3 + 48 words
    // with a 16-colour XIMG palette.
    QTest::newRow("mag") << "mag" << nubo::test::MakeMag(picture, false, false) << 30 + 15 + 32;
    QCOMPARE(EncodeMsp(picture, &bytes), 0);
    QTest::newRow("msp") << "msp" << bytes << 32;
    QCOMPARE(EncodeGemImg(picture, 4, &bytes), 0);
    QTest::newRow("img") << "img" << bytes << 2 * (8 + 3 + 48);
    // The 26-byte file header, three 4-byte section lengths, the 768-byte palette and the
    // compression word.
    QCOMPARE(EncodePsd(picture, &bytes), 0);
    QTest::newRow("psd") << "psd" << bytes << 26 + 12 + 768 + 2; // the picture's palette is kept
}

void CodecReadersTest::truncated()
{
    QFETCH(QString, codec);
    QFETCH(QByteArray, file);
    QFETCH(int, headerBytes);
    const Codec c = CodecFor(codec);
    QImage img;
    // The whole file must decode before its prefixes are tried.
    QCOMPARE(c.decode(file, &img), 0);
    // Info needs the header only; every cut into the pixels is a read error, never a crash.
    for (qint64 cut = headerBytes; cut < file.size(); cut += std::max<qint64>(1, (file.size() - headerBytes) / 37)) {
        // The step is a 37th of the body, at least 1: a 1000-byte file with a 77-byte header is
        // cut every 24 bytes.
        const QByteArray part = file.left(cut);
        CodecInfo info;
        QVERIFY2(c.info(part, &info) == 0, qPrintable(QStringLiteral("cut at %1").arg(cut)));
        QImage out;
        const int result = c.decode(part, &out);
        QVERIFY2(result == kErrRead, qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(result)));
    }
    // Below the header, every third prefix, the empty one included, must make the info reader
    // return a nonzero code.
    for (qint64 cut = 0; cut < headerBytes; cut += 3) {
        CodecInfo info;
        QVERIFY(c.info(file.left(cut), &info) != 0);
    }
}

void CodecReadersTest::recognition()
{
    // The same 16x8 picture is written in all four formats.
    const QImage picture = Pattern(16, 8, 16);
    QByteArray msp, gem, psd;
    QCOMPARE(EncodeMsp(picture, &msp), 0);
    QCOMPARE(EncodeGemImg(picture, 1, &gem), 0);
    QCOMPARE(EncodePsd(picture, &psd), 0);
    const QByteArray mag = nubo::test::MakeMag(picture, false, false);
    const QByteArray files[4] = { mag, msp, gem, psd };
    bool (*looks[4])(const QByteArray&) = { LooksLikeMag, LooksLikeMsp, LooksLikeGemImg, LooksLikePsd };
    // Each recognizer must accept its own file and reject the other three.
    for (int f = 0; f < 4; ++f)
        for (int l = 0; l < 4; ++l)
            QVERIFY2(looks[l](files[f]) == (f == l), qPrintable(QStringLiteral("file %1, test %2").arg(f).arg(l)));
    // Each reader says "not this format" for the others' files.
    QImage img;
    QCOMPARE(DecodeMag(psd, &img), kErrFormat);
    QCOMPARE(DecodeMsp(mag, &img), kErrFormat);
    QCOMPARE(DecodePsd(msp, &img), kErrFormat);
    // GEM gets 32 bytes of 0xFF instead of another format's file.
    QCOMPARE(DecodeGemImg(QByteArray(32, '\xFF'), &img), kErrFormat);
}

NUBO_TEST_MAIN(CodecReadersTest)
#include "tst_codecreaders.moc"
