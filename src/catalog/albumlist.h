#pragma once
// The catalog's album list: the pictures an album file names, shown as the catalog's pages.
// The catalog reads albums through a hook the program sets (the album subsystem sits above it).
#include <QString>
#include <QStringList>

#include <functional>

namespace nubo {

class AppContext;

// The pictures of an album: each one's folder (empty: the album folder setting) and file name.
struct AlbumPictureList {
    QStringList folders, names;
};

// Hooks to the album editor, set by the program; unset ones leave their commands doing nothing.
struct CatalogAlbumHooks {
    std::function<AlbumPictureList(const QString& albumPath)> pictures; // reads an album's list
    std::function<bool()> open; // the album editor is open
    std::function<void(const QString& path)> add; // adds a picture to the open editor
    // Opens the album editor in its album role with the given pictures (or only shows it).
    std::function<void(const QStringList& paths)> create;
    // Opens the album editor in its print role with the pictures in the print commands' grid
    // (or only shows it when it is open).
    std::function<void(const QStringList& paths)> print;
    // The list-print options changed the paper: an open editor's sheet takes it.
};

// Makes the catalog list from an album's pictures: all of them in the first picture's folder
// (the album folder setting when that is empty or no folder), in the album's order. Returns
// that folder; the catalog list, its display order and the current folder are replaced.
QString BuildAlbumCatalogList(AppContext& app, const AlbumPictureList& pictures);

} // namespace nubo
