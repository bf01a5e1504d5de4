// The web picture list engine: name encoding, page layout and reading, thumbnails, the
// index folder's rules and the page written through a complete new file.
#include "core/filenames.h"
#include "core/inistore.h"
#include "core/paths.h"
#include "core/textfile.h"
#include "core/settings.h"
#include "diskfull.h"
#include "imaging/fileinfo.h"
#include "testsupport.h"
#include "weblist/webpage.h"
#include "weblist/weblist.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace nubo;

namespace {

// Encodes a w x h picture filled with one colour into memory in the given Qt format. Tests write
// these bytes to get picture files of known size and colour.
QByteArray picture(const char* format, int w, int h, QColor colour = Qt::red)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return bytes;
}

// Returns empty bytes when OpenExact fails, so a missing file compares unequal to any expected
// content.
QByteArray readBytes(const QString& path)
{
    QFile f;
    return OpenExact(f, path) ? f.readAll() : QByteArray();
}

// Uses lstat, so a symbolic link counts as present by itself, whether or not its target exists.
bool exists(const QString& path)
{
    struct stat st;
    return ::lstat(NativeName(path).constData(), &st) == 0;
}

// Decodes with the jpeg reader whatever the extension, because thumbnails such as b.bmp hold JPEG
// data.
QImage readJpeg(const QString& path)
{
    QByteArray bytes = readBytes(path);
    QBuffer b(&bytes);
    QImageReader r(&b, "jpeg");
    return r.read();
}

// The name carries double quotes and attribute-like text, so it checks that names stay inside
// their attribute value in the page.
const QString kHostile = QStringLiteral("a\" onerror=alert(1) x=\".jpg");
const QString kSjis = NameFromNative(QByteArrayView("\x83\x65\x83\x58\x83\x67.jpg")); // テスト in Shift-JIS

} // namespace

class TestWebList : public QObject {
    Q_OBJECT
    QString dir;
    int n = 0;

