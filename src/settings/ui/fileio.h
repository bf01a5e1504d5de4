#pragma once
#include "core/ui/dialogbase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace nubo {

class AppContext;
class DriveList;
class FolderTree;

// The reference-folder dialog of the copy and move dialog, with folder creation and deletion.
class FileIO : public DialogBase {
    Q_OBJECT
public:
    FileIO(AppContext& app, const QString& startFolder, QWidget* parent = nullptr);
    QString ReferenceFolder() const { return reference_; }
    // Shows a folder in the tree, the file list and LblPathname.
    void SetFolder(const QString& folder);
    // Run after a folder was made, so the main window's tree can follow.
    std::function<void()> folderMade;

    QLabel *Label2, *LblPathname;
    QLabel* Label3[2];
    QListWidget* File1;
    QComboBox* Combo1;
    FolderTree* Dir1;
    DriveList* Drive1;
    QLineEdit* text1;
    QPushButton *CmdDir, *cmdDirDel, *CmdOK, *CmdCan;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void folderChanged(const QString& folder);
    void refreshFiles();
    void makeFolder();
    void deleteFolder();
    AppContext& app_;
    QString reference_;
};

// Runs the reference-folder dialog modally from start: the folder chosen, empty when cancelled.
QString PickReferenceFolder(AppContext& app, const QString& start, QWidget* parent = nullptr);

} // namespace nubo
