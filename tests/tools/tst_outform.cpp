// The conversion window driven as a user would: formats, depths, quality, OK, 次へ, 連続, 参照.
#include "fileops/ui/procmsg.h"
#include "core/appcontext.h"
#include "core/startup.h"
#include "imaging/formatnames.h"
#include "imaging/surface.h"
#include "testsupport.h"
#include "tools/ui/outform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>

using namespace nubo;

namespace {

// Paints a 60x40 picture with a red and green gradient and a blue checker of 10-pixel squares. It
// saves the picture through ImageSurface in the requested format and depth, and stops the whole
// run with qFatal if saving fails. It returns the path, so a caller can make and name a file in
// one expression.
QString Picture(const QString& path, int format, int bits)
{
    QImage img(60, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            img.setPixel(x, y, qRgb(x * 4, y * 6, (x / 10 + y / 10) % 2 ? 255 : 0));
    ImageSurface s;
    s.SetImage(img, 24);
    // The parent folder is made here as well, so a path inside a folder that does not exist yet
    // still works.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (s.Save(path, format, bits, 20) != 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// If the file cannot be opened, returns the marker "<missing>" instead of empty bytes, so a
// comparison against expected content fails visibly.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Returns -1 when GetFileInfo fails. Otherwise returns the format recorded in the file, and writes
// its depth through bits when bits is given. Tests use it to check what a conversion actually
// wrote, not just the extension it chose.
int SavedFormat(const QString& path, int* bits = nullptr)
{
    ImageSurface s;
    if (s.GetFileInfo(path) != 0)
        return -1;
    if (bits)
        *bits = s.InfoBits();
    return s.InfoFormat();
}

} // namespace

// Every test builds its own OutForm over pictures in a fresh folder. It scripts each prompt the
// form should raise on a ScriptedPrompter, and ends with NUBO_VERIFY_SCRIPT to check that the
// whole script was used.
class TestOutForm : public QObject {
    Q_OBJECT
    QString home, trash;
    // Numbers the per-test folders f1, f2 and so on under home, so no test sees another test's
    // files.
    int serial = 0;

    QString folder()
    {
        const QString d = home + QStringLiteral("/f%1").arg(++serial);
        QDir().mkpath(d);
        return d;
    }
    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p)
    {
        // The context asks every question through the test's prompter, so each message box and
        // file dialog is answered from the script, and its state is rooted at home.
        return std::make_unique<AppContext>(p, MakeCoreState(home, QString()));
    }
    // The completion message as a user answers it: counts the showings, ticks as told.
    static void answerCompletion(OutForm& f, int* shown, QStringList* titles, bool tick)
    {
        // The lambda copies the two pointers, so shown and titles must outlive every call the form
        // makes. "+check" is added to the title only while the dialog's Check1 box is visible.
        f.showCompletion = [=](ProcMsg& m) {
            ++*shown;
            *titles << m.windowTitle() + (m.Check1->isHidden() ? QString() : QStringLiteral("+check"));
            return tick;
        };
    }
    void choose(OutForm& f, const QString& entry)
    {
        // The row is scrolled into view first, so its visual rectangle lies inside the viewport
        // and the click lands on it. The final compare proves that the click selected the entry.
        const auto items = f.Format->findItems(entry, Qt::MatchExactly);
        QVERIFY(!items.isEmpty());
        f.Format->scrollToItem(items.first());
        QTest::mouseClick(f.Format->viewport(), Qt::LeftButton, {}, f.Format->visualItemRect(items.first()).center());
        QCOMPARE(f.Format->currentItem()->text(), entry);
    }

private Q_SLOTS:
    // XDG_DATA_HOME points under the test home, and both Trash/files and Trash/info are created
    // there. Files the form moves to the trash can then be found at trash + name.
    void initTestCase()
    {
        home = test::Home();
        qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/xdg"));
        trash = home + "/xdg/Trash/files";
        QDir().mkpath(trash);
        QDir().mkpath(home + "/xdg/Trash/info");
    }

    // Two pictures open on the first one. The first click of 次へ moves to b. The second click goes
    // past the last picture, raises the scripted 後はありません message and resets the index to 0. The
    // third click shows a again.
    void opensOnFirstAndSteps()
    {
        const QString d = folder();
        const QString a = Picture(d + "/a.bmp", fmt::kBmp, 8), b = Picture(d + "/b.png", fmt::kPng, 24);
        ScriptedPrompter p;
        p.ExpectMessage(QStringLiteral("後はありません"));
        auto app = makeApp(p);
        OutForm f(*app, { a, b });
        QCOMPARE(f.windowTitle(), QStringLiteral("ﾌｧｲﾙ変換"));
        QCOMPARE(f.lblFileName->text(), a);
        QCOMPARE(f.txtFileName->text(), a);
        // For the first picture, lblInfo 0, 1 and 2 hold 60, 40 and 8, the size and depth Picture
        // gave it, and lblInfo 4 holds its format name.
        QCOMPARE(f.lblInfo[0]->text(), QStringLiteral("60"));
        QCOMPARE(f.lblInfo[1]->text(), QStringLiteral("40"));
        QCOMPARE(f.lblInfo[2]->text(), QStringLiteral("8"));
        QCOMPARE(f.lblInfo[4]->text(), FormatName(fmt::kBmp));
        // The selected depth follows the shown picture: 8 for a, then 24 after moving to b.
        QVERIFY(f.optBit[8]->isChecked());
        QVERIFY(f.Format->currentItem() == nullptr);
        QVERIFY(f.OverSaveCheck->isChecked());
        // The dialog says where the originals go, and so does the tip.
        auto* note = f.findChild<QLabel*>(QStringLiteral("OverSaveNote"));
        QVERIFY(note);
        QCOMPARE(note->text(), QStringLiteral("連続変換した元のファイルはごみ箱へ移します"));
        QVERIFY(!note->isHidden());
        QVERIFY(f.OverSaveCheck->toolTip().contains(QStringLiteral("ごみ箱")));
        // Unticking hides the note. The box is then ticked again so the form is back at its
        // default.
        f.OverSaveCheck->setChecked(false);
        QVERIFY(note->isHidden());
        f.OverSaveCheck->setChecked(true);
        QVERIFY(!f.Lead1->pixmap().isNull());
        QTest::mouseClick(f.CmdNext, Qt::LeftButton);
        QCOMPARE(f.lblFileName->text(), b);
        QVERIFY(f.optBit[24]->isChecked());
        QTest::mouseClick(f.CmdNext, Qt::LeftButton); // past the last
        QCOMPARE(f.CurrentIndex(), 0);
        QTest::mouseClick(f.CmdNext, Qt::LeftButton); // starts again
        QCOMPARE(f.lblFileName->text(), a);
        NUBO_VERIFY_SCRIPT(p);
    }

    // With no format selected, OK and 連続 each refuse with the same message, which is why the
    // script expects it twice.
    void noFormatChosen()
    {
        const QString a = Picture(folder() + "/a.bmp", fmt::kBmp, 24);
        ScriptedPrompter p;
        p.ExpectMessage(QStringLiteral("フォーマットを指定してください。"));
        p.ExpectMessage(QStringLiteral("フォーマットを指定してください。"));
        auto app = makeApp(p);
        OutForm f(*app, { a });
        QTest::mouseClick(f.cmdOk, Qt::LeftButton);
        QTest::mouseClick(f.CmdSerial, Qt::LeftButton);
        NUBO_VERIFY_SCRIPT(p);
    }

    void choosingFormats_data()
    {
        // Each row gives the list entry to pick and the file name expected afterwards. It also
        // gives the compression variants, the depths left enabled and the depth preselected. The
        // last three flags say whether the quality, multipage and stamp controls are enabled.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");       // txtFileName afterwards
        QTest::addColumn<QStringList>("flavors"); // empty: the list disabled
        QTest::addColumn<QList<int>>("depths");   // enabled options
        QTest::addColumn<int>("preset");
        QTest::addColumn<bool>("quality");
        QTest::addColumn<bool>("addImage");
        QTest::addColumn<bool>("stamp");
        // Only the final extension changes: "/p/b.x.bmp" becomes "/p/b.x.jpg", so the inner ".x"
        // survives.
        QTest::newRow("JFIF") << "JFIF" << "/p/b.x.jpg" << QStringList { "4:4:4", "4:2:2", "4:1:1" }
                              << QList<int> { 8, 24 } << 24 << true << false << true;
        QTest::newRow("TIF") << "TIF" << "/p/b.x.tif" << QStringList { "非圧縮", "LZW" }
                             << QList<int> { 1, 4, 8, 16, 24 } << 24 << false << true << false;
        QTest::newRow("PNG") << "PNG" << "/p/b.x.png" << QStringList {} << QList<int> { 1, 4, 8, 24 } << 8 << false
                             << false << false;
        QTest::newRow("SUN") << "SUN Raster" << "/p/b.x.ras" << QStringList {} << QList<int> { 1, 4, 8, 24, 32 }
                             << 24 << false << false << false;
        QTest::newRow("LEAD") << "LEAD" << "/p/b.x.cmp" << QStringList {} << QList<int> { 1, 8, 24 } << 24 << true
                              << false << true;
    }
    // After the pick, Flavors lists the row's variants with the first selected, or is disabled at
    // index -1. Of the six depth options, exactly the row's depths are enabled. The preset need
    // not match the 24-bit source: the PNG row expects 8 to be checked.
    void choosingFormats()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, flavors);
        QFETCH(QList<int>, depths);
        const QString a = Picture(folder() + "/a.bmp", fmt::kBmp, 24);
        ScriptedPrompter p;
        auto app = makeApp(p);
        OutForm f(*app, { a });
        // Only the text of this path is checked. Nothing is saved, so its folder need not exist.
        f.txtFileName->setText(QStringLiteral("/p/b.x.bmp"));
        choose(f, entry);
        QTEST(f.txtFileName->text(), "name");
        QCOMPARE(f.Flavors->isEnabled(), !flavors.isEmpty());
        QStringList shown;
        for (int i = 0; i < f.Flavors->count(); ++i)
            shown << f.Flavors->itemText(i);
        QCOMPARE(shown, flavors);
        QCOMPARE(f.Flavors->currentIndex(), flavors.isEmpty() ? -1 : 0);
        for (int b : { 1, 4, 8, 16, 24, 32 })
            QCOMPARE(f.optBit[b]->isEnabled(), depths.contains(b));
        QFETCH(int, preset);
        QVERIFY(f.optBit[preset]->isChecked());
        QTEST(f.QfactorFrame->isEnabled(), "quality");
        QTEST(f.MultipageCheck->isEnabled(), "addImage");
        QTEST(f.SaveStampCheck->isEnabled(), "stamp");
        NUBO_VERIFY_SCRIPT(p);
    }

    // Under JFIF, PredefQ is fixed at ｶｽﾀﾑ and disabled. The slider starts at 2, and the slider
    // and the text box follow each other both ways: 77 set on the bar shows in the box, and 120
    // typed in the box moves the bar.
    void qualityControls()
    {
        const QString a = Picture(folder() + "/a.bmp", fmt::kBmp, 24);
        ScriptedPrompter p;
        auto app = makeApp(p);
        OutForm f(*app, { a });
        choose(f, QStringLiteral("JFIF"));
        QCOMPARE(f.PredefQ->currentText(), QStringLiteral("ｶｽﾀﾑ"));
        QVERIFY(!f.PredefQ->isEnabled());
        QCOMPARE(f.CustomQBar->minimum(), 2);
        f.CustomQBar->setValue(77);
        QCOMPARE(f.CustomQBox->text(), QStringLiteral("77"));
        f.CustomQBox->clear();
        QTest::keyClicks(f.CustomQBox, QStringLiteral("120"));
        QCOMPARE(f.CustomQBar->value(), 120);

        // Switching to LEAD enables the presets starting at PQ1. The box then shows -1 and is
        // disabled, and the slider minimum drops to -9.
        choose(f, QStringLiteral("LEAD"));
        QVERIFY(f.PredefQ->isEnabled());
        QCOMPARE(f.PredefQ->currentText(), QStringLiteral("PQ1"));
        QCOMPARE(f.CustomQBox->text(), QStringLiteral("-1"));
        QVERIFY(!f.CustomQBox->isEnabled());
        QCOMPARE(f.CustomQBar->minimum(), -9);
        // setCurrentIndex does not emit activated, so the signal is raised by hand to run the
        // handler a user's pick would run.
        f.PredefQ->setCurrentIndex(9);
        emit f.PredefQ->activated(9); // ｶｽﾀﾑ: a value below 2 becomes 20
        QVERIFY(f.CustomQBox->isEnabled());
        QCOMPARE(f.CustomQBox->text(), QStringLiteral("20"));
        // Choosing 1 bit under LEAD cuts the presets to two, with LEAD_1 second. It sets the box
        // to 0 and disables the stamp check.
        QTest::mouseClick(f.optBit[1], Qt::LeftButton);
        QCOMPARE(f.PredefQ->count(), 2);
        QCOMPARE(f.PredefQ->itemText(1), QStringLiteral("LEAD_1"));
        QCOMPARE(f.CustomQBox->text(), QStringLiteral("0"));
        QVERIFY(!f.SaveStampCheck->isEnabled());
        NUBO_VERIFY_SCRIPT(p);
    }

    // An a.jpg already exists, so OK first asks before overwriting. Answering No leaves "keep me"
    // untouched and shows no completion dialog. Answering Yes writes a real JPEG over it and shows
    // the completion dialog once. The source a.bmp stays in place.
    void okConverts()
    {
        const QString d = folder();
        const QString a = Picture(d + "/a.bmp", fmt::kBmp, 24);
        const QString existing = test::WriteFile(d + "/a.jpg", "keep me");
        ScriptedPrompter p;
        p.ExpectAsk(QStringLiteral("上書きしてもよろしいですか？"), Buttons::YesNo, Icon::Exclamation,
            QStringLiteral("ﾌｧｲﾙ変換"), Answer::No);
        p.ExpectAsk(QStringLiteral("上書きしてもよろしいですか？"), Buttons::YesNo, Icon::Exclamation,
            QStringLiteral("ﾌｧｲﾙ変換"), Answer::Yes);
        auto app = makeApp(p);
        OutForm f(*app, { a });
        int shown = 0;
        QStringList titles;
        answerCompletion(f, &shown, &titles, false);
        choose(f, QStringLiteral("JFIF"));
        f.Flavors->setCurrentIndex(1); // 4:2:2
        // 300 is out of range; after the saving click the box reads 255.
        f.CustomQBox->setText(QStringLiteral("300"));
        QTest::mouseClick(f.cmdOk, Qt::LeftButton); // No
        QCOMPARE(ReadAll(existing), QByteArray("keep me"));
        QCOMPARE(shown, 0);
        QTest::mouseClick(f.cmdOk, Qt::LeftButton); // Yes
        QCOMPARE(f.CustomQBox->text(), QStringLiteral("255"));
        QCOMPARE(SavedFormat(existing), fmt::kJpeg);
        QCOMPARE(titles, QStringList { "変換完了メッセージ" });
        QVERIFY(QFileInfo::exists(a));
        NUBO_VERIFY_SCRIPT(p);
    }

    // A name of only spaces is refused with the scripted message. A bare "out.pcx" is saved in d
    // beside the source. Choosing Winfax then makes the save fail with the scripted error naming
    // d/a.fxs, and no file is created. shown ends at 1, from the PCX save only.
    void okNamesAndErrors()
    {
        const QString d = folder();
        const QString a = Picture(d + "/a.bmp", fmt::kBmp, 24);
        ScriptedPrompter p;
        p.ExpectMessage(QStringLiteral("出力ファイルを指定してください。"));
        p.ExpectAsk(QStringLiteral("'20016' - 要求されたﾌｧｲﾙﾌｫｰﾏｯﾄは利用できません。.\n\nﾌｧｲﾙ名: ") + d + "/a.fxs",
            Buttons::Ok, Icon::Exclamation, QStringLiteral("ｲﾒｰｼﾞﾌｧｲﾙの保存ｴﾗｰ"), Answer::Ok);
        auto app = makeApp(p);
        OutForm f(*app, { a });
        int shown = 0;
        QStringList titles;
        answerCompletion(f, &shown, &titles, false);
        choose(f, QStringLiteral("PCX"));
        f.txtFileName->setText(QStringLiteral("   "));
        QTest::mouseClick(f.cmdOk, Qt::LeftButton);
        f.txtFileName->setText(QStringLiteral("out.pcx")); // a bare name lands beside the picture
        QTest::mouseClick(f.cmdOk, Qt::LeftButton);
        QCOMPARE(SavedFormat(d + "/out.pcx"), fmt::kPcx);
        f.txtFileName->setText(d + "/a.bmp");
        // Choosing Winfax changes the extension of d/a.bmp to .fxs, which is the name the expected
        // error message carries.
        choose(f, QStringLiteral("Winfax"));
        QTest::mouseClick(f.cmdOk, Qt::LeftButton);
        QVERIFY(!QFileInfo::exists(d + "/a.fxs"));
        QCOMPARE(shown, 1);
        NUBO_VERIFY_SCRIPT(p);
    }

    // The loading service shows GIF pictures as a gray placeholder; the conversion writes the picture.
    void gifIsConvertedNotItsPlaceholder()
    {
        NUBO_TESTDATA_PATH(gif, "images/hopper.gif");
        const QString d = folder();
        QFile::copy(gif, d + "/h.gif");
        ScriptedPrompter p;
        auto app = makeApp(p);
        app->imaging.NoticeSwitches = { false, false };
        OutForm f(*app, { d + "/h.gif" });
        int shown = 0;
        QStringList titles;
        answerCompletion(f, &shown, &titles, false);
        choose(f, QStringLiteral("PNG"));
        QTest::mouseClick(f.cmdOk, Qt::LeftButton);
        QCOMPARE(shown, 1);
        // The output is read back: more than 100 distinct colours shows that real pixels were
        // converted, not a flat fill.
        QImage back(d + "/h.png");
        QSet<QRgb> colours;
        for (int y = 0; y < back.height(); ++y)
            for (int x = 0; x < back.width(); ++x)
                colours.insert(back.pixel(x, y));
        QVERIFY2(colours.size() > 100, qPrintable(QString::number(colours.size())));
        NUBO_VERIFY_SCRIPT(p);
    }

    // 参照 opens a save dialog. Picking picked.tga converts straight away, and cancelling the second
    // dialog keeps that name. The first request's filter pairs a label with a pattern, and its
    // default name a.tga is the source's base name with the TGA extension.
    void referenceAsksThenConverts()
    {
        const QString d = folder();
        const QString a = Picture(d + "/a.bmp", fmt::kBmp, 24);
        ScriptedPrompter p;
        p.ExpectSaveFile(d + "/picked.tga");
        p.ExpectSaveFile(std::nullopt);
        auto app = makeApp(p);
        OutForm f(*app, { a });
        int shown = 0;
        QStringList titles;
        answerCompletion(f, &shown, &titles, false);
        choose(f, QStringLiteral("TGA"));
        QTest::mouseClick(f.cmdRef, Qt::LeftButton);
        QCOMPARE(SavedFormat(d + "/picked.tga"), fmt::kTga);
        QTest::mouseClick(f.cmdRef, Qt::LeftButton); // cancelled: nothing changes
        QCOMPARE(f.txtFileName->text(), d + "/picked.tga");
        const FileDialogRequest& r = p.FileRequests().first();
        QCOMPARE(r.title, QStringLiteral("出力ファイルの参照"));
        QCOMPARE(r.filter, QStringLiteral("TGA(*.tga)|*.tga|すべてのファイル(*.*)|*.*"));
        QCOMPARE(r.fileName, QStringLiteral("a.tga"));
        QCOMPARE(shown, 1);
        NUBO_VERIFY_SCRIPT(p);
    }

    // Ctrl-F in the name box opens a file dialog, and its answer replaces the text. After clearing
    // the box, the script holds one hint message, so typing two characters raises it only once and
    // both characters still arrive.
    void ctrlFAndHint()
    {
        const QString a = Picture(folder() + "/a.bmp", fmt::kBmp, 24);
        ScriptedPrompter p;
        p.ExpectOpenFile(QStringLiteral("/x/chosen.png"));
        p.ExpectMessage(QStringLiteral("<Ctrl-F> を押すことにより、ファイルはダイアログ\n"
                                       "ボックスから選択することができます。"),
            QStringLiteral("イメージコンバータ"));
        auto app = makeApp(p);
        OutForm f(*app, { a });
        QTest::keyClick(f.txtFileName, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(f.txtFileName->text(), QStringLiteral("/x/chosen.png"));
        f.txtFileName->clear();
        QTest::keyClicks(f.txtFileName, QStringLiteral("ab")); // the hint once, at the empty box
        QCOMPARE(f.txtFileName->text(), QStringLiteral("ab"));
        NUBO_VERIFY_SCRIPT(p);
    }

    // 連続 in overwrite mode: each picture under the format's extension at its own depth, the
    // originals in the trash; the completion message until its box is ticked.
    void serialOverwriteMode()
    {
        // s3.png has the same name its PNG output will have, so its old bytes are expected in the
        // trash afterwards.
        const QString d = folder();
        const QString a = Picture(d + "/s1.bmp", fmt::kBmp, 8), b = Picture(d + "/s2.bmp", fmt::kBmp, 24),
                      c = Picture(d + "/s3.png", fmt::kPng, 24);
        const QByteArray oldC = ReadAll(c);
        ScriptedPrompter p;
        p.ExpectMessage(QStringLiteral("連続変換が完了しました。"));
        auto app = makeApp(p);
        OutForm f(*app, { a, b, c });
        int shown = 0;
        QStringList titles;
        answerCompletion(f, &shown, &titles, true);
        choose(f, QStringLiteral("PNG"));
        // Serial conversion keeps each picture's own depth: s1 comes out at 8 bits and s2 at 24,
        // despite this 1-bit choice.
        QTest::mouseClick(f.optBit[1], Qt::LeftButton); // per picture, not this
        QTest::mouseClick(f.CmdSerial, Qt::LeftButton);
        // WaitForSerial returns when the run has finished. processEvents then lets pending events
        // run before the form's state is checked.
        f.WaitForSerial();
        QCoreApplication::processEvents();
        int bits = 0;
        QCOMPARE(SavedFormat(d + "/s1.png", &bits), fmt::kPng);
        QCOMPARE(bits, 8);
        QCOMPARE(SavedFormat(d + "/s2.png", &bits), fmt::kPng);
        QCOMPARE(bits, 24);
        QCOMPARE(SavedFormat(c), fmt::kPng);
        QVERIFY(!QFileInfo::exists(a));
        QVERIFY(!QFileInfo::exists(b));
        QVERIFY(QFileInfo::exists(trash + "/s1.bmp"));
        QVERIFY(QFileInfo::exists(trash + "/s2.bmp"));
        QCOMPARE(ReadAll(trash + "/s3.png"), oldC);
        // The dialog is ticked on its first showing, so it appears once across three pictures with
        // its check box visible.
        QCOMPARE(titles, QStringList { "連続変換完了メッセージ+check" });
        // The index ends at 3, one past the last of the three pictures, and OK is enabled again.
        QCOMPARE(f.CurrentIndex(), 3);
        QVERIFY(f.cmdOk->isEnabled());
        NUBO_VERIFY_SCRIPT(p);
    }

    // A target whose old version the trash refuses is replaced only after the user agrees.
    void serialAsksBeforeReplacingForGood_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("replace for good") << true;
        QTest::newRow("keep") << false;
    }
    // With overwrite off the source stays, but the old r1.png target still has to go to the trash
    // before it is replaced. The trash is blocked, so the user is asked: Yes writes the PNG, No
    // leaves "old". Both paths end with the completion message.
    void serialAsksBeforeReplacingForGood()
    {
        QFETCH(bool, agree);
        const QString d = folder();
        const QString a = Picture(d + "/r1.bmp", fmt::kBmp, 24);
        test::WriteFile(d + "/r1.png", "old");
        // The trash folder is a plain file for this test: nothing can be moved into it.
        const QString trashDir = home + "/xdg/Trash";
        // The real trash folder is renamed aside and a plain file takes its place. The scope guard
        // puts it back even when a check returns early, so later tests get a working trash.
        QVERIFY(QDir().rename(trashDir, trashDir + ".away"));
        test::WriteFile(trashDir, "x");
        auto restore = qScopeGuard([&] {
            QFile::remove(trashDir);
            QDir().rename(trashDir + ".away", trashDir);
        });
        ScriptedPrompter p;
        p.ExpectAsk(
             QStringLiteral(
                 "出力先の古いファイルをごみ箱へ移せませんでした。\nごみ箱に入れずに置き換えますか？\n\nﾌｧｲﾙ名: ")
                 + d + "/r1.png",
             Buttons::YesNo, Icon::Exclamation, QStringLiteral("ﾌｧｲﾙ変換"), agree ? Answer::Yes : Answer::No)
            .ExpectMessage(QStringLiteral("連続変換が完了しました。"));
        auto app = makeApp(p);
        OutForm f(*app, { a });
        int shown = 0;
        QStringList titles;
        answerCompletion(f, &shown, &titles, false);
        choose(f, QStringLiteral("PNG"));
        f.OverSaveCheck->setChecked(false);
        QTest::mouseClick(f.CmdSerial, Qt::LeftButton);
        f.WaitForSerial();
        QCoreApplication::processEvents();
        NUBO_VERIFY_SCRIPT(p);
        if (agree)
            QCOMPARE(SavedFormat(d + "/r1.png"), fmt::kPng);
        else
            QCOMPARE(ReadAll(d + "/r1.png"), QByteArray("old"));
        QVERIFY(QFileInfo::exists(a));
    }

    // With overwrite off, both sources stay and each gets a .tif beside it. Flavors index 1 is LZW
    // in the TIF list.
    void serialKeepsOriginals()
    {
        const QString d = folder();
        const QString a = Picture(d + "/k1.bmp", fmt::kBmp, 24), b = Picture(d + "/k2.png", fmt::kPng, 8);
        ScriptedPrompter p;
        p.ExpectMessage(QStringLiteral("連続変換が完了しました。"));
        auto app = makeApp(p);
        OutForm f(*app, { a, b });
        int shown = 0;
        QStringList titles;
        answerCompletion(f, &shown, &titles, false);
        choose(f, QStringLiteral("TIF"));
        f.Flavors->setCurrentIndex(1);
        f.OverSaveCheck->setChecked(false);
        QTest::mouseClick(f.CmdSerial, Qt::LeftButton);
        f.WaitForSerial();
        QCoreApplication::processEvents();
        QVERIFY(QFileInfo::exists(a));
        QVERIFY(QFileInfo::exists(b));
        QCOMPARE(SavedFormat(d + "/k1.tif"), fmt::kTiff);
        QCOMPARE(SavedFormat(d + "/k2.tif"), fmt::kTiff);
        QCOMPARE(shown, 2); // not ticked: after every picture
        NUBO_VERIFY_SCRIPT(p);
    }
};

NUBO_TEST_MAIN_UI(TestOutForm)
#include "tst_outform.moc"
