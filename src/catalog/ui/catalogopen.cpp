/*
 * Wires the main window's catalog command to a single catalog window that is built on first use
 * and reused while it lives. The opener, the close handler, the sort forwarder and the returned
 * getter all capture one shared QPointer slot. So they all see the same window, and each sees null
 * once that window has closed or been deleted. A new window gets hooks into the main list: folder
 * checks, row selection, list rebuilds, sorting and picture resizing.
 */
#include "catalog/ui/catalogopen.h"

#include "browser/catalogbuild.h"
#include "browser/mainlist.h"
#include "browser/ui/drvview.h"
#include "browser/ui/maskdlg.h"
#include "catalog/ui/picview.h"
#include "core/appcontext.h"
#include "fileops/safecopy.h"
#include "imageview/ui/resizedlg.h"

#include <QPointer>

#include <memory>

namespace nubo {

std::function<PicView*()> ConnectCatalog(AppContext& app, DrvView& main, decltype(PicView::openImage) openImage,
    CatalogArchiveHooks archiveHooks, CatalogAlbumHooks albumHooks)
{
    // Shared rather than copied, so the getter returned below and every lambda read the slot that
    // the opener writes; the QPointer clears itself when the window is deleted.
    auto window = std::make_shared<QPointer<PicView>>();
    main.SetCatalogOpener([&app, &main, window, openImage, archiveHooks, albumHooks](bool showOnly) {
        PicView* v = *window;
        // With showOnly the opener only brings an existing window forward, and reports false when
        // there is none instead of creating one.
        if (showOnly) {
            if (!v)
                return false;
            if (v->isMinimized())
                v->showNormal();
            v->show();
            v->raise();
            v->activateWindow();
            return true;
        }
        if (!v) {
            v = new PicView(app);
            v->setAttribute(Qt::WA_DeleteOnClose);
            // A closed catalog is never shown again, even before it is deleted: the next
            // opening makes a new one.
            QObject::connect(v, &PicView::Closed, v, [window, v] {
                // Compared with v so that closing this window cannot clear the slot once it holds
                // another window.
                if (*window == v)
                    *window = nullptr;
            });
            v->setWindowIcon(main.windowIcon());
            *window = v;
            v->openImage = openImage;
            v->archiveHooks = archiveHooks;
            v->albumHooks = albumHooks;
            v->albumOpen = albumHooks.open;
            v->addToAlbum = albumHooks.add;
            FileListState& list = app.browser.list;
            v->showsMainFolder = [&list] {
                // True while the main list still lists the folder it was built for and has not
                // been rebuilt since the catalog's list was; rebuildCatalogList clears
                // ListRebuilt.
                return !list.ListRebuilt && list.ListFolder == list.CurrentFolder;
            };
            v->mainListSync = [&main, &list](int row, bool selected) {
                // The catalog's own choice is no reason to build its list again.
                const bool changed = list.SelectionChanged;
                main.SetRowSelected(row, selected);
                list.SelectionChanged = changed;
            };
            v->rebuildMainList = [&main] { main.RebuildList(); };
            QObject::connect(&main.Rows(), &MainList::FolderListed, v, &PicView::MainListRebuilt);
            v->sortDialog = [&main](bool open) {
                SortDlg* dlg = main.sortDialog();
                if (open)
                    dlg->OpenSortDialog(1);
                else if (dlg->Target() == 1)
                    dlg->hide(); // the main list's sorting is not the catalog's to end
            };
            // Registered again for each new window, but the lambda reads the slot at call time, so
            // sorting reaches whichever window is open and does nothing when none is.
            main.SetCatalogSorter([window](int key, int order) {
                if (PicView* shown = *window)
                    shown->SortCatalog(key, order);
            });
            v->resizePicture = [&app, &main, v](const QString& folder, const QString& fileName,
                                   std::function<void(QSize, int)> saved) {
                // A copy saved into the listed folder shows in the main list at once.
                ResizeHooks hooks { std::move(saved), [&main] { main.RebuildList(); }, [v](const QString& path) {
                                       v->ShowNote(OldVersionTrashedNote(path));
                                   } };
                ResizeDlg dlg(app, folder, fileName, hooks, v);
                dlg.exec();
            };
            v->openImage = openImage;
            v->rebuildCatalogList = [&app] {
                BuildCatalogList(app, nullptr);
                app.browser.list.ListRebuilt = false; // both lists agree again
            };
        }
        // The argument is true only when the main window is neither minimised, maximised nor full
        // screen.
        v->OpenCatalog(main.windowState() == Qt::WindowNoState);
        return true;
    });
    return [window]() -> PicView* { return *window; };
}

} // namespace nubo
