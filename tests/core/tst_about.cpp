/*
 * Tests the About dialog, the memory figures it shows when M is pressed, and the text-file reader
 * and writer. The dialog test builds an AppContext over a ScriptedPrompter with fixed screen
 * figures, so the screen label can be compared exactly. It then scripts one prompt, presses M and
 * reads the prompter's log to see what was shown. The file tests write raw bytes into the test
 * home folder and read them back, or write text and inspect the bytes on disk.
 */
#include "core/about.h"
#include "core/ui/aboutdlg.h"
#include "core/appcontext.h"
#include "core/startup.h"
#include "core/textfile.h"
#include "testsupport.h"

#include <QApplication>
#include <QLabel>

using namespace nubo;

class TestAbout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aboutBoxAndMemoryKey()
    {
        ScriptedPrompter p;
        AppContext app(p, MakeCoreState(test::Home(), QString()));
        app.core.ScreenWidthPixels = 1920;
        app.core.ScreenHeightPixels = 1080;
        app.core.ScreenColorBits = 24;
        std::uint64_t total = 0, avail = 0;
        QVERIFY(PhysicalMemory(&total, &avail));
        // PhysicalMemory must succeed, and the available figure can never exceed the total.
        QVERIFY(total > 0 && avail <= total);
        About box(app);
        QCOMPARE(box.windowTitle(), QString("クヌアについて"));
        QCOMPARE(box.label1(3)->text(), QString("V1.28.2"));
        // The 24 colour bits set above are what give the 16M colour wording in this label.
        QCOMPARE(box.label2()->text(), QString("スクリーンサイズ   : 1920 x 1080  (16M色)"));
        QVERIFY(box.findChild<QLabel*>("Label1_0"));
        PromptStep step; // the figures change between reads: check the form only
        step.text = AboutMemoryText(0, 0);
        p.Expect(step);
        QTest::keyClick(&box, Qt::Key_M);
        QCOMPARE(p.Log().size(), 1);
        // The shown text is two lines joined by CR LF, each ending in a comma-grouped byte count,
        // with nothing after the second line.
        QVERIFY(p.Log().first().contains(QRegularExpression("全体の物理メモリ：[0-9,]+byte\r\n空きの物理メモリ：[0-9,]+byte$")));
    }

    void textFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("utf-8") << QByteArray("\xe5\x86\x99\xe7\x9c\x9f") << QString("写真");
        QTest::newRow("utf-8 bom") << QByteArray("\xef\xbb\xbf" "a") << QString("a");
        QTest::newRow("shift-jis") << QByteArray("\x8e\xca\x90\x5e") << QString("写真");
        QTest::newRow("half-width kana") << QByteArray("\xcc\xa7\xb2\xd9") << QString("ﾌｧｲﾙ");
        // Two bytes cut from a three-byte UTF-8 sequence are not valid UTF-8; the row's empty
        // expected text leaves the fallback decoding unchecked.
        QTest::newRow("truncated utf-8 falls back") << QByteArray("\xe5\x86") << QString();
    }
    void textFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const QString path = test::WriteFile(test::Home() + "/t.txt", bytes);
        QString got;
        QVERIFY(ReadTextFile(path, &got));
        // An empty expected text marks a row whose decoding is not pinned down, so the result only
        // has to be non-empty.
        if (!text.isEmpty())
            QCOMPARE(got, text);
        else
            QVERIFY(!got.isEmpty());
    }

    void writesCrLfWhole()
    {
        const QString path = test::Home() + "/out.txt";
        // Bare LF and existing CR LF both come out as one CR LF, so no CR is doubled.
        QVERIFY(WriteTextFile(path, "a\nb\r\nc\n", LineEnd::CrLf));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("a\r\nb\r\nc\r\n"));
        // Writing into a folder that does not exist fails, and the folder is not created along the
        // way.
        QVERIFY(!WriteTextFile(test::Home() + "/missing/out.txt", "x"));
        QVERIFY(!QFileInfo::exists(test::Home() + "/missing"));
    }
};

NUBO_TEST_MAIN_UI(TestAbout)
#include "tst_about.moc"
