#pragma once
#include "core/liststate.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace nubo {

class AppContext;

// The progress window of list building, as the engines see it.
class ListProgressHost {
public:
    virtual ~ListProgressHost() = default;
    // Shows the window with a caption and the bar at 0; showLabel shows the file name label.
    virtual void ShowProgress(const QString& caption, bool showLabel) = 0;
    // Moves the bar (0 to 100) and sets the label; lets pending window events through.
    virtual void StepProgress(int percent, const QString& label) = 0;
    virtual void CloseProgress() = 0;
};

// The date text of the lists: sorts chronologically as text.
constexpr const char* kListDateFormat = "yyyy/MM/dd HH:mm";

// Names of the plain files of a folder in listing order: never folders; names starting with
// "." only when attributes has 2; files marked system only when it has 4. Reads the folder
// alone (no per-file query) unless an entry's type is unknown or a link, or the folder came
// from a Windows share (system marks are then read per file).
QStringList ReadFolderNames(const QString& folder, int listAttributes, int* error = nullptr);

// Extension, date text, size and attributes of one file.
// False when the file is not there (its facts then read empty).
bool FillEntryDetails(FileListEntry& e, const QString& folder);
// Attribute bits of a file: 1 read-only, 2 hidden, 4 system, 32 archive.
int FileAttributes(const QString& path);
// Whether files of a folder can carry system marks worth a query per file.
bool FolderMayHoldSystemMarks(const QString& folder);

// Lists a folder into the state through the mask (steps of a rebuild that need no window):
// resets the list, reads details when `details`, shows progress above the threshold (never
// while starting up), then sorts by name.
void BuildFileListEntries(FileListState& list, const MaskState& mask, const QString& folder, bool details,
    int progressThreshold, bool startingUp, ListProgressHost* progress);

// The row texts: " name" for the list view; " name(42) TAB date TAB size" for the detail view.
QString ListRowText(const FileListEntry& e);
QString DetailRowText(const FileListEntry& e);

// Quicksort (Hoare) of array[low..high] by the substring (start is 1-based, length characters),
// order 1 ascending, 2 descending; binary comparison.
void SortStrings(QStringList& array, int start, int length, int low, int high, int order);

// Width of the index prefix of sort keys: four digits, more when the list needs them.
int SortIndexWidth(int count);
// The fixed-width text of a sort key (1 name, 2 extension, 3 size, 4 date) that makes entries
// sort as text; *width receives its width, 0 for any other key (no field: the list's order).
QString SortKeyField(int key, const QString& name, const QString& extension, std::int64_t size,
    const QString& dateText, int* width);

// Sorts the rows by name (first 50 characters).
void FileNameSort(FileListState& list);
// Loads the details of every entry once.
void LoadListDetails(FileListState& list);
// Sorts the rows by key 1 name, 2 extension, 3 size, 4 date; order 1 ascending, 2 descending.
void SortMainList(FileListState& list, int key, int order);

using PictureTest = std::function<bool(const QString& path)>;

// True when a row is a picture; stops at the first one. bmpExistNoChk answers true unseen.
bool FolderHasPicture(const FileListState& list, const PictureTest& isPicture, bool bmpExistNoChk,
    int progressThreshold, bool startingUp, ListProgressHost* progress);
// Mode 0 pictures other than archives; 1 those plus archives holding a picture
// (archivePictureCount tells how many an archive holds); 2 every accepted row.
int CountListedPictures(const FileListState& list, int mode, const PictureTest& isPicture,
    const std::function<int(const QString&)>& archivePictureCount = {});

} // namespace nubo
