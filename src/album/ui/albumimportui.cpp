/*
 * Carries out the album editor's import commands by name: opening one picture file, placing the
 * pictures a web page lists or the catalog's current page, turning the selected picture, choosing
 * a scanner source and scanning. Run dispatches a command string to one method. The page and
 * catalog imports go through place, which builds a layout from the print settings and hands the
 * records to PlaceImportList on the editor's model. A scan runs on the member ScanJob while a
 * ScanProgress dialog shows the percent; the job's Finished signal lands in scanDone, which closes
 * the dialog, adds the picture and emits ScanFinished. ConnectAlbumImport makes the importer a
 * child of the editor and installs its command callback.
 */
#include "album/ui/albumimportui.h"

#include "album/albumfile.h"
#include "album/ui/getvalue.h"
#include "album/ui/print1.h"
#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/errors.h"
#include "core/filenames.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "imaging/fileinfo.h"
#include "imaging/imagingerrors.h"
#include "weblist/webpage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace nubo {

using namespace album;

namespace {

const QString kScanErrorTitle = QStringLiteral("ｲﾒｰｼﾞ 取り込み ｴﾗｰ");
const QString kSourceErrorTitle = QStringLiteral("ｿｰｽ選択 ｴﾗｰ");
const QString kNoPagePictures = QStringLiteral("画像ファイルがありません。");

// The scanner sources; 20082 when there are none.
int findSources(QList<ScanSource>* sources)
{
    // The wait cursor shows while SANE searches.
    BusyCursor busy;
    const int err = ListScanSources(sources);
    // An empty list without an error becomes 20082, so callers can treat any non-zero result as
    // failure and otherwise take the first entry.
    return !err && sources->isEmpty() ? 20082 : err;
}

} // namespace

ScanProgress::ScanProgress(QWidget* parent)
    : DialogBase(parent)
{
    setObjectName(QStringLiteral("ScanProgress"));
    setWindowTitle(QStringLiteral("ｽｷｬﾅ"));
    auto* label = new QLabel(QStringLiteral("画像を取り込んでいます..."), this);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setRange(0, 100);
    bar_->setMinimumWidth(PxX(3600));
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    // Cancel only rejects the dialog; Scan wires the rejected signal to stopping the job.
    connect(cancel, &QPushButton::clicked, this, &ScanProgress::reject);
    auto* box = new QVBoxLayout(this);
    box->addWidget(label);
    box->addWidget(bar_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel);
    box->addLayout(row);
    CentreWhenShown();
    TakeMainIcon();
}

void ScanProgress::SetPercent(int percent)
{
    bar_->setValue(percent);
}

