#pragma once
#include "core/ui/dialogbase.h"
#include "tools/iconreader.h"

#include <QCache>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace nubo {

class AppContext;
class iconlist;

// The icon strip: 12 columns by 3 rows of cells per page, pages side by side. Only the columns
// in view are painted, so the widget keeps its width whatever the number of icons.
class IconStripView : public QWidget {
    Q_OBJECT
public:
    explicit IconStripView(iconlist& owner, QWidget* parent);
    // The first strip column in view.
    void SetFirstColumn(int column);
    int FirstColumn() const { return first_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    iconlist& owner_;
    int first_ = 0;
};

// Icon Extract: every icon of a program, picked with the mouse and saved as bitmaps. It follows
// the main list while it is open.
class iconlist : public DialogBase {
    Q_OBJECT
public:
    explicit iconlist(AppContext& app, QWidget* parent = nullptr);

    // Shows the icons of folder/name and starts over with no icon picked.
    void Display(const QString& folder, const QString& name);
    // A press on the strip at x (across every page) and y: picks or releases the icon there.
    void PickAt(qint64 x, qint64 y);
    void SelectAll();
    void ReleaseAll();
    void SaveOne();
    void SaveAll();

    int IconCount() const { return icons_.Count(); }
    int PickedCount() const { return picked_; }
    // Icon k's pick number; 0 when not picked.
    int Order(int k) const { return k >= 0 && k < order_.size() ? order_[k] : 0; }
    // Icon k as the strip shows it (32 x 32 over grey); a grey square when it cannot be read.
    QImage Icon(int k) const;
    const QImage& Preview() const { return preview_; }

    QLineEdit *Text1, *Text2;
    QPushButton *cmdRef, *cmdSave, *cmdAllSave, *cmdCancel, *cmdAllSel, *cmdAllClear;
    QLabel *lblTotal, *lblSelCnt, *picPreview;
    IconStripView* picIcons;
    QScrollBar* HScroll1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void updatePicks();
    void setPreview(int k);
    // The save folder, made after a question when it is missing; empty when the user declined.
    QString saveFolder();

    AppContext& app_;
    IconFile icons_;
    mutable QCache<int, QImage> decoded_ { 512 };
    QList<int> order_;
    int picked_ = 0, nextPick_ = 0;
    QImage preview_;
};

} // namespace nubo
