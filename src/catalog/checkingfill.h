#pragma once
#include "browser/catalogbuild.h"

#include <QObject>

namespace nubo {

class AppContext;

// Fills a page of the catalog while the main list is still being examined: the page's positions
// already in the display order are handed over at once, and each position beyond it waits for
// the next rows of the main list to be examined. Rows are examined a few milliseconds' worth at a
// time between events, so the window stays responsive; each row costs the same however long the
// list. Works on the program's shared main list and catalog list.
class CheckingFill : public QObject {
    Q_OBJECT
public:
    explicit CheckingFill(AppContext& app, QObject* parent = nullptr);

    // Fills cells 1 ... of `page` (at most createdCells of them).
    void Start(int page, int cellsPerPage, int createdCells);
    // Stops handing over cells; the rows examined so far stay examined.
    void Cancel();
    bool Running() const { return running_; }
    // How far the main list was examined; the catalog opening resets it.
    CatalogChecking& State() { return state_; }
    const CatalogChecking& State() const { return state_; }
    // Whether rows may still be examined: some are left, and the main list is still the one the
    // catalog was opened on (not listed again since, nor another folder's).
    bool RowsLeft() const;
    // Milliseconds of examining before the events pending are let through.
    int sliceMs = 8;

signals:
    // A cell (1-based) of the page gets catalog entry `entry` (index into CatalogList), in cell order.
    void CellFound(int cell, int entry);
    // Every cell of the page is handed over, or the list has nothing more to show. Not sent after Cancel.
    void Finished(bool exhausted);

private:
    void step(quint64 run);
    void schedule();

    AppContext& app_;
    CatalogChecking state_;
    int next_ = 0; // next position of the display order (1-based)
    int last_ = 0;
    int cell_ = 0; // cells handed over
    int cells_ = 0; // cells that exist
    bool running_ = false;
    quint64 run_ = 0;
};

} // namespace nubo
