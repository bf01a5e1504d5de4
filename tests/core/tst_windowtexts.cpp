// What every window shares: questions owned by the window that asked, Qt's own dialogs in
// Japanese, texts that do not fit shortened in the middle with the whole text as a tip, and
// windows kept inside the work area.
#include "core/routines.h"
#include "core/appcontext.h"
#include "core/startup.h"
#include "core/ui/fittedtext.h"
#include "core/ui/help.h"
#include "core/ui/qtprompter.h"
#include "core/ui/translations.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QRegularExpression>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRect>
#include <QTimer>

using namespace nubo;

class TestWindowTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A question belongs to the window the user is in, also in the moment after a dialog closed
    // when the window manager has not yet given any window the focus back.
    void questionOwnedByAskingWindow_data()
    {
        QTest::addColumn<bool>("noActiveWindow");
        QTest::newRow("active window") << false;
        QTest::newRow("between windows") << true;
    }
    // The prompter is made for main, but the question must still belong to catalog, the window the
    // user is in.
    void questionOwnedByAskingWindow()
    {
        QFETCH(bool, noActiveWindow);
        QWidget main;
        main.setObjectName("main");
        main.show();
        QtPrompter prompter(&main);
        QWidget catalog;
        catalog.setObjectName("catalog");
        auto* field = new QLineEdit(&catalog);
        catalog.show();
        // Activation goes through the window manager, so QTRY_COMPARE waits until it has happened.
        QApplication::setActiveWindow(&catalog);
        field->setFocus();
        QTRY_COMPARE(QApplication::activeWindow(), &catalog);
        if (noActiveWindow) {
            // A dialog of the window came and went; then no window is active for a moment.
            QDialog confirm(&catalog);
            auto* ok = new QLineEdit(&confirm);
            // The dialog takes the focus and then hides, after which no window is active.
            confirm.show();
            QApplication::setActiveWindow(&confirm);
            ok->setFocus();
            confirm.hide();
            QApplication::setActiveWindow(nullptr);
            QTRY_VERIFY(!QApplication::activeWindow());
        }
        QWidget* owner = nullptr;
        // Ask blocks in the message box's own event loop. The zero-time timer runs inside that
        // loop, records the box's parent and clicks Ok to end it.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            owner = box->parentWidget();
            box->button(QMessageBox::Ok)->click();
        });
        QCOMPARE(prompter.Ask("x", Buttons::Ok, Icon::Information, "t"), Answer::Ok);
        // The owner is catalog in both rows, even when no window was active at the moment of
        // asking.
        QCOMPARE(owner, &catalog);
    }

    void qtDialogsSpeakJapanese()
    {
        // If the translations cannot be installed, the test fails with a message naming the
        // package that holds them.
        if (!InstallJapaneseQtTranslations())
            QFAIL("Qt's Japanese translations are missing (qt6-translations-l10n)");
        const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
        // translate returns the source text when no translation is loaded, so a result that
        // differs from the English proves the Japanese catalogue is in use.
        QVERIFY2(lookIn != QLatin1String("Look in:"), qPrintable(lookIn));
        QVERIFY(QCoreApplication::translate("QPlatformTheme", "Cancel") != QLatin1String("Cancel"));
    }

    // The user's guide: every page in Japanese, every link and every page the program opens
    // leads to a page and an anchor that are there, and the keyword index can be searched.
    void guideHoldsTogether()
    {
        // NUBO_HELP_DIR is a string literal fixed at build time that names the guide's folder.
        const QDir guide(QStringLiteral(NUBO_HELP_DIR));
        QVERIFY(guide.exists());
        QHash<QString, QString> pages;
        // Only .html files are read. Each one must declare Japanese and UTF-8 before it is added
        // to the map that the link check uses.
        for (const QString& name : guide.entryList({ "*.html" }, QDir::Files)) {
            QFile f(guide.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            QVERIFY2(text.contains(QLatin1String("<html lang=\"ja\">")), qPrintable(name));
            QVERIFY2(text.contains(QLatin1String("<meta charset=\"utf-8\">")), qPrintable(name));
            pages.insert(name, text);
        }
        // The pages the program opens by name must all be present.
        for (const QString& page : { helppage::kContents, helppage::kKeyword, helppage::kHelp, helppage::kOptions })
            QVERIFY2(pages.contains(page), qPrintable(page));
        QVERIFY(pages.value(helppage::kOptions).contains(QLatin1String("id=\"options\"")));
        // This matches links to local pages with an optional anchor. For href="options.html#exif",
        // target is options.html and anchor is exif.
        const QRegularExpression link(QStringLiteral("href=\"([a-z]+\\.html)(?:#([A-Za-z0-9_-]+))?\""));
        int links = 0;
        for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
            for (auto m = link.globalMatch(it.value()); m.hasNext();) {
                const auto match = m.next();
                ++links;
                const QString target = match.captured(1), anchor = match.captured(2);
                // Each link target must be a page that was read, and its anchor must appear as an
                // id on that page.
                QVERIFY2(pages.contains(target), qPrintable(it.key() + " -> " + target));
                if (!anchor.isEmpty())
                    QVERIFY2(pages.value(target).contains("id=\"" + anchor + "\""),
                        qPrintable(it.key() + " -> " + target + "#" + anchor));
            }
        }
        // More than 50 links guards against a pattern that silently matches nothing.
        QVERIFY(links > 50);
        // The keyword index needs the element with id "search".
        QVERIFY(pages.value(helppage::kKeyword).contains(QLatin1String("id=\"search\"")));
        // Every window's page is in the contents.
        for (const QString& name : pages.keys())
            if (name != helppage::kContents)
                QVERIFY2(pages.value(helppage::kContents).contains("href=\"" + name + "\""), qPrintable(name));
    }

    void openHelpFindsThePageOrSaysSo()
    {
        ScriptedPrompter p;
        p.ExpectMessage(QStringLiteral("ヘルプはインストールされていません。"));
        // A context built on the test home has no guide beside it, so OpenHelp shows the scripted
        // message instead.
        AppContext app(p, MakeCoreState(test::Home(), QString()));
        QList<QUrl> opened;
        // The opener is replaced so the URLs can be collected without starting a browser. It is
        // cleared with an empty function at the end.
        SetHelpOpener([&](const QUrl& u) { opened << u; });
        OpenHelp(app, helppage::kKeyword); // no guide beside this program
        QVERIFY(opened.isEmpty());
        // With HelpFilePath set, the page is taken from the same folder as index.html, and the
        // second argument becomes the URL fragment.
        app.core.HelpFilePath = QStringLiteral(NUBO_HELP_DIR "/index.html");
        OpenHelp(app, helppage::kOptions, QStringLiteral("exif"));
        QUrl expected = QUrl::fromLocalFile(QStringLiteral(NUBO_HELP_DIR "/options.html"));
        expected.setFragment(QStringLiteral("exif"));
        QCOMPARE(opened.value(0), expected);
        SetHelpOpener({});
        NUBO_VERIFY_SCRIPT(p);
    }

    void fittedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        QTest::newRow("short") << "a.jpg" << true;
        QTest::newRow("long name") << "(7)Elephants_5640x3172_and_a_very_long_tail.jpg" << false;
    }
    void fittedText()
    {
        QFETCH(QString, text);
        QFETCH(bool, fits);
        QLabel l;
        // 120 pixels is wide enough for "a.jpg" but not for the long name.
        l.resize(120, 20);
        SetFittedText(&l, text);
        // FullText returns the whole text whether or not the label shows it shortened.
        QCOMPARE(FullText(&l), text);
        if (fits) {
            QCOMPARE(l.text(), text);
            QVERIFY(l.toolTip().isEmpty());
            return;
        }
        // The shortened text holds an ellipsis between its start and its end.
        QVERIFY(l.text().contains(QChar(0x2026)));
        QVERIFY(l.text().startsWith(text.left(2))); // the start and the end both stay
        QVERIFY(l.text().endsWith(QLatin1String("jpg")));
        QCOMPARE(l.toolTip(), text);
        // Widening the label to FittedTextWidth and refitting shows the whole text again and
        // clears the tip.
        l.resize(FittedTextWidth(&l, text), 20);
        RefitText(&l);
        QCOMPARE(l.text(), text);
        QVERIFY(l.toolTip().isEmpty());
    }

    void keptInsideWorkArea_data()
    {
        QTest::addColumn<QRect>("outer");
        QTest::addColumn<QRect>("expected");
        // The work area starts at y 30 and ends at y 1000, with a panel above it.
        const QRect area(0, 30, 1600, 970);
        QTest::newRow("inside") << QRect(100, 100, 500, 400) << QRect(100, 100, 500, 400);
        // 1500 + 500 passes 1600, so x becomes 1600 - 500 = 1100. 900 + 400 passes 1000, so y
        // becomes 1000 - 400 = 600.
        QTest::newRow("off the right and bottom") << QRect(1500, 900, 500, 400) << QRect(1100, 600, 500, 400);
        // The window is moved right to x 0 and down to y 30, and its size is kept.
        QTest::newRow("above the panel") << QRect(-50, 0, 500, 400) << QRect(0, 30, 500, 400);
        // A height of 2000 is more than the area holds, so it is cut to 970 and the top goes to
        // 30.
        QTest::newRow("taller than the area") << QRect(10, 40, 500, 2000) << QRect(10, 30, 500, 970);
    }
    void keptInsideWorkArea()
    {
        QFETCH(QRect, outer);
        // QTEST compares against the "expected" column of the current row.
        QTEST(KeepInsideWorkArea(outer, QRect(0, 30, 1600, 970)), "expected");
        const QRect first = FirstMainWindowRect(QRect(0, 30, 1600, 970));
        // The first window is centred: 240 + 1120 + 240 = 1600 across, and 121 above and 122 below
        // the 727 pixels down.
        QCOMPARE(first, QRect(240, 151, 1120, 727));
    }
};

NUBO_TEST_MAIN_UI(TestWindowTexts)
#include "tst_windowtexts.moc"
