/*
 * Dialog that takes a path, a files-or-folders choice, recursion and required attributes, then
 * runs CFiles::Refresh on a worker thread and shows the hits through AttrListModel. StartSearch
 * copies the controls into files_, disables them and gives Refresh the stop_ and found_ atomics.
 * When the watcher reports the end, the finished handler enables the controls again and fillList
 * builds the rows. Esc, the close box, Cancel and the destructor all set stop_. Cancel and the
 * destructor then wait for the worker, while Esc and the close box return at once and leave the
 * rest to the finished handler.
 */
#include "search/ui/attrdlg.h"

#include "core/appcontext.h"
#include "core/filenames.h"
#include "core/paths.h"
#include "settings/ui/dirdlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace nubo {

// Even numbers pick the fixed-pitch system font and odd ones the general font; font_ changes only
// after the checks pass.
bool CStockFont::SetStockFont(int font)
{
    if (!Client || font < 0 || font > 5)
        return false;
    font_ = font;
    const bool fixed = font == 0 || font == 2 || font == 4;
    Client->setFont(QFontDatabase::systemFont(fixed ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont));
    Client->update();
    return true;
}

// The reset makes views drop their old rows. With detailed and headings both set, a heading row
// goes before the first result and before each result whose folder differs from the previous one.
// For example, folders /a/, /a/, /b/ give rows -1, 0, 1, -3, 2. The rows point into files, so it
// must stay unchanged until the next Fill.
void AttrListModel::Fill(const CFiles* files, bool detailed, bool headings)
{
    beginResetModel();
    files_ = files;
    detailed_ = detailed;
    rows_.clear();
    const int n = files ? files->Count() : 0;
    rows_.reserve(n);
    QString previous;
    for (int i = 0; i < n; ++i) {
        if (detailed && headings && (i == 0 || files->Path(i) != previous))
            rows_ << -1 - i;
        previous = files->Path(i);
        rows_ << i;
    }
    endResetModel();
}

int AttrListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the invisible root has children.
    return parent.isValid() ? 0 : int(rows_.size());
}

int AttrListModel::ResultOf(int row) const
{
    if (row < 0 || row >= rows_.size())
        return -1;
    // A heading maps back to the result it precedes, so clicking a heading acts like clicking that
    // folder's first result.
    return rows_[row] < 0 ? -1 - rows_[row] : rows_[row];
}

QVariant AttrListModel::data(const QModelIndex& index, int role) const
{
    // While files_ is null, as during a search, the list shows nothing.
    if (!files_ || !index.isValid() || index.row() >= rows_.size())
        return QVariant();
    const int r = rows_[index.row()];
    // UserRole gives the result index for headings and results alike.
    if (role == Qt::UserRole)
        return ResultOf(index.row());
    if (role != Qt::DisplayRole)
        return QVariant();
    // A heading row shows the folder followed by a " *** " marker.
    if (r < 0)
        return DisplayName(files_->Path(-1 - r)) + QStringLiteral(" *** ");
    // Detailed rows show the 52-column line; the others show the full path.
    return DisplayName(detailed_ ? files_->DirEntry(r) : files_->PathFile(r));
}