ScanSourceDlg::ScanSourceDlg(const QList<ScanSource>& sources, const QString& current, QWidget* parent)
    : DialogBase(parent)
    , sources_(sources)
{
    setObjectName(QStringLiteral("ScanSourceDlg"));
    setWindowTitle(QStringLiteral("ｽｷｬﾅの選択"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    for (const ScanSource& s : sources) {
        List1->addItem(s.Label());
        // The source whose device name matches current is preselected; with duplicates, the last
        // match wins.
        if (s.name == current)
            List1->setCurrentRow(List1->count() - 1);
    }
    // With no match, the first row is selected.
    if (List1->currentRow() < 0 && List1->count() > 0)
        List1->setCurrentRow(0);
    auto* ok = new QPushButton(QStringLiteral("選択"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    connect(ok, &QPushButton::clicked, this, &ScanSourceDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &ScanSourceDlg::reject);
    connect(List1, &QListWidget::itemDoubleClicked, this, &ScanSourceDlg::accept);
    auto* box = new QVBoxLayout(this);
    box->addWidget(List1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    box->addLayout(row);
    CentreWhenShown();
    TakeMainIcon();
}

QString ScanSourceDlg::Chosen() const
{
    const int row = List1->currentRow();
    // Rows were added in the order of sources_, so the row indexes it directly; no selection gives
    // an empty name.
    return row >= 0 && row < sources_.size() ? sources_[row].name : QString();
}

// With the editor as parent, the importer is deleted together with it.
AlbumImporter::AlbumImporter(AppContext& app, Print1& editor, AlbumImportHooks hooks)
    : QObject(&editor)
    , app_(app)
    , editor_(editor)
    , hooks_(std::move(hooks))
{
    currentFolder_ = app.browser.list.CurrentFolder;
    // progress_ is a QPointer, so percents that arrive after the dialog has been closed and
    // deleted are dropped.
    connect(&job_, &ScanJob::Progress, this, [this](int percent) {
        if (progress_)
            progress_->SetPercent(percent);
    });
    connect(&job_, &ScanJob::Finished, this, &AlbumImporter::scanDone);
}

void AlbumImporter::Run(const QString& command, const QString& path)
{
    // An unknown command does nothing.
    if (command == QLatin1String("PicOpen"))
        PicOpen();
    else if (command == QLatin1String("HtmOpen"))
        HtmOpen(path);
    else if (command == QLatin1String("ListPaste"))
        ListPaste();
    else if (command == QLatin1String("RotateAngle"))
        RotateAngle();
    else if (command == QLatin1String("Scaner"))
        Scan();
    else if (command == QLatin1String("ScanerSelect"))
        SelectSource();
}

void AlbumImporter::PicOpen()
{
    FileDialogRequest request;
    request.title = QStringLiteral("印刷ファイルの参照");
    request.folder = currentFolder_;
    for (const TypeFilterRow& row : app_.types.TypeFilterTable)
        request.filter += row.name + QLatin1Char('(') + row.pattern + QStringLiteral(")|") + row.pattern + QLatin1Char('|');
    request.filterIndex = 0;
    const auto chosen = app_.prompter.OpenFile(request);
    if (!chosen || chosen->path.isEmpty())
        return;
    // A path that is not a regular file, or not a picture, is passed over without a message.
    if (!IsRegularFile(chosen->path) || !IsPictureFile(chosen->path, app_.settings.select.LHADisp))
        return;
    // Both the album folder and the folder the next dialog opens in follow the chosen file.
    editor_.Document().AlbumFolder = DirectoryPart(chosen->path);
    currentFolder_ = DirectoryPart(chosen->path);
    const QPoint at = editor_.FramePosition();
    editor_.picprintload(chosen->path, at.x(), at.y());
    editor_.toolButtonEnable();
}

ImportLayout AlbumImporter::layout() const
{
    // The layout is read afresh on each import, so changed print settings apply to the next one.
    const PrintOptions& o = app_.settings.print;
    ImportLayout l;
    l.box = QSize(o.PasteBMPSizeWidth, o.PasteBMPSizeHeight);
    l.gap = QSize(o.BMPIntervalX, o.BMPIntervalY);
    l.fileNames = o.FileNamePaste;
    l.fontName = o.PrintFontName;
    l.fontSize = o.PrintFontSize;
    l.colour = o.PrintForeColor;
    l.bold = o.PrintFontBold, l.italic = o.PrintFontItalic;
    return l;
}

bool AlbumImporter::place(const QList<ImportRecord>& records, const QString& folder)
{
    LoadOptions options;
    options.extract = app_.imaging.WorkExtract;
    options.workDir = app_.settings.env.WorkDir;
    const QString albumFolder = editor_.Document().AlbumFolder;
    // Checked before anything is placed; false makes the callers show their no-picture message.
    if (!AnyImportable(records, folder, albumFolder))
        return false;
    // Each record is loaded relative to the page folder and the album folder, with the
    // work-directory options.
    const ImportOutcome out = PlaceImportList(editor_.Model(), records, layout(),
        [&](const ImportRecord& r) { return LoadImportPicture(r, folder, albumFolder, options); });
    editor_.toolButtonEnable();
    if (out.sheetFull)
        app_.prompter.Message(QStringLiteral("取り込み数は１ページ以内とします"));
    // A full sheet counts as success even if nothing fit, because its own message has already been
    // shown.
    return out.placed > 0 || out.sheetFull;
}

void AlbumImporter::HtmOpen(const QString& given)
{
    QString path = given;
    if (path.isEmpty()) {
        FileDialogRequest request;
        request.title = QStringLiteral("ＨＴＭＬファイルの読み込み");
        request.folder = currentFolder_;
        request.filter = QStringLiteral("ﾎｰﾑﾍﾟｰｼﾞ(*.htm)|*.htm|");
        const auto chosen = app_.prompter.OpenFile(request);
        if (!chosen || chosen->path.isEmpty())
            return;
        path = chosen->path;
    }
    const QString folder = DirectoryPart(path);
    // The folders change before the page is read, so they stay changed even if reading fails.
    editor_.Document().AlbumFolder = folder;
    currentFolder_ = folder;
    QList<ImportRecord> records;
    {
        BusyCursor busy;
        QList<WebPageRecord> page;
        const int err = ReadWebPage(path, &page);
        if (err != ErrNone) {
            app_.prompter.Message(ErrorDescription(err), QString(), Icon::Exclamation);
            return;
        }
        // Names that lead to no file of this machine are left out.
        records = ImportListFromPage(folder, page);
    }
    // A page whose names all lead nowhere (or to no picture) imports nothing and says so.
    if (records.isEmpty() || !place(records, folder))
        app_.prompter.Message(kNoPagePictures);
}

void AlbumImporter::ListPaste()
{
    const PrintOptions& o = app_.settings.print;
    // A paste size under 10 pixels in either direction is refused before the catalog is asked.
    if (o.PasteBMPSizeWidth < 10 || o.PasteBMPSizeHeight < 10) {
        app_.prompter.Message(QStringLiteral("取り込みサイズを縦横１０ピクセル以上に設定してください"));
        return;
    }
    QList<ImportRecord> records;
    // A missing hook behaves like an empty catalog page.
    if (hooks_.catalogPage)
        records = hooks_.catalogPage();
    if (records.isEmpty()) {
        app_.prompter.Message(QStringLiteral("画像一覧には画像ファイルはありません。"));
        return;
    }
    bool placed = false;
    {
        BusyCursor busy;
        // Without a catalogFolder hook, the browser's current folder is used.
        placed = place(records, hooks_.catalogFolder ? hooks_.catalogFolder() : app_.browser.list.CurrentFolder);
    }
    if (!placed)
        app_.prompter.Message(QStringLiteral("画像一覧には画像ファイルはありません。"));
}

void AlbumImporter::RotateAngle()
{
    AlbumModel& m = editor_.Model();
    const int i = m.SelectedPicture();
    // Index 0 holds the picture frame (scanDone takes its rectangle from Picture(0)), so only
    // items from 1 up are turned.
    if (i < 1)
        return;
    GetValue dlg(&editor_);
    dlg.InitTheForm(QStringLiteral("回転角"), QStringLiteral("角度:"), 360, -360, 0, 10, 1, true);
    dlg.RunModal();
    // angleOpened_ is set whether or not the dialog is accepted, so only the first opening turns
    // the picture as it is; each later one reloads the stored file first.
    const bool again = angleOpened_;
    angleOpened_ = true;
    if (!dlg.UserResult())
        return;
    BusyCursor busy;
    AlbumPicture& p = m.Picture(i);
    if (again && !p.fileName.isEmpty()) {
        // The angle applies to the picture as the album stores it, not to an earlier turn.
        const QString folder = p.folder.isEmpty() ? editor_.Document().AlbumFolder : p.folder;
        const LoadedPicture stored = LoadPicture(JoinPath(folder, p.fileName));
        // If the stored file cannot be loaded, the current image is turned instead.
        if (!stored.image.isNull())
            p.image = stored.image;
    }
    m.RotatePicture(i, dlg.GetAmount(), dlg.GetResizeHorz() != 0, Qt::white);
    // The turned picture is selected again.
    m.Select({ Kind::Picture, i });
}

void AlbumImporter::SelectSource()
{
    QList<ScanSource> sources;
    if (const int err = findSources(&sources)) {
        app_.prompter.Message(ImagingErrorMessage(err), kSourceErrorTitle, Icon::Exclamation);
        return;
    }
    ScanSourceDlg dlg(sources, source_, &editor_);
    // An empty choice keeps the former source.
    if (dlg.RunModal() == QDialog::Accepted && !dlg.Chosen().isEmpty())
        source_ = dlg.Chosen();
}

void AlbumImporter::Scan()
{
    // A second Scan while one is running is ignored.
    if (job_.Running())
        return;
    // With no chosen source, the first one found is used for this scan only; source_ stays empty,
    // so the next scan searches again.
    QString source = source_;
    if (source.isEmpty()) {
        QList<ScanSource> sources;
        if (const int err = findSources(&sources)) {
            app_.prompter.Message(ImagingErrorMessage(err), kScanErrorTitle, Icon::Exclamation);
            // ScanFinished is emitted even when the scan never starts, so a caller waiting on it
            // always gets an answer.
            emit ScanFinished(err);
            return;
        }
        source = sources.first().name;
    }
    progress_ = new ScanProgress(&editor_);
    // The dialog deletes itself when closed, and progress_ then becomes null.
    progress_->setAttribute(Qt::WA_DeleteOnClose);
    progress_->setWindowModality(Qt::WindowModal);
    // Cancel, Esc and the close button stop the scan; the result still arrives, as cancelled.
    connect(progress_, &QDialog::rejected, &job_, &ScanJob::Cancel);
    // The job starts before the dialog is shown; WindowModal blocks only the editor's window.
    job_.Start(source, scanOptions);
    progress_->show();
}

void AlbumImporter::scanDone(const ScanResult& result)
{
    if (progress_) {
        // Disconnected first: closing a visible dialog rejects it, which would otherwise call
        // Cancel on the finished job.
        progress_->disconnect(&job_);
        progress_->close();
    }
    if (result.error == 20090) {
        // Cancelled by the user: nothing to tell.
    } else if (result.error || result.image.isNull()) {
        // An error without a code, or a null image, is reported as 20000.
        app_.prompter.Message(
            ImagingErrorMessage(result.error ? result.error : 20000), kScanErrorTitle, Icon::Exclamation);
    } else {
        // A new picture item at the picture frame, saved and printed like any other picture.
        AlbumModel& m = editor_.Model();
        // The new item takes the frame's top-left corner, and also the frame's size when FrameFix
        // is on; otherwise it gets an empty size.
        const QRect frame = m.Picture(0).Rect();
        // Grey and 16-bit scans are converted, so the item always holds 32-bit RGB.
        const int i = m.AddPictureItem(result.image.convertToFormat(QImage::Format_RGB32), frame.topLeft(), QString(),
            m.FrameFix() ? frame.size() : QSize());
        m.Select({ Kind::Picture, i });
        // The scan exists nowhere else: closing without saving asks first.
        m.SetModified();
        editor_.toolButtonEnable();
    }
    // Emitted for every outcome, including cancellation.
    emit ScanFinished(result.error);
}

AlbumImporter* ConnectAlbumImport(AppContext& app, Print1& editor, AlbumImportHooks hooks)
{
    // catalogHasPictures is copied before hooks is moved into the importer.
    const auto has = hooks.catalogHasPictures;
    auto* importer = new AlbumImporter(app, editor, std::move(hooks));
    // A raw pointer is enough here: the importer is the editor's child, so it lives as long as the
    // editor that holds this callback.
    editor.importCommand = [importer](const QString& command, const QString& path) { importer->Run(command, path); };
    editor.catalogHasPictures = has;
    // The tool buttons are refreshed now that the import commands and catalog check exist.
    editor.toolButtonEnable();
    return importer;
}

} // namespace nubo
