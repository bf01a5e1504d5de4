// Esc and the window's close button cancel every dialog the same way its cancel button does:
// the dialog closes as cancelled and its cancel mark is set. The progress windows stop their
// work instead and stay up until it has ended.
#include "archive/archivestate.h"
#include "archive/ui/lhadlg.h"
#include "archive/ui/lhaview.h"
#include "catalog/condition.h"
#include "catalog/ui/catalogoptionsdlg.h"
#include "catalog/ui/conditiondlg.h"
#include "catalog/ui/imageinfolist.h"
#include "catalog/ui/slideshowdlg.h"
#include "catalog/ui/wallpaperdlg.h"
#include "core/appcontext.h"
#include "core/settingkeys.h"
#include "core/startup.h"
#include "core/ui/dialogbase.h"
#include "fileops/ui/msgstate.h"
#include "fileops/ui/procmsg.h"
#include "fileops/ui/progress.h"
#include "imageview/ui/resizedlg.h"
#include "imageview/ui/sizedlg.h"
#include "imageview/ui/timedlg.h"
#include "imageview/ui/zoomdlg.h"
#include "testsupport.h"
#include "tools/ui/outform.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QPushButton>

using namespace nubo;

namespace {

// Gives WallDlg a desktop whose current wallpaper is a fixed path and whose Set always reports
// success.
struct FakeDesktop : DesktopWallpaper {
    QString Name() const override { return QStringLiteral("fake"); }
    std::optional<QString> Current() override { return QStringLiteral("/old/wall.png"); }
    bool Set(const QString&) override { return true; }
};

// A condition run that never ends by itself.
struct EndlessRun : ConditionRunBase {
    using ConditionRunBase::ConditionRunBase;
    int Total() const override { return 1000; }

protected:
    bool examine(int) override { return false; }
};

// Stored in the data rows as int, and read back by cancel().
enum Way { Escape, CloseButton };

// Esc goes where the user's key goes: to the focused control, and from there to the dialog.
void cancel(QDialog& d, int way)
{
    // With no focused widget the key goes to the dialog itself. The close-button way uses
    // QWidget::close, which sends the dialog a close event.
    if (way == Escape)
        QTest::keyClick(d.focusWidget() ? d.focusWidget() : static_cast<QWidget*>(&d), Qt::Key_Escape);
    else
        d.close();
}

} // namespace

