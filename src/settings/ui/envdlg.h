#pragma once
#include "core/ui/dialogbase.h"
#include "settings/envsettings.h"

#include <functional>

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

// 環境設定: the working folders, the start folder options and the browser.
class EnvDlg : public DialogBase {
    Q_OBJECT
public:
    explicit EnvDlg(AppContext& app, QWidget* parent = nullptr);

    // OK: stores and closes, or leaves the focus in the box that was refused.
    void Confirm();

    QCheckBox *Check3D1, *Check3D2, *Check3D3;
    QLineEdit* Text1[6];
    QComboBox* Combo1;
    QPushButton* cmdMKDir[3];
    QPushButton *cmdReg, *cmdcachechk, *cmdKakucho, *cmdSearch, *cmdOK, *cmdCancel;
    QGroupBox* Frame1;
    QRadioButton* Option1[2];
    QLabel* Label2;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void focusBox(EnvBox box);
    AppContext& app_;
    EnvForm form_;
};

// 拡張子の対応付け: the further extensions that stand for each picture type.
class Kakucho : public DialogBase {
    Q_OBJECT
public:
    explicit Kakucho(AppContext& app, QWidget* parent = nullptr);

    QListWidget* List1;
    QLabel *Label1, *Label2;
    QLineEdit* Text1;
    QPushButton *cmdOK, *cmdCancel;

private:
    void rowChanged(int row);
    AppContext& app_;
    QList<ExtensionRow> rows_;
};

} // namespace nubo
