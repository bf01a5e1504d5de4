#pragma once
#include "core/ui/dialogbase.h"
#include "fileops/folderwalker.h"

class QLabel;
class QPushButton;

namespace nubo {

class AppContext;

// The copy window of a folder-tree copy, with its stop button.
class msgState : public DialogBase, public TreeCopyObserver {
    Q_OBJECT
public:
    explicit msgState(AppContext& app, QWidget* parent = nullptr);
    void Begin(const QString& source, const QString& copyDir) override;
    void Step(int done, const QString& source, const QString& target) override;
    void Finish() override;

    QLabel* Label1[3];
    QPushButton* cmdStop;

public Q_SLOTS:
    // Esc and the close button act as the stop button: while the copy runs they stop it and
    // the window stays to show the end; afterwards they close it.
    void reject() override;

private:
    AppContext& app_;
    bool walking_ = false;
};

} // namespace nubo
