#pragma once
#include "fileops/folderwalker.h"

#include "core/ui/dialogbase.h"
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace nubo {

class AppContext;
class DriveList;
class FileListHost;
class FolderTree;

// Selects rows of the main list by a name pattern or a date range.
class SearchDlg : public DialogBase {
    Q_OBJECT
public:
    SearchDlg(AppContext& app, FileListHost& host, QWidget* parent = nullptr);

    // 検索開始: applies the chosen condition to the main list.
    void Search();
    QDate today; // the day the date conditions count from (today unless a test sets it)

    QRadioButton* Option2[2];
    QRadioButton* Option1[3];
    QGroupBox* Frame1[2];
    QLabel *Label2, *Label1[5];
    QLineEdit* Text2;
    QLineEdit* Text1[4];
    QPushButton *cmdExpand, *cmdSearch, *CmdNew, *CmdCancel;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void newCondition();
    AppContext& app_;
    FileListHost& host_;
    QButtonGroup* dateGroup_;
};

// Searches a folder tree, or every drive, for files matching a pattern.
class Filefind : public DialogBase {
    Q_OBJECT
public:
    Filefind(AppContext& app, const QString& startFolder, QWidget* parent = nullptr);
    ~Filefind() override;
    // The roots of "every drive" (all mounted file systems unless a test narrows them).
    QStringList drives;

    QLabel* Label1[4];
    QComboBox* Combo1;
    QListWidget* List1;
    FolderTree* Dir1;
    DriveList* Drive1;
    QCheckBox* Check1;
    QPushButton* cmdStart[3];
    QPushButton *CmdCancel, *CmdExit, *cmddircopy, *cmdDirDel;
    QLineEdit* Text1;

public Q_SLOTS:
    // Esc and the close button stop a search or copy under way before the window goes.
    void reject() override;

private:
    void startWalk(int mode);
    void setWalking(bool walking);
    AppContext& app_;
};

} // namespace nubo
