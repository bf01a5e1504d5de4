#pragma once
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>

class QFrame;
class QLabel;
class QWidget;

namespace nubo {

class CatalogModel;

// The cells of the catalog's page, drawn from the model: per cell a panel ("Panel3D1_i") with
// its thumbnail ("Imgpic_i") and caption ("Label2_i"). Cells are made on demand and never
// destroyed while the window lives; each repaints when the model names it changed. Clicks come
// back as cell numbers.
class CatalogCells : public QObject {
    Q_OBJECT
public:
    CatalogCells(CatalogModel& model, QWidget* area);

    int Created() const { return int(cells_.size()); }
    // Makes sure `count` cells exist; those above it are hidden.
    void Ensure(int count);
    // Places cells 1 ... count row by row in a grid of `columns`, and shows them.
    void Place(int count, int columns);
    void Paint(int first, int last);
    // Every thumbnail taken away (a new page).
    void ClearImages();
    void ShowThumbnail(int cell, const QImage& image);
    // Where a cell's caption lies in the area, and its whole text.
    QRect CaptionRect(int cell) const;
    QString Caption(int cell) const;

signals:
    void Clicked(int cell, bool leftButton);
    void DoubleClicked(int cell, bool onCaption);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Cell {
        QFrame* panel = nullptr;
        QLabel* image = nullptr;
        QLabel* caption = nullptr;
    };
    int cellAt(QObject* o) const;
    CatalogModel& model_;
    QWidget* area_;
    QList<Cell> cells_;
    bool releaseAfterDoubleClick_ = false;
};

} // namespace nubo
