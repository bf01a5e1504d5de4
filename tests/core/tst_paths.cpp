/*
 * Tests the path and text helpers: splitting names into file, folder and extension; joining paths;
 * checking folders and mapping errno values to error codes; summing folder sizes; filtering keys
 * typed into numeric fields; drawing a progress bar; showing error boxes through a scripted
 * prompter; and splitting comma or tab separated fields. Most tests are table-driven. Each _data
 * method lists rows, and the matching method runs one helper per row and compares the result.
 */
#include "core/errors.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "testsupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>

#include <cerrno>
#include <sys/mount.h>

using namespace nubo;

class TestPaths : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void names_data()
    {
        QTest::addColumn<QString>("fn");
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file of path") << "file" << "/a/b/x.gif" << "x.gif";
        QTest::newRow("file bare") << "file" << "x.gif" << "x.gif";
        // Only / separates folders, so a backslash stays part of the file name.
        QTest::newRow("file backslash is a name") << "file" << "/a/b\\c.jpg" << "b\\c.jpg";
        QTest::newRow("dir of path") << "dir" << "/a/b.jpg" << "/a";
        // A file directly in the root gives / as its folder, while a bare name gives an empty
        // folder.
        QTest::newRow("dir in root") << "dir" << "/b.jpg" << "/";
        QTest::newRow("dir bare") << "dir" << "a.jpg" << "";
        // The extension runs from the first dot in the file name, so archive.tar.lzh gives
        // tar.lzh.
        QTest::newRow("ext first dot") << "ext" << "archive.tar.lzh" << "tar.lzh";
        // Extensions are lower-cased and trailing blanks are dropped.
        QTest::newRow("ext upper") << "ext" << "a.JPG " << "jpg";
        QTest::newRow("ext none") << "ext" << "README" << "";
        // Dots in folder names do not count; only the last path component is searched for a dot.
        QTest::newRow("ext ignores folder dots") << "ext" << "/my.pics/photo" << "";
        QTest::newRow("ext of path") << "ext" << "/my.pics/photo.1.jpg" << "1.jpg";
        // A list row holds tab-separated fields, and its name is the text before the first tab.
        QTest::newRow("row name") << "row" << "a.jpg\t2024/01/01 10:00\t123" << "a.jpg";
        QTest::newRow("row plain") << "row" << "a.jpg" << "a.jpg";
        // Blanks outside the quotes and both quote marks are removed; a lone leading quote is
        // removed too.
        QTest::newRow("quotes") << "quotes" << "  \"/a b/c.jpg\" " << "/a b/c.jpg";
        QTest::newRow("one quote") << "quotes" << "\"/a.jpg" << "/a.jpg";
    }
    void names()
    {
        QFETCH(QString, fn);
        QFETCH(QString, arg);
        QFETCH(QString, expected);
        QString got;
        // fn chooses which helper a row tests, and any other value falls through to StripQuotes.
        if (fn == "file") got = FileNamePart(arg);
        else if (fn == "dir") got = DirectoryPart(arg);
        else if (fn == "ext") got = ExtensionPart(arg);
        else if (fn == "row") got = ListEntryName(arg);
        else got = StripQuotes(arg);
        QCOMPARE(got, expected);
    }

    void joinPath()
    {
        // JoinPath adds a slash only when the folder does not already end with one.
        QCOMPARE(JoinPath("/", "a.jpg"), QString("/a.jpg"));
        QCOMPARE(JoinPath("/x", "a.jpg"), QString("/x/a.jpg"));
        QCOMPARE(JoinPath("/x/", "a.jpg"), QString("/x/a.jpg"));
    }

    void folderError()
    {
        const QString home = test::Home();
        const QString cwd = QDir::currentPath();
        // An existing folder gives 0 with or without a trailing slash, while a missing path or a
        // regular file gives ErrPathNotFound.
        QCOMPARE(FolderError(home), 0);
        QCOMPARE(FolderError(home + "/"), 0);
        QCOMPARE(FolderError(home + "/missing"), int(ErrPathNotFound));
        QCOMPARE(FolderError(test::WriteFile(home + "/f.txt", "x")), int(ErrPathNotFound));
        QCOMPARE(FolderError("/"), 0);
        // The current folder is compared before and after, so FolderError must leave it as it was.
        QCOMPARE(QDir::currentPath(), cwd);
        QCOMPARE(ErrorFromErrno(ENOSPC), int(ErrDiskFull));
        QCOMPARE(ErrorFromErrno(EACCES), int(ErrPermissionDenied));
    }

    void folderSizeIs64BitAndSkipsLinks()
    {
        const QString root = test::Home() + "/sizes";
        test::WriteFile(root + "/a.bin", QByteArray(1000, 'a'));
        test::WriteFile(root + "/sub/b.bin", QByteArray(234, 'b'));
        QFile big(root + "/sub/sparse.bin");
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(5'000'000'000LL)); // sparse: above 4 GB without using the disk
        big.close();
        QVERIFY(QFile::link(root + "/sub", root + "/loop")); // a link to a folder is not walked
        // The expected total is 5,000,000,000 + 1000 + 234, with sub counted once even though the
        // loop link points at it.
        QCOMPARE(FolderSize(root), 5'000'000'000LL + 1234);
        // A missing folder sums to 0.
        QCOMPARE(FolderSize(root + "/missing"), 0LL);
    }

    void folderSizeStaysOnItsFileSystem()
    {
        const QString root = test::Home() + "/sized";
        test::WriteFile(root + "/a.jpg", QByteArray(100, 'a'));
        QDir().mkpath(root + "/mnt");
        // Mounting usually needs privileges, so the test is skipped where mount fails.
        if (::mount("tmpfs", QFile::encodeName(root + "/mnt").constData(), "tmpfs", 0, "size=256k") != 0)
            QSKIP("cannot mount a small tmpfs here");
        // The guard unmounts on every exit, including a failed compare, so the tmpfs never
        // outlives the test.
        auto unmount = qScopeGuard([&] { ::umount(QFile::encodeName(root + "/mnt").constData()); });
        test::WriteFile(root + "/mnt/b.jpg", QByteArray(1000, 'b'));
        // The parent's total leaves out the 1000 bytes on the mounted tmpfs, while summing the
        // mount point on its own counts them.
        QCOMPARE(FolderSize(root), 100LL);
        QCOMPARE(FolderSize(root + "/mnt"), 1000LL);
    }

    void numericKeyFilter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QChar>("key");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("digit ok") << "99" << 2 << 0 << QChar('9') << 1.0 << 999.0 << true;
        // With the caret after 100, typing 0 would make 1000, which is above the maximum of 999,
        // so the key is refused.
        QTest::newRow("fourth digit over") << "100" << 3 << 0 << QChar('0') << 1.0 << 999.0 << false;
        // With all three characters selected, the key replaces them, and 5 lies within range.
        QTest::newRow("replaces selection") << "100" << 0 << 3 << QChar('5') << 1.0 << 999.0 << true;
        QTest::newRow("second dot") << "1.5" << 3 << 0 << QChar('.') << 1.0 << 999.0 << false;
        QTest::newRow("first dot") << "15" << 2 << 0 << QChar('.') << 1.0 << 999.0 << true;
        QTest::newRow("letter") << "15" << 2 << 0 << QChar('a') << 1.0 << 999.0 << false;
        // Backspace (character code 8) is accepted.
        QTest::newRow("backspace") << "15" << 2 << 0 << QChar(8) << 1.0 << 999.0 << true;
        // With a minimum of 2, a lone 1 typed first is refused.
        QTest::newRow("below min first") << "" << 0 << 0 << QChar('1') << 2.0 << 255.0 << false;
        // A minus sign is accepted only at caret 0 and only when the text has none yet.
        QTest::newRow("minus not first") << "5" << 1 << 0 << QChar('-') << -99.0 << 99.0 << false;
        QTest::newRow("minus first") << "5" << 0 << 0 << QChar('-') << -99.0 << 99.0 << true;
        QTest::newRow("second minus") << "-5" << 0 << 0 << QChar('-') << -99.0 << 99.0 << false;
    }
    void numericKeyFilter()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, selected);
        QFETCH(QChar, key);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(bool, accepted);
        // Only whether the result is non-zero is checked; its value as a key is not compared.
        const int k = NumericKeyFilter(text, caret, selected, key.unicode(), float(min), float(max));
        QCOMPARE(k != 0, accepted);
    }

    void percentBar()
    {
        QImage img(200, 20, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setBackground(Qt::white);
        DrawPercentBar(p, img.rect(), 30, 20); // more done than total: a full bar
        p.end();
        // The rightmost column is green even though done exceeds total, so the fill stops at the
        // bar's full width.
        QCOMPARE(img.pixelColor(199, 1), QColor(0, 255, 0));
        QImage half(200, 20, QImage::Format_RGB32);
        QPainter q(&half);
        q.setBackground(Qt::white);
        // One of two fills the left half green.
        DrawPercentBar(q, half.rect(), 1, 2);
        q.end();
        QCOMPARE(half.pixelColor(10, 1), QColor(0, 255, 0));
        // This image was never filled, so the white here has to be painted by DrawPercentBar
        // itself, using the painter's background.
        QCOMPARE(half.pixelColor(190, 1), QColor(Qt::white));
    }

    void errorBoxTitles()
    {
        ScriptedPrompter p;
        // Each ExpectAsk scripts one message box by text, buttons, icon and title, together with
        // the answer to return.
        p.ExpectAsk("ディスクの空き容量が不足しています.\r\n\r\n", Buttons::Ok, Icon::None, "ファイルの複写", Answer::Ok);
        p.ExpectAsk("パスが見つかりません.\r\n\r\n", Buttons::Ok, Icon::None, "mine", Answer::Ok);
        QString title;
        // An empty title is filled in from operation number 11, and a title that is passed in is
        // used as it stands.
        ShowErrorBox(p, ErrDiskFull, title, 11);
        QCOMPARE(title, QString("ファイルの複写"));
        QString mine = "mine";
        ShowErrorBox(p, ErrPathNotFound, mine, 11);
        QString none;
        ShowErrorBox(p, ErrCancelled, none, 11); // a cancelled dialog shows nothing
        NUBO_VERIFY_SCRIPT(p);
        QCOMPARE(OperationTitle(53), QString("複写・削除・移動の確認"));
        QCOMPARE(OperationTitle(99), QString("ﾌｧｲﾙの編集ｴﾗｰ"));
    }

    void splitFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("fields");
        // A blank after a comma stays part of the next field.
        QTest::newRow("blank kept") << "jpe, jfif" << QStringList { "jpe", " jfif" };
        QTest::newRow("empty middle") << "a,,b" << QStringList { "a", "", "b" };
        // A trailing comma adds no empty field, though an empty field in the middle is kept.
        QTest::newRow("empty last dropped") << "a,b," << QStringList { "a", "b" };
        QTest::newRow("quoted commas") << "\"x,y\",z" << QStringList { "x,y", "z" };
        // A quote inside a quoted field stays in the text when it is not followed by a comma.
        QTest::newRow("quote inside kept") << "\"a\"b\",c" << QStringList { "a\"b", "c" };
        QTest::newRow("quote last") << "a,\"b\"" << QStringList { "a", "b" };
        // Once the text contains a tab, fields split on tabs only, so commas stay as text, and a
        // trailing tab leaves an empty last field.
        QTest::newRow("tabs win") << "a,b\tc\t" << QStringList { "a,b", "c", "" };
        QTest::newRow("empty") << "" << QStringList {};
    }
    void splitFields()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, fields);
        QCOMPARE(SplitFields(text), fields);
    }
};

NUBO_TEST_MAIN(TestPaths)
#include "tst_paths.moc"
