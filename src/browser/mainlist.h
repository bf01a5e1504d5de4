#pragma once
#include "browser/filelist.h"
#include "core/liststate.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>

class QItemSelection;
class QItemSelectionModel;

namespace nubo {

class FileListModel;

// The one owner of the main list: the rows of the folder shown, the model both views show and
// the selection model both views share. The selection model is the truth; each entry's
// `selected` and the selected count follow it, so whoever selects (a view, the keys, the search
// window, the catalog) is seen by all the others.
class MainList : public QObject {
    Q_OBJECT
public:
    // An owner of a list of its own.
    explicit MainList(QObject* parent = nullptr);
    // The owner of the list the other windows read (the program's).
    explicit MainList(BrowserState& shared, QObject* parent = nullptr);
    ~MainList() override;

    const FileListState& State() const { return list_; }
    // For the engines that fill or read entries; rows and selection change only through here.
    FileListState& State() { return list_; }
    MaskState& Mask() { return state_.mask; }
    const MaskState& Mask() const { return state_.mask; }
    // The pictures handed to the catalog from this list.
    CatalogListState& Catalog() { return state_.catalog; }
    const CatalogListState& Catalog() const { return state_.catalog; }

    FileListModel* Model() const { return model_; }
    QItemSelectionModel* Selection() const { return selection_; }

    int RowCount() const { return list_.RowCount(); }
    int SelectedCount() const { return list_.SelectedCount; }
    bool IsRowSelected(int row) const;
    QList<int> SelectedRows() const;
    // The row showing an entry (index in FileList), or -1.
    int RowOfEntry(int entry) const;

    // Selecting and releasing; each announces SelectionChanged once when anything changed.
    void SelectRow(int row, bool selected);
    void SelectRows(const QList<int>& rows, bool selected);
    void SelectEntry(int entry, bool selected);
    void SelectAll();
    void ReleaseAll();
    // Selects exactly the rows a test accepts (the others are released); returns how many.
    int SelectWhere(const std::function<bool(const FileListEntry&)>& accept);

    // Lists a folder through the mask (nothing selected afterwards) and announces FolderListed.
    void ListFolder(const QString& folder, bool details, int progressThreshold, bool startingUp,
        ListProgressHost* progress);
    // Empties the list.
    void Clear();
    // Sorts the rows; the same entries stay selected.
    void Sort(int key, int order);
    // Reads the details of every entry (the detail view needs them).
    void LoadDetails();
    // 0 list view, 1 detail view.
    void SetView(int view);

Q_SIGNALS:
    void FolderListed();
    void SelectionChanged();

private:
    void followSelection(const QItemSelection& selected, const QItemSelection& deselected);
    void applyEntrySelection();
    void changeRows(const QList<int>& rows, bool selected);

    std::unique_ptr<BrowserState> own_;
    BrowserState& state_;
    FileListState& list_;
    FileListModel* model_ = nullptr;
    QItemSelectionModel* selection_ = nullptr;
};

} // namespace nubo
