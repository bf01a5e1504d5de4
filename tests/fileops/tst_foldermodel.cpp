// The folder tree's model: folders by their exact names, look-alikes kept apart, changes seen.
#include "core/filenames.h"
#include "core/paths.h"
#include "core/startup.h"
#include "fileops/foldermodel.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QSignalSpy>

#include <sys/stat.h>

using namespace nubo;

namespace {
bool makeFolder(const QByteArray& path)
{
    return ::mkdir(path.constData(), 0755) == 0;
}
QStringList shownBelow(FolderTreeModel& m, const QModelIndex& parent)
{
    if (m.canFetchMore(parent))
        m.fetchMore(parent);
    QStringList out;
    for (int r = 0; r < m.rowCount(parent); ++r)
        out << m.index(r, 0, parent).data().toString();
    return out;
}
} // namespace

class TestFolderModel : public QObject {
    Q_OBJECT
    QString w;

private Q_SLOTS:
    void init()
    {
        w = test::Home() + "/tree";
        RemoveTreeContents(w);
        QDir().mkpath(w);
    }
    // Qt's own removal cannot spell names that are not UTF-8.
    void cleanupTestCase() { RemoveTreeContents(test::Home()); }

    // Each folder shows as DisplayName shows it and opens by its exact bytes: a Shift-JIS name
    // beside the folder named by its lossy decoding, "pics" beside "pics ", a 250-byte name.
    void foldersShowAndOpenExactly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("shift-jis") << QByteArray("\x8e\xca\x90\x5e") << QString("写真");
        QTest::newRow("its look-alike") << QString::fromUtf8("\x8e\xca\x90\x5e").toUtf8()
                                        << QString::fromUtf8("\x8e\xca\x90\x5e");
        QTest::newRow("stray bytes") << QByteArray("a\xff") << QString("a\\xFF");
        QTest::newRow("trailing blank") << QByteArray("pics ") << QString("pics ");
        QTest::newRow("plain") << QByteArray("pics") << QString("pics");
        QTest::newRow("250 bytes") << QByteArray(250, 'n') << QString(250, 'n');
    }
    void foldersShowAndOpenExactly()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        const QByteArray base = NativeName(w);
        for (const QByteArray& name : { QByteArray("\x8e\xca\x90\x5e"), QString::fromUtf8("\x8e\xca\x90\x5e").toUtf8(),
                 QByteArray("a\xff"), QByteArray("pics "), QByteArray("pics"), QByteArray(250, 'n'), QByteArray(".hidden") })
            QVERIFY(makeFolder(base + "/" + name));
        QVERIFY(makeFolder(base + "/" + bytes + "/inner"));

        FolderTreeModel m(nullptr, w);
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QString path = w + "/" + NameFromNative(bytes);
        const QModelIndex idx = m.index(path);
        QVERIFY(idx.isValid());
        QCOMPARE(idx.data().toString(), shown);
        QCOMPARE(NativeName(m.filePath(idx)), base + "/" + bytes);
        QCOMPARE(shownBelow(m, idx), QStringList { "inner" });
        QCOMPARE(m.filePath(m.index(path + "/inner")), path + "/inner");
        // Every folder once, hidden ones left out.
        QCOMPARE(m.rowCount(idx.parent()), 6);
        QCOMPARE(m.index(w), m.index(0, 0));
        QVERIFY(!m.index(DirectoryPart(w)).isValid());
        QVERIFY(!m.index(w + "/.hidden/x").isValid());
    }

    // Folders made or removed after a folder was read appear and leave; what is read below
    // the others stays.
    void changesAreSeen()
    {
        QDir().mkpath(w + "/b/deep");
        FolderTreeModel m(nullptr, w);
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QModelIndex top = m.index(w);
        QCOMPARE(shownBelow(m, top), QStringList { "b" });
        QVERIFY(m.index(w + "/b/deep").isValid());

        QDir().mkpath(w + "/a10");
        QDir().mkpath(w + "/a9");
        QVERIFY(makeFolder(NativeName(w) + "/\x8e\xca"));
        m.Refresh(w);
        QCOMPARE(shownBelow(m, top), (QStringList { "a9", "a10", "b", DisplayName(NameFromNative("\x8e\xca")) }));
        QCOMPARE(m.rowCount(m.index(w + "/b")), 1); // still read

        QVERIFY(QDir(w + "/a9").removeRecursively());
        QVERIFY(!m.index(w + "/a9").isValid()); // a look-up notices it is gone
        QCOMPARE(shownBelow(m, top).size(), 3);

        // A folder made from outside while the model watches.
        QDir().mkpath(w + "/c");
        QTRY_COMPARE(shownBelow(m, top).size(), 4);
    }
};

NUBO_TEST_MAIN(TestFolderModel)
#include "tst_foldermodel.moc"
