#pragma once
#include "core/ui/dialogbase.h"
#include <QList>

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace nubo {

class AppContext;
struct MaskState;

// Which files the main list shows: all files, or the ticked and typed extensions.
class MaskDlg : public DialogBase {
    Q_OBJECT
public:
    MaskDlg(AppContext& app, MaskState& mask, QWidget* parent = nullptr);

signals:
    // The mask changed: the main list must be built again.
    void MaskChanged();

public slots:
    void cmdUpdate_Click();
    void cmdOK_Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void loadForm();
    void modeChanged();

    AppContext& app_;
    MaskState& mask_;
    QRadioButton* option_[2] = {};
    QGroupBox* frame_ = nullptr;
    QList<QCheckBox*> checks_; // Check3D1(1) to (27) at 0 to 26
    QCheckBox* check2_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QCheckBox* chkAttr_[2] = {};
};

// Sort order of the main list (target 0) or of the catalog (target 1).
class SortDlg : public DialogBase {
    Q_OBJECT
public:
    explicit SortDlg(QWidget* parent = nullptr);
    // Centres the dialog, remembers the target and shows it.
    void OpenSortDialog(int target);
    int Target() const { return target_; }

signals:
    // OK: key 1 name, 2 extension, 3 size, 4 date; order 1 ascending, 2 descending.
    void SortRequested(int target, int key, int order);

public slots:
    void cmdOK_Click();

private:
    QRadioButton* option1_[5] = {};
    QRadioButton* option2_[2] = {};
    int target_ = 0;
};

} // namespace nubo