AttrDlg::AttrDlg(AppContext& app, const QString& currentFolder, const QString& currentName, QWidget* parent)
    : DialogBase(parent)
    , app_(app)
    , currentFolder_(currentFolder)
{
    setObjectName(QStringLiteral("AttrDlg"));
    setWindowTitle(QStringLiteral("ファイルの属性"));
    setSizeGripEnabled(true);
    TakeMainIcon();
    const auto named = [](QWidget* w, const QString& name) {
        w->setObjectName(name);
        return w;
    };
    Label1 = new QLabel(QStringLiteral("検索 ファイル:"), this);
    named(Label1, QStringLiteral("Label1"));
    txtPath = new QLineEdit(this);
    named(txtPath, QStringLiteral("txtPath"));
    cmdRef = new QPushButton(QStringLiteral("参照(&R)"), this);
    named(cmdRef, QStringLiteral("cmdRef"));
    cmdRef->setDefault(true);
    list1 = new QListView(this);
    named(list1, QStringLiteral("list1"));
    list1->setUniformItemSizes(true); // keeps a list of 100,000 lines quick
    list1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    model_ = new AttrListModel(this);
    list1->setModel(model_);
    Frame1 = new QGroupBox(QStringLiteral("検索タイプ"), this);
    named(Frame1, QStringLiteral("Frame1"));
    optType[0] = new QRadioButton(QStringLiteral("ファイル"), Frame1);
    optType[1] = new QRadioButton(QStringLiteral("ディレクトリ"), Frame1);
    chkRecurse = new QCheckBox(QStringLiteral("ｻﾌﾞﾃﾞｨﾚｸﾄﾘも検索"), Frame1);
    named(chkRecurse, QStringLiteral("chkRecurse"));
    auto* f1 = new QVBoxLayout(Frame1);
    for (int i = 0; i < 2; ++i) {
        named(optType[i], QStringLiteral("optType_%1").arg(i));
        f1->addWidget(optType[i]);
    }
    f1->addWidget(chkRecurse);
    Frame2 = new QGroupBox(QStringLiteral("指定属性"), this);
    named(Frame2, QStringLiteral("Frame2"));
    auto* f2 = new QVBoxLayout(Frame2);
    const char* attrNames[] = { "読み込み専用", "隠しファイル", "システムファイル", "アーカイブ属性" };
    const int values[] = { fattr::ReadOnly, fattr::Hidden, fattr::System, fattr::Archive };
    for (int i = 0; i < 4; ++i) {
        chkAttr[i] = new QCheckBox(QString::fromUtf8(attrNames[i]), Frame2);
        named(chkAttr[i], QStringLiteral("chkAttr_%1").arg(i));
        chkAttr[i]->setProperty("value", values[i]);
        f2->addWidget(chkAttr[i]);
    }
    cmdOK = new QPushButton(QStringLiteral("OK(&O)"), this);
    named(cmdOK, QStringLiteral("cmdOK"));
    cmdStyle = new QPushButton(QStringLiteral("ﾌｧｲﾙ名のみ(&S)"), this);
    named(cmdStyle, QStringLiteral("cmdStyle"));
    cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    named(cmdCancel, QStringLiteral("cmdCancel"));

    auto* g = new QGridLayout(this);
    g->addWidget(Label1, 0, 0, 1, 3);
    g->addWidget(txtPath, 1, 0, 1, 2);
    g->addWidget(cmdRef, 1, 2);
    g->addWidget(list1, 2, 0, 1, 3);
    g->setRowStretch(2, 1);
    g->setColumnStretch(1, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdStyle);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    g->addWidget(Frame1, 3, 0);
    g->addWidget(Frame2, 3, 1, Qt::AlignLeft);
    g->addLayout(buttons, 3, 2);
    resize(PxX(6795), PxY(4380));

    // Opening: files, no subfolders; the current row's file with its attributes ticked.
    optType[0]->setChecked(true);
    chkRecurse->setChecked(false);
    // With a current name, the path box shows that file. Its attribute boxes are pre-ticked only
    // when NativeName reports carried and lstat succeeds; otherwise all boxes stay unticked.
    if (!currentName.isEmpty()) {
        txtPath->setText(JoinPath(currentFolder, currentName));
        bool carried = true;
        const QByteArray native = NativeName(txtPath->text(), &carried);
        struct stat st;
        if (carried && ::lstat(native.constData(), &st) == 0) {
            const int a = FileAttributes(native, currentName, st);
            for (QCheckBox* c : chkAttr)
                c->setChecked(a & c->property("value").toInt());
        }
    } else {
        // Without a current name, the current folder is used when FolderError accepts it, and the
        // root otherwise.
        txtPath->setText(FolderError(currentFolder) == 0 ? currentFolder : QStringLiteral("/"));
    }
    txtPath->selectAll();

    for (int i = 0; i < 2; ++i)
        connect(optType[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // toggled fires for both buttons; only the newly checked one acts, and it sets the
            // search type in files_ at once.
            if (!on)
                return;
            files_.SetSearchType(i);
            Label1->setText(i == 0 ? QStringLiteral("検索 ファイル:") : QStringLiteral("検索 ディレクトリ:"));
        });
    connect(cmdRef, &QPushButton::clicked, this, [this] {
        if (const auto picked = RunFolderPicker(app_, QString(), txtPath->text(), this))
            txtPath->setText(*picked);
    });
    // Clicking any row, heading or result, puts that folder with "*.*" into the path box for a new
    // search.
    connect(list1, &QListView::clicked, this, [this](const QModelIndex& index) {
        const int i = model_->ResultOf(index.row());
        if (i >= 0)
            txtPath->setText(JoinPath(files_.Path(i), QStringLiteral("*.*")));
    });
    connect(cmdOK, &QPushButton::clicked, this, &AttrDlg::StartSearch);
    // Toggles between detailed lines and full paths and rebuilds the rows from the current hits
    // without searching again.
    connect(cmdStyle, &QPushButton::clicked, this, [this] {
        detailed_ = !detailed_;
        cmdStyle->setText(detailed_ ? QStringLiteral("ﾌｧｲﾙ名のみ(&S)") : QStringLiteral("全て表示(&A)"));
        fillList();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        // Waits for the worker before closing, so Refresh is no longer writing files_ when the
        // dialog goes.
        stop();
        DialogBase::reject();
    });
    // Runs on the GUI thread once Refresh returns, whether the walk ended or was stopped. The list
    // is filled before a pending close is carried out.
    connect(&watcher_, &QFutureWatcher<void>::finished, this, [this] {
        unsetCursor();
        for (QWidget* w : std::initializer_list<QWidget*> { cmdOK, cmdStyle, cmdRef, Frame1, Frame2, txtPath })
            w->setEnabled(true);
        fillList();
        if (closing_)
            DialogBase::reject();
    });
}

