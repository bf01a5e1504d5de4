/*
 * Wires the desktop program together at start-up: it sets the icon themes, builds the main list
 * and the main window, and hands the window, the image windows, the album editors, the catalog,
 * the archive session and the icon list each other's operations as callbacks. Most hooks are
 * lambdas holding the AppContext by reference and raw pointers to objects parented to the main
 * window, so they live as long as it does. app.core.StartingUp stays true for the whole build and
 * is cleared only after the window is shown and the cache check has run.
 */
#include "app/application.h"

#include "album/ui/albumprintdlg.h"

#include "album/ui/albumimportui.h"
#include "album/ui/albumopen.h"
#include "archive/ui/lhasession.h"
#include "archive/workextract.h"
#include "browser/mainlist.h"
#include "browser/ui/drvview.h"
#include "catalog/ui/catalogoptionsdlg.h"
#include "catalog/ui/conditiondlg.h"
#include "catalog/ui/catalogopen.h"
#include "catalog/ui/picview.h"
#include "core/appcontext.h"
#include "core/startup.h"
#include "core/paths.h"
#include "core/filenames.h"
#include "core/prompter.h"
#include "imageview/ui/imagewindows.h"
#include "imaging/fileinfo.h"
#include "tools/conversion.h"
#include "tools/iconreader.h"
#include "tools/ui/iconlist.h"
#include "tools/ui/outform.h"
#include "settings/envsettings.h"
#include "weblist/ui/webliststart.h"
#include "fileops/thumbnails.h"

#include <QAction>
#include <QDir>
#include <QIcon>
#include <QPointer>
#include <QLabel>

