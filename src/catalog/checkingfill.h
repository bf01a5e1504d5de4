#pragma once
#include "browser/catalogbuild.h"

#include <QObject>
#include <QThreadPool>

#include <memory>

namespace nubo {

class AppContext;

// Fills a page of the catalog while the main list is still being examined: the page's positions
// already in the display order are handed over at once, and each position beyond it waits for
// the next rows of the main list to be examined. Rows are examined a few milliseconds' worth at a
// time between events, so the window stays responsive; each row costs the same however long the
// list. Works on the program's shared main list and catalog list.
//
// After a hand-over that left rows (HandOver::FirstPicture), StartExamining reads those rows'
// files on worker threads instead, and appends their entries in list order as they come in; a
// page waiting for positions beyond the display order is filled as they arrive.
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

    // Examines the rows the hand-over left (RowsLeftToExamine) on worker threads. With none
    // left the list counts as exhausted at once and Examined comes from the event loop.
    void StartExamining();
    // Examining is still going on: the display order is not complete yet.
    bool Examining() const { return bool(exam_); }
    // Waits for the rows still being read and appends them all (a command wants the whole list).
    void FinishExamining();
    // Drops the examination; the rows not appended stay unexamined.
    void StopExamining();
    ~CheckingFill() override;

signals:
    // A cell (1-based) of the page gets catalog entry `entry` (index into CatalogList), in cell order.
    void CellFound(int cell, int entry);
    // Every cell of the page is handed over, or the list has nothing more to show. Not sent after Cancel.
    void Finished(bool exhausted);
    // Entries were appended to the display order by the examination.
    void Appended(int added);
    // The examination is over: every row left by the hand-over was examined (or the main list
    // changed under it). Not sent after StopExamining.
    void Examined();

private:
    struct Examination;
    void step(quint64 run);
    void schedule();
    void drain(const std::shared_ptr<Examination>& exam);

    AppContext& app_;
    CatalogChecking state_;
    int next_ = 0; // next position of the display order (1-based)
    int last_ = 0;
    int cell_ = 0; // cells handed over
    int cells_ = 0; // cells that exist
    bool running_ = false;
    quint64 run_ = 0;
    std::shared_ptr<Examination> exam_;
    QThreadPool pool_;
};

} // namespace nubo
