// The picture loading service: placeholders, notices, JPEG prefixes, stamps and error texts.
#include "core/about.h"
#include "core/appcontext.h"
#include "core/prompter.h"
#include "imaging/formatnames.h"
#include "imaging/imagingerrors.h"
#include "imaging/loadpicture.h"
#include "imaging/ui/picturenotices.h"
#include "imaging/stamp.h"
#include "imaging/surface.h"
#include "imaging/thumbnail.h"
#include "imageview/viewloader.h"
#include "catalog/thumbcache.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>

using namespace nubo;

namespace {

// Encodes a solid reddish picture of the given size as JPEG into memory through Qt's writer. The
// default 40 x 30 is the size the prefix test expects back.
QByteArray JpegBytes(QSize size = QSize(40, 30))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(200, 30, 60));
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    QImageWriter w(&b, "jpeg");
    w.write(img);
    return out;
}

QByteArray GifBytes()
{
    // A 3 x 2 GIF whose picture does not decode (its first code names no table entry): the
    // header is sound, the picture is not.
    return QByteArray("GIF89a\x03\x00\x02\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
                      "\x2c\x00\x00\x00\x00\x03\x00\x02\x00\x00\x02\x01\x3f\x00\x3b",
        37);
}

// Builds the exact text the GIF notice must show, with the file name in the first line and CRLF
// between lines. The scripted question has to match it.
QString GifNoticeText(const QString& name)
{
    return QStringLiteral("GIFファイル(") + name + QStringLiteral(")は表示できなようになっています\r\n")
        + QStringLiteral("オンラインヘルプを参照してください\r\n")
        + QStringLiteral("オプションの指定でこのメッセージをださないようにできます\r\n")
        + QStringLiteral("次回からはこの表示をださない");
}

// A placeholder is recognised by its size and by gray (192, 192, 192) at the top-left and
// bottom-right pixels.
bool IsPlaceholder(const ImageSurface& s, QSize size)
{
    return s.Image().size() == size && s.Image().pixel(0, 0) == qRgb(192, 192, 192)
        && s.Image().pixel(size.width() - 1, size.height() - 1) == qRgb(192, 192, 192);
}