    // Each call gives a new pics1, pics2 and so on under home and stores it in dir. The folder is
    // not created here; writing its first file is what creates it.
    QString freshFolder()
    {
        dir = test::Home() + QStringLiteral("/pics%1").arg(++n);
        return dir;
    }

private slots:
    void linkPathsRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quotes and markup") << kHostile;
        QTest::newRow("entity and tag") << QStringLiteral("<b>&amp;c.jpg");
        QTest::newRow("query, fragment, percent") << QStringLiteral("50%#1?x=2.jpg");
        QTest::newRow("blanks and tab") << QStringLiteral(" sp ace\t.jpg");
        QTest::newRow("scheme and backslash") << QStringLiteral("javascript:alert(1)\\x.jpg");
        QTest::newRow("apostrophe") << QStringLiteral("it's.jpg");
        QTest::newRow("japanese") << QStringLiteral("日本語の写真.jpg");
        QTest::newRow("shift-jis bytes") << kSjis;
        QTest::newRow("folders") << QStringLiteral("jpeg1/1/a b.jpg");
    }
    // For every name, the encoded link contains no blank, quote, apostrophe, angle bracket,
    // ampersand, hash, question mark, backslash, colon or tab. It keeps the same number of
    // slashes, so folders stay folders. HasRawBytes finds nothing in it, and it decodes back to
    // the name. HTML escaping round trips as well.
    void linkPathsRoundTrip()
    {
        QFETCH(QString, name);
        const QString enc = EncodeLinkPath(name);
        for (QChar c : QStringLiteral(" \"'<>&#?\\:\t"))
            QVERIFY2(!enc.contains(c), qPrintable(enc));
        QCOMPARE(enc.count(QLatin1Char('/')), name.count(QLatin1Char('/')));
        QVERIFY(!HasRawBytes(enc));
        QCOMPARE(DecodeLinkPath(enc), name);
        QCOMPARE(UnescapeHtml(EscapeHtmlText(name)), name);
    }

    // One record is read per line, taking only the first IMG SRC, so second.jpg is dropped. A bare
    // LF also ends a line, and lowercase img src gives no record. %20 and &amp; are decoded. A
    // missing size, -3 or an overflowing 99999999999 all read as 0. A value without its closing
    // quote still gives a record, with an empty source.
    void readerTakesFirstPictureOfLine()
    {
        const QByteArray page = "<HTML>\r\n"
                                "<TD><A HREF=\"a%20b.jpg\"><IMG SRC=\"t/a%20b.jpg\" WIDTH=100 HEIGHT=92 BORDER=1></A></TD>"
                                "<TD><IMG SRC=\"t/second.jpg\" WIDTH=5 HEIGHT=5 BORDER=1></A></TD>\r\n"
                                "<TD><IMG SRC=\"t/plain.bmp\" BORDER=1></A></TD>\n"
                                "<img src=\"lower.jpg\">\n"
                                "<TD><IMG SRC=\"t/&amp;x.jpg\" WIDTH=7 HEIGHT=-3 BORDER=1></TD>\n"
                                "<TD><IMG SRC=unquoted.jpg WIDTH=\"12\" HEIGHT=99999999999>\n"
                                "IMG SRC=\"no-end";
        const QList<WebPageRecord> r = ParseWebPage(page);
        QCOMPARE(r.size(), 5);
        QCOMPARE(r[0].source, QString("t/a b.jpg"));
        QCOMPARE(r[0].link, QString("a b.jpg"));
        QCOMPARE(r[0].width, 100);
        QCOMPARE(r[0].height, 92);
        QCOMPARE(r[1].source, QString("t/plain.bmp"));
        QCOMPARE(r[1].link, QString());
        QCOMPARE(r[1].width, 0); // absent
        QCOMPARE(r[2].source, QString("t/&x.jpg"));
        QCOMPARE(r[2].height, 0); // not a size
        QCOMPARE(r[3].source, QString("unquoted.jpg"));
        QCOMPARE(r[3].width, 12);
        QCOMPARE(r[3].height, 0);
        QCOMPARE(r[4].source, QString()); // the value never ends
    }

    // The page's raw bytes are not UTF-8, yet the link is still decoded to a Japanese name.
    void readerAcceptsShiftJisPages()
    {
        QByteArray page = "<TD><A HREF=\"";
        page += "\x8e\xca\x90\x5e.jpg"; // 写真 in Shift-JIS
        page += "\"><IMG SRC=\"jpeg1/1/x.jpg\" WIDTH=100 HEIGHT=92 BORDER=1></A></TD>\r\n";
        const QList<WebPageRecord> r = ParseWebPage(page);
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].link, QStringLiteral("写真.jpg"));
    }

    // A folder, a missing file and /dev/zero, which never ends, are each refused with non-zero,
    // and the list stays empty.
    void readerRefusesWhatIsNoPage()
    {
        const QString home = test::Home();
        QList<WebPageRecord> r;
        QVERIFY(ReadWebPage(home, &r) != 0); // a folder
        QVERIFY(ReadWebPage(home + "/missing.htm", &r) != 0);
        QVERIFY(ReadWebPage(QStringLiteral("/dev/zero"), &r) != 0);
        QVERIFY(r.isEmpty());
    }

    void fitRule_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("fitted");
        // The scale is the smaller of the two box ratios. For wide, min(100/200, 92/100) = 0.5
        // gives 100x50. Tall uses 0.46 for 46x92. 400x125 uses 0.25 for 100x31.25, giving 31.
        // 10000x1 would be 0.01 pixel high but is kept at 1.
        QTest::newRow("wide") << QSize(200, 100) << QSize(100, 92) << QSize(100, 50);
        QTest::newRow("tall") << QSize(100, 200) << QSize(100, 92) << QSize(46, 92);
        QTest::newRow("small is enlarged") << QSize(10, 10) << QSize(100, 92) << QSize(92, 92);
        QTest::newRow("half rounds to even") << QSize(400, 125) << QSize(100, 92) << QSize(100, 31);
        QTest::newRow("thin stays visible") << QSize(10000, 1) << QSize(100, 92) << QSize(100, 1);
    }
    void fitRule()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, box);
        QFETCH(QSize, fitted);
        QCOMPARE(FitWebThumbnail(picture, box), fitted);
    }

    // All the HtmEdit values written come back unchanged. When read back, a stored PanelWidth of 3
    // becomes 10 and a Size of 7 becomes 0.
    void settingsKeepSizeChoice()
    {
        IniStore ini(test::Home() + "/nubo.ini");
        HtmEditSettings h;
        h.size = 2;
        h.PanelWidth = 321;
        h.Panelheight = 45;
        h.fullpath = true;
        h.IndexDir = "/x/thumbs";
        QVERIFY(IniBrowserPut(ini, h));
        HtmEditSettings back;
        IniBrowserGet(ini, back);
        QCOMPARE(back.size, 2); // 指定 is not read back as 大きめ
        QCOMPARE(back.PanelWidth, 321);
        QCOMPARE(back.Panelheight, 45);
        QCOMPARE(back.fullpath, true);
        QCOMPARE(back.IndexDir, QString("/x/thumbs"));
        QVERIFY(ini.WriteIniString("HtmEdit", "PanelWidth", "3"));
        QVERIFY(ini.WriteIniString("HtmEdit", "Size", "7"));
        IniBrowserGet(ini, back);
        QCOMPARE(back.PanelWidth, 10);
        QCOMPARE(back.size, 0);
    }

    // Only pictures are listed: the 69-character name with its uppercase .JPG kept whole, and the
    // Shift-JIS name. The text file, the archive and a folder named folder.jpg are left out.
    void listKeepsNamesWhole()
    {
        const QString d = freshFolder();
        const QString longName = QString(60, QLatin1Char('L')) + QStringLiteral("Photo.JPG");
        test::WriteFile(d + "/" + longName, picture("JPEG", 8, 8));
        test::WriteFile(d + "/" + kSjis, picture("JPEG", 8, 8));
        test::WriteFile(d + "/notes.txt", "text");
        test::WriteFile(d + "/archive.lzh", "-lh5-");
        QVERIFY(QDir().mkpath(d + "/folder.jpg"));
        QStringList names;
        for (const WebPictureEntry& e : ListFolderPictures(d, true))
            names << e.FileName;
        names.sort();
        QStringList expected { longName, kSjis };
        expected.sort();
        QCOMPARE(names, expected);

        int rows = 0;
        // Three rows with only the third selected: notes.txt is not a picture, so rows counts 2.
        // The selection's Number is 2, its place among pictures, not its place among the rows.
        const QList<WebPictureEntry> sel = PicturesOfRows(d, { "notes.txt", longName, kSjis }, { false, false, true },
            [](const QString& p) { return IsPictureFile(p, false); }, &rows);
        QCOMPARE(rows, 2);
        QCOMPARE(sel.size(), 1);
        QCOMPARE(sel[0].Number, 2);
        QCOMPARE(sel[0].FileName, kSjis);
    }

    void placeOfThumbnails_data()
    {
        QTest::addColumn<QString>("indexDir");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("thumbs"); // relative to the picture folder's parent
        QTest::addColumn<QString>("prefix");
        // The thumbnail folder is IndexDir plus the page name up to its first dot. An index name
        // of 1.htm gives jpeg1/1, index gives just jpeg1, and a.b.htm gives a. The link prefix is
        // percent-encoded, such as %20%23 for " #". A full path is used as it is, reached from the
        // page through ../.
        QTest::newRow("defaults") << "jpeg1" << "1.htm" << "P/jpeg1/1" << "jpeg1/1/";
        QTest::newRow("no dot in page name") << "jpeg1" << "index" << "P/jpeg1" << "jpeg1/";
        QTest::newRow("odd index name") << "my #thumbs" << "a.b.htm" << "P/my #thumbs/a" << "my%20%23thumbs/a/";
        QTest::newRow("full path elsewhere") << "@/elsewhere/th" << "2.htm" << "elsewhere/th/2"
                                             << "../elsewhere/th/2/";
    }
    void placeOfThumbnails()
    {
        QFETCH(QString, indexDir);
        QFETCH(QString, page);
        QFETCH(QString, thumbs);
        QFETCH(QString, prefix);
        const QString root = test::Home() + "/place";
        HtmEditSettings h;
        h.IndexDir = QString(indexDir).replace("@", root);
        const WebListPlace p = PlanWebList(root + "/P", h, page);
        QCOMPARE(p.thumbFolder, root + "/" + thumbs);
        QCOMPARE(p.linkPrefix, prefix);
        // Each planned place passes the check. Resolving the prefix from the page's folder leads
        // back to thumbFolder.
        QCOMPARE(CheckWebListPlace(p, h.IndexDir, test::Home()), QString());
        // The link, resolved from the page, names the thumbnail folder.
        QCOMPARE(QDir::cleanPath(root + "/P/" + DecodeLinkPath(prefix)), p.thumbFolder);
    }

    void refusedIndexFolders_data()
    {
        QTest::addColumn<QString>("indexDir");
        QTest::addColumn<QString>("page");
        QTest::newRow("empty") << "" << "1.htm";
        QTest::newRow("dot") << "." << "1.htm";
        QTest::newRow("dot, no base") << "." << "page";
        QTest::newRow("parent") << ".." << "page";
        QTest::newRow("picture folder by full path") << "@/P" << "page";
        QTest::newRow("root") << "/" << "page";
        QTest::newRow("program folder") << "%" << "page";
    }
    void refusedIndexFolders()
    {
        QFETCH(QString, indexDir);
        QFETCH(QString, page);
        const QString root = test::Home() + "/refuse";
        QVERIFY(QDir().mkpath(root + "/P"));
        HtmEditSettings h;
        // "@" becomes the test root and "%" becomes home, the folder given as CheckWebListPlace's
        // third argument. Every row must be refused with a reason beginning with the label.
        h.IndexDir = QString(indexDir).replace("@", root).replace("%", test::Home());
        const WebListPlace p = PlanWebList(root + "/P", h, page);
        const QString why = CheckWebListPlace(p, h.IndexDir, test::Home());
        QVERIFY2(why.startsWith(QStringLiteral("画像ｲﾝﾃﾞｯｸｽﾃﾞｨﾚｸﾄﾘ(")), qPrintable(why));
    }

    void clearingTakesOnlyOwnThumbnails()
    {
        const QString t = test::Home() + "/clear/jpeg1/1";
        test::WriteFile(t + "/a.jpg", picture("JPEG", 4, 4));
        test::WriteFile(t + "/b.bmp", picture("JPEG", 4, 4)); // thumbnails are JPEG whatever the name
        test::WriteFile(t + "/mine.jpg", "not a picture of ours");
        test::WriteFile(t + "/keep.jpg", picture("JPEG", 4, 4)); // not named by the page or list
        const QString outside = test::WriteFile(test::Home() + "/clear/precious.jpg", picture("JPEG", 4, 4));
        QVERIFY(::symlink(NativeName(outside).constData(), NativeName(t + "/link.jpg").constData()) == 0);
        QVERIFY(QDir().mkpath(t + "/sub.jpg"));
        // Two of the seven entries are deleted: a.jpg, and b.bmp with its JPEG content. Kept are a
        // file that is no picture, a name the call does not give, a symbolic link, a folder, a
        // name reaching outside, and the empty name.
        QCOMPARE(ClearThumbnails(t, { "a.jpg", "b.bmp", "mine.jpg", "link.jpg", "sub.jpg", "../precious.jpg", "" }), 2);
        QVERIFY(!exists(t + "/a.jpg"));
        QVERIFY(!exists(t + "/b.bmp"));
        QVERIFY(exists(t + "/mine.jpg"));
        QVERIFY(exists(t + "/keep.jpg"));
        QVERIFY(exists(t + "/link.jpg"));
        QVERIFY(exists(outside));
        QVERIFY(exists(t + "/sub.jpg"));
    }

    void pageOfHostileNames()
    {
        const QString d = freshFolder();
        test::WriteFile(d + "/a.jpg", picture("JPEG", 200, 100));
        test::WriteFile(d + "/photo.bmp", picture("BMP", 50, 100, Qt::blue));
        test::WriteFile(d + "/" + kHostile, picture("JPEG", 30, 30));
        test::WriteFile(d + "/" + kSjis, picture("JPEG", 30, 30));
        test::WriteFile(d + "/broken.jpg", "\xFF\xD8\xFF\xE0 cut short");
        const QStringList names { "a.jpg", "photo.bmp", kHostile, kSjis, "broken.jpg" };
        HtmEditSettings h;
        const WebListPlace place = PlanWebList(d, h, h.HtmName);
        QCOMPARE(MakeWebListFolders(place), 0);
        // All five cells and thumbnails are made, including the one for the broken file, and
        // nothing is reported failed.
        const WebListResult r = WriteWebList(place, h.HtmName, names, QSize(100, 92), 2);
        QCOMPARE(r.pageError, 0);
        QVERIFY2(r.failures.isEmpty(), qPrintable(r.failures.join('\n')));
        QCOMPARE(r.made, 5);

        const QByteArray page = readBytes(d + "/1.htm");
        QVERIFY(page.endsWith("</BODY>\r\n</HTML>\r\n"));
        // The equal counts mean no line ends in a bare LF.
        QCOMPARE(page.count("\r\n"), page.count("\n")); // every line ends in CR LF
        const QList<QByteArray> lines = page.split('\n');
        QCOMPARE(lines[0], QByteArray("<HTML>\r"));
        QVERIFY(lines.contains("<BODY BGCOLOR=\"#000000\" TEXT=\"#FFFFFF\" LINK=\"#CC0000\" ALINK=\"#FF3300\" "
                               "VLINK=\"#330099\">\r"));
        // The JPEG cell links to its picture. The BMP cell has no link yet still closes with </A>.
        QVERIFY(lines.contains("<TD><A HREF=\"a.jpg\"><IMG SRC=\"jpeg1/1/a.jpg\" WIDTH=100 HEIGHT=92 BORDER=1></A></TD>\r"));
        QVERIFY(lines.contains("<TD><IMG SRC=\"jpeg1/1/photo.bmp\" WIDTH=100 HEIGHT=92 BORDER=1></A></TD>\r"));
        QVERIFY(!page.contains(" onerror") && !page.contains("\" onerror")); // the name stays inside its value

        // Read back, every cell names its picture and a JPEG thumbnail of the stated size.
        QList<WebPageRecord> records;
        QCOMPARE(ReadWebPage(d + "/1.htm", &records), 0);
        QCOMPARE(records.size(), 5);
        for (int i = 0; i < records.size(); ++i) {
            QCOMPARE(FileNamePart(records[i].source), names[i]);
            const QImage thumb = readJpeg(JoinPath(d, records[i].source));
            // Every thumbnail is the full 100x92 canvas whatever the picture's size.
            QCOMPARE(thumb.size(), QSize(100, 92));
            if (!records[i].link.isEmpty())
                QCOMPARE(records[i].link, names[i]);
        }
        QCOMPARE(records[1].link, QString()); // BMP: not linked
        // The picture is centred on the grey canvas; a broken one leaves it plain grey.
        const QImage a = readJpeg(d + "/jpeg1/1/a.jpg");
        // The 200x100 red picture fits as 100x50, leaving 21 grey rows above it. So the centre
        // (50,46) is red and (50,5) is near 192 grey, allowing for JPEG loss.
        QVERIFY(qRed(a.pixel(50, 46)) > 200 && qGreen(a.pixel(50, 46)) < 60);
        QVERIFY(qAbs(qRed(a.pixel(50, 5)) - 192) < 8);
        const QImage broken = readJpeg(d + "/jpeg1/1/broken.jpg");
        QVERIFY(qAbs(qRed(broken.pixel(50, 46)) - 192) < 8 && qAbs(qBlue(broken.pixel(50, 46)) - 192) < 8);
    }

    void stopLeavesClosedPage()
    {
        const QString d = freshFolder();
        QStringList names;
        for (int i = 0; i < 40; ++i) {
            names << QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0'));
            test::WriteFile(d + "/" + names.last(), picture("PNG", 64, 48));
        }
        HtmEditSettings h;
        const WebListPlace place = PlanWebList(d, h, h.HtmName);
        QCOMPARE(MakeWebListFolders(place), 0);
        // The flag is shared between the progress callback and WriteWebList, which reads it to
        // stop.
        std::atomic<bool> stop { false };
        const WebListResult r = WriteWebList(place, h.HtmName, names, QSize(100, 92), 2, &stop,
            [&](int done, int) {
                if (done == 3)
                    stop = true;
            });
        // Stopping after three still leaves a complete page: it closes properly and has exactly
        // three cells.
        QVERIFY(r.stopped);
        QCOMPARE(r.made, 3);
        const QByteArray page = readBytes(d + "/1.htm");
        QVERIFY(page.endsWith("</BODY>\r\n</HTML>\r\n"));
        QCOMPARE(page.count("<TD>"), 3);
        // Thumbnails made ahead of the stop do not stay behind without a cell.
        QCOMPARE(QDir(place.thumbFolder).entryList(QDir::Files).size(), 3);
    }

    void failedWriteKeepsEarlierPage()
    {
        const QString d = freshFolder();
        test::WriteFile(d + "/a.jpg", picture("JPEG", 20, 20));
        test::WriteFile(d + "/1.htm", "EARLIER");
        HtmEditSettings h;
        const WebListPlace place = PlanWebList(d, h, h.HtmName);
        QCOMPARE(MakeWebListFolders(place), 0);
        // Writes fail through test::DiskFullAfter(250). The page error is 61, the earlier 1.htm
        // keeps its bytes, and the listing, hidden files included, shows no leftover file.
        const WebListResult r = WriteWebList(place, h.HtmName, { "a.jpg" }, QSize(100, 92), 1, nullptr, {},
            test::DiskFullAfter(250));
        QCOMPARE(r.pageError, 61);
        QCOMPARE(readBytes(d + "/1.htm"), QByteArray("EARLIER"));
        QCOMPARE(QDir(d).entryList(QDir::Files | QDir::Hidden), QStringList { "1.htm" } << "a.jpg");
    }

    void thumbnailNeverReplacesALink()
    {
        const QString d = freshFolder();
        const QString outside = test::WriteFile(d + "/outside.txt", "mine");
        QVERIFY(QDir().mkpath(d + "/t"));
        QVERIFY(::symlink(NativeName(outside).constData(), NativeName(d + "/t/a.jpg").constData()) == 0);
        // Neither a symbolic link already at the name nor a name climbing out with ../ is written
        // through. The link's target keeps "mine", and nothing appears above t.
        QVERIFY(SaveWebThumbnail(d + "/t", "a.jpg", "\xFF\xD8\xFF") != 0);
        QVERIFY(SaveWebThumbnail(d + "/t", "../escape.jpg", "\xFF\xD8\xFF") != 0);
        QCOMPARE(readBytes(outside), QByteArray("mine"));
        QVERIFY(!exists(d + "/escape.jpg"));
    }
};

NUBO_TEST_MAIN(TestWebList)
#include "tst_weblist.moc"
