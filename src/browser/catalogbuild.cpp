#include "browser/catalogbuild.h"

#include "browser/mainlist.h"

#include "core/appcontext.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "imaging/fileinfo.h"

#include <QFileInfo>
#include <QImageReader>

namespace nubo {

int ImageStoreProc(CatalogListState& cat, FileListState& list, int row, int k, int& count)
{
    FileListEntry& fe = list.FileList[k];
    const QString path = JoinPath(list.ListFolder, fe.name);
    int error = 0;
    ++count;
    CatalogEntry e;
    e.position = count;
    e.name = fe.name;
    if (list.DetailsLoaded) {
        e.extension = fe.extension;
        e.dateText = fe.dateText;
        e.size = fe.size;
        e.attributes = fe.attributes;
    } else {
        e.extension = ExtensionPart(fe.name);
        const QFileInfo fi(path);
        if (!fi.exists())
            error = ErrFileNotFound;
        else {
            e.dateText = fi.lastModified().toString(QLatin1String(kListDateFormat));
            e.size = fi.size();
            e.attributes = FileAttributes(path);
        }
    }
    e.chosen = list.CatalogAllFiles ? -1 : fe.selected;
    e.listRow = row;
    fe.catalogPosition = count;

    PictureInfo info;
    (void)GetFileInfo(path, &info); // a file not recognised keeps the zero facts
    if (info.bits > 0 && info.format != 0) {
        e.width = info.width;
        e.height = info.height;
        e.bits = info.bits;
        e.formatCode = info.format;
    } else if (e.extension == QLatin1String("ico") || e.extension == QLatin1String("mag")) {
        // Kinds the probe does not report: load them to learn their size.
        QImageReader r(path);
        const QImage img = r.read();
        if (!img.isNull()) {
            e.width = img.width();
            e.height = img.height();
            e.bits = img.depth();
            e.formatCode = e.extension == QLatin1String("ico") ? 80 : 81;
        }
    }
    cat.CatalogList << e;
    return error;
}

void RebuildDisplayOrder(CatalogListState& cat, bool allFiles)
{
    cat.DisplayOrder.clear();
    for (int i = 0; i < cat.CatalogList.size(); ++i)
        if (allFiles || cat.CatalogList[i].chosen != 0)
            cat.DisplayOrder << i;
    cat.EntryCount = int(cat.DisplayOrder.size());
}

int AddCatalogEntry(AppContext& app, FileListState& list, CatalogListState& cat, int row, int k, int& count)
{
    const int before = count;
    const QString name = list.FileList[k].name;
    const QString path = JoinPath(list.ListFolder, name);
    // Archive members arrive with the archiver.
    if (ExtensionPart(name) != QLatin1String("lzh") && IsPictureFile(path, app.settings.select.LHADisp)) {
        const int err = ImageStoreProc(cat, list, row, k, count);
        if (err != 0) {
            QString title = QStringLiteral("ImageStoreProc err=") + QString::number(err) + QStringLiteral(" fn=") + path;
            ShowErrorBox(app.prompter, err, title, app.ops.OperationCode);
        }
    }
    return count - before;
}

void ResetCatalogChecking(FileListState& list, CatalogListState& cat)
{
    list.CatalogAllFiles = list.SelectedCount == 0 || list.SelectedCount == list.FileCount();
    list.CatalogPagesFrozen = false;
    for (FileListEntry& fe : list.FileList)
        fe.catalogPosition = 0;
    cat.CatalogList.clear();
    cat.DisplayOrder.clear();
    cat.EntryCount = 0;
    cat.CatalogSortKey = 0;
    cat.CatalogSortOrder = 1;
}

int CheckNextListRow(AppContext& app, FileListState& list, CatalogListState& cat, CatalogChecking& checking)
{
    const int n = list.RowCount();
    int added = 0;
    if (!checking.ListExhausted && checking.NextListRow >= 0 && checking.NextListRow < n) {
        const int row = checking.NextListRow++;
        const int k = list.RowOrder[row];
        const FileListEntry& fe = list.FileList[k];
        // A row already handed over (the list sorted again meanwhile) is not added twice.
        if ((!checking.selectionOnly || fe.selected != 0) && fe.catalogPosition == 0) {
            int count = int(cat.CatalogList.size());
            added = AddCatalogEntry(app, list, cat, row, k, count);
            for (int i = count - added; i < count; ++i) {
                cat.CatalogList[i].chosen = -1;
                cat.DisplayOrder << i;
            }
            cat.EntryCount = int(cat.DisplayOrder.size());
        }
    }
    if (checking.NextListRow >= n)
        checking.ListExhausted = true;
    return added;
}

void RelinkCatalogRows(FileListState& list, CatalogListState& cat)
{
    QHash<QString, int> rowOf;
    for (int r = 0; r < list.RowCount(); ++r)
        rowOf.insert(list.FileList[list.RowOrder[r]].name, r);
    for (CatalogEntry& e : cat.CatalogList) {
        const QString disk = !e.archiveName.isEmpty() ? e.archiveName : !e.formerName.isEmpty() ? e.formerName : e.name;
        const int r = rowOf.value(disk, -1);
        e.listRow = r; // -1: its row is gone
        if (r < 0)
            continue;
        FileListEntry& fe = list.FileList[list.RowOrder[r]];
        if (fe.catalogPosition == 0)
            fe.catalogPosition = e.position;
    }
}

static int buildCatalogList(AppContext& app, FileListState& list, CatalogListState& cat, ListProgressHost* progress)
{
    const bool shown = progress && !app.settings.select.NOCHKView;
    if (shown)
        progress->ShowProgress(QStringLiteral("画像ファイルを検索中...."), true);
    const int n = list.RowCount();
    list.CatalogAllFiles = list.SelectedCount == 0 || list.SelectedCount == list.FileCount();
    cat.CatalogList.clear();
    cat.CatalogSortKey = 0;
    cat.CatalogSortOrder = 1;
    int count = 0;
    for (int j = 0; j < n; ++j) {
        const int k = list.RowOrder[j];
        const FileListEntry& fe = list.FileList[k];
        if (fe.selected != 0 || list.CatalogAllFiles)
            AddCatalogEntry(app, list, cat, j, k, count);
        if (shown)
            progress->StepProgress(int((j + 1) * 100LL / n), fe.name);
    }
    list.PictureCount = count;
    if (shown)
        progress->CloseProgress();
    if (count == 0) {
        app.ops.CancelMark = true;
        return 0;
    }
    RebuildDisplayOrder(cat, list.CatalogAllFiles);
    return count;
}

void UpdateCatalogChoice(FileListState& list, CatalogListState& cat)
{
    // Matched by catalog position rather than by walking both lists side by side, so a list
    // sorted again since the hand-over still finds its entries, and the walk always ends.
    QHash<int, int> selectedAt;
    for (const FileListEntry& fe : list.FileList)
        if (fe.catalogPosition > 0)
            selectedAt.insert(fe.catalogPosition, fe.selected);
    for (CatalogEntry& e : cat.CatalogList) {
        if (list.SelectedCount == 0)
            e.chosen = -1;
        else
            e.chosen = selectedAt.value(e.position, 0);
    }
    RebuildDisplayOrder(cat, false);
}

static PrepareResult prepareCatalog(AppContext& app, FileListState& list, CatalogListState& cat, ListProgressHost* progress)
{
    PrepareResult r;
    SelectOptions& so = app.settings.select;
    if (so.SaveStamp) {
        r.asked = true;
        const Answer a = app.prompter.Ask(QStringLiteral("JPEGの縮小を保持するにチェックがあります。\r\n"
                                                         "チェックがあると表示速度が遅くなります。\r\n"
                                                         "チェックを無視しますか？"),
            Buttons::YesNoCancel, Icon::Exclamation, QString());
        if (a != Answer::Yes && a != Answer::No)
            return r;
        cat.SavedSaveStamp = so.SaveStamp;
        cat.SaveStampKept = true;
        if (a == Answer::Yes)
            so.SaveStamp = false;
    }
    int made = 0;
    if (list.CatalogAllFiles) {
        UpdateCatalogChoice(list, cat);
        made = int(cat.CatalogList.size());
    } else {
        made = buildCatalogList(app, list, cat, progress);
        r.cancelled = app.ops.CancelMark;
    }
    r.panel4 = QString::number(list.RowCount()) + QLatin1Char('(') + QString::number(made) + QLatin1Char(')');
    return r;
}

int BuildCatalogList(AppContext& app, MainList& rows, ListProgressHost* progress)
{
    return buildCatalogList(app, rows.State(), rows.Catalog(), progress);
}

int BuildCatalogList(AppContext& app, ListProgressHost* progress)
{
    return buildCatalogList(app, app.browser.list, app.browser.catalog, progress);
}

PrepareResult PrepareCatalog(AppContext& app, MainList& rows, ListProgressHost* progress)
{
    return prepareCatalog(app, rows.State(), rows.Catalog(), progress);
}

PrepareResult PrepareCatalog(AppContext& app, ListProgressHost* progress)
{
    return prepareCatalog(app, app.browser.list, app.browser.catalog, progress);
}

} // namespace nubo
