#pragma once
// The archive view: lists one archive's members and extracts, adds, updates, moves, deletes and
// renames them.
#include "archive/archivestate.h"
#include "core/ui/dialogbase.h"

#include <QMap>

#include <functional>

class QLabel;
class QListWidget;
class QToolButton;
class QAction;

namespace nubo {

class AppContext;

class LhaView : public DialogBase {
    Q_OBJECT
public:
    // currentFolder: the folder the main window shows (the view hands it back on unload).
    LhaView(AppContext& app, ArchiveState& st, std::function<QString()> currentFolder, QWidget* owner);
    ~LhaView() override;

    // Fills the list from the archiver's listing of ArchivePath.
    void Load();
    void SetButtons();
    void SelectAll(bool on);

    void Extract();
    void AddFile(const QString& command); // "a", "u" or "m"
    void DeleteMembers();
    void RenameMembers();
    void CloseView();

    QListWidget* List() const { return list_; }
    QStringList SelectedMembers() const;

protected:
    void done(int r) override;

private:
    void finishAction(bool ran);

    AppContext& app_;
    ArchiveState& st_;
    std::function<QString()> currentFolder_;
    QLabel* label_;
    QListWidget* list_;
    QMap<int, QToolButton*> buttons_;
    QMap<int, QAction*> edit_;
    QStringList members_; // exact member names, one per list line
};

// Shows the view modally, again while it closes itself to be reopened.
void ShowArchiveView(AppContext& app, ArchiveState& st, std::function<QString()> currentFolder, QWidget* owner);

} // namespace nubo
