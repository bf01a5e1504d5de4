#include "archive/lharchive.h"
#include "browser/catalogbuild.h"
#include "core/filenames.h"
#include "browser/mainlist.h"
#include "core/appcontext.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/startup.h"
#include "testsupport.h"

#include <QImage>

#include <cstdio>

using namespace nubo;

// The hand-over of the main list to the catalog.
class TestCatalogBuild : public QObject {
    Q_OBJECT
    QString dir;
    std::unique_ptr<MainList> owner;

    std::unique_ptr<AppContext> makeApp(ScriptedPrompter& p)
    {
        auto app = std::make_unique<AppContext>(p, MakeCoreState(test::Home(), QString()));
        app->LoadSettings();
        return app;
    }
    // Three pictures and a text file, listed in name order: a.bmp b.jpg c.txt d.bmp
    void list(AppContext&)
    {
        BuildFileListEntries(owner->State(), owner->Mask(), dir, false, 80, false, nullptr);
        QCOMPARE(owner->State().RowCount(), 4);
    }
    void select(AppContext&, const QList<int>& rows)
    {
        FileListState& l = owner->State();
        for (FileListEntry& e : l.FileList)
            e.selected = 0;
        for (int r : rows)
            l.EntryOfRow(r)->selected = -1;
        l.SelectedCount = int(rows.size());
    }
    QStringList shownNames(const AppContext&)
    {
        QStringList out;
        for (int i : owner->Catalog().DisplayOrder)
            out << owner->Catalog().CatalogList[i].name;
        return out;
    }

private Q_SLOTS:
    void init()
    {
        owner = std::make_unique<MainList>();
        dir = test::Home() + "/pics";
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(dir + "/a.bmp"));
        QVERIFY(img.save(dir + "/b.jpg"));
        QVERIFY(img.scaled(8, 6).save(dir + "/d.bmp"));
        test::WriteFile(dir + "/c.txt", "text");
    }

    void chosenRows_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<bool>("allFiles");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("none chosen") << QList<int> {} << true << QStringList { "a.bmp", "b.jpg", "d.bmp" };
        QTest::newRow("some chosen") << QList<int> { 1, 2 } << false << QStringList { "b.jpg" };
        QTest::newRow("all chosen") << QList<int> { 0, 1, 2, 3 } << true << QStringList { "a.bmp", "b.jpg", "d.bmp" };
    }
    void chosenRows()
    {
        QFETCH(QList<int>, rows);
        QFETCH(bool, allFiles);
        QFETCH(QStringList, shown);
        ScriptedPrompter p;
        auto app = makeApp(p);
        list(*app);
        select(*app, rows);
        const PrepareResult r = PrepareCatalog(*app, *owner, nullptr);
        QVERIFY(!r.cancelled);
        QCOMPARE(owner->State().CatalogAllFiles, allFiles);
        QCOMPARE(shownNames(*app), shown);
        QCOMPARE(owner->Catalog().EntryCount, shown.size());
        QCOMPARE(r.panel4, QString("4(%1)").arg(owner->Catalog().CatalogList.size()));
        CatalogEntry& b = owner->Catalog().CatalogList[allFiles ? 1 : 0];
        QCOMPARE(b.name, QString("b.jpg"));
        // The picture is not opened at the hand-over: its header is read when it is wanted.
        QCOMPARE(b.informationFetched, 0);
        QCOMPARE(b.width, 0);
        QVERIFY(FetchEntryInfo(b, dir));
        QCOMPARE(b.informationFetched, 1);
        QCOMPARE(b.width, 40);
        QCOMPARE(b.height, 30);
        QCOMPARE(b.formatCode, 10);
        QCOMPARE(b.listRow, 1);
        QCOMPARE(b.extension, QString("jpg"));
        QVERIFY(!b.dateText.isEmpty());
        QCOMPARE(b.chosen, -1);
        NUBO_VERIFY_SCRIPT(p);
    }

    // What a catalog holds, entry by entry, in display order.
    QStringList catalogFacts()
    {
        QStringList out;
        const CatalogListState& c = owner->Catalog();
        for (int i : c.DisplayOrder) {
            const CatalogEntry& e = c.CatalogList[i];
            out << QString("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                       .arg(e.name, e.archiveName)
                       .arg(e.position)
                       .arg(e.listRow)
                       .arg(e.chosen)
                       .arg(e.size)
                       .arg(e.dateText)
                       .arg(e.extension)
                       .arg(e.archiveName.isEmpty() ? 0 : e.width);
        }
        out << QString("count %1 of %2").arg(c.EntryCount).arg(c.CatalogList.size());
        return out;
    }

    // The hand-over that leaves the rows after the first picture, followed by the examination
    // of those rows, ends with the very catalog the whole hand-over makes; the rows examined
    // have their facts, and none is left to examine twice.
    void firstPictureThenExamined_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<bool>("details");
        QTest::newRow("every row") << QList<int> {} << false;
        QTest::newRow("every row, details") << QList<int> {} << true;
        QTest::newRow("text first") << QList<int> { 2, 3, 4 } << false;
        QTest::newRow("all chosen") << QList<int> { 0, 1, 2, 3, 4, 5 } << false;
    }
    void firstPictureThenExamined()
    {
        QFETCH(QList<int>, rows);
        QFETCH(bool, details);
        const int handedAtOnce = 1;
        ScriptedPrompter p;
        auto app = makeApp(p);
        app->settings.select.LHADisp = true;
        QImage img(12, 7, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QVERIFY(img.save(test::Home() + "/x.bmp"));
        QString err;
        QVERIFY2(lha::Add(dir + "/e.lzh", { { test::Home() + "/x.bmp", "x.bmp" } }, lha::AddMode::Add, &err),
            qPrintable(err));
        test::WriteFile(dir + "/f.txt", "text");
        // a.bmp b.jpg c.txt d.bmp e.lzh f.txt
        BuildFileListEntries(owner->State(), owner->Mask(), dir, details, 80, false, nullptr);
        select(*app, rows);
        QVERIFY(!PrepareCatalog(*app, *owner, nullptr).cancelled);
        const QStringList whole = catalogFacts();
        QVERIFY(RowsLeftToExamine(owner->State()).isEmpty());

        select(*app, rows);
        owner->State().CatalogAllFiles = false; // as the list is after a listing: built anew
        QVERIFY(!PrepareCatalog(*app, *owner, nullptr, -1, HandOver::FirstPicture).cancelled);
        QCOMPARE(owner->Catalog().CatalogList.size(), handedAtOnce);
        const QList<RowExamination> left = RowsLeftToExamine(owner->State());
        QVERIFY(!left.isEmpty());
        for (const RowExamination& l : left) {
            RowExamination x = ExamineRowFile(owner->State().ListFolder, l.name, true, !details);
            x.row = l.row;
            x.k = l.k;
            x.chosen = l.chosen;
            QCOMPARE(x.picture, l.name.endsWith(".bmp") || l.name.endsWith(".jpg"));
            AddExaminedRow(*app, owner->State(), owner->Catalog(), x);
        }
        QCOMPARE(catalogFacts(), whole);
        QVERIFY(RowsLeftToExamine(owner->State()).isEmpty());
        QCOMPARE(owner->State().PictureCount, owner->Catalog().CatalogList.size());
        // Those examined later have their facts: the header was read with the question.
        for (int i = handedAtOnce; i < owner->Catalog().CatalogList.size(); ++i) {
            const CatalogEntry& e = owner->Catalog().CatalogList[i];
            QCOMPARE(e.informationFetched, 1);
            QCOMPARE(e.width, e.name == "d.bmp" ? 8 : e.archiveName.isEmpty() ? 40 : 12);
        }
        NUBO_VERIFY_SCRIPT(p);
    }

    // The hand-over of the first picture alone still opens no catalog when no chosen row is one.
    void firstPictureNoneCancels()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        list(*app);
        select(*app, { 2 });
        QVERIFY(PrepareCatalog(*app, *owner, nullptr, -1, HandOver::FirstPicture).cancelled);
        QVERIFY(RowsLeftToExamine(owner->State()).isEmpty());
    }

    // A picture that vanished before it was examined is reported as the hand-over reports it,
    // and kept with what could be read.
    void examinedVanishedReported()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        list(*app);
        select(*app, {});
        QVERIFY(!PrepareCatalog(*app, *owner, nullptr, -1, HandOver::FirstPicture).cancelled);
        const QList<RowExamination> left = RowsLeftToExamine(owner->State());
        QCOMPARE(left.size(), 3); // b.jpg c.txt d.bmp
        RowExamination x = ExamineRowFile(owner->State().ListFolder, left[0].name, true, true);
        x.row = left[0].row;
        x.k = left[0].k;
        QVERIFY(x.picture);
        x.found = false; // as if it went between the header and the details
        p.ExpectAsk(ErrorDescription(53) + ".\r\n\r\n", Buttons::Ok, Icon::None,
            "ImageStoreProc err=53 fn=" + JoinPath(owner->State().ListFolder, "b.jpg"), Answer::Ok);
        QCOMPARE(AddExaminedRow(*app, owner->State(), owner->Catalog(), x), 1);
        QCOMPARE(owner->Catalog().EntryCount, 2);
        NUBO_VERIFY_SCRIPT(p);
    }

    void noPictureCancels()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        list(*app);
        select(*app, { 2 }); // the text file alone
        const PrepareResult r = PrepareCatalog(*app, *owner, nullptr);
        QVERIFY(r.cancelled);
        QVERIFY(app->ops.CancelMark);
        QCOMPARE(owner->Catalog().EntryCount, 0);
    }

    void refreshFollowsSelection()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        list(*app);
        select(*app, {});
        PrepareCatalog(*app, *owner, nullptr);
        QVERIFY(owner->State().CatalogAllFiles);
        // The user chooses d.bmp, then sorts the list the other way round: positions still match.
        select(*app, { 3 });
        SortMainList(owner->State(), 1, 2);
        PrepareCatalog(*app, *owner, nullptr);
        QCOMPARE(shownNames(*app), QStringList { "d.bmp" });
        QCOMPARE(owner->Catalog().CatalogList.size(), 3); // refreshed, not rebuilt
        select(*app, {});
        UpdateCatalogChoice(owner->State(), owner->Catalog());
        QCOMPARE(owner->Catalog().EntryCount, 3);
    }

    void reducedJpegQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("built");
        QTest::addColumn<bool>("saveStampAfter");
        QTest::newRow("yes") << int(Answer::Yes) << true << false;
        QTest::newRow("no") << int(Answer::No) << true << true;
        QTest::newRow("cancel") << int(Answer::Cancel) << false << true;
    }
    void reducedJpegQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, built);
        QFETCH(bool, saveStampAfter);
        ScriptedPrompter p;
        p.ExpectAsk("JPEGの縮小を保持するにチェックがあります。\r\nチェックがあると表示速度が遅くなります。\r\nチェック"
                    "を無視しますか？",
            Buttons::YesNoCancel, Icon::Exclamation, "", Answer(answer));
        auto app = makeApp(p);
        app->settings.select.SaveStamp = true;
        list(*app);
        const PrepareResult r = PrepareCatalog(*app, *owner, nullptr);
        QVERIFY(!r.cancelled);
        QCOMPARE(owner->Catalog().CatalogList.size(), built ? 3 : 0);
        QCOMPARE(r.panel4.isEmpty(), !built);
        QCOMPARE(app->settings.select.SaveStamp, saveStampAfter);
        QCOMPARE(owner->Catalog().SaveStampKept, built);
        NUBO_VERIFY_SCRIPT(p);
    }

    // Pictures inside archives become entries of their own: the archive's pictures (also in a
    // folder inside it) and not its other files, a damaged archive gives none, the members share
    // the archive's row for the selection refresh, and nothing stays in the work folder.
    void archiveMembers()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        const QString src = test::Home() + "/arcsrc";
        QImage img(12, 7, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QDir().mkpath(src + "/sub");
        QVERIFY(img.save(src + "/x.bmp"));
        QVERIFY(img.save(src + "/sub/y.png"));
        test::WriteFile(src + "/note.txt", "text");
        test::WriteFile(src + "/inner.lzh", "not opened");
        QString err;
        QVERIFY2(lha::Add(dir + "/e.lzh",
                     { { src + "/x.bmp", "x.bmp" }, { src + "/note.txt", "note.txt" }, { src + "/sub/y.png", "sub/y.png" },
                         { src + "/inner.lzh", "inner.lzh" } },
                     lha::AddMode::Add, &err),
            qPrintable(err));
        test::WriteFile(dir + "/f.lzh", QByteArray(200, 'j')); // damaged
        BuildFileListEntries(owner->State(), owner->Mask(), dir, false, 80, false, nullptr);
        FileListState& l = owner->State();
        QCOMPARE(l.RowCount(), 6); // a.bmp b.jpg c.txt d.bmp e.lzh f.lzh
        select(*app, {});

        app->settings.select.LHADisp = false;
        QCOMPARE(BuildCatalogList(*app, *owner, nullptr), 3);

        app->settings.select.LHADisp = true;
        QCOMPARE(BuildCatalogList(*app, *owner, nullptr), 5);
        QCOMPARE(shownNames(*app), (QStringList { "a.bmp", "b.jpg", "d.bmp", "x.bmp", "y.png" }));
        const QList<CatalogEntry>& cat = owner->Catalog().CatalogList;
        for (int i : { 3, 4 }) {
            QCOMPARE(cat[i].archiveName, QStringLiteral("e.lzh"));
            QCOMPARE(cat[i].extension, QStringLiteral("lzh"));
            QCOMPARE(cat[i].position, 4);
            QCOMPARE(cat[i].listRow, 4);
            QCOMPARE(cat[i].width, 12);
            QCOMPARE(cat[i].height, 7);
            QVERIFY(cat[i].size > 0);
            QVERIFY(!cat[i].dateText.isEmpty());
        }
        QCOMPARE(cat[3].size, QFileInfo(src + "/x.bmp").size());
        QCOMPARE(l.EntryOfRow(4)->catalogPosition, 4);
        QVERIFY(QDir(app->settings.env.WorkDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

        // The catalog's own checking fill takes the archive's pictures in the archive's turn.
        ResetCatalogChecking(l, owner->Catalog());
        CatalogChecking checking;
        QList<int> added;
        while (!checking.ListExhausted)
            added << CheckNextListRow(*app, l, owner->Catalog(), checking);
        QCOMPARE(added, (QList<int> { 1, 1, 0, 1, 2, 0 }));
        QCOMPARE(shownNames(*app), (QStringList { "a.bmp", "b.jpg", "d.bmp", "x.bmp", "y.png" }));

        // Choosing the archive's row chooses its pictures, and only them.
        select(*app, { 4 });
        UpdateCatalogChoice(l, owner->Catalog());
        QCOMPARE(shownNames(*app), (QStringList { "x.bmp", "y.png" }));

        // A double-clicked archive: its pictures alone, and the next opening builds again.
        app->settings.select.LHADisp = false;
        select(*app, {});
        const PrepareResult r = PrepareCatalog(*app, *owner, nullptr, 4);
        QVERIFY(!r.cancelled);
        QCOMPARE(shownNames(*app), (QStringList { "x.bmp", "y.png" }));
        QVERIFY(!l.CatalogAllFiles);
        // Built again after a change (the list sorted the other way meanwhile): the same archive.
        SortMainList(l, 1, 2);
        QCOMPARE(BuildCatalogList(*app, *owner, nullptr), 2);
        QCOMPARE(shownNames(*app), (QStringList { "x.bmp", "y.png" }));
        SortMainList(l, 1, 1);
        app->ops.CancelMark = false;
        QVERIFY(PrepareCatalog(*app, *owner, nullptr, 5).cancelled);
        QVERIFY(QDir(app->settings.env.WorkDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }

    // A file that cannot be read keeps the facts it had and is asked again later; a member's
    // facts come from its extraction only.
    void fetchInfoKeepsWhatCannotBeRead()
    {
        CatalogEntry gone;
        gone.name = "gone.jpg";
        gone.width = 7;
        QVERIFY(!FetchEntryInfo(gone, dir));
        QCOMPARE(gone.width, 7);
        QCOMPARE(gone.informationFetched, 0);
        CatalogEntry member;
        member.name = "b.jpg";
        member.archiveName = "e.lzh";
        QVERIFY(!FetchEntryInfo(member, dir));
        QCOMPARE(member.width, 0);
    }

    void vanishedFileReported()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        list(*app);
        FileListState& l = owner->State();
        int count = 0;
        QFile::remove(dir + "/a.bmp");
        QCOMPARE(ImageStoreProc(owner->Catalog(), l, 0, l.RowOrder[0], count), 53);
        QCOMPARE(count, 1);
        QCOMPARE(l.FileList[l.RowOrder[0]].catalogPosition, 1);
    }

    // A picture named in Shift-JIS on an old disc is found and measured like any other.
    void rawNameFound()
    {
        ScriptedPrompter p;
        auto app = makeApp(p);
        const QString name = NameFromNative(QByteArray("\x8e\xca\x90\x5e.bmp")); // 写真.bmp
        QCOMPARE(::rename(QFile::encodeName(dir + "/a.bmp").constData(), (NativeName(dir) + "/\x8e\xca\x90\x5e.bmp").constData()), 0);
        BuildFileListEntries(owner->State(), owner->Mask(), dir, false, 80, false, nullptr);
        FileListState& l = owner->State();
        int row = -1;
        for (int r = 0; r < l.RowCount(); ++r)
            if (l.EntryOfRow(r)->name == name)
                row = r;
        QVERIFY(row >= 0);
        int count = 0;
        QCOMPARE(ImageStoreProc(owner->Catalog(), l, row, l.RowOrder[row], count), 0);
        CatalogEntry& e = owner->Catalog().CatalogList.last();
        QCOMPARE(e.name, name);
        QVERIFY(e.size > 0);
        QVERIFY(FetchEntryInfo(e, l.ListFolder));
        QCOMPARE(e.width, 40);
    }
};

NUBO_TEST_MAIN(TestCatalogBuild)
#include "tst_catalogbuild.moc"
