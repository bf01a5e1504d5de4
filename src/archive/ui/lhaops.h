#pragma once
// The progress note of the archive loops and the two routines the utility shares with the main
// window's "解凍(&E)" and "圧縮(&F)".
#include "archive/archivestate.h"
#include "archive/unlha.h"
#include "core/ui/dialogbase.h"

#include <QStringList>

class QLabel;

namespace nubo {

class AppContext;

class MsgDlg2 : public DialogBase {
    Q_OBJECT
public:
    explicit MsgDlg2(QWidget* owner);
    void Show(const QString& caption, const QString& fileName, const QString& state);
    void SetState(const QString& state);

private:
    QLabel* label1_;
    QLabel* label2_;
};

// Runs one archiver command line (tokens) and records it in the state; returns the result.
int RunArchiver(ArchiveState& st, const QStringList& tokens, QWidget* owner = nullptr,
                const lha::ArchiverHooks& hooks = {});

// Extracts each archive (names in ArchiveSourceFolder) into a folder the user picks. Returns the
// last result, or -1 when the picker was cancelled.
int UNLHA32Unpack(AppContext& app, ArchiveState& st, QWidget* owner, const QStringList& archives);
// Adds the files (names in ArchiveSourceFolder) to one archive the user names. Returns the last
// result, or -1 when the save dialog was cancelled.
int UNLHA32Pack(AppContext& app, ArchiveState& st, QWidget* owner, const QStringList& files);

// Folder with exactly one trailing '/'.
QString WithSlash(const QString& folder);

} // namespace nubo
