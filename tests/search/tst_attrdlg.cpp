// The attribute search dialog: opening on the current row, a search on the worker, stopping it
// with Esc, the two list styles and the click on a result.
#include "core/appcontext.h"
#include "core/startup.h"
#include "search/ui/attrdlg.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <sys/stat.h>

using namespace nubo;

class TestAttrDlg : public QObject {
    Q_OBJECT
    QString root;
    ScriptedPrompter p;
    std::unique_ptr<AppContext> app;

    static QStringList lines(const AttrDlg& d)
    {
        QStringList out;
        for (int r = 0; r < d.Model()->rowCount(); ++r)
            out << d.Model()->index(r).data().toString();
        return out;
    }
    static void finish(AttrDlg& d)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!d.windowTitle().startsWith(QStringLiteral("検索中")), 60000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        root = test::Home() + "/t";
        for (const char* f : { "a.jpg", "ro.jpg", "sub/b.jpg", "sub/ro2.JPG", "sub/c.txt" })
            test::WriteFile(root + "/" + f, "xx");
        for (const char* f : { "ro.jpg", "sub/ro2.JPG" })
            QVERIFY(::chmod(QFile::encodeName(root + "/" + f).constData(), 0444) == 0);
        app = std::make_unique<AppContext>(p, MakeCoreState(test::Home(), QString()));
    }

    // The current row's file fills the path, with its attributes ticked.
    void opensOnTheCurrentRow()
    {
        AttrDlg d(*app, root, "ro.jpg");
        QCOMPARE(d.windowTitle(), QString("ファイルの属性"));
        QCOMPARE(d.txtPath->text(), root + "/ro.jpg");
        QVERIFY(d.chkAttr[0]->isChecked());
        QVERIFY(!d.chkAttr[1]->isChecked());
        AttrDlg none(*app, root, QString());
        QCOMPARE(none.txtPath->text(), root);
    }

    // Read-only files through the subfolders: path lines, then detailed lines under folder
    // headings; a click puts the result's folder with "*.*" into the path.
    void searchAndStyles()
    {
        AttrDlg d(*app, root, QString());
        d.txtPath->setText(root + "/*.JPG");
        d.chkAttr[0]->setChecked(true);
        d.chkRecurse->setChecked(true);
        d.StartSearch();
        finish(d);
        QCOMPARE(d.windowTitle(), QString("Files Found: 2"));
        QCOMPARE(lines(d), (QStringList { root + "/ro.jpg", root + "/sub/ro2.JPG" }));
        d.cmdStyle->click();
        QCOMPARE(d.cmdStyle->text(), QString("ﾌｧｲﾙ名のみ(&S)"));
        const QStringList detailed = lines(d);
        QCOMPARE(detailed.size(), 4);
        QCOMPARE(detailed[0], root + "/ *** ");
        QVERIFY(detailed[1].startsWith("ro.jpg"));
        QCOMPARE(detailed[1].size(), 52);
        QCOMPARE(detailed[2], root + "/sub/ *** ");
        d.cmdStyle->click();
        QCOMPARE(d.cmdStyle->text(), QString("全て表示(&A)"));
        Q_EMIT d.list1->clicked(d.Model()->index(1));
        QCOMPARE(d.txtPath->text(), root + "/sub/*.*");

        d.optType[1]->setChecked(true);
        QCOMPARE(d.Label1->text(), QString("検索 ディレクトリ:"));
        d.txtPath->setText(root);
        d.StartSearch();
        finish(d);
        QCOMPARE(d.windowTitle(), QString("Directories Found: 1"));
    }

    // Esc stops the walk; the dialog stays with what was found, and a second Esc closes it.
    void escStops()
    {
        const QString big = test::Home() + "/big";
        for (int i = 0; i < 2000; ++i)
            QDir().mkpath(big + QStringLiteral("/d%1/e").arg(i));
        AttrDlg d(*app, big, QString());
        d.optType[1]->setChecked(true);
        d.chkRecurse->setChecked(true);
        d.show();
        d.StartSearch();
        QTest::keyClick(&d, Qt::Key_Escape);
        finish(d);
        QVERIFY(d.isVisible());
        QVERIFY(d.Files().Count() < 4000);
        QVERIFY(d.windowTitle().startsWith("Directories Found: "));
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
    }
};

NUBO_TEST_MAIN_UI(TestAttrDlg)
#include "tst_attrdlg.moc"
