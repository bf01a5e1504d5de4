#pragma once
#include "core/ui/dialogbase.h"

#include <QIcon>
#include <QStringList>

class QListWidget;

namespace nubo {

// Lets the user choose and arrange the buttons of a toolbar: tick to show, drag to reorder.
class ToolbarCustomizeDlg : public DialogBase {
    Q_OBJECT
public:
    ToolbarCustomizeDlg(const QStringList& allKeys, const QStringList& shown, QWidget* parent = nullptr);
    void SetIcon(const QString& key, const QIcon& icon, const QString& text);
    // The shown buttons in their new order.
    QStringList Order() const;

private:
    QListWidget* list_ = nullptr;
};

} // namespace nubo
