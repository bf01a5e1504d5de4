#pragma once
// The one album editor of the program and the commands that open it: the main window's album
// command and double-click, the catalog's album command and album list.
#include "album/ui/print1.h"
#include "catalog/albumlist.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace nubo {

class AppContext;
class DrvView;

class AlbumEditors : public QObject {
    Q_OBJECT
public:
    AlbumEditors(AppContext& app, QWidget* owner);

    Print1* Editor() const { return editor_; }
    bool IsOpen() const { return editor_ != nullptr; }
    // The editor in a role: an open one only comes to the front (and keeps its role).
    Print1* Open(Print1::Role role);
    // A picture for the open editor, at the picture frame; false when no editor is open.
    bool Add(const QString& path);
    // The album role with pictures placed at the picture frame (the album commands).
    void OpenAlbum(const QStringList& paths);
    // The print role with pictures placed in the print commands' grid.
    void OpenPrint(const QStringList& paths);

    // Called for every new editor before it is shown: printing and picture import connect here.
    std::function<void(Print1& editor)> configure;
    // What the catalog asks of the album editor.
    CatalogAlbumHooks CatalogHooks();

private:
    AppContext& app_;
    QWidget* owner_;
    QPointer<Print1> editor_;
};

// The main window's album command and double-click go to the editors.
void ConnectAlbum(AlbumEditors& editors, DrvView& main);

} // namespace nubo