class TestDialogCancel : public QObject {
    Q_OBJECT

    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p)
    {
        // Builds a fresh context rooted at the test home for each row and loads its settings
        // before any dialog reads them.
        auto app = std::make_unique<AppContext>(p, MakeCoreState(test::Home(), QString()));
        app->LoadSettings();
        return app;
    }

    // Writes a 24 x 16 dark green picture only if none exists yet, and returns its path either
    // way.
    QString picture(const QString& name)
    {
        const QString dir = test::Home() + QStringLiteral("/pics");
        QDir().mkpath(dir);
        QImage img(24, 16, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        const QString path = dir + QLatin1Char('/') + name;
        if (!QFileInfo::exists(path))
            img.save(path);
        return path;
    }

    // Adds two rows per dialog, for example "SizeDlg, Esc" and "SizeDlg, close button".
    void addWays(const char* name)
    {
        QTest::newRow(qPrintable(QStringLiteral("%1, Esc").arg(QLatin1String(name))))
            << QString::fromLatin1(name) << int(Escape);
        QTest::newRow(qPrintable(QStringLiteral("%1, close button").arg(QLatin1String(name))))
            << QString::fromLatin1(name) << int(CloseButton);
    }

    // The dialog under test, and what cancelling must leave besides the dialog closed.
    struct Opened {
        // Becomes null if the dialog is deleted, which lets the test check that cancelling did not
        // delete it at once.
        QPointer<DialogBase> dialog;
        // Left empty for dialogs where being closed as cancelled is all that is checked.
        std::function<void()> check;
    };
    // Kept as a member so that the check lambdas, which capture this, can still read it after
    // open() returns.
    ArchiveState archive_;

    Opened open(const QString& name, AppContext& app)
    {
        Opened o;
        if (name == "JokenDlg") {
            // This dialog is obtained from the context through Of rather than created with new.
            JokenDlg* d = JokenDlg::Of(app);
            o.dialog = d;
            o.check = [d] { QVERIFY(!d->SelectRequested()); };
        } else if (name == "Optiondlg") {
            o.dialog = new Optiondlg(app, {});
        } else if (name == "SlideDlg") {
            o.dialog = new SlideDlg(app, 1);
        } else if (name == "ScreenSize") {
            o.dialog = new ScreenSize(app);
            // Whatever closes the sizing window stores the area.
            o.check = [&app] { QVERIFY(app.ini.Read(keys::ScreenWidth, -1) > 0); };
        } else if (name == "WallDlg") {
            o.dialog = new WallDlg(app, picture("w.bmp"), std::make_unique<FakeDesktop>());
        } else if (name == "FileReff") {
            o.dialog = new FileReff(test::Home());
        } else if (name == "InfoList") {
            o.dialog = new InfoList(app, app.browser.catalog, 0, 0);
        } else if (name == "SizeDlg") {
            auto* d = new SizeDlg;
            // Wrapped in a lambda because QVERIFY returns from the function it is in, and open()
            // returns a value rather than void.
            [&] { QVERIFY(d->InitTheForm(3)); }();
            o.dialog = d;
            o.check = [d] {
                // The outputs start at the opposite of the expected values, so accepted can only
                // read false if GetResults wrote it.
                bool accepted = true;
                int v1 = 0, v2 = 0;
                bool resample = true;
                d->GetResults(&accepted, &v1, &v2, &resample);
                QVERIFY(!accepted);
            };
        } else if (name == "TimeDlg") {
            auto* d = new TimeDlg(app);
            o.dialog = d;
            o.check = [d] { QCOMPARE(d->ChosenIntervalMs(), -1); };
        } else if (name == "ZoomDlg") {
            o.dialog = new ZoomDlg([](double) {});
        } else if (name == "ResizeDlg") {
            picture("r.png");
            o.dialog = new ResizeDlg(app, test::Home() + QStringLiteral("/pics"), QStringLiteral("r.png"), {});
        } else if (name == "OutForm") {
            o.dialog = new OutForm(app, { picture("c.png") });
        } else if (name == "LhaDlg") {
            // Reset for each row, with the open flag set, so the check shows that cancelling
            // cleared it rather than its never being set.
            archive_ = ArchiveState();
            archive_.LhaUtilityOpen = true;
            o.dialog = new LhaDlg(
                app, archive_, [] { return test::Home(); }, [] { return QString(); }, nullptr);
            o.check = [this] { QVERIFY(!archive_.LhaUtilityOpen); };
        } else if (name == "LhaView") {
            archive_ = ArchiveState();
            archive_.ArchiveViewOpen = true;
            archive_.ReopenArchiveView = true;
            o.dialog = new LhaView(
                app, archive_, [] { return test::Home(); }, nullptr);
            o.check = [this] { QVERIFY(!archive_.ArchiveViewOpen && !archive_.ReopenArchiveView); };
        } else if (name == "ProcMsg") {
            auto* d = new ProcMsg;
            d->ShowProcMsgKind(1);
            o.dialog = d;
        }
        // An unknown name leaves dialog null, and the caller's QVERIFY fails on it.
        return o;
    }

private Q_SLOTS:
    void cancelClosesTheDialog_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("way");
        for (const char* name : { "JokenDlg", "Optiondlg", "SlideDlg", "ScreenSize", "WallDlg", "FileReff", "InfoList",
                 "SizeDlg", "TimeDlg", "ZoomDlg", "ResizeDlg", "OutForm", "LhaDlg", "LhaView", "ProcMsg" })
            addWays(name);
    }
    void cancelClosesTheDialog()
    {
        QFETCH(QString, dialog);
        QFETCH(int, way);
        ScriptedPrompter p;
        auto app = makeApp(p);
        Opened o = open(dialog, *app);
        QVERIFY(o.dialog);
        bool cancelled = false;
        // The dialog is handed the flag's address and must set it to true on cancel.
        o.dialog->SetCancelMark(&cancelled);
        o.dialog->show();
        // Setting -1 first makes sure the Rejected result afterwards comes from cancelling and not
        // from the default result.
        o.dialog->setResult(-1);
        cancel(*o.dialog, way);
        QVERIFY(o.dialog); // a dialog that deletes itself on close goes later, not in the middle
        QVERIFY(!o.dialog->isVisible());
        QCOMPARE(o.dialog->result(), int(QDialog::Rejected));
        QVERIFY(cancelled);
        if (o.check)
            o.check();
        // Deletes the dialog now, including one that would delete itself later; deleting a null
        // pointer does nothing.
        delete o.dialog.data();
        NUBO_VERIFY_SCRIPT(p);
    }

    // The progress windows: cancelling asks the work to stop; the window stays while it runs.
    void cancelStopsTheWork_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("way");
        // The progress windows, each tried with both ways of cancelling.
        for (const char* name : { "Progress", "ConditionProgress", "msgState" })
            addWays(name);
    }
    void cancelStopsTheWork()
    {
        QFETCH(QString, dialog);
        QFETCH(int, way);
        ScriptedPrompter p;
        auto app = makeApp(p);
        if (dialog == "Progress") {
            Progress d;
            d.Open(QStringLiteral("ファイルを削除中...."));
            d.ShowWindow();
            cancel(d, way);
            QVERIFY(d.StopRequested());
            QVERIFY(d.isVisible());
            // The window only hides when the work ends through Close.
            d.Close();
            QVERIFY(!d.isVisible());
        } else if (dialog == "ConditionProgress") {
            EndlessRun run(*app);
            ConditionProgress d(*app, run, QStringLiteral("選択中"), nullptr);
            d.show();
            // Cleared first, so a true value afterwards can only come from the cancel.
            app->ops.StopRequested = false;
            cancel(d, way);
            QVERIFY(app->ops.StopRequested);
            QVERIFY(d.isVisible());
        } else {
            // Created on the heap with WA_DeleteOnClose; alive turns null if closing deletes it.
            auto* d = new msgState(*app);
            d->setAttribute(Qt::WA_DeleteOnClose);
            QPointer<msgState> alive = d;
            d->Begin(QStringLiteral("/a"), QStringLiteral("/b"));
            cancel(*d, way);
            QVERIFY(app->ops.WalkStopRequested.load());
            QVERIFY(alive && d->isVisible()); // the walker still reports to it
            // After a stop has been asked for, the stop button changes to the OK button.
            QCOMPARE(d->cmdStop->text(), QString("ＯＫ(&O)"));
            // Once the walk has finished, the same cancel now closes the window, which is then
            // either deleted or hidden.
            d->Finish();
            cancel(*d, way);
            QVERIFY(!alive || !d->isVisible());
            // Deletes the window if closing did not already do so; a null pointer is ignored.
            delete alive.data();
        }
        NUBO_VERIFY_SCRIPT(p);
    }
};

NUBO_TEST_MAIN_UI(TestDialogCancel)
#include "tst_dialogcancel.moc"
