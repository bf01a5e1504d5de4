/*
 * Keeps at most one album editor window and sends the main window's and the catalog's album
 * commands to it. The editor is held in a QPointer, and the window deletes itself on close, so
 * IsOpen turns false afterwards and the next Open builds a fresh editor. OpenAlbum and OpenPrint
 * fill only an editor they create themselves; if one is already open it just comes to the front
 * with its current role, and the given paths are ignored. Add places one picture at the frame
 * position and fails when no editor is open.
 */
#include "album/ui/albumopen.h"

#include "album/albumfile.h"
#include "album/ui/albumprintdlg.h"
#include "browser/ui/drvview.h"
#include "core/appcontext.h"
#include "core/paths.h"

namespace nubo {

AlbumEditors::AlbumEditors(AppContext& app, QWidget* owner)
    : QObject(owner)
    , app_(app)
    , owner_(owner)
{
}

Print1* AlbumEditors::Open(Print1::Role role)
{
    // A new editor gets its role and the configure hook before toolButtonEnable, so the first
    // button states already reflect any print and import commands that configure connects.
    if (!editor_) {
        editor_ = new Print1(app_, owner_);
        editor_->SetRole(role);
        if (configure)
            configure(*editor_);
        editor_->toolButtonEnable();
    }
    // showNormal comes first because show alone leaves a minimized window minimized.
    if (editor_->isMinimized())
        editor_->showNormal();
    editor_->show();
    editor_->raise();
    editor_->activateWindow();
    return editor_;
}

bool AlbumEditors::Add(const QString& path)
{
    if (!editor_)
        return false;
    const QPoint at = editor_->FramePosition();
    editor_->picprintload(path, at.x(), at.y());
    editor_->show();
    editor_->raise();
    return true;
}

void AlbumEditors::OpenAlbum(const QStringList& paths)
{
    // An open editor keeps its role and its pictures; the paths are dropped.
    if (editor_) {
        Open(editor_->CurrentRole());
        return;
    }
    Print1* e = Open(Print1::Role::Album);
    const QPoint at = e->FramePosition();
    for (const QString& p : paths)
        e->picprintload(p, at.x(), at.y());
}

void AlbumEditors::OpenPrint(const QStringList& paths)
{
    if (editor_) {
        Open(editor_->CurrentRole());
        return;
    }
    Open(Print1::Role::Print)->PlaceInGrid(paths);
}

CatalogAlbumHooks AlbumEditors::CatalogHooks()
{
    CatalogAlbumHooks h;
    h.pictures = [](const QString& path) {
        const album::AlbumBmpInfo info = album::FileBmpInfo(path);
        return AlbumPictureList { info.BDir, info.Bfn };
    };
    h.open = [this] { return IsOpen(); };
    h.add = [this](const QString& path) { Add(path); };
    h.create = [this](const QStringList& paths) { OpenAlbum(paths); };
    h.print = [this](const QStringList& paths) { OpenPrint(paths); };
    return h;
}

// The menu lambda keeps a pointer to the view and a reference to editors, so both must outlive the
// registered command.
void ConnectAlbum(AlbumEditors& editors, DrvView& main)
{
    DrvView* w = &main;
    main.SetMenuCommand(QStringLiteral("mnuFAlbum"), [&editors, w] {
        QStringList paths;
        const QStringList names = w->RowNames();
        const QList<bool> selected = w->RowSelection();
        // Names and selection flags are paired by index, and the shorter list bounds the loop;
        // each selected row is joined with the list's current folder.
        for (int i = 0; i < names.size() && i < selected.size(); ++i)
            if (selected[i])
                paths << JoinPath(w->ListFolder(), names[i]);
        editors.OpenAlbum(paths);
    });
    main.SetAlbumAdder([&editors](const QString& path) { return editors.Add(path); });
}

} // namespace nubo
