// The album file: bytes written, read back, carried values, picture files and safe saving.
#include "album/albumfile.h"
#include "core/filenames.h"
#include "core/paths.h"
#include "core/textfile.h"
#include "diskfull.h"
#include "testsupport.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QLocale>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

using namespace nubo;
using namespace nubo::album;

namespace {

// A text size that does not depend on installed fonts: 100 per character at 12 pt and 20 per point
// in height. For example, two characters at 24 pt measure 400 x 480.
QSize fakeMeasure(const QString& text, const QFont& font)
{
    return QSize(qRound(text.size() * 100 * font.pointSizeF() / 12), qRound(20 * font.pointSizeF()));
}

// Only indexes 8, 9 and 42 are known, and every other index gives nullopt. Index 42 has zero size.
// For A4, 210 * 56.7 = 11907 and 297 * 56.7 = 16839.9, which the golden files write tenfold as
// 119070 and 168399.
std::optional<AlbumPaper> paperTable(int index)
{
    switch (index) {
    case 8: return AlbumPaper { 8, QStringLiteral("A3、297 x 420 mm"), 297 * 56.7, 420 * 56.7 };
    case 9: return AlbumPaper { 9, QStringLiteral("A4、210 x 297 mm"), 210 * 56.7, 297 * 56.7 };
    case 42: return AlbumPaper { 42, QStringLiteral("ユーザー定義のサイズ"), 0, 0 };
    default: return std::nullopt;
    }
}

// A document as the editor makes it: A4, the predictable font, 15 twips a pixel.
struct Doc {
    AlbumModel model;
    // Declared after model because doc is bound to it when constructed. Member order decides that
    // model exists first.
    AlbumDocument doc { model };
    Doc()
    {
        model.SetTextMeasure(fakeMeasure);
        model.ResetMark();
        doc.paperLookup = paperTable;
        doc.paper = *paperTable(9);
        doc.albumDir = JoinPath(test::Home(), QStringLiteral("album"));
        doc.caption = QStringLiteral("アルバムの作成");
    }
};

// Every line, the last included, ends in CR LF, and the result is UTF-8, as the golden files are
// compared byte for byte.
QByteArray crlf(const QStringList& lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// Returns an empty array when the file cannot be opened, so a comparison fails instead of the test
// stopping.
QByteArray readBytes(const QString& path)
{
    QFile f;
    if (!OpenExact(f, path))
        return QByteArray();
    return f.readAll();
}

// lstat on the native bytes finds names that are not UTF-8 and counts a link even when its target
// is gone.
bool exists(const QString& path)
{
    struct stat st;
    return ::lstat(NativeName(path).constData(), &st) == 0;
}

QImage picture(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// The three lines every file written from a Doc holds after its paper line, the same in both
// golden files.
const QString kEmptyTemplate[] = {
    QStringLiteral("0,12,1.59,1.59,0,0,0,0,0,0,1.76,4.23,0,0,0,0,0,-1,0,0,0,0,0,0"),
    QStringLiteral("\"ＭＳ ゴシック\""),
    QStringLiteral("\"\""),
};

} // namespace

class TestAlbumFile : public QObject {
    Q_OBJECT
private:
    // Each call gives a new numbered folder under the temporary one, so no test sees another's
    // files.
    QString dir()
    {
        const QString d = JoinPath(tmp_.path(), QString::number(++n_));
        QDir().mkpath(d);
        return d;
    }
    QTemporaryDir tmp_;
    int n_ = 0;

private slots:
    void pictureFileName_data()
    {
        QTest::addColumn<QString>("album");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        // The album name up to its first dot, then "P" when it had an extension or "B" when not,
        // then the number. The number has at least two digits: 3 → "03", 100 → "100".
        QTest::newRow("extension") << "trip.alf" << 3 << "trip.P03";
        QTest::newRow("no extension") << "trip" << 3 << "trip.B03";
        QTest::newRow("first dot") << "trip.day.alf" << 1 << "trip.P01";
        QTest::newRow("three digits") << "trip.alf" << 100 << "trip.P100";
        QTest::newRow("comma in the name") << "trip, day.alf" << 12 << "trip, day.P12";
    }
    void pictureFileName()
    {
        QFETCH(QString, album);
        QFETCH(int, n);
        QFETCH(QString, expected);
        QCOMPARE(AlbumPictureFileName(album, n), expected);
    }

    void fields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("n");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("numbers") << "1,2.5,-3" << 3 << QStringList { "1", "2.5", "-3" };
        QTest::newRow("n-th field drops the rest") << "1,2,3,4" << 2 << QStringList { "1", "2" };
        // Quotes are removed, while text inside them keeps its spaces and commas. Fields past n
        // are dropped and missing ones come back empty.
        QTest::newRow("quoted") << "\"a\",\" 0\",\"\"" << 3 << QStringList { "a", " 0", "" };
        QTest::newRow("comma inside quotes") << "\"A4, x\",119070" << 2 << QStringList { "A4, x", "119070" };
        QTest::newRow("missing fields empty") << "1" << 3 << QStringList { "1", "", "" };
        QTest::newRow("unclosed quote") << "\"abc" << 1 << QStringList { "abc" };
    }
    void fields()
    {
        QFETCH(QString, line);
        QFETCH(int, n);
        QFETCH(QStringList, expected);
        QCOMPARE(AlbumFields(line, n), expected);
    }

    void numbersInEveryLocale()
    {
        const QLocale before;
        // German writes a decimal comma. The checks show number text and parsing both keep "."
        // whatever the default locale. AlbumNumber reads the leading number of " 1.25abc" and
        // gives 0 for no number.
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(AlbumNumberText(12.5), QStringLiteral("12.5"));
        QCOMPARE(AlbumNumberText(-1), QStringLiteral("-1"));
        QCOMPARE(AlbumNumberText(119070), QStringLiteral("119070"));
        QCOMPARE(AlbumNumber(QStringLiteral(" 1.25abc")), 1.25);
        QCOMPARE(AlbumNumber(QStringLiteral("x")), 0.0);
        QLocale::setDefault(before);
    }

    void encodeText()
    {
        const QString t = QStringLiteral("一行目\n\"二\",行目\r\n三");
        const QString e = EncodeAlbumText(t);
        QVERIFY(!e.contains(QLatin1Char('\n')) && !e.contains(QLatin1Char('"')) && !e.contains(QLatin1Char('\r')));
        // Both "\n" and "\r\n" become two \x0b and each quote becomes \x0c, so a line holds no
        // line break or quote. Decoding gives "\n" back for both, so the CR is not restored.
        QCOMPARE(e, QStringLiteral("一行目\x0b\x0b\x0c二\x0c,行目\x0b\x0b三"));
        QCOMPARE(DecodeAlbumText(e), QStringLiteral("一行目\n\"二\",行目\n三"));
    }

    void goldenEmptyAlbum()
    {
        Doc d;
        const QString path = JoinPath(dir(), QStringLiteral("empty.alf"));
        ScriptedPrompter p;
        QVERIFY(WriteAlbumFile(d.doc, path, p));
        NUBO_VERIFY_SCRIPT(p);
        const QByteArray expected = crlf({
            QStringLiteral("\"ｻﾞｸﾛﾓﾝﾀﾞｲｪﾝﾎ Data File\""),
            QStringLiteral("\"0\",\"9\",\"1\",\"1\",\"0\",\"Nubo\",\"\",\"\",\" 0\",\" 0\",\"0\",\"0\",\"0\",\"0\""),
            QStringLiteral("0,0,0,0,16777215"),
            QStringLiteral("\"A4、210 x 297 mm\",119070,168399,0,0,0,0"),
            kEmptyTemplate[0], kEmptyTemplate[1], kEmptyTemplate[2],
            QStringLiteral("0,0,0,0"),
        });
        QCOMPARE(readBytes(path), expected);
        // Hidden files are listed too, so the check also shows no temporary or picture file is
        // left beside the album.
        QCOMPARE(QDir(DirectoryPart(path)).entryList(QDir::Files | QDir::Hidden), QStringList { "empty.alf" });
        QCOMPARE(d.doc.caption, QStringLiteral("アルバムの作成:") + path);
    }

    void goldenSmallAlbum()
    {
        Doc d;
        AlbumModel& m = d.model;
        m.SetAspect(false);
        const int t = m.NewTextItem();
        AlbumText& x = m.Text(t);
        x.fontName = QStringLiteral("ＭＳ 明朝");
        x.fontSize = 24;
        x.bold = true;
        x.colour = 255;
        x.border = 1;
        x.tag = 7;
        m.SetText(t, QStringLiteral("旅行"));
        m.MoveItem({ Kind::Text, t }, QPoint(567, 1134));
        // An empty text without a border is left out of the file, which is why the count field
        // reads " 1".
        const int deleted = m.NewTextItem(); // empty and without border: not written
        Q_UNUSED(deleted);
        m.AddPictureItem(picture(40, 30, Qt::green), QPoint(1134, 567), QString(), QSize(1701, 1134));
        const QString folder = dir();
        const QString path = JoinPath(folder, QStringLiteral("trip.alf"));
        ScriptedPrompter p;
        QVERIFY(WriteAlbumFile(d.doc, path, p));
        const QByteArray expected = crlf({
            QStringLiteral("\"ｻﾞｸﾛﾓﾝﾀﾞｲｪﾝﾎ Data File\""),
            QStringLiteral("\"0\",\"9\",\"1\",\"1\",\"0\",\"Nubo\",\"\",\"\",\" 1\",\" 1\",\"0\",\"0\",\"0\",\"0\""),
            QStringLiteral("0,0,0,0,16777215"),
            QStringLiteral("\"A4、210 x 297 mm\",119070,168399,0,0,0,0"),
            kEmptyTemplate[0], kEmptyTemplate[1], kEmptyTemplate[2],
            QStringLiteral("0,24,10,20,-1,0,0,0,255,7,7.05,8.47,1,0,0,0,0,-1,0,0,0,0,0,0"),
            QStringLiteral("\"ＭＳ 明朝\""),
            QStringLiteral("\"旅行\""),
            QStringLiteral("0,1,20,10,0,30,20,0,0"),
            QLatin1Char('"') + folder + QLatin1Char('"'),
            QStringLiteral("\"trip.P01\""),
            QStringLiteral("0,0,0,0"),
        });
        // The picture line's 1,20,10,0,30,20 follow from the item at 1134,567 with size 1701 x
        // 1134, each divided by 56.7. The folder is written in full, then the picture name.
        QCOMPARE(readBytes(path), expected);
        // The picture: a 24-bit BMP of the item's size on the screen (30 x 20 mm at 15 twips a pixel).
        QImageReader r(JoinPath(folder, QStringLiteral("trip.P01")));
        QCOMPARE(r.format(), QByteArray("bmp"));
        const QImage img = r.read();
        // 1701 / 15 = 113.4 and 1134 / 15 = 75.6 round to 113 x 76.
        QCOMPARE(img.size(), QSize(113, 76));
        QCOMPARE(img.pixelColor(50, 40), QColor(Qt::green));
        // Byte 28 of a BMP file is the bits-per-pixel field of its info header.
        QCOMPARE(quint16(uchar(readBytes(JoinPath(folder, QStringLiteral("trip.P01")))[28])), quint16(24));
        QVERIFY(!m.AlbumModified());
    }

    void textsAndNamesSurviveARoundTrip()
    {
        Doc d;
        AlbumModel& m = d.model;
        const QString text = QStringLiteral("一行目, \"引用\"\n二行目");
        m.SetText(m.NewTextItem(), text);
        m.AddPictureItem(picture(20, 10, Qt::red), QPoint(300, 300));
        m.AddPictureItem(picture(20, 10, Qt::blue), QPoint(900, 300));
        d.doc.printWaku = QStringLiteral("枠, \"A\"");
        const QString folder = dir();
        const QString path = JoinPath(folder, QStringLiteral("trip, day.alf"));
        ScriptedPrompter p;
        QVERIFY(WriteAlbumFile(d.doc, path, p));

        // The picture list is read from the file alone: count, names after the album's name (comma
        // and blank kept) and their folder.
        const AlbumBmpInfo info = FileBmpInfo(path);
        QCOMPARE(info.BC, 2);
        QCOMPARE(info.Bfn, (QStringList { "trip, day.P01", "trip, day.P02" }));
        QCOMPARE(info.BDir, (QStringList { folder, folder }));

        Doc e;
        QVERIFY(LoadAlbum(e.doc, path, p));
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(e.model.TextSlotCount(), 1);
        QCOMPARE(e.model.Text(1).text, text);
        QCOMPARE(e.model.PictureSlotCount(), 2);
        QCOMPARE(e.model.Picture(2).image.pixelColor(0, 0), QColor(Qt::blue));
        // A 20 x 10 picture at 15 twips a pixel gives 300 x 150. Slots are numbered from 1, and
        // texts and pictures are counted separately.
        QCOMPARE(e.model.Picture(2).Rect(), QRect(900, 300, 300, 150));
        QCOMPARE(e.doc.printWaku, QStringLiteral("枠, \"A\""));
        QCOMPARE(e.doc.paper.index, 9);
        QCOMPARE(e.doc.AlbumFileName, QStringLiteral("trip, day.alf"));
        QCOMPARE(e.doc.caption, QStringLiteral("アルバム:") + path);
    }

    void shiftJisLabelFileKeepsCarriedValues()
    {
        // A label file as the Windows programs write it: Shift-JIS, CR LF, carried values set.
        const QStringList lines {
            QStringLiteral("\"ｻﾞｸﾛﾓﾝﾀﾞｲｪﾝﾎ Data File\""),
            QStringLiteral("\"3\",\"0\",\"1\",\"1\",\"0\",\"ラベル\",\"住所録\",\"x1\",\" 1\",\" 0\",\"5\",\"6\",\"7\",\"8\""),
            QStringLiteral("2,500,300,4,12632256"),
            QStringLiteral("\"ユーザー定義のサイズ\",119070,168399,1000,2000,3000,9"),
            QStringLiteral("0,10,1,1,0,0,0,0,0,0,5,5,0,11,12,0,0,-1,13,14,15,0,0,0"),
            QStringLiteral("\"ＭＳ 明朝\""),
            QStringLiteral("\"\""),
            QStringLiteral("2,9,10,20,0,-1,0,-1,16711680,3,40,5,1,21,22,0,-1,-1,23,24,25,0,0,0"),
            QStringLiteral("\"ＭＳ ゴシック\""),
            QStringLiteral("\"山田\x0b\x0b太郎\""),
            QStringLiteral("0,0,0,0"),
        };
        const QByteArray sjis = EncodeShiftJis(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        // Checks the bytes really are not UTF-8, so loading goes through the Shift-JIS reading.
        QVERIFY(!IsValidUtf8(sjis));
        const QString folder = dir();
        const QString path = test::WriteFile(JoinPath(folder, QStringLiteral("label.zqk")), sjis);

        Doc d;
        ScriptedPrompter p;
        QVERIFY(LoadAlbum(d.doc, path, p));
        NUBO_VERIFY_SCRIPT(p);
        // Paper index 0 with a paper line: the user-defined size, A4 in tenths of twips.
        QCOMPARE(d.doc.paper.index, 42);
        QCOMPARE(d.doc.paper.width, 11907.0);
        QCOMPARE(d.doc.paper.height, 16839.9);
        QCOMPARE(d.model.Sheet(), QSize(11907, 16840));
        QVERIFY(d.model.FrameExists());
        QCOMPARE(d.model.SelectionFrame().size(), QSize(2835, 1701));
        QCOMPARE(d.model.Text(1).text, QStringLiteral("山田\n太郎"));
        QCOMPARE(d.model.Text(1).colour, qint64(16711680));
        QVERIFY(d.model.Text(1).italic && d.model.Text(1).wordWrap && !d.model.Text(1).bold);

        // Saved again over itself: the same file, Shift-JIS, every carried value in place.
        p.ExpectAsk(QStringLiteral("ファイルがすでに存在しています．上書きしますか？"), Buttons::YesNo, Icon::Question, QString(), Answer::Yes);
        p.ExpectAsk(QStringLiteral("選択枠が指定されています。選択枠部分を保存しますか？"), Buttons::YesNoCancel, Icon::Question,
            QString(), Answer::No);
        d.doc.paper.name = QStringLiteral("ユーザー定義のサイズ");
        QVERIFY(WriteAlbumFile(d.doc, path, p));
        NUBO_VERIFY_SCRIPT(p);
        const QByteArray again = readBytes(path);
        QVERIFY(!IsValidUtf8(again));
        const QStringList out = DecodeShiftJis(again).split(QStringLiteral("\r\n"));
        // The second field, 0 when read, is written as 42. The other fields of these lines come
        // back as they were read.
        QCOMPARE(out[1], QStringLiteral("\"3\",\"42\",\"1\",\"1\",\"0\",\"ラベル\",\"住所録\",\"x1\",\" 1\",\" 0\",\"5\",\"6\",\"7\",\"8\""));
        QCOMPARE(out[2], QStringLiteral("2,500,300,4,12632256"));
        QCOMPARE(out[3], lines[3]);
        QCOMPARE(out[4].section(QLatin1Char(','), 13, 14), QStringLiteral("11,12"));
        QCOMPARE(out[4].section(QLatin1Char(','), 18, 20), QStringLiteral("13,14,15"));
        QCOMPARE(out[7].section(QLatin1Char(','), 0, 0), QStringLiteral("2"));
        QCOMPARE(out[7].section(QLatin1Char(','), 4, 9), QStringLiteral("0,-1,0,-1,16711680,3"));
        QCOMPARE(out[7].section(QLatin1Char(','), 12, 23), QStringLiteral("1,21,22,0,-1,-1,23,24,25,0,0,0"));
        QCOMPARE(out[9], lines[9]);
        QCOMPARE(out[10], lines[10]);
    }

    void withoutPaperTableTheFileDecides()
    {
        Doc d;
        d.doc.paper = *paperTable(8);
        const QString path = JoinPath(dir(), QStringLiteral("a3.alf"));
        ScriptedPrompter p;
        QVERIFY(WriteAlbumFile(d.doc, path, p));
        Doc e;
        // Without a table, the index and name come from the file. 297 * 56.7 and 420 * 56.7 round
        // to the 16840 x 23814 sheet.
        e.doc.paperLookup = {};
        QVERIFY(LoadAlbum(e.doc, path, p));
        QCOMPARE(e.doc.paper.index, 8);
        QCOMPARE(e.doc.paper.name, QStringLiteral("A3、297 x 420 mm"));
        QCOMPARE(e.model.Sheet(), QSize(16840, 23814));
    }

    void untrustedNumbersAreBounded()
    {
        const QString folder = dir();
        test::WriteFile(JoinPath(folder, QStringLiteral("a.P01")), QByteArray());
        // Paper 999 is not in the table; 30000 texts and pictures promised, few present;
        // a huge font; a picture name with folder parts.
        const QByteArray bytes = crlf({
            QStringLiteral("\"ｻﾞｸﾛﾓﾝﾀﾞｲｪﾝﾎ Data File\""),
            QStringLiteral("\"0\",\"999\",\"0\",\"0\",\"0\",\"\",\"\",\"\",\" 30000\",\" 30000\",\"0\",\"0\",\"0\",\"0\""),
            QStringLiteral("0,99999,-5,1e400,0,0,0,0,0,0,1,1,0"),
            QStringLiteral("\"x\""),
            QStringLiteral("\"\""),
            QStringLiteral("0,0,0,0"),
        });
        AlbumFileData data;
        // The file promises 30000 texts and pictures, but only the one text line present is taken.
        // Its font size of 99999 is held to 1000.
        QCOMPARE(ParseAlbumFile(bytes, &data), AlbumReadStatus::Ok);
        QCOMPARE(data.texts.size(), size_t(1));
        QCOMPARE(data.texts[0].fontSize, 1000.0);
        QCOMPARE(data.pictures.size(), size_t(0));

        const QString path = test::WriteFile(JoinPath(folder, QStringLiteral("a.alf")), bytes);
        Doc d;
        ScriptedPrompter p;
        QVERIFY(LoadAlbum(d.doc, path, p));
        // Paper 999 is not in the table, so A4 (index 9) is used.
        QCOMPARE(d.doc.paper.index, 9);
        QCOMPARE(d.model.Sheet(), QSize(11907, 16840));

        const QByteArray names = crlf({
            QStringLiteral("\"ｻﾞｸﾛﾓﾝﾀﾞｲｪﾝﾎ Data File\""),
            QStringLiteral("\"0\",\"9\",\"0\",\"0\",\"0\",\"\",\"\",\"\",\" 0\",\" 1\",\"0\",\"0\",\"0\",\"0\""),
            kEmptyTemplate[0], kEmptyTemplate[1], kEmptyTemplate[2],
            QStringLiteral("0,0,1,1,0,1,1,0,0"),
            QStringLiteral("\"/etc\""),
            QStringLiteral("\"../../etc/passwd\""),
            QStringLiteral("0,0,0,0"),
        });
        const AlbumBmpInfo info = FileBmpInfoOfBytes(names);
        // Folder parts are dropped from a picture name, "../../etc/passwd" leaving only "passwd".
        QCOMPARE(info.Bfn, QStringList { "passwd" });
    }

    void wrongFilesAreReported()
    {
        const QString folder = dir();
        Doc d;
        ScriptedPrompter p;
        p.ExpectMessage(QStringLiteral("ファイルが読めませんでした。"));
        // An empty file and a wrong first line each get their own message. A missing file fails
        // without any.
        QVERIFY(!LoadAlbum(d.doc, test::WriteFile(JoinPath(folder, QStringLiteral("e.alf")), QByteArray()), p));
        p.ExpectMessage(QStringLiteral("ファイルの形式が異なります．"));
        QVERIFY(!LoadAlbum(d.doc, test::WriteFile(JoinPath(folder, QStringLiteral("w.alf")), "\"other\"\r\n"), p));
        // A file that cannot be opened: nothing said.
        QVERIFY(!LoadAlbum(d.doc, JoinPath(folder, QStringLiteral("none.alf")), p));
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(FileBmpInfo(JoinPath(folder, QStringLiteral("none.alf"))).BC, 0);
    }

    void missingPicturesAndFontsAreReported()
    {
        Doc d;
        d.model.AddPictureItem(picture(8, 8, Qt::red), QPoint(0, 0));
        d.model.AddPictureItem(picture(8, 8, Qt::blue), QPoint(200, 0));
        const int t = d.model.NewTextItem();
        d.model.Text(t).fontName = QStringLiteral("存在しないフォント");
        d.model.SetText(t, QStringLiteral("字"));
        const QString folder = dir();
        const QString path = JoinPath(folder, QStringLiteral("m.alf"));
        ScriptedPrompter p;
        QVERIFY(WriteAlbumFile(d.doc, path, p));
        QVERIFY(QFile::remove(JoinPath(folder, QStringLiteral("m.P01"))));

        Doc e;
        p.ExpectMessage(QStringLiteral("フォントが登録されていません。\r内容:字\rフォント名:存在しないフォント\rフォントサイズ:12\r\n"
                                       "フォントを「ＭＳ 明朝」に変更します。"));
        // The message names the folder, the file and its index. The blue picture that remains
        // loads into slot 1.
        p.ExpectMessage(QStringLiteral("図形ファイルが存在しません PathName=") + folder + QStringLiteral(" BMPfile=m.P01 i=1"));
        QVERIFY(LoadAlbum(e.doc, path, p));
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(e.model.PictureSlotCount(), 1);
        QCOMPARE(e.model.Picture(1).image.pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(e.model.Text(1).fontName, QStringLiteral("ＭＳ 明朝"));
    }

    void overwriteRemovesOnlyItsOwnOldPictures()
    {
        const QString folder = dir();
        const QString path = JoinPath(folder, QStringLiteral("trip.alf"));
        ScriptedPrompter p;
        {
            Doc d;
            for (int k = 0; k < 5; ++k)
                d.model.AddPictureItem(picture(8, 8, Qt::red), QPoint(k * 200, 0));
            QVERIFY(WriteAlbumFile(d.doc, path, p));
        }
        // Someone else's files in the folder, and another folder named by the old file.
        test::WriteFile(JoinPath(folder, QStringLiteral("other.P03")), "x");
        const QString elsewhere = dir();
        test::WriteFile(JoinPath(elsewhere, QStringLiteral("trip.P04")), "x");
        QByteArray old = readBytes(path);
        // The old file now names another folder. Its trip.P04 must survive, which shows deleting
        // follows the album's own folder and names, not the folder written in the file.
        old.replace(folder.toUtf8(), elsewhere.toUtf8());
        QCOMPARE(ReplaceFileContents(path, old), 0);

        Doc d;
        d.model.AddPictureItem(picture(8, 8, Qt::blue), QPoint(0, 0));
        d.model.AddPictureItem(picture(8, 8, Qt::blue), QPoint(200, 0));
        p.ExpectAsk(QStringLiteral("ファイルがすでに存在しています．上書きしますか？"), Buttons::YesNo, Icon::Question, QString(), Answer::Yes);
        QVERIFY(WriteAlbumFile(d.doc, path, p));
        NUBO_VERIFY_SCRIPT(p);
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        // trip.P03 to trip.P05 of the five-picture album are gone, and other.P03 stays.
        QCOMPARE(left, (QStringList { "other.P03", "trip.P01", "trip.P02", "trip.alf" }));
        QVERIFY(exists(JoinPath(elsewhere, QStringLiteral("trip.P04"))));
        QCOMPARE(QImage(JoinPath(folder, QStringLiteral("trip.P02"))).pixelColor(0, 0), QColor(Qt::blue));

        // Answering No leaves everything.
        p.ExpectAsk(QStringLiteral("ファイルがすでに存在しています．上書きしますか？"), Buttons::YesNo, Icon::Question, QString(), Answer::No);
        d.model.DeleteSelected();
        QVERIFY(!WriteAlbumFile(d.doc, path, p));
        NUBO_VERIFY_SCRIPT(p);
    }

    void failedSaveKeepsTheOldAlbum()
    {
        const QString folder = dir();
        const QString path = JoinPath(folder, QStringLiteral("trip.alf"));
        ScriptedPrompter p;
        Doc d;
        for (int k = 0; k < 3; ++k)
            d.model.AddPictureItem(picture(30, 30, Qt::red), QPoint(k * 600, 0));
        QVERIFY(WriteAlbumFile(d.doc, path, p));
        const QByteArray album = readBytes(path);
        const QByteArray first = readBytes(JoinPath(folder, QStringLiteral("trip.P01")));

        // The second picture's write runs the disk full.
        Doc e;
        for (int k = 0; k < 2; ++k)
            e.model.AddPictureItem(picture(30, 30, Qt::blue), QPoint(k * 600, 0));
        // The writer fails after this many bytes, so the first picture fits and the second runs
        // the disk full.
        e.doc.writer = test::DiskFullAfter(first.size() + 10);
        p.ExpectAsk(QStringLiteral("ファイルがすでに存在しています．上書きしますか？"), Buttons::YesNo, Icon::Question, QString(), Answer::Yes);
        p.ExpectMessage(QStringLiteral("SAVEFILE ERR  err=61 FileName=") + path);
        PromptStep help;
        help.text = QStringLiteral("このエラーに関する項目を  で参照するには F1 キーを押してください。");
        p.Expect(help);
        QVERIFY(!WriteAlbumFile(e.doc, path, p));
        NUBO_VERIFY_SCRIPT(p);
        // The old album and its first picture are unchanged. trip.P03 still exists, and exactly
        // four files mean no temporary file is left.
        QCOMPARE(readBytes(path), album);
        QCOMPARE(readBytes(JoinPath(folder, QStringLiteral("trip.P01"))), first);
        QVERIFY(exists(JoinPath(folder, QStringLiteral("trip.P03"))));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 4);
    }

    void selectionSaving()
    {
        Doc d;
        AlbumModel& m = d.model;
        m.AddPictureItem(picture(8, 8, Qt::red), QPoint(1134, 1134), QString(), QSize(567, 567));
        m.AddPictureItem(picture(8, 8, Qt::red), QPoint(5000, 5000), QString(), QSize(567, 567));
        m.SetFrameMode(true);
        // Only the picture at 1134,1134 lies inside the frame from 567 to 3402, so one picture is
        // saved.
        m.SetSelectionFrame(QRect(567, 567, 2835, 2835), true);
        const QString path = JoinPath(dir(), QStringLiteral("sel.alf"));
        ScriptedPrompter p;
        p.ExpectAsk(QStringLiteral("選択枠が指定されています。選択枠部分を保存しますか？"), Buttons::YesNoCancel, Icon::Question,
            QString(), Answer::Yes);
        QVERIFY(WriteAlbumFile(d.doc, path, p));
        NUBO_VERIFY_SCRIPT(p);
        const QStringList lines = QString::fromUtf8(readBytes(path)).split(QStringLiteral("\r\n"));
        QVERIFY(lines[1].contains(QStringLiteral("\" 0\",\" 1\"")));
        // The frame's 2835 is written as 500. The picture line's 10,10 and 10,10 are its position
        // 567 from the frame's corner and its 567 size.
        QCOMPARE(lines[2], QStringLiteral("0,500,500,0,16777215"));
        QCOMPARE(lines[7], QStringLiteral("0,1,10,10,0,10,10,0,0"));
        // Cancel saves nothing.
        p.ExpectAsk(QStringLiteral("ファイルがすでに存在しています．上書きしますか？"), Buttons::YesNo, Icon::Question, QString(), Answer::Yes);
        p.ExpectAsk(QStringLiteral("選択枠が指定されています。選択枠部分を保存しますか？"), Buttons::YesNoCancel, Icon::Question,
            QString(), Answer::Cancel);
        QVERIFY(!WriteAlbumFile(d.doc, path, p));
        NUBO_VERIFY_SCRIPT(p);
    }

    void albumFolderIsWrittenEmpty()
    {
        Doc d;
        d.model.AddPictureItem(picture(8, 8, Qt::red), QPoint(0, 0));
        QDir().mkpath(d.doc.albumDir);
        const QString path = JoinPath(d.doc.albumDir, QStringLiteral("Mixed Case.alf"));
        ScriptedPrompter p;
        QVERIFY(WriteAlbumFile(d.doc, path, p));
        const QStringList lines = QString::fromUtf8(readBytes(path)).split(QStringLiteral("\r\n"));
        // An album inside the album folder writes its folder field empty. The picture name keeps
        // the album's case and blank.
        QCOMPARE(lines[8], QStringLiteral("\"\""));
        QCOMPARE(lines[9], QStringLiteral("\"Mixed Case.P01\""));
    }

    void cliListsPictures()
    {
        Doc d;
        d.model.AddPictureItem(picture(8, 8, Qt::red), QPoint(0, 0));
        d.model.AddPictureItem(picture(8, 8, Qt::red), QPoint(200, 0));
        const QString folder = dir();
        const QString path = JoinPath(folder, QStringLiteral("trip, day.alf"));
        ScriptedPrompter p;
        QVERIFY(WriteAlbumFile(d.doc, path, p));
        QProcess cli;
        cli.start(QStringLiteral(NUBO_CLI), { QStringLiteral("album-pictures"), path });
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 0);
        // Each picture is printed in full, one per line, and a missing album exits with 1.
        QCOMPARE(QString::fromUtf8(cli.readAllStandardOutput()),
            JoinPath(folder, QStringLiteral("trip, day.P01\n")) + JoinPath(folder, QStringLiteral("trip, day.P02\n")));
        cli.start(QStringLiteral(NUBO_CLI), { QStringLiteral("album-pictures"), JoinPath(folder, QStringLiteral("none.alf")) });
        QVERIFY(cli.waitForFinished(60000));
        QCOMPARE(cli.exitCode(), 1);
    }

    void shiftJisFileNames()
    {
        // An album whose name is Shift-JIS bytes: its pictures carry the same bytes.
        const QString folder = dir();
        const QString name = NameFromNative(QByteArray("\x97\xb7.alf"));
        const QString path = JoinPath(folder, name);
        Doc d;
        d.model.AddPictureItem(picture(8, 8, Qt::red), QPoint(0, 0));
        ScriptedPrompter p;
        QVERIFY(WriteAlbumFile(d.doc, path, p));
        // The picture name carries the album's name bytes unchanged, before the changed extension.
        QVERIFY(exists(JoinPath(folder, NameFromNative(QByteArray("\x97\xb7.P01")))));
        Doc e;
        QVERIFY(LoadAlbum(e.doc, path, p));
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(e.model.PictureSlotCount(), 1);
        QCOMPARE(FileBmpInfo(path).BC, 1);
        // The temporary folder cannot remove names that are not UTF-8 by itself.
        ::unlink(NativeName(path).constData());
        ::unlink(NativeName(JoinPath(folder, NameFromNative(QByteArray("\x97\xb7.P01")))).constData());
    }
};

NUBO_TEST_MAIN(TestAlbumFile)
#include "tst_albumfile.moc"
