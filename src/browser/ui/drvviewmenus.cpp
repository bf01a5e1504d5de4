// The main window's menus and toolbar.
#include "search/ui/attrdlg.h"
#include "settings/ui/envdlg.h"
#include "browser/ui/drvview.h"
#include "core/ui/help.h"

#include "browser/catalogbuild.h"
#include "browser/filelist.h"
#include "browser/filelistmodel.h"
#include "browser/mainlist.h"
#include "browser/ui/drivebarwidget.h"
#include "browser/ui/listprogress.h"
#include "browser/ui/mainactions.h"
#include "browser/mask.h"
#include "browser/ui/maskdlg.h"
#include "browser/ui/toolbarcustomize.h"
#include "core/about.h"
#include "core/ui/aboutdlg.h"
#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "core/startup.h"
#include "imaging/fileinfo.h"
#include "imaging/formatnames.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>

#include <unistd.h>

namespace nubo {

// ---- menus and toolbar ------------------------------------------------------------------

void DrvView::buildMenus()
{
    using A = MainAction;
    // Every act(), Button() and MenuOf() call depends on this object, so buildMenus must run
    // before buildToolbar and applyToolbar.
    actions_ = new MainActions(menuBar(), this);
    // The first menu re-reads the button states every time it opens.
    connect(actions_->Menu(0), &QMenu::aboutToShow, this, &DrvView::mirrorMenus);
    connect(actions_->Menu(1), &QMenu::aboutToShow, this, [this] {
        const bool rows = rows_.RowCount() > 0;
        // Select and release are offered only when the list has rows.
        act(A::VSelect)->setEnabled(rows);
        act(A::VRelease)->setEnabled(rows);
    });
    // Each action's triggered signal runs its slot with this window as the connection's context.
    const auto on = [this](A a, auto slot) { connect(act(a), &QAction::triggered, this, slot); };
    on(A::Quit, [this] { close(); });
    on(A::HAbout, [this] {
        About box(app_, this);
        box.RunModal();
    });
    on(A::FList, [this] { listCommand(); });
    on(A::FAttr, [this] {
        AttrDlg dlg(app_, rows_.State().ListFolder, CurrentRowName(), this);
        dlg.RunModal();
    });
    on(A::FEnv, [this] {
        EnvDlg dlg(app_, this);
        dlg.RunModal();
    });
    on(A::FView, [this] { viewCommand(); });
    on(A::FSort, [this] { sortDialog()->OpenSortDialog(0); });
    // The mask dialog is modeless and kept. Show, raise and activate bring the existing one
    // forward.
    on(A::Mask, [this] {
        MaskDlg* d = maskDialog();
        d->show();
        d->raise();
        d->activateWindow();
    });
    on(A::VList, [this] { SetView(0); });
    on(A::VDetail, [this] { SetView(1); });
    on(A::VLately, [this] {
        BuildFileList();
        UpdateToolbar();
    });
    on(A::VSelect, [this] { SelectAllRows(); });
    on(A::VRelease, [this] { ReleaseAllRows(); });
    on(A::VPicCount, [this] { SelectPictureRows(); });
    // The checked state is stored in the settings, and the window is laid out again for the space
    // the toolbar takes or frees.
    on(A::VToolBar, [this](bool checked) {
        app_.settings.picView.ToolBar = checked;
        toolbar_->setVisible(checked);
        relayout();
    });
    on(A::OToolBarUpdate, [this] {
        // The order in force before customizing is saved first. The dialog's result is not saved
        // until OToolBarSave, so OToolBarRestore brings back the earlier order.
        SaveToolbarLayout(app_.ini, QStringLiteral("NuboToolbar1"), toolbarOrder_);
        customizeToolbar();
    });
    on(A::OToolBarRestore, [this] { RestoreToolbar(); });
    on(A::OToolBarSave, [this] { SaveToolbarLayout(app_.ini, QStringLiteral("NuboToolbar1"), toolbarOrder_); });
    on(A::HContents, [this] { openHelp(helppage::kContents); });
    on(A::HKeyWord, [this] { openHelp(helppage::kKeyword); });
    on(A::HHelp, [this] { openHelp(helppage::kHelp); });
    on(A::FDelete, [this] { commands_->DeleteCommand(); });
    on(A::FCopy, [this] { commands_->CopyCommand(); });
    on(A::FMove, [this] { commands_->MoveCommand(); });
    on(A::FRename, [this] { commands_->RenameCommand(); });
    on(A::FMake, [this] { commands_->MakeFolderCommand(); });
    on(A::SFile, [this] { commands_->OpenSearchDlg(); });
    on(A::FMelt, [this] {
        if (archiveOpeners_.unpack)
            archiveOpeners_.unpack();
    });
    on(A::FFreeze, [this] {
        if (archiveOpeners_.pack)
            archiveOpeners_.pack();
    });
    on(A::FConv, [this] {
        // The list is rebuilt only when the conversion opener returns true.
        if (conversionOpener_ && conversionOpener_(rows_.State().ListFolder, RowNames(), RowSelection()))
            BuildFileList();
    });

    // Commands of windows still to come: present, named, and disabled until they arrive.
    for (A a : { A::FMelt, A::FFreeze, A::FPrint, A::FAlbum, A::FBrowser, A::SBMP, A::OList })
        act(a)->setEnabled(false);
}

void DrvView::buildToolbar()
{
    actions_->MakeButtons(MainToolbarKeys());
    for (const QString& key : MainToolbarKeys()) {
        QAction* a = actions_->Button(key);
        QAction* menu = actions_->MenuOf(key);
        // Flist and Detail switch the view themselves; every other button triggers its menu
        // action, so button and menu share one handler. A button with no menu action does nothing.
        if (key == QLatin1String("Flist") || key == QLatin1String("Detail"))
            a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, key, menu] {
            if (key == QLatin1String("Flist"))
                SetView(0);
            else if (key == QLatin1String("Detail"))
                SetView(1);
            else if (menu)
                menu->trigger();
        });
        toolbar_->addAction(a);
    }
    // The order starts as the default key order, which customizeToolbar and RestoreToolbar later
    // replace.
    toolbarOrder_ = MainToolbarKeys();
    applyToolbar();
}

