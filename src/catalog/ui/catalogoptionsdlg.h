#pragma once
#include "core/settings.h"
#include "core/ui/dialogbase.h"

#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;

namespace nubo {

class AppContext;

// "ｵﾌﾟｼｮﾝ画面": the catalog's settings and the cache clearing.
class Optiondlg : public DialogBase {
    Q_OBJECT
public:
    // selectedPictures: the pictures whose cache files "選択ﾌｧｲﾙ" clears.
    Optiondlg(AppContext& app, QStringList selectedPictures, QWidget* parent = nullptr);
    // The options as the controls show them.
    SelectOptions Edited() const;

    QTabWidget* SSTab1;
    QCheckBox* Check1[16] {};
    QLineEdit *Text1, *Text2;
    QScrollBar* HScroll1;
    QRadioButton *Option1[2], *Option2[3], *Option3[2], *Option4[2], *Option5[3];
    QPushButton *Command1, *cmdOK, *CmdCancel, *Cmdhelp;

private:
    AppContext& app_;
    QStringList selected_;
    QButtonGroup *g1_, *g2_, *g3_, *g4_, *g5_;
    bool typing_ = false;
};

// "一覧に関するｵﾌﾟｼｮﾝ(&L)" and "表示関連(&V)...": true when the settings were taken.
bool ShowCatalogOptions(AppContext& app, const QStringList& selectedPictures, QWidget* parent);

} // namespace nubo
