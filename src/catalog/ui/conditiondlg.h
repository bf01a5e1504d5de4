#pragma once
#include "catalog/condition.h"
#include "core/ui/dialogbase.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QPushButton;

namespace nubo {

class AppContext;
class CatalogModel;
class FileListHost;

// The condition dialog. One lives for the whole run beside the main window and is hidden, not
// closed, so the conditions stay.
class JokenDlg : public DialogBase {
    Q_OBJECT
public:
    // The dialog of this run, made on first use.
    static JokenDlg* Of(AppContext& app);

    Conditions Current() const;
    bool SelectRequested() const { return selectRequested_; }
    // Shows the dialog modal; true when "条件選択(&S)" closed it.
    bool Ask();

    QCheckBox* Check1[3];
    QCheckBox* Check2[2];
    QLineEdit* Text1[3];
    QRadioButton *Option1[4], *Option2[4], *Optcomb1[2], *Option3[4], *Option4[6], *OptComb2[2], *OptComb3[2];
    QPushButton *cmdSelect, *cmdExit;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;

private:
    explicit JokenDlg(AppContext& app, QWidget* parent);
    AppContext& app_;
    bool selectRequested_ = false;
    QButtonGroup *g1_, *g2_, *gComb1_, *g4_, *gComb3_;
};

// The stepping window of a condition run: percent bar, matched count, Esc or closing stops.
class ConditionProgress : public DialogBase {
    Q_OBJECT
public:
    ConditionProgress(AppContext& app, ConditionRunBase& run, const QString& caption, QWidget* parent);
    // Runs to the end or to a confirmed stop.
    void Run();

    QLabel* Label1; // what is being done
    QLabel* Label3; // matched count
    QWidget* picStateBar;

public Q_SLOTS:
    void reject() override;

private:
    void steps();
    AppContext& app_;
    ConditionRunBase& run_;
    bool over_ = false;
};

// The confirmation sentence dialog for codes 40 and 41; false when cancelled.
bool ConfirmConditions(AppContext& app, int code, int range, QWidget* parent);

// "条件設定(&J)...": the dialog, then a selection run when it asked for one.
void OpenConditionDialog(AppContext& app, CatalogListState& catalog, ConditionCatalogHost& host, QWidget* parent);
// Where a run shows its progress instead of a window of its own (the catalog's status bar):
// running, the state text ("選択中" or "非選択中"), the matched count, items done and in all.
using ConditionStatus = std::function<void(bool running, const QString& state, int matched, int done, int total)>;
// "条件選択(&P)" (index 0) and "条件非選択(&H)" (index 1) over the range of the options; the
// matched count, -1 when cancelled.
int RunConditionSelection(AppContext& app, CatalogListState& catalog, ConditionCatalogHost& host, int index,
    QWidget* parent, const ConditionStatus& status = {});
// The same over the catalog model; panel 3 shows the matched count.
void OpenConditionDialog(AppContext& app, CatalogModel& model, QWidget* parent, const ConditionStatus& status = {});
void RunConditionSelection(
    AppContext& app, CatalogModel& model, int index, QWidget* parent, const ConditionStatus& status = {});
// Whether the conditions of this run select anything (the catalog's condition keys).
bool ConditionsAreSet(AppContext& app);
// The main window's "画像検索(&B)" over its list.
void RunListConditionSelection(AppContext& app, FileListHost& host);

} // namespace nubo
