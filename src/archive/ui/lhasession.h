#pragma once
// Owns the archive state of one main window and opens the utility and the archive routines for it.
#include "archive/archivestate.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace nubo {

class AppContext;
class LhaDlg;

class ArchiveSession : public QObject {
    Q_OBJECT
public:
    // What the session sees of the main window.
    struct MainWindow {
        std::function<QString()> folder;         // the folder listed
        std::function<QString()> currentRow;     // the current row's file name
        std::function<QStringList()> selected;   // the selected rows' file names, in list order
        std::function<void()> rebuildList;
    };
    ArchiveSession(AppContext& app, QWidget* main, MainWindow w);
    ~ArchiveSession() override;

    // F2: closes an open utility, then opens a new one.
    void OpenUtility();
    // The main window's "解凍(&E)" and "圧縮(&F)".
    void Unpack();
    void Pack();

    ArchiveState& State() { return st_; }
    LhaDlg* Utility() const;

private:
    void afterMenu(int result);

    AppContext& app_;
    QWidget* main_;
    MainWindow w_;
    ArchiveState st_;
    QPointer<LhaDlg> dlg_;
};

} // namespace nubo
