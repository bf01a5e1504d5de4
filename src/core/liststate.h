#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace nubo {

// One listed file. Entries stay in the order the folder listing returned them; `number` is the
// entry's 1-based running number, its index in FileList is number - 1.
struct FileListEntry {
    int number = 0;
    QString name; // as the file system spells it
    QString extension; // details only
    QString dateText; // "yyyy/MM/dd HH:mm"; details only
    std::int64_t size = 0;
    int attributes = 0; // 1 read-only, 2 hidden, 4 system, 32 archive; details only
    int formatCode = 0; // reported when the row was last clicked
    int selected = 0; // -1 selected, else 0
    int catalogPosition = 0; // 1-based position of its (first) catalog entry
};

// The list of the folder shown in the main window.
struct FileListState {
    QString ListFolder; // ends in "/"
    QList<FileListEntry> FileList;
    QList<int> RowOrder; // row -> index in FileList, in sorted order
    int SelectedCount = 0;
    bool DetailsLoaded = false;
    bool ListRebuilt = false;
    bool SelectionChanged = false;
    bool CatalogPagesFrozen = false;
    bool CatalogAllFiles = false;
    bool FolderHasPictures = false;
    int PictureCount = 0;
    QString CurrentFolder;
    QString CatalogArchive; // the archive whose pictures alone the catalog shows, else empty

    int FileCount() const { return int(FileList.size()); }
    int RowCount() const { return int(RowOrder.size()); }
    // The entry shown in a row, or nullptr.
    FileListEntry* EntryOfRow(int row)
    {
        return row >= 0 && row < RowOrder.size() ? &FileList[RowOrder[row]] : nullptr;
    }
    const FileListEntry* EntryOfRow(int row) const
    {
        return row >= 0 && row < RowOrder.size() ? &FileList[RowOrder[row]] : nullptr;
    }
};

// Which files the main window lists.
struct MaskState {
    int MaskMode = 0; // 0 all files, 1 only MaskExtensions
    QStringList MaskExtensions; // lower case, at most three characters
    bool MaskNoExtension = false;
    bool MaskAdmitsPictures = true;
    int ListAttributes = 0; // 2 hidden files, 4 system files
};

// One picture handed to the catalog.
struct CatalogEntry {
    QString name;
    QString formerName;
    QString archiveName;
    int loadState = 0;
    QString dateText;
    std::int64_t size = 0;
    int attributes = 0;
    int chosen = 0; // -1 chosen at hand-over
    int position = 0; // 1-based; shared by the members of one archive
    int secondaryPosition = 0;
    int listRow = 0; // 0-based main-list row
    int selected = 0;
    int mark1 = 0, mark2 = 0;
    int informationFetched = 0;
    int width = 0, height = 0;
    int bits = 0;
    int conditionValue = 0;
    QString extension;
    int formatCode = 0;
    float scale = 0;
    int stampSaved = 0;
};

// The pictures handed to the catalog and the order it shows them in.
struct CatalogListState {
    QList<CatalogEntry> CatalogList;
    QList<int> DisplayOrder; // indices into CatalogList, any count
    int EntryCount = 0;
    int CatalogSortKey = 0;
    int CatalogSortOrder = 1;
    bool SavedSaveStamp = false; // put back into SaveStamp when the catalog closes
    bool SaveStampKept = false;
};

// Everything the folder browser shares with the other windows.
struct BrowserState {
    FileListState list;
    MaskState mask;
    CatalogListState catalog;
};

} // namespace nubo
