#pragma once
#include "core/ui/dialogbase.h"

#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace nubo {

class AppContext;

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

} // namespace nubo