bool DrvView::available(const QString& key) const
{
    if (key == QLatin1String("List"))
        return bool(catalogOpener_);
    if (key == QLatin1String("View"))
        return bool(imageOpener_);
    if (key == QLatin1String("Melt") || key == QLatin1String("Freeze"))
        return bool(archiveOpeners_.unpack);
    if (key == QLatin1String("Conv"))
        return bool(conversionOpener_);
    // A button whose menu action was wired through SetMenuCommand counts as available.
    if (const QAction* menu = actions_->MenuOf(key); menu && wiredMenus_.contains(menu->objectName()))
        return true;
    // These keys count as available whether or not any opener is installed.
    static const QStringList ready = { "Delete", "Copy", "Move", "Rename", "Make", "Sort", "Flist", "Detail", "Lately",
        "Select", "Release", "Find" };
    return ready.contains(key);
}

bool DrvView::ButtonMixed(const QString& key) const
{
    const QAction* a = actions_->Button(key);
    // This reads the "mixed" property applyToolbar sets. An unknown key gives false.
    return a && a->property("mixed").toBool();
}

void DrvView::applyToolbar()
{
    for (const QString& key : MainToolbarKeys()) {
        QAction* a = actions_->Button(key);
        // The first key without a button ends the whole call, skipping the checked states and
        // mirrorMenus.
        if (!a)
            return;
        // A button is on only when both the toolbar state and available() allow it, and "mixed"
        // holds the opposite.
        const bool on = toolbarState_.Enabled(key) && available(key);
        a->setEnabled(on);
        a->setProperty("mixed", !on);
    }
    // Only the key named in pressed is checked, so at most one of the two view buttons shows as
    // down.
    actions_->Button(QStringLiteral("Flist"))->setChecked(toolbarState_.pressed == QLatin1String("Flist"));
    actions_->Button(QStringLiteral("Detail"))->setChecked(toolbarState_.pressed == QLatin1String("Detail"));
    // The file menu is brought in line after every change to the buttons.
    mirrorMenus();
}

void DrvView::mirrorMenus()
{
    // The file menu offers a command exactly when its toolbar button does.
    for (const char* key : { "List", "View", "Delete", "Copy", "Move", "Rename", "Melt", "Freeze", "Conv", "Print" }) {
        // The first key without a button stops the mirroring for the keys after it.
        const QAction* button = actions_->Button(QLatin1String(key));
        if (!button)
            return;
        actions_->MenuOf(QLatin1String(key))->setEnabled(button->isEnabled());
    }
}

ListFacts DrvView::facts() const
{
    const FileListState& list = rows_.State();
    ListFacts f;
    f.rows = list.RowCount();
    f.selected = list.SelectedCount;
    // treeBelowRoot is false both for an empty tree path and for a drive root.
    f.treeBelowRoot = !treePath_.isEmpty() && !IsDriveRoot(treePath_, drives_);
    const int row = currentRow();
    f.hasCurrentRow = row >= 0;
    if (const FileListEntry* e = list.EntryOfRow(row))
        f.currentExt = ExtensionPart(e->name);
    f.folderHasPictures = list.FolderHasPictures;
    f.maskAdmitsPictures = rows_.Mask().MaskAdmitsPictures;
    f.drvListID = app_.settings.picView.DrvListID;
    // The scan runs only when something is selected and stops at the first selected picture.
    if (list.SelectedCount > 0) {
        for (const FileListEntry& e : list.FileList) {
            if (e.selected != 0 && IsPictureFile(JoinPath(list.ListFolder, e.name), app_.settings.select.LHADisp)) {
                f.anySelectedPicture = true;
                break;
            }
        }
    }
    return f;
}

void DrvView::UpdateToolbar()
{
    UpdateToolbarState(toolbarState_, facts(), rows_.State().SelectionChanged);
    applyToolbar();
}

void DrvView::RestoreToolbar()
{
    // When no saved layout is returned, the order and the toolbar stay as they are, but the state
    // is still refreshed.
    if (const auto order = RestoreToolbarLayout(app_.ini, QStringLiteral("NuboToolbar1"), MainToolbarKeys())) {
        toolbarOrder_ = *order;
        toolbar_->clear();
        for (const QString& k : toolbarOrder_)
            toolbar_->addAction(actions_->Button(k));
    }
    UpdateToolbar();
}

void DrvView::customizeToolbar()
{
    ToolbarCustomizeDlg dlg(MainToolbarKeys(), toolbarOrder_, this);
    for (const QString& k : MainToolbarKeys())
        dlg.SetIcon(k, actions_->Button(k)->icon(), actions_->Button(k)->statusTip());
    // Cancelling leaves the current order and the toolbar untouched.
    if (dlg.RunModal() != QDialog::Accepted)
        return;
    toolbarOrder_ = dlg.Order();
    toolbar_->clear();
    for (const QString& k : toolbarOrder_)
        toolbar_->addAction(actions_->Button(k));
    relayout();
}

void DrvView::PressViewButton()
{
    // Any nonzero DrvListID selects view 1; zero selects view 0.
    SetView(app_.settings.picView.DrvListID != 0 ? 1 : 0);
}

} // namespace nubo
