#include "settings/ui/foldertree.h"
#include "testsupport.h"

#include <QDir>
#include <QSignalSpy>

using namespace nubo;

class TestFolderTree : public QObject {
    Q_OBJECT
    QString home;

private Q_SLOTS:
    void init()
    {
        home = test::Home() + "/tree";
        QDir(home).removeRecursively();
        // Many siblings above the chosen folder push it far below the first screenful.
        for (int i = 0; i < 60; ++i)
            QDir().mkpath(QString("%1/a/%2").arg(home).arg(i, 2, 10, QChar('0')));
        QDir().mkpath(home + "/a/zz/deep");
        QDir().mkpath(home + "/a/.hidden");
    }

    // The chosen folder is open, current and in sight at once, without waiting for the disk.
    void presetFolderInView()
    {
        FolderTree tree;
        tree.resize(200, 120);
        tree.show();
        QSignalSpy changed(&tree, &FolderTree::FolderChanged);
        tree.SetFolder(home + "/a/zz/deep/");
        QCOMPARE(tree.Folder(), home + "/a/zz/deep");
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toString(), home + "/a/zz/deep");
        const QRect r = tree.visualRect(tree.currentIndex());
        QVERIFY(tree.viewport()->rect().contains(r.center()));
        QVERIFY(tree.isExpanded(tree.currentIndex().parent()));
        // Hidden folders are listed too.
        tree.SetFolder(home + "/a/.hidden");
        QCOMPARE(tree.Folder(), home + "/a/.hidden");
        tree.SetFolder("/");
        QCOMPARE(tree.Folder(), QString("/"));
    }

    void missingFolderAndRefresh()
    {
        FolderTree tree;
        tree.SetFolder(home + "/a/zz");
        tree.SetFolder(home + "/a/zz/none");
        QCOMPARE(tree.Folder(), home + "/a/zz"); // nothing there: the choice stays
        QDir().mkpath(home + "/a/zz/fresh");
        QSignalSpy changed(&tree, &FolderTree::FolderChanged);
        tree.Refresh();
        QCOMPARE(tree.Folder(), home + "/a/zz");
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toString(), home + "/a/zz");
        tree.SetFolder(home + "/a/zz/fresh");
        QCOMPARE(tree.Folder(), home + "/a/zz/fresh");
        QDir(home + "/a/zz/fresh").removeRecursively();
        tree.Refresh();
        QCOMPARE(tree.Folder(), home + "/a/zz"); // gone: its nearest parent
    }
};

NUBO_TEST_MAIN_UI(TestFolderTree)
#include "tst_foldertree.moc"
