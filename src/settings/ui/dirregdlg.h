#pragma once
#include "core/ui/dialogbase.h"
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace nubo {

class AppContext;

// The folder alias register: named folders in "dirlist.dat" and the recent folders. It hides
// instead of closing, so its lists stay loaded between uses.
class DirRegDlg : public DialogBase {
    Q_OBJECT
public:
    explicit DirRegDlg(AppContext& app, QWidget* parent = nullptr);

    // Puts a folder at the top of the recent folders.
    void combo2Regproc(const QString& folder);
    QString RegisterChosenFolder() const { return chosen_; }
    bool RegisterDoubleClicked() const { return doubleClicked_; }
    // Clears the results before the dialog is shown again.
    void ResetResults();
    // The roots 自動登録 walks ("every drive" unless a caller narrows it).
    QStringList drives;

    QLabel* Label1[3];
    QLineEdit* Text1;
    QComboBox *Combo2, *Combo1;
    QListWidget* List1;
    QPushButton *cmdOK, *cmdCancel, *cmdRef, *cmdAutoReg;
    QPushButton* cmdUpdate[2];

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    void registerAlias();
    void deleteAliases();
    void autoRegister();
    void aliasClicked();
    void onOk();
    QStringList entries() const;
    void setEntries(QStringList entries);
    AppContext& app_;
    QString chosen_;
    bool doubleClicked_ = false;
    bool walking_ = false; // the automatic registration is walking the drives
    bool walkCancelled_ = false;
};

} // namespace nubo
