#pragma once
#include "core/ui/dialogbase.h"
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

namespace nubo {

class AppContext;
class DriveList;
class FolderTree;

// The shared folder picker.
class dirDlg : public DialogBase {
    Q_OBJECT
public:
    explicit dirDlg(AppContext& app, QWidget* parent = nullptr);
    // Presets Drive1 and Dir1.
    void SetFolder(const QString& folder);
    QString PickedFolder() const { return picked_; } // ends in "/"
    bool FolderPicked() const { return pickedOk_; }

    QLabel *Label1, *Label2, *Label3;
    FolderTree* Dir1;
    DriveList* Drive1;
    QListWidget* File1;
    QPushButton *cmdOK, *cmdCancel;

private:
    void folderChanged(const QString& folder);
    void driveChanged(int index);
    AppContext& app_;
    QString picked_;
    bool pickedOk_ = false;
};

// Picks a folder: the picker window on the desktop, the prompter's script in tests.
// Returns the folder without a trailing "/", nullopt when cancelled.
std::optional<QString> RunFolderPicker(
    AppContext& app, const QString& title, const QString& start, QWidget* parent = nullptr);

} // namespace nubo
