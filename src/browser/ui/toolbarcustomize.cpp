/*
 * Lets the user pick which toolbar buttons show and in what order, in a list of checkable rows
 * that can be dragged. The constructor lists the shown keys first, in their order, then the
 * remaining keys. Each row keeps its key in Qt::UserRole, so SetIcon can change the visible text
 * and Order can still return keys. Order returns the ticked keys in the list's current order.
 */
#include "browser/ui/toolbarcustomize.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QListWidget>
#include <QVBoxLayout>

namespace nubo {

ToolbarCustomizeDlg::ToolbarCustomizeDlg(const QStringList& allKeys, const QStringList& shown, QWidget* parent)
    : DialogBase(parent)
{
    setObjectName(QStringLiteral("ToolbarCustomize"));
    setWindowTitle(QStringLiteral("ﾂｰﾙﾊﾞｰの変更"));
    auto* lay = new QVBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setDragDropMode(QAbstractItemView::InternalMove);
    // With allKeys [a, b, c, d] and shown [c, a], the list reads c, a, b, d, with c and a ticked.
    QStringList order = shown;
    for (const QString& k : allKeys)
        if (!order.contains(k))
            order << k;
    for (const QString& k : order) {
        auto* it = new QListWidgetItem(k, list_);
        // The key is kept apart from the text so that SetIcon's text change does not alter what
        // Order returns.
        it->setData(Qt::UserRole, k);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
        it->setCheckState(shown.contains(k) ? Qt::Checked : Qt::Unchecked);
    }
    lay->addWidget(list_);
    auto* hint = new QLabel(QStringLiteral("表示するﾎﾞﾀﾝにﾁｪｯｸを付け、ﾄﾞﾗｯｸﾞで並べ替えます。"), this);
    hint->setWordWrap(true);
    lay->addWidget(hint);
    // Japanese buttons whatever translations the system has.
    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton(QStringLiteral("OK(&O)"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    box->addButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cmdCancel"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(box);
    CentreWhenShown();
}

void ToolbarCustomizeDlg::SetIcon(const QString& key, const QIcon& icon, const QString& text)
{
    // Every row with the key is updated; an empty text leaves the row's text as it is.
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* it = list_->item(i);
        if (it->data(Qt::UserRole).toString() == key) {
            it->setIcon(icon);
            if (!text.isEmpty())
                it->setText(text);
        }
    }
}

QStringList ToolbarCustomizeDlg::Order() const
{
    QStringList out;
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->checkState() == Qt::Checked)
            out << list_->item(i)->data(Qt::UserRole).toString();
    return out;
}

} // namespace nubo
