#pragma once
#include "core/settings.h"
#include "core/ui/dialogbase.h"

#include <QColor>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;

namespace nubo {

class AppContext;

// "一覧印刷ｵﾌﾟｼｮﾝ画面": the list-print layout, the paper of the album sheet and the name font.
// OK and Cancel hide it; it keeps its controls between showings.
class printoption : public DialogBase {
    Q_OBJECT
public:
    explicit printoption(AppContext& app, QWidget* parent = nullptr);

    // Fills the controls from the settings (the first showing).
    void InitTheForm();
    // The six sizes in screen pixels (box, gap, start; even horizontal).
    int Working(int i) const { return work_[i]; }
    // Called after OK changed the paper (the album editor resizes its sheet).
    std::function<void()> paperChanged;

    QTabWidget* SSTab1;
    QCheckBox *Check1, *Check2, *Check3;
    QLineEdit* Text1[6] {};
    QScrollBar* VScroll1[6] {};
    QRadioButton* Option1[2] {};
    QComboBox *Combo1, *Combo2, *Combo3;
    QLabel *Label2, *Picture1;
    QPushButton *Command1, *cmdOK, *cmdCancel;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void paperChosen(int row);
    void unitChanged();
    void barChanged(int i);
    void textEdited(int i);
    void pickColour();
    void accept() override;
    int unit() const;

    AppContext& app_;
    int work_[6] {};
    QColor colour_;
    bool echo_ = false; // a control is being set from code
};

// Shows the options modally (loaded on the first showing under `parent`, kept afterwards);
// true when OK was pressed. paperChanged runs when OK changed the paper.
bool ShowPrintOptions(AppContext& app, QWidget* parent, const std::function<void()>& paperChanged = {});

// "印刷の中止": shown while a list prints; its button stops the print.
class PrintMsg : public DialogBase {
    Q_OBJECT
public:
    explicit PrintMsg(AppContext& app, QWidget* parent = nullptr);
    // Closes the window at the end of the print (without stopping it).
    void Done();
    QPushButton* CmdStop;

public Q_SLOTS:
    // The stop button, Esc and closing: the print stops at the next picture.
    void reject() override;

private:
    AppContext& app_;
    bool done_ = false;
};

} // namespace nubo