AttrDlg::~AttrDlg()
{
    // The worker's lambda uses this dialog's members, so the destructor must stop the worker and
    // wait for it.
    stop();
}

void AttrDlg::StartSearch()
{
    // A second OK while a search runs is ignored.
    if (Searching())
        return;
    const QString typed = txtPath->text();
    // The split uses the typed text before a blank box is replaced by the current folder; both
    // lead to the same search.
    const SearchPathParts parts = SplitSearchPath(typed, currentFolder_);
    if (typed.trimmed().isEmpty())
        txtPath->setText(currentFolder_);
    files_.SetSearchDir(parts.folder);
    files_.SetSearchSpec(parts.pattern);
    int attr = 0;
    for (QCheckBox* c : chkAttr)
        if (c->isChecked())
            attr |= c->property("value").toInt();
    files_.SearchAttr = attr;
    files_.Recurse = chkRecurse->isChecked();
    // Recursion is remembered per search, so the headings follow the settings that produced the
    // results rather than a later tick.
    searchedRecursive_ = files_.Recurse;
    setWindowTitle(QStringLiteral("検索中..."));
    // The model drops its pointer to files_ before Refresh clears and refills the hits.
    model_->Fill(nullptr, false, false);
    for (QWidget* w : std::initializer_list<QWidget*> { cmdOK, cmdStyle, cmdRef, Frame1, Frame2, txtPath })
        w->setEnabled(false);
    setCursor(Qt::BusyCursor);
    // Resets stop_ just before the start; a stop left over from an earlier run would otherwise end
    // this one at once.
    stop_ = false;
    // The walk runs on a worker so the window keeps answering, Esc included.
    watcher_.setFuture(QtConcurrent::run([this] { files_.Refresh(&stop_, &found_); }));
}

void AttrDlg::fillList()
{
    // hits_ is still being written while the worker runs, so the list is not built then.
    if (Searching())
        return;
    const int n = files_.Count();
    setWindowTitle((files_.SearchType() == 0 ? QStringLiteral("Files Found: ") : QStringLiteral("Directories Found: "))
        + QString::number(n));
    if (n > 0) {
        CStockFont font;
        font.Client = list1;
        // Font 4 is fixed-pitch, so the 52-column lines line up.
        font.SetStockFont(4);
    }
    model_->Fill(n > 0 ? &files_ : nullptr, detailed_, searchedRecursive_);
    Q_EMIT SearchFinished();
}

void AttrDlg::stop()
{
    stop_ = true;
    // With no search started, the watcher has no running future and the wait returns at once.
    watcher_.waitForFinished();
}

void AttrDlg::reject()
{
    // Esc during a search only asks it to stop; the dialog stays open.
    if (Searching()) {
        stop_ = true; // the list fills with what was found so far
        return;
    }
    DialogBase::reject();
}

void AttrDlg::closeEvent(QCloseEvent* e)
{
    // The close event is ignored for now; the finished handler rejects the dialog once closing_ is
    // set.
    if (Searching()) {
        // Closes once the walk has stopped at its next entry.
        closing_ = true;
        stop_ = true;
        e->ignore();
        return;
    }
    DialogBase::closeEvent(e);
}

} // namespace nubo
