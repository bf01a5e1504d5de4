#pragma once
// The LHA utility: a folder's files, packed into or unpacked from archives.
#include "archive/archivestate.h"
#include "core/ui/dialogbase.h"

#include <QMap>

#include <functional>

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace nubo {

class AppContext;

class LhaDlg : public DialogBase {
    Q_OBJECT
public:
    // currentFolder / currentRowName: the main window's folder and current row.
    LhaDlg(AppContext& app, ArchiveState& st, std::function<QString()> currentFolder,
           std::function<QString()> currentRowName, QWidget* owner);
    ~LhaDlg() override;

    // Called after a 圧縮 or 解凍 that succeeded (the utility stays open meanwhile).
    std::function<void()> folderChanged;

    // Lists the main window's folder and opens its current row when it is an archive.
    void Open();
    void SetFolder(const QString& folder);
    void SetButtons();

    void OpenFolder();
    void Pack();
    void Unpack();
    void View();
    void SelectAll(bool on);
    void ShowVersion();

    QListWidget* List() const { return list_; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

private:
    void afterCommand(int rc);
    void openItem(QListWidgetItem* item);
    void showView();
    QStringList selectedNames(bool archivesOnly) const;

    AppContext& app_;
    ArchiveState& st_;
    std::function<QString()> currentFolder_, currentRowName_;
    QLabel* label_;
    QListWidget* list_;
    QMap<int, QToolButton*> buttons_;
    QMap<int, QAction*> actions_; // by tool button index
};

} // namespace nubo