// 32 x 16 in four 16 x 8 quarters: red, green over blue, white.
QImage Quarters()
{
    QImage img(32, 16, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            img.setPixel(x, y, y < 8 ? (x < 16 ? qRgb(255, 0, 0) : qRgb(0, 255, 0)) : (x < 16 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
    return img;
}

// The colour letter of a pixel well inside a quarter: r, g, b or w.
char ColourAt(const QImage& img, int x, int y)
{
    const QRgb c = img.pixel(x, y);
    // Each channel counts as present above 160. All three give white; otherwise the first present
    // channel in r, g, b order names the colour, and none gives '?'.
    const bool r = qRed(c) > 160, g = qGreen(c) > 160, b = qBlue(c) > 160;
    return r && g && b ? 'w' : r ? 'r' : g ? 'g' : b ? 'b' : '?';
}

// The four corners (top left, top right, bottom left, bottom right) read 2 pixels in.
QByteArray Corners(const QImage& img)
{
    // Reading 2 pixels in from each edge of a Quarters picture stored as is gives "rgbw".
    const int w = img.width(), h = img.height();
    QByteArray out;
    out += ColourAt(img, 2, 2);
    out += ColourAt(img, w - 3, 2);
    out += ColourAt(img, 2, h - 3);
    out += ColourAt(img, w - 3, h - 3);
    return out;
}

} // namespace

class TestLoadPicture : public QObject {
    Q_OBJECT

    QString work;
    QString dir;

    // Each test gets its own context, with the work folder set and the notice option on or off.
    // SetNoticeSwitches runs only after both settings are in place.
    std::unique_ptr<AppContext> App(ScriptedPrompter& p, bool notices)
    {
        auto app = std::make_unique<AppContext>(p, CoreState());
        app->settings.env.WorkDir = work;
        app->settings.select.ErrMsg = notices;
        SetNoticeSwitches(*app);
        return app;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QGuiApplication::setApplicationDisplayName(QStringLiteral("nubo"));
        // Temporary copies go to work and test files go to dir, both under the test home.
        work = test::Home() + QStringLiteral("/temp");
        dir = test::Home() + QStringLiteral("/pics");
        QDir().mkpath(work);
        QDir().mkpath(dir);
    }

    void errorTexts()
    {
        // Worked example: code 20007 is wrapped as エラー '20007, text' around its short text. Codes
        // 20020 and 20066 have no text, and the names for format 0 and colour depth 32 are empty.
        QCOMPARE(ImagingErrorMessage(20007), QStringLiteral("エラー '20007, ﾌｧｲﾙの読込みｴﾗｰ'"));
        QCOMPARE(ImagingErrorText(20045), QStringLiteral("内部ｴﾗｰ"));
        QCOMPARE(ImagingErrorText(20076), QStringLiteral("終端ｺｰﾄﾞが早すぎます。"));
        QCOMPARE(ImagingErrorText(20020), QString());
        QCOMPARE(ImagingErrorText(20066), QString());
        QCOMPARE(FormatName(76), QStringLiteral("Adobe Photoshop 3.0"));
        QCOMPARE(FormatName(0), QString());
        QCOMPARE(ColourName(32), QString());
        QCOMPARE(ColourName(16), QStringLiteral("64K"));
    }

    // The prefix is skipped from 9 bytes on; the work copy is always removed.
    void jpegPrefix_data()
    {
        QTest::addColumn<int>("prefix");
        QTest::addColumn<bool>("copied");
        // No prefix and an 8-byte prefix make no copy, while 9 and 251 bytes do. At 252 bytes the
        // JPEG lies past the scanned range, so again no copy is made.
        QTest::newRow("none") << 0 << false;
        QTest::newRow("8 bytes") << 8 << false;
        QTest::newRow("9 bytes") << 9 << true;
        QTest::newRow("251 bytes") << 251 << true;
        QTest::newRow("beyond the scan") << 252 << false;
    }
    void jpegPrefix()
    {
        QFETCH(int, prefix);
        QFETCH(bool, copied);
        const QByteArray jpeg = JpegBytes();
        const QString path = test::WriteFile(dir + QStringLiteral("/pre.jpg"), QByteArray(prefix, 'x') + jpeg);
        QString workPath;
        QCOMPARE(SkipJpegPrefix(path, work, &workPath), copied);
        if (copied) {
            // The copy lives in work, is named after the source's base name with a .$$$ ending,
            // and holds the JPEG without the prefix.
            QVERIFY2(workPath.startsWith(work + QStringLiteral("/pre.")) && workPath.endsWith(QStringLiteral(".$$$")),
                qPrintable(workPath));
            // Each copy has a name of its own.
            QString second;
            QVERIFY(SkipJpegPrefix(path, work, &second));
            QVERIFY(second != workPath);
            // Both copies made here are removed, because the check after the load expects the work
            // folder to be empty.
            QFile::remove(second);
            QFile f(workPath);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), jpeg);
            QFile::remove(workPath);
        }
        ScriptedPrompter p;
        auto app = App(p, true);
        ImageSurface s;
        int result = 0;
        LoadPictureToSurface(*app, s, path, QString(), &result);
        // With a 252-byte prefix, the load result and size are not checked; only the empty work
        // folder is.
        if (prefix <= 251) {
            QCOMPARE(result, 0);
            QCOMPARE(s.Image().size(), QSize(40, 30));
        }
        // Whether or not a copy was made, loading must leave no file behind in the work folder.
        QVERIFY(QDir(work).entryList(QDir::Files).isEmpty());
        NUBO_VERIFY_SCRIPT(p);
    }


    // A photo shows upright whichever of the eight EXIF orientations it carries, through every
    // load: the loader, the catalog's thumbnails, the image window, conversion and the header facts.
    void exifOrientation_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QByteArray>("corners");
        QTest::addColumn<bool>("bigEndian");
        // Corner letters follow the order used by Corners. For example, orientation 6 maps upright
        // (2, 2) to stored (2, 16 - 1 - 2) = (2, 13), inside the blue quarter, so the top-left
        // reads 'b'.
        QTest::newRow("1 as stored") << 1 << QByteArray("rgbw") << false;
        QTest::newRow("2 mirrored") << 2 << QByteArray("grwb") << false;
        QTest::newRow("3 half turn") << 3 << QByteArray("wbgr") << true;
        QTest::newRow("4 flipped") << 4 << QByteArray("bwrg") << false;
        QTest::newRow("5 transposed") << 5 << QByteArray("rbgw") << true;
        QTest::newRow("6 turned right") << 6 << QByteArray("brwg") << false;
        QTest::newRow("7 transversed") << 7 << QByteArray("wgbr") << false;
        QTest::newRow("8 turned left") << 8 << QByteArray("gwrb") << true;
    }
    void exifOrientation()
    {
        QFETCH(int, orientation);
        QFETCH(QByteArray, corners);
        QFETCH(bool, bigEndian);
        const QString path = test::WriteFile(dir + QStringLiteral("/o%1.jpg").arg(orientation),
            test::JpegWithOrientation(Quarters(), orientation, bigEndian));
        // Orientations 5 to 8 swap width and height, so the 32 x 16 picture stands upright as 16 x
        // 32.
        const QSize upright = orientation >= 5 ? QSize(16, 32) : QSize(32, 16);

        // The loader reports the orientation it read and hands back the turned image, with the
        // header facts in lp.info already swapped to match.
        const LoadedPicture lp = LoadPicture(path);
        QCOMPARE(lp.error, 0);
        QCOMPARE(lp.orientation, orientation);
        QCOMPARE(lp.image.size(), upright);
        QCOMPARE(QSize(lp.info.width, lp.info.height), upright);
        QCOMPARE(Corners(lp.image), corners);

        PictureInfo info;
        QCOMPARE(GetUprightInfo(path, &info), 0);
        QCOMPARE(QSize(info.width, info.height), upright);

        QImage thumb;
        QSize full;
        int notice = 0;
        // The size callback doubles and then halves, giving back the full size. The thumbnail is
        // then large enough for Corners to read 2 pixels in.
        QCOMPARE(LoadReducedPicture(path, [](QSize s) { return s * 2 / 2; }, &thumb, &full, &notice), 0);
        QCOMPARE(full, upright);
        QCOMPARE(Corners(thumb), corners);

        const ViewPicture view = DecodeForView(path, QSize());
        QCOMPARE(view.full, upright);
        QCOMPARE(Corners(view.image), corners);

        ImageSurface conv; // conversion writes the upright pixels
        QCOMPARE(conv.Load(path), 0);
        QCOMPARE(Corners(conv.Image()), corners);

        // Turned off, the picture is shown as stored.
        LoadOptions off;
        off.upright = false;
        // With upright off, the same file reads 32 x 16 with the stored corners. This holds both
        // through LoadPicture and through the third argument of DecodeForView.
        const LoadedPicture raw = LoadPicture(path, off);
        QCOMPARE(raw.image.size(), QSize(32, 16));
        QCOMPARE(Corners(raw.image), QByteArray("rgbw"));
        QCOMPARE(Corners(DecodeForView(path, QSize(), false).image), QByteArray("rgbw"));
    }

    // The turn is exact on every pixel, for the kinds of picture the decoders hand back.
    void turnUprightIsExact_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("rgb32") << int(QImage::Format_RGB32);
        QTest::newRow("indexed") << int(QImage::Format_Indexed8);
        QTest::newRow("mono") << int(QImage::Format_Mono);
    }
    void turnUprightIsExact()
    {
        QFETCH(int, format);
        // The 5 x 3 source uses only black and white, so the indexed and mono conversions keep
        // every pixel exact.
        QImage src(5, 3, QImage::Format_RGB32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                src.setPixel(x, y, (x * 3 + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        // The checkerboard alone looks the same after a half turn, since (4 - x) + (2 - y) has the
        // parity of x + y. This lone white pixel, where the pattern puts black, sets every
        // orientation apart.
        src.setPixel(0, 0, qRgb(255, 255, 255)); // a corner that tells the turns apart
        src = src.convertToFormat(QImage::Format(format));
        const QImage ref = src.convertToFormat(QImage::Format_RGB32);
        // Where upright (x, y) comes from in the stored picture, for each orientation.
        const auto from = [&](int o, int x, int y, int w, int h) -> QPoint {
            switch (o) {
            case 2: return { w - 1 - x, y };
            case 3: return { w - 1 - x, h - 1 - y };
            case 4: return { x, h - 1 - y };
            case 5: return { y, x };
            case 6: return { y, h - 1 - x };
            case 7: return { w - 1 - y, h - 1 - x };
            case 8: return { w - 1 - y, x };
            default: return { x, y };
            }
        };
        for (int o = 1; o <= 8; ++o) {
            // Both sides are compared in RGB32, so the pixel values match whatever format
            // TurnUpright returns.
            const QImage up = TurnUpright(src, o).convertToFormat(QImage::Format_RGB32);
            QCOMPARE(up.size(), o >= 5 ? QSize(3, 5) : QSize(5, 3));
            for (int y = 0; y < up.height(); ++y)
                for (int x = 0; x < up.width(); ++x)
                    QVERIFY2(up.pixel(x, y) == ref.pixel(from(o, x, y, 5, 3)),
                        qPrintable(QStringLiteral("orientation %1 at %2,%3").arg(o).arg(x).arg(y)));
        }
    }

    // GIFs show like any picture: the first frame, no notice; one that does not decode keeps
    // the placeholder and the notice.
    void gifShown()
    {
        // The animation must load as 4 x 4 with the first frame's blue at (1, 1) through the
        // loader, the thumbnail and the view. It must do so with no notice, no placeholder and no
        // question to the prompter.
        const QString path = test::WriteFile(dir + QStringLiteral("/anim.gif"), test::AnimatedGif({ 2, 0 }, { 10, 10 }));
        ScriptedPrompter p;
        auto app = App(p, true);
        ImageSurface s;
        int result = 0;
        QCOMPARE(LoadPictureToSurface(*app, s, path, QString(), &result), 0);
        QCOMPARE(s.Image().size(), QSize(4, 4));
        QCOMPARE(s.Image().pixel(1, 1), qRgb(0, 0, 255)); // the first frame
        QImage thumb;
        QSize full;
        int notice = 0;
        QCOMPARE(LoadReducedPicture(path, [](QSize s) { return s; }, &thumb, &full, &notice), 0);
        QCOMPARE(notice, 0);
        QCOMPARE(thumb.pixel(1, 1), qRgb(0, 0, 255));
        const ViewPicture view = DecodeForView(path, QSize());
        QVERIFY(!view.placeholder);
        QCOMPARE(view.notice, ViewPicture::Notice::None);
        NUBO_VERIFY_SCRIPT(p);
    }

    // A GIF that does not decode: a gray placeholder of its size, a notice until Yes.
    void gifPlaceholderAndNotice()
    {
        const QString path = test::WriteFile(dir + QStringLiteral("/a.gif"), GifBytes());
        ScriptedPrompter p;
        // Only one question is scripted, answered Yes. Yes clears the first notice switch, so the
        // second load below must not ask again.
        p.ExpectAsk(GifNoticeText(QStringLiteral("a.gif")), Buttons::YesNo, Icon::Exclamation, ProgramTitle(),
            Answer::Yes);
        auto app = App(p, true);
        ImageSurface s;
        int result = 0;
        QVERIFY(LoadPictureToSurface(*app, s, path, QString(), &result) != 0);
        // The placeholder takes its 3 x 2 size from the GIF header even though the picture itself
        // does not decode.
        QVERIFY(IsPlaceholder(s, QSize(3, 2)));
        QVERIFY(!app->imaging.NoticeSwitches[0]);
        LoadPictureToSurface(*app, s, path, QString(), &result); // no second notice
        NUBO_VERIFY_SCRIPT(p);
    }

    // A JPEG named .gif decodes, so nothing is said about it.
    void jpegNamedGifIsShown()
    {
        // The contents decide the reader: the JPEG is read despite its .gif name, and the red
        // channel near (5, 5) shows the picture's colour.
        const QString path = test::WriteFile(dir + QStringLiteral("/photo.gif"), JpegBytes());
        ScriptedPrompter p;
        auto app = App(p, true);
        ImageSurface s;
        int result = 0;
        QCOMPARE(LoadPictureToSurface(*app, s, path, QString(), &result), 0);
        QVERIFY(qRed(s.Image().pixel(5, 5)) > 150);
        NUBO_VERIFY_SCRIPT(p);
    }

    void noNoticesWhenSwitchedOff()
    {
        const QString path = test::WriteFile(dir + QStringLiteral("/b.gif"), GifBytes());
        ScriptedPrompter p;
        // With notices off, the same undecodable GIF still fails, but no question is scripted, so
        // any notice would break the script.
        auto app = App(p, false);
        ImageSurface s;
        int result = 0;
        QVERIFY(LoadPictureToSurface(*app, s, path, QString(), &result) != 0);
        NUBO_VERIFY_SCRIPT(p);
    }

    // A damaged picture leaves the placeholder of its reported size and a read error.
    void damagedPictureKeepsPlaceholder()
    {
        QByteArray jpeg = JpegBytes(QSize(64, 48));
        // Cutting the file at 200 bytes keeps the header with its 64 x 48 size but loses picture
        // data. The load therefore returns kRead with a placeholder of that size.
        jpeg.truncate(200);
        const QString path = test::WriteFile(dir + QStringLiteral("/cut.jpg"), jpeg);
        ScriptedPrompter p;
        auto app = App(p, true);
        ImageSurface s;
        int result = 0;
        QCOMPARE(LoadPictureToSurface(*app, s, path, QString(), &result), imgerr::kRead);
        QVERIFY(IsPlaceholder(s, QSize(64, 48)));
    }

    void unknownFileKeepsItsError()
    {
        // Plain text is no picture, so the bad-format error comes back unchanged.
        const QString path = test::WriteFile(dir + QStringLiteral("/note.txt"), "just text");
        ScriptedPrompter p;
        auto app = App(p, true);
        ImageSurface s;
        int result = 0;
        QCOMPARE(LoadPictureToSurface(*app, s, path, QString(), &result), imgerr::kBadFormat);
    }

    void archiveMemberWithoutArchiverLeavesSurface()
    {
        ScriptedPrompter p;
        auto app = App(p, true);
        ImageSurface s;
        // The surface starts as a 5 x 5 bitmap, so any change would show. A member of an archive
        // named a.lzh returns 0 and leaves that bitmap as it was.
        QCOMPARE(s.CreateBitmap(5, 5, 24), 0);
        int result = 0;
        QCOMPARE(LoadPictureToSurface(*app, s, dir + QStringLiteral("/m.jpg"), QStringLiteral("a.lzh"), &result), 0);
        QCOMPARE(s.Image().size(), QSize(5, 5));
    }

    void psdTransparencyText()
    {
        const QString with = test::WriteFile(
            dir + QStringLiteral("/t.psd"), QByteArray("8BPS") + QByteArray(20, '\0') + QByteArray("\x93\xa7\x96\xbe"));
        const QString without
            = test::WriteFile(dir + QStringLiteral("/n.psd"), QByteArray("8BPS") + QByteArray(40, 'a'));
        QCOMPARE(HasPsdTransparency(with), 25);
        QCOMPARE(HasPsdTransparency(without), 0);
        QCOMPARE(HasPsdTransparency(dir + QStringLiteral("/missing.psd")), 0);
    }

    // The stamp goes in without touching a byte of the compressed picture.
    void stampAddedWithoutReencoding()
    {
        const QByteArray jpeg = JpegBytes(QSize(400, 300));
        const QString path = test::WriteFile(dir + QStringLiteral("/s.jpg"), jpeg);
        QImage none;
        QCOMPARE(ReadStamp(path, &none), imgerr::kNoStamp);
        QCOMPARE(AddStampToJpeg(path, QSize(80, 60)), 0);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray stamped = f.readAll();
        // Everything from the first FF DA start-of-scan marker onward is the compressed picture,
        // and the stamped file must end with exactly those bytes.
        const qsizetype scan = jpeg.indexOf("\xFF\xDA");
        QVERIFY(stamped.endsWith(jpeg.mid(scan)));
        ImageSurface s;
        QCOMPARE(s.LoadStamp(path), 0);
        QCOMPARE(s.Image().size(), QSize(80, 60));
        // The stamp and the full picture are read back separately: LoadStamp gives 80 x 60, and
        // Load gives the full 400 x 300.
        QCOMPARE(s.Load(path), 0);
        QCOMPARE(s.Image().size(), QSize(400, 300));
    }

    // Fields the EXIF library has no name for are the camera's too: a new stamp keeps them.
    void stampKeepsUnknownExifFields()
    {
        // IFD0 with one private tag (0xC999, SHORT 0x1234) and nothing else.
        const QByteArray field("\x99\xC9\x03\x00\x01\x00\x00\x00\x34\x12\x00\x00", 12);
        // The block is a TIFF header in Intel byte order with the first IFD at offset 8. It
        // continues with an entry count of 1, the 12-byte field and a 4-byte zero next-IFD offset,
        // 26 bytes in all.
        const QByteArray tiff = QByteArray("II*\0\x08\0\0\0\x01\0", 10) + field + QByteArray(4, '\0');
        const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
        // A JPEG segment length counts its own two bytes. The 6 + 26 = 32 bytes of the Exif block
        // give a length of 34, written high byte first.
        const qsizetype len = exif.size() + 2;
        const QByteArray app1 = QByteArray("\xFF\xE1", 2) + char(len >> 8) + char(len & 0xFF) + exif;
        const QByteArray jpeg = JpegBytes(QSize(64, 48));
        // The APP1 segment goes right after the two-byte start-of-image marker.
        QByteArray data = jpeg.left(2) + app1 + jpeg.mid(2);
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QCOMPARE(InsertStamp(&data, picture, QSize(32, 24), 24), 0);
        // Only the first 10 bytes of the field are searched: tag, type, count and the value
        // itself, leaving out the two padding bytes of the value slot.
        QVERIFY(data.contains(field.left(10)));
        QImage stamp;
        QCOMPARE(ReadStampFromJpeg(data, &stamp), 0);
        QCOMPARE(stamp.size(), QSize(32, 24));
    }

    void saveWithStamp()
    {
        ImageSurface s;
        QCOMPARE(s.CreateBitmap(320, 240, 24), 0);
        QCOMPARE(s.Fill(Qt::blue), 0);
        const QString path = dir + QStringLiteral("/w.jpg");
        // The stamp is 64 x 48, and reading it back must give that size and the picture's blue.
        QCOMPARE(s.SaveWithStamp(path, fmt::kJpeg, 24, 20, 64, 48, 24), 0);
        ImageSurface t;
        QCOMPARE(t.LoadStamp(path), 0);
        QCOMPARE(t.Image().size(), QSize(64, 48));
        QVERIFY(qBlue(t.Image().pixel(10, 10)) > 200);
        // Saving as BMP with a stamp is refused with kUnavailable.
        QCOMPARE(s.SaveWithStamp(dir + QStringLiteral("/w.bmp"), fmt::kBmp, 24, 20, 64, 48, 24), imgerr::kUnavailable);
    }

    void thumbnailFitsBox()
    {
        const QString path = test::WriteFile(dir + QStringLiteral("/big.jpg"), JpegBytes(QSize(1600, 1200)));
        QImage t;
        // Fitting keeps the aspect ratio. 1600 x 1200 in a 92 x 68 box is limited by height: 1600
        // * 68 / 1200 = 90.67, so the thumbnail is 90 x 68.
        QCOMPARE(MakeThumbnail(path, QSize(92, 68), &t), 0);
        QCOMPARE(t.size(), QSize(90, 68));
    }

    void surfaceEdits()
    {
        ImageSurface s;
        // An empty surface refuses edits with kNoBitmap.
        QCOMPARE(s.Flip(), imgerr::kNoBitmap);
        QCOMPARE(s.CreateBitmap(4, 2, 24), 0);
        QImage img = s.Image();
        img.setPixel(0, 0, qRgb(255, 0, 0));
        s.SetImage(img);
        // The red pixel is traced through each edit. Reverse moves it from (0, 0) to (3, 0), Flip
        // moves it to (3, 1), and Rotate(90) then turns 4 x 2 into 2 x 4.
        QCOMPARE(s.Reverse(), 0);
        QCOMPARE(s.Image().pixel(3, 0), qRgb(255, 0, 0));
        QCOMPARE(s.Flip(), 0);
        QCOMPARE(s.Image().pixel(3, 1), qRgb(255, 0, 0));
        QCOMPARE(s.Rotate(90), 0);
        QCOMPARE(s.Image().size(), QSize(2, 4));
        QCOMPARE(s.Trim(QRect(0, 0, 2, 2)), 0);
        QCOMPARE(s.Image().size(), QSize(2, 2));
        QCOMPARE(s.Resample(10, 10, 1), 0);
        QCOMPARE(s.Image().size(), QSize(10, 10));
        // Every depth in the list must be accepted and then reported back by BitmapBits. 7 is not
        // among them and gives kBadBits.
        for (int bits : { 1, 4, 8, 16, 24, 32 }) {
            ImageSurface c = s;
            QCOMPARE(c.ColorRes(bits), 0);
            QCOMPARE(c.BitmapBits(), bits);
        }
        QCOMPARE(s.ColorRes(7), imgerr::kBadBits);
        ImageSurface base;
        QCOMPARE(base.CreateBitmap(20, 20, 24), 0);
        // s is 10 x 10 placed at (5, 5) on a 20 x 20 base, so (0, 0) lies outside it and keeps the
        // base's white.
        QCOMPARE(base.Combine(s, 5, 5), 0);
        QCOMPARE(base.Image().pixel(0, 0), qRgb(255, 255, 255));
    }
};

NUBO_TEST_MAIN(TestLoadPicture)
#include "tst_loadpicture.moc"