namespace nubo {

std::unique_ptr<DrvView> StartApplication(AppContext& app)
{
    app.core.StartingUp = true;
    // Toolbar and drive icons come from the desktop's theme, else from the installed fallback.
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("breeze"));
    // A bare window manager names no theme at all, and then no themed icon is looked up.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("breeze"));
    // The one owner of the main list, shared by the main window, the file commands and the
    // windows that select in the list; it lives as long as the main window.
    auto* rows = new MainList(app.browser);
    // The list is made before the window because the window takes it by reference; parenting it to
    // the window afterwards ties its lifetime to the window's.
    auto main = std::make_unique<DrvView>(app, *rows);
    rows->setParent(main.get());
    DrvView* window = main.get();
    auto* images = new ImageWindows(app, window); // owned by the main window
    images->SetListRebuild([window] { window->BuildFileList(); });
    // number is the row index to search from. Example: five rows with only row 3 selected, number
    // 1 skips rows 1 and 2 as unselected and returns row 3's path; with nothing selected it
    // returns row 1 unless its extension part is lzh. Past the last row the result is empty.
    images->SetNextOf([&app](int number) {
        // The next row the view sequence will show: a selected one when any is selected.
        const FileListState& list = app.browser.list;
        bool anySelected = false;
        // This pass only decides whether any row is selected, and stops at the first one found.
        for (int r = 0; r < list.RowCount() && !anySelected; ++r)
            anySelected = list.EntryOfRow(r)->selected != 0;
        for (int r = number; r < list.RowCount(); ++r) {
            const FileListEntry* e = list.EntryOfRow(r);
            if ((anySelected && e->selected == 0) || ExtensionPart(e->name) == QLatin1String("lzh"))
                continue;
            return JoinPath(list.ListFolder, e->name);
        }
        return QString();
    });
    main->SetImageWindowOpener([images](const QString& path, const QString& label, int number, bool modal) {
        return images->ShowImageWindow(path, label, number, modal);
    });
    main->Load();
    main->SetConversionOpener([&app, window, images](const QString& folder, const QStringList& names,
                                  const QList<bool>& selected) {
        const QStringList list = BuildConversionList(folder, names, selected,
            [&app](const QString& path) { return IsPictureFile(path, app.settings.select.LHADisp); });
        // With no picture among the chosen names no conversion window opens and the opener reports
        // false.
        if (list.isEmpty())
            return false;
        OutForm form(app, list, window);
        form.openImageWindow = [images](const QString& path) {
            images->Open(path, QStringLiteral("実サイズ画像 [") + DisplayName(path) + QStringLiteral("]"), true);
        };
        // exec runs the conversion window modally, so the form on this stack frame outlives its
        // use.
        form.exec();
        return true;
    });
    // Archive members are loaded through the work folder, each load under a name of its own.
    app.imaging.WorkExtract = [&app](const QString& archive, const QString& member, QString* extracted) {
        return lha::WorkExtract(app.settings.env.WorkDir, archive, member, extracted);
    };
    CatalogArchiveHooks members;
    // members.extract copies the function set just above, so the work-folder hook has to be
    // assigned first; a later assignment would leave this copy empty.
    members.extract = app.imaging.WorkExtract;
    members.remove = [](const QString& archive, const QString& member) { return lha::DeleteMember(archive, member); };
    members.rename = [](const QString& archive, const QString& member, const QString& newName) {
        return lha::RenameMember(archive, member, newName);
    };
    // The one album editor, opened from the main window and from the catalog.
    auto* albums = new AlbumEditors(app, window);
    // The catalog window, once ConnectCatalog below has made its opener.
    auto catalog = std::make_shared<std::function<PicView*()>>();
    // Runs for an editor to give it its print, picture, catalog and import hooks; the print hook
    // keeps the editor's address, so it is only usable while that editor exists.
    albums->configure = [&app, window, images, catalog](Print1& editor) {
        editor.printCommand = [&app, e = &editor](const QString& command) { RunAlbumPrintCommand(app, *e, command); };
        editor.showPicture = [images](const QString& path, const QString& caption) { images->Open(path, caption, true); };
        editor.showCatalog = [window] {
            // The catalog is shown by triggering the main window's own menu action, found by
            // object name; without that action nothing happens.
            if (QAction* list = window->findChild<QAction*>(QStringLiteral("mnuFList")))
                list->trigger();
        };
        AlbumImportHooks hooks;
        // The page is read afresh on each call; before ConnectCatalog has filled catalog, or when
        // the opener gives no window, it is empty.
        auto page = [&app, catalog] {
            QList<album::ImportRecord> records;
            PicView* v = *catalog ? (*catalog)() : nullptr;
            if (!v)
                return records;
            CatalogModel& s = v->Model();
            const QList<CatalogEntry>& list = app.browser.catalog.CatalogList;
            // Cells count from 1 and stop at FilledCells or the number of cells, whichever is
            // smaller; a cell whose entry lies outside the catalog list is skipped. Example: three
            // filled cells with entries 4, -1 and 7 over a list of 6 give one record, for entry 4.
            for (int cell = 1; cell <= s.FilledCells && cell <= s.cells.size(); ++cell) {
                const int k = s.cells[cell - 1].entry;
                if (k < 0 || k >= list.size())
                    continue;
                const CatalogEntry& e = list[k];
                records.append({ e.name, e.width, e.height, QString(), e.archiveName });
            }
            return records;
        };
        hooks.catalogPage = page;
        // The whole page is built only to test it for emptiness.
        hooks.catalogHasPictures = [page] { return !page().isEmpty(); };
        hooks.catalogFolder = [&app] { return app.browser.list.CurrentFolder; };
        ConnectAlbumImport(app, editor, std::move(hooks));
    };
    ConnectAlbum(*albums, *main);
    *catalog = ConnectCatalog(
        app, *main,
        [&app, images](const QString& path, int entry, const PicView::PictureStepper& step) {
            // A member is opened from its work copy; the caption names the archive and the member.
            const QList<CatalogEntry>& list = app.browser.catalog.CatalogList;
            // Example: entry 5 reads list[4]; an entry of 0 or one past the list falls through to
            // the ordinary display below.
            const int k = entry - 1; // the catalog counts its entries from 1
            // Only an entry with an archive name gets the member caption, shown non-modally and
            // without the stepper.
            if (k >= 0 && k < list.size() && !list[k].archiveName.isEmpty()) {
                const CatalogEntry& e = list[k];
                images->Open(path,
                    QStringLiteral("実サイズ画像（No.") + QString::number(entry) + QLatin1Char(':')
                        + DisplayName(JoinPath(app.browser.list.CurrentFolder, e.archiveName)) + QLatin1Char('(')
                        + DisplayName(e.name) + QStringLiteral("))"),
                    false);
                return;
            }
            images->ImageDisplay(path, entry, false, QString(), step);
        },
        members, albums->CatalogHooks());
    main->RestoreToolbar();
    {
        DrvView* w = main.get();
        // The session reads the folder, the current row and the selected names through the window
        // and asks it to rebuild the list after a change.
        auto* archives = new ArchiveSession(app, w,
            { [w] { return w->ListFolder(); }, [w] { return w->CurrentRowName(); },
                [w] {
                    QStringList names;
                    const QStringList rows = w->RowNames();
                    const QList<bool> sel = w->RowSelection();
                    // Names and selection flags are paired only up to the shorter of the two
                    // lists.
                    for (int i = 0; i < rows.size() && i < sel.size(); ++i)
                        if (sel[i])
                            names << rows[i];
                    return names;
                },
                [w] { w->RebuildList(); } });
        main->SetArchiveOpeners({ [archives] { archives->OpenUtility(); }, [archives] { archives->Unpack(); },
            [archives] { archives->Pack(); } });
    }
    {
        // One icon list window at a time, made when a program file with icons is first listed.
        auto icons = std::make_shared<QPointer<iconlist>>();
        window->SetIconListHooks({ [&app, window, icons](const QString& folder, const QString& name) {
                                      IconFile f;
                                      // A file that does not load is reported with its error and
                                      // the hook returns false; one that loads but holds no icons
                                      // returns false with no message.
                                      if (!f.Load(JoinPath(folder, name))) {
                                          app.prompter.Message(DisplayName(name) + QStringLiteral("\r\n") + f.Error(),
                                              QString(), Icon::Exclamation);
                                          return false;
                                      }
                                      if (f.Count() == 0)
                                          return false;
                                      // The QPointer clears itself once the closed window deletes
                                      // itself, so the next listing creates a fresh window.
                                      if (!*icons) {
                                          *icons = new iconlist(app, window);
                                          (*icons)->setAttribute(Qt::WA_DeleteOnClose);
                                      }
                                      (*icons)->show();
                                      (*icons)->raise();
                                      (*icons)->Display(folder, name);
                                      return true;
                                  },
            [icons](const QString& folder, const QString& name) {
                // The second hook only follows a listing change while the window is open; it never
                // creates one.
                if (*icons && (*icons)->isVisible())
                    (*icons)->Display(folder, name);
            } });
    }
    LoadExtensionAliases(app.ini, app.types);
    window->SetMenuCommand(QStringLiteral("mnuSBMP"), [&app, window] { RunListConditionSelection(app, *window); });
    window->SetMenuCommand(QStringLiteral("mnuOList"), [&app, window] {
        QStringList selected;
        const QList<bool> rows = window->RowSelection();
        const QStringList names = window->RowNames();
        // Selected rows become full paths joined onto the list folder, paired up to the shorter
        // list.
        for (int i = 0; i < rows.size() && i < names.size(); ++i)
            if (rows[i])
                selected << QDir(window->ListFolder()).filePath(names[i]);
        ShowCatalogOptions(app, selected, window);
    });
    window->SetMenuCommand(QStringLiteral("mnuFBrowser"), [&app, window] {
        const int pictures = OpenWebListWindow(app, window->ListFolder(), window->RowNames(), window->RowSelection(),
            app.browser.list.FolderHasPictures, window);
        // Panel 4 then shows the row count with the picture count in parentheses, e.g. "12(5)" for
        // 12 rows and 5 pictures; a negative count leaves the panel as it was.
        if (pictures >= 0)
            window->Panel(4)->setText(
                QString::number(window->RowNames().size()) + QLatin1Char('(') + QString::number(pictures) + QLatin1Char(')'));
    });
    TraceMessage(app, QStringLiteral("メイン画面を表示します"));
    main->show();
    main->PressViewButton();
    CacheSizeCheck(app, 0);
    app.core.StartingUp = false;
    return main;
}

} // namespace nubo
