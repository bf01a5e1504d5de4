// The file search window: a search walks on a thread of its own, and every line reaches the list,
// in the walk's order, by the time the buttons come back.
#include "core/appcontext.h"
#include "core/startup.h"
#include "search/ui/searchdlg.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

using namespace nubo;

class TestSearchDlg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void searchListsEveryMatchInOrder()
    {
        const QString root = test::Home() + "/s";
        for (const char* f : { "a.jpg", "c.txt", "sub/b.jpg", "sub/deeper/d.JPG" })
            test::WriteFile(root + "/" + f, "xx");
        ScriptedPrompter p;
        AppContext app(p, MakeCoreState(test::Home(), QString()));
        Filefind d(app, root);
        d.Combo1->setEditText("*.jpg");
        d.cmdStart[0]->click();
        QStringList lines;
        for (int i = 0; i < d.List1->count(); ++i)
            lines << d.List1->item(i)->text();
        QCOMPARE(lines,
            QStringList({ root + "---> ", "a.jpg        ", root + "/sub---> ", "b.jpg        ",
                root + "/sub/deeper---> ", "d.JPG        " }));
        QVERIFY(d.cmdStart[0]->isEnabled());
        QVERIFY(!d.CmdCancel->isEnabled());
    }
};

NUBO_TEST_MAIN_UI(TestSearchDlg)
#include "tst_searchdlg.moc"
