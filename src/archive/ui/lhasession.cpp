#include "archive/ui/lhasession.h"

#include "archive/ui/lhadlg.h"
#include "archive/ui/lhaops.h"
#include "core/paths.h"

#include <QWidget>

namespace nubo {

ArchiveSession::ArchiveSession(AppContext& app, QWidget* main, MainWindow w)
    : QObject(main), app_(app), main_(main), w_(std::move(w))
{
}

ArchiveSession::~ArchiveSession()
{
    delete dlg_;
}

void ArchiveSession::OpenUtility()
{
    st_.ArchiveFolderChanged = false;
    if (dlg_) {
        dlg_->close();
        delete dlg_;
    }
    st_.ArchiveSourceFolder = w_.folder();
    dlg_ = new LhaDlg(app_, st_, w_.folder, w_.currentRow, main_);
    // The utility is modeless: what it writes into the listed folder shows in the list at once.
    dlg_->folderChanged = [this] { afterMenu(0); };
    dlg_->show();
    dlg_->Open();
    // Opening may already have changed files (the current row's archive shown in the view).
    if (st_.ArchiveFolderChanged && w_.rebuildList)
        w_.rebuildList();
}

void ArchiveSession::afterMenu(int result)
{
    // The main list is rebuilt when the result landed in the folder it shows.
    if (result == 0 && WithSlash(st_.PickedFolder).compare(WithSlash(w_.folder()), Qt::CaseInsensitive) == 0 &&
        w_.rebuildList)
        w_.rebuildList();
}

void ArchiveSession::Unpack()
{
    st_.ArchiveSourceFolder = w_.folder();
    QStringList archives;
    for (const QString& n : w_.selected())
        if (ExtensionPart(n) == QLatin1String("lzh"))
            archives << n; // exact: "a.lzh " is not "a.lzh"
    if (archives.isEmpty())
        return;
    afterMenu(UNLHA32Unpack(app_, st_, main_, archives));
}

void ArchiveSession::Pack()
{
    st_.ArchiveSourceFolder = w_.folder();
    QStringList files;
    for (const QString& n : w_.selected())
        files << n;
    if (files.isEmpty())
        return;
    afterMenu(UNLHA32Pack(app_, st_, main_, files));
}

} // namespace nubo

namespace nubo {

LhaDlg* ArchiveSession::Utility() const
{
    return dlg_.data();
}

} // namespace nubo
