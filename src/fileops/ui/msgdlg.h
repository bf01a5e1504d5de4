#pragma once
#include "core/ui/dialogbase.h"

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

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

    // The reference-folder picker, the alias register and the condition dialog, given by the
    // opener (the pickers live above this folder); unset, the button does nothing.
    std::function<QString(const QString& start)> pickReference;
    std::function<QString()> pickAlias;
    std::function<void()> changeConditions;

    QLabel* Label1[2];
    QComboBox* Combo1;
    QPushButton *cmdOK, *cmdCancel, *cmdDir, *cmdAlias, *cmdJoken;

private:
    void onOk();
    void onDir();
    void onAlias();
    AppContext& app_;
    QString listFolder_;
};

} // namespace nubo
