#pragma once
#include "fileops/fileengine.h"
#include "fileops/folderwalker.h"
#include "core/ui/dialogbase.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollBar;

namespace nubo {

class AppContext;

// The confirmation dialog of the file commands: the question, the destination with its
// history, and the ways to pick a destination.
class MsgDlg : public DialogBase {
    Q_OBJECT
public:
    explicit MsgDlg(AppContext& app, QWidget* parent = nullptr);

    // Empties the caption and both labels, hides Combo1, cmdAlias, cmdJoken and cmdDir.
    void PrepareMsgDlg();
    void SetQuestion(const QString& text);
    void SetDestinationCaption(const QString& text);
    // Shows Combo1 with a destination (and cmdDir and cmdAlias when asked).
    void ShowDestination(const QString& folder, bool pickers = true);
    void ShowConditionButton(bool shown);
    // The folder of the main list: where the reference-folder picker starts when no
    // destination was chosen before.
    void SetListFolder(const QString& folder) { listFolder_ = folder; }

    // The reference-folder picker, the alias register and the condition dialog; the
    // defaults open FileIO and DirRegDlg.
    std::function<QString(const QString& start)> pickReference;
    std::function<QString()> pickAlias;
    std::function<void()> changeConditions;

    QLabel* Label1[2];
    QComboBox* Combo1;
    QPushButton *cmdOK, *cmdCancel, *cmdDir, *cmdAlias, *cmdJoken;

private:
    void onOk();
    void onCancel();
    void onDir();
    void onAlias();
    AppContext& app_;
    QString listFolder_;
};

// The name dialog: batch file rename, folder rename and folder creation.
class RenameDlg : public DialogBase {
    Q_OBJECT
public:
    explicit RenameDlg(AppContext& app, QWidget* parent = nullptr);

    // Prepares a batch rename of names (RenameOld).
    void SetNames(const QStringList& oldNames);
    // RenameNew of each file, as typed.
    const QStringList& NewNames() const { return renameNew_; }
    // Run by OK; returns true when the dialog may close.
    std::function<bool(const QString& text)> onOk;
    // The text Escape puts back (the main list's current row).
    std::function<QString()> escapeText;

    QLabel* Label1[2];
    QLabel* Label2[2];
    QLineEdit* Text1;
    QScrollBar* HScroll1;
    QPushButton *cmdOK, *cmdCancel;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void showIndex(int index);
    AppContext& app_;
    QStringList renameOld_, renameNew_;
    int renameIndex_ = 1;
};

// The progress window of long file operations.
// While a command runs, the window repaints a few times a second, and only this window takes
// input: its stop button, Esc and its close button stop the command; clicks, keys and closes
// meant for other windows wait, so no other command starts in the middle.
class Progress : public QDialog, public OperationProgress {
    Q_OBJECT
public:
    explicit Progress(QWidget* parent = nullptr);
    ~Progress() override;
    void Open(const QString& caption) override;
    void SetFile(const QString& path) override;
    void SetPercent(int percent) override;
    void ShowWindow() override;
    void Close() override;
    bool StopRequested() override;

    QLabel *Label1, *Label2;
    QProgressBar* ProgressBar1;
    QPushButton* cmdStop;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    void pump(bool now);
    bool stop_ = false;
    bool gate_ = false;
    qint64 lastPump_ = -1;
    QList<QPointer<QWidget>> blocked_;
};

// The copy window of a folder-tree copy, with its stop button.
class msgState : public QDialog, public TreeCopyObserver {
    Q_OBJECT
public:
    explicit msgState(AppContext& app, QWidget* parent = nullptr);
    void Begin(const QString& source, const QString& copyDir) override;
    void Step(int done, const QString& source, const QString& target) override;
    void Finish() override;

    QLabel* Label1[3];
    QPushButton* cmdStop;

private:
    AppContext& app_;
};

// The notice at the end of a conversion.
class ProcMsg : public QDialog {
    Q_OBJECT
public:
    explicit ProcMsg(QWidget* parent = nullptr);
    void ShowProcMsgKind(int serial);
    bool ProcMsgSuppressed() const;

    QLabel* Label1;
    QCheckBox* Check1;
    QPushButton* cmdOK;
};

} // namespace nubo
