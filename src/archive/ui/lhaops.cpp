/*
 * Runs the archiver for the LHA utility and for the main window. RunArchiver calls lha::Unlha
 * synchronously and records the command line, its output and its result in ArchiveState.
 * UNLHA32Unpack and UNLHA32Pack ask for a destination, then run one archiver command per name
 * while a MsgDlg2 note shows progress. They stop at the first nonzero result and report through
 * the prompter. Both read ArchiveSourceFolder as the folder of the names, and on success
 * PickedFolder is the folder the caller should list next.
 */
#include "archive/ui/lhaops.h"

#include "archive/unlha.h"
#include "core/appcontext.h"
#include "core/prompter.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace nubo {

namespace {

QSize Twips(int w, int h)
{
    // Both sides are divided by 15, e.g. 4215 x 1035 becomes 281 x 69 pixels.
    return QSize(w / 15, h / 15);
}

} // namespace

QString WithSlash(const QString& folder)
{
    QString f = folder;
    // Trailing slashes are stripped down to a single character, then exactly one is added. For
    // example, /a// gives /a/, / stays /, and an empty folder becomes /.
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/');
}

// CustomizeWindowHint with only a title hint leaves the note without a close button, so it stays
// open until the loop closes it.
MsgDlg2::MsgDlg2(QWidget* owner) : DialogBase(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("MsgDlg2"));
    setFixedSize(Twips(4215, 1035));
    auto* lay = new QVBoxLayout(this);
    label1_ = new QLabel(this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label2_ = new QLabel(this);
    label2_->setObjectName(QStringLiteral("Label2"));
    label2_->setAlignment(Qt::AlignCenter);
    QFont bold = font();
    bold.setBold(true);
    label1_->setFont(bold);
    label2_->setFont(bold);
    lay->addWidget(label1_);
    lay->addWidget(label2_);
}

void MsgDlg2::Show(const QString& caption, const QString& fileName, const QString& state)
{
    setWindowTitle(caption);
    label1_->setText(QStringLiteral("Filename: ") + fileName);
    label2_->setText(state);
    show();
    // Paint before the synchronous archiver call; only paint events are let through.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MsgDlg2::SetState(const QString& state)
{
    label2_->setText(state);
}

int RunArchiver(ArchiveState& st, const QStringList& tokens, QWidget* owner, const lha::ArchiverHooks& hooks)
{
    Q_UNUSED(owner); // calls are synchronous; the owner only stays blocked meanwhile
    st.ArchiverCommand = lha::JoinCommandLine(tokens);
    // The output is cleared first, so ArchiverOutput holds only this command's output.
    st.ArchiverOutput.clear();
    st.ArchiverResult = lha::Unlha(tokens, &st.ArchiverOutput, hooks);
    return st.ArchiverResult;
}

int UNLHA32Unpack(AppContext& app, ArchiveState& st, QWidget* owner, const QStringList& archives)
{
    // The picker starts in the last destination, or in the source folder when no destination has
    // been picked yet.
    const std::optional<QString> picked =
        app.prompter.PickFolder(QStringLiteral("解凍先ﾃﾞｨﾚｸﾄﾘの指定"), st.PickedFolder.isEmpty() ? st.ArchiveSourceFolder : st.PickedFolder);
    // FolderPicked is false after a cancel, and then nothing is run.
    st.FolderPicked = picked.has_value();
    if (!picked)
        return -1;
    st.PickedFolder = WithSlash(*picked);
    const QString dest = st.PickedFolder;
    // The source folder gets its trailing slash here because names are appended to it directly
    // below.
    st.ArchiveSourceFolder = WithSlash(st.ArchiveSourceFolder);
    MsgDlg2 note(owner);
    int result = 0;
    for (const QString& name : archives) {
        note.Show(QStringLiteral("解凍ファイル名"), name, QStringLiteral("解凍中"));
        result = RunArchiver(st, { QStringLiteral("x"), st.ArchiveSourceFolder + name, dest }, owner);
        // The first failing archive stops the loop, so later archives are not extracted and no
        // success message follows.
        if (result != 0) {
            QApplication::beep();
            app.prompter.Message(QStringLiteral("解凍処理にエラーがありました"), QStringLiteral("UNLHA32 解凍"), Icon::Critical);
            break;
        }
    }
    note.close();
    // With an empty list the result stays 0, so the success message still appears.
    if (result == 0) {
        QApplication::beep();
        app.prompter.Message(QStringLiteral("解凍処理が終了しました."), QStringLiteral("UNLHA32 解凍"), Icon::Information);
    }
    return result;
}

int UNLHA32Pack(AppContext& app, ArchiveState& st, QWidget* owner, const QStringList& files)
{
    FileDialogRequest req;
    req.title = QStringLiteral("圧縮ファイル名の指定");
    req.filter = QStringLiteral("Lzh File (*.LZH)|*.LZH|");
    req.fileName = QStringLiteral("*.lzh");
    req.folder = st.ArchiveSourceFolder;
    const std::optional<FileDialogResult> chosen = app.prompter.SaveFile(req);
    if (!chosen)
        return -1;
    QString archive = chosen->path;
    // The dot is looked for in the file name, not in the folders above it.
    if (!QFileInfo(archive).fileName().contains(QLatin1Char('.')))
        archive += QStringLiteral(".lzh");
    // The wait cursor is set only after the save dialog and is restored after the note closes,
    // before any message box.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    st.ArchiveSourceFolder = WithSlash(st.ArchiveSourceFolder);
    MsgDlg2 note(owner);
    int result = 0;
    for (const QString& name : files) {
        note.Show(QStringLiteral("圧縮ファイル名"), name, QString());
        // Each file is added by a separate "a" call on the same archive, with the source folder
        // and the name passed as separate tokens.
        result = RunArchiver(st, { QStringLiteral("a"), archive, st.ArchiveSourceFolder, name }, owner);
        if (result != 0)
            break;
        note.SetState(QStringLiteral("圧縮ＯＫ"));
    }
    note.close();
    QApplication::restoreOverrideCursor();
    QApplication::beep();
    if (result != 0) {
        app.prompter.Message(QStringLiteral("異常終了."), QStringLiteral("UNLHA32 圧縮"), Icon::Critical);
    } else {
        app.prompter.Message(QStringLiteral("圧縮処理が終了しました."), QStringLiteral("UNLHA32 圧縮"), Icon::Information);
        // Only on success does PickedFolder move to the archive's folder, which afterCommand then
        // lists.
        st.PickedFolder = WithSlash(QFileInfo(archive).absolutePath());
    }
    return result;
}

} // namespace nubo
