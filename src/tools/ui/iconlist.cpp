/*
 * The icon-extract dialog loads one file's icons, shows them in a scrolling strip, lets the user
 * pick icons in order and saves the preview or every pick as bitmaps. Display loads the file
 * through icons_ and resets the decoded-image cache, the pick numbers in order_ and the scroll
 * bar; IconStripView paints cells from the dialog's Icon and sends clicks to PickAt. order_ holds
 * each icon's pick number, 0 meaning unpicked, and updatePicks derives the count and button states
 * from it after each change. SaveOne writes preview_, while SaveAll writes every pick under names
 * from NumberedIconNames.
 */
#include "tools/ui/iconlist.h"

#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/errors.h"
#include "core/filenames.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "settings/ui/dirdlg.h"
#include "tools/iconsave.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <sys/stat.h>

namespace nubo {

namespace {
constexpr int kCell = IconStrip::kCell;
// 471 pixels show 12 whole 39-pixel cells; the strip's height is three cells plus 2.
constexpr int kViewWidth = 471, kStripHeight = 119;
const QColor kGrey(192, 192, 192);
} // namespace

IconStripView::IconStripView(iconlist& owner, QWidget* parent)
    : QWidget(parent)
    , owner_(owner)
{
    setObjectName(QStringLiteral("picIcons"));
    setFixedSize(kViewWidth, kStripHeight + 1);
}

void IconStripView::SetFirstColumn(int column)
{
    first_ = std::max(0, column);
    update();
}

void IconStripView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kGrey);
    const int count = owner_.IconCount();
    // Two extra columns cover the partial cell at the right edge; cells past the icon count are
    // skipped.
    const int columns = width() / kCell + 2;
    for (int c = first_; c < first_ + columns; ++c) {
        for (int r = 0; r < IconStrip::kRows; ++r) {
            // Same page layout as IconStrip::IconAt, so the cell drawn at a column and row is the
            // one a click there picks.
            const qint64 k = qint64(IconStrip::kPage) * (c / IconStrip::kColumns) + IconStrip::kColumns * r
                + c % IconStrip::kColumns;
            if (k >= count)
                continue;
            const int x = (c - first_) * kCell, y = r * kCell;
            // Icons sit 2 pixels inside their cell, leaving room for the pick frame.
            p.drawImage(x + 2, y + 2, owner_.Icon(int(k)));
            if (owner_.Order(int(k)) > 0) {
                p.setPen(Qt::black);
                p.drawRect(x, y, 35, 35); // outside the icon's 32 x 32 pixels
            }
        }
    }
}

void IconStripView::mousePressEvent(QMouseEvent* e)
{
    if (!isEnabled() || e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    // Adding first_ columns turns the view's x into a position along the whole strip, as IconAt
    // expects.
    owner_.PickAt(qint64(first_) * kCell + pos.x(), pos.y());
}

iconlist::iconlist(AppContext& app, QWidget* parent)
    : DialogBase(parent)
    , app_(app)
{
    setObjectName(QStringLiteral("iconlist"));
    setWindowTitle(QStringLiteral("Icon Extract "));
    TakeMainIcon();
    CentreWhenShown();
    const auto named = [](auto* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    Text1 = named(new QLineEdit(this), "Text1");
    Text2 = named(new QLineEdit(this), "Text2");
    // The filter selects a line edit's whole text whenever it gains focus.
    Text1->installEventFilter(this);
    Text2->installEventFilter(this);
    cmdRef = named(new QPushButton(QStringLiteral("参照"), this), "cmdRef");
    cmdSave = named(new QPushButton(QStringLiteral("保存"), this), "cmdSave");
    cmdAllSave = named(new QPushButton(QStringLiteral("全て保存"), this), "cmdAllSave");
    cmdCancel = named(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this), "cmdCancel");
    cmdAllSel = named(new QPushButton(QStringLiteral("全選択"), this), "cmdAllSel");
    cmdAllClear = named(new QPushButton(QStringLiteral("全解除"), this), "cmdAllClear");
    lblTotal = named(new QLabel(this), "lblTotal");
    lblSelCnt = named(new QLabel(this), "lblSelCnt");
    picPreview = named(new QLabel(this), "picPreview");
    picPreview->setFixedSize(kCell, kCell);
    auto* area = new QWidget(this);
    area->setFixedWidth(kViewWidth);
    picIcons = new IconStripView(*this, area);
    HScroll1 = named(new QScrollBar(Qt::Horizontal, area), "HScroll1");
    HScroll1->setGeometry(0, kStripHeight, kViewWidth, HScroll1->sizeHint().height());
    area->setFixedHeight(kStripHeight + 1 + HScroll1->sizeHint().height());

    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("保存ディレクトリ:"), this), 0, 0);
    g->addWidget(Text1, 0, 1);
    g->addWidget(cmdRef, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("保存ファイル:"), this), 1, 0);
    g->addWidget(Text2, 1, 1);
    g->addWidget(picPreview, 1, 2, 2, 1, Qt::AlignCenter);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("アイコン一覧"), this));
    head->addWidget(lblTotal);
    head->addStretch();
    head->addWidget(new QLabel(QStringLiteral("選択数:"), this));
    head->addWidget(lblSelCnt);
    g->addLayout(head, 3, 0, 1, 3);
    g->addWidget(area, 4, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : { cmdAllSel, cmdAllClear, cmdSave, cmdAllSave, cmdCancel })
        buttons->addWidget(b);
    g->addLayout(buttons, 5, 0, 1, 3);
    cmdAllSave->setEnabled(false);
    cmdAllClear->setEnabled(false);
    picIcons->setEnabled(false);
    HScroll1->setEnabled(false);
    HScroll1->hide();

    connect(HScroll1, &QScrollBar::valueChanged, picIcons, &IconStripView::SetFirstColumn);
    connect(cmdAllSel, &QPushButton::clicked, this, &iconlist::SelectAll);
    connect(cmdAllClear, &QPushButton::clicked, this, &iconlist::ReleaseAll);
    connect(cmdSave, &QPushButton::clicked, this, &iconlist::SaveOne);
    connect(cmdAllSave, &QPushButton::clicked, this, &iconlist::SaveAll);
    connect(cmdCancel, &QPushButton::clicked, this, &iconlist::reject);
    connect(cmdRef, &QPushButton::clicked, this, [this] {
        if (const auto picked = RunFolderPicker(app_, QString(), Text1->text(), this))
            Text1->setText(*picked);
    });
}

bool iconlist::eventFilter(QObject* o, QEvent* e)
{
    // The selection is queued to the event loop so it is applied after the focus change itself has
    // been processed.
    if (e->type() == QEvent::FocusIn)
        if (auto* edit = qobject_cast<QLineEdit*>(o))
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    if (e->type() == QEvent::MouseButtonPress && o == picPreview)
        Display(Text1->text(), Text2->text());
    return DialogBase::eventFilter(o, e);
}

// Decoded icons are cached by index; an icon that fails to decode becomes a plain grey square,
// also cached, so it is not decoded again on every paint.
QImage iconlist::Icon(int k) const
{
    if (QImage* cached = decoded_.object(k))
        return *cached;
    QImage img = icons_.Icon32(k);
    if (img.isNull()) {
        img = QImage(32, 32, QImage::Format_RGB32);
        img.fill(kGrey);
    }
    decoded_.insert(k, new QImage(img));
    return img;
}

void iconlist::Display(const QString& folder, const QString& name)
{
    BusyCursor busy;
    Text1->setText(folder);
    Text2->setText(name);
    // The cache is emptied before loading because its keys are icon indices of the previous file.
    decoded_.clear();
    const QString path = JoinPath(folder, name);
    const bool read = icons_.Load(path);
    const int count = read ? icons_.Count() : 0;
    // Every pick is cleared; a failed load counts 0 icons and leaves the reason in the total
    // label's tooltip.
    order_ = QList<int>(count, 0);
    nextPick_ = 0;
    lblTotal->setText(QString::number(count) + QStringLiteral(" Icons"));
    if (!read)
        lblTotal->setToolTip(icons_.Error());
    HScroll1->setValue(0);
    picIcons->SetFirstColumn(0);
    // The scroll range is counted in columns; with 36 icons or fewer the bar stays hidden.
    const int maximum = IconStrip::ScrollMaximum(count);
    HScroll1->setRange(0, maximum);
    HScroll1->setPageStep(IconStrip::kColumns);
    HScroll1->setEnabled(maximum > 0);
    HScroll1->setVisible(maximum > 0);
    picIcons->setEnabled(count > 0);
    // The first icon is previewed; with none the preview is plain white.
    setPreview(count > 0 ? 0 : -1);
    updatePicks();
}

void iconlist::setPreview(int k)
{
    // The preview is a 39 x 39 white square with the icon at its top left, and this exact image is
    // what SaveOne writes.
    preview_ = QImage(kCell, kCell, QImage::Format_RGB32);
    preview_.fill(Qt::white);
    if (k >= 0) {
        QPainter p(&preview_);
        p.drawImage(0, 0, Icon(k));
    }
    picPreview->setPixmap(QPixmap::fromImage(preview_));
}

void iconlist::updatePicks()
{
    // picked_ counts non-zero pick numbers; select-all is disabled once every icon is picked.
    picked_ = int(std::count_if(order_.begin(), order_.end(), [](int o) { return o != 0; }));
    cmdAllSave->setEnabled(picked_ > 0);
    cmdAllSel->setEnabled(picked_ != order_.size());
    cmdAllClear->setEnabled(picked_ > 0);
    lblSelCnt->setText(QString::number(picked_).rightJustified(3));
    picIcons->update();
}

void iconlist::PickAt(qint64 x, qint64 y)
{
    const int k = IconStrip::IconAt(x, y, IconCount());
    if (k < 0)
        return;
    // Clicking a picked icon releases it; nextPick_ is not lowered, so later picks sort after
    // earlier ones and NumberedIconNames closes the gap.
    if (order_[k] != 0) {
        order_[k] = 0;
    } else {
        order_[k] = ++nextPick_;
        // Only a newly picked icon changes the preview.
        setPreview(k);
    }
    updatePicks();
}

void iconlist::SelectAll()
{
    for (int k = 0; k < order_.size(); ++k)
        order_[k] = k + 1;
    // nextPick_ is set past every number given, so an icon released and picked again sorts last.
    nextPick_ = int(order_.size()) + 1;
    updatePicks();
}

void iconlist::ReleaseAll()
{
    order_.fill(0);
    nextPick_ = 0;
    updatePicks();
}

// Returns Text1's folder once it exists, offering to create it; an empty result means the user
// declined or creation failed, with focus back on Text1.
QString iconlist::saveFolder()
{
    const QString folder = Text1->text().trimmed();
    if (FolderErrorNoDrive(folder) == 0)
        return folder;
    if (app_.prompter.Ask(
            QStringLiteral("ﾃﾞｨﾚｸﾄﾘ ") + DisplayName(folder) + QStringLiteral(" がありません。新規に作成しますか？"),
            Buttons::YesNo, Icon::Exclamation, QString())
        != Answer::Yes) {
        Text1->setFocus();
        return QString();
    }
    if (!MakeFolderOneLevel(folder)) {
        app_.prompter.Message(QStringLiteral("ディレクトリが作成できません"));
        Text1->setFocus();
        return QString();
    }
    return folder;
}

void iconlist::SaveOne()
{
    if (Text2->text().isEmpty()) {
        Text2->setFocus();
        return;
    }
    const QString folder = saveFolder();
    if (folder.isEmpty())
        return;
    QString name = Text2->text().trimmed();
    // A name without any dot gets .bmp; a name with another extension keeps it.
    if (!name.contains(QLatin1Char('.')))
        name += QStringLiteral(".bmp");
    const QString path = JoinPath(folder, name);
    struct stat st;
    // An existing file of any kind prompts before saving; SaveIconBitmap then moves a regular file
    // to the trash.
    if (::lstat(NativeName(path).constData(), &st) == 0
        && app_.prompter.Ask(
               QStringLiteral("既にファイル ") + DisplayName(name) + QStringLiteral(" はあります。上書きしますか？"),
               Buttons::YesNo, Icon::Exclamation, QString())
            != Answer::Yes)
        return;
    if (const int rc = SaveIconBitmap(path, preview_)) {
        if (rc == ErrPathNotFound)
            app_.prompter.Message(QStringLiteral("ディレクトリが作成できません"));
        else {
            QString title;
            ShowErrorBox(app_.prompter, rc, title, 0);
        }
        Text1->setFocus();
    }
}

void iconlist::SaveAll()
{
    // The folder field must be filled; an empty stem still gives names of digits only.
    if (Text1->text().isEmpty()) {
        Text1->setFocus();
        return;
    }
    const QString folder = saveFolder();
    if (folder.isEmpty())
        return;
    QString stem = Text2->text().trimmed();
    if (const qsizetype dot = stem.indexOf(QLatin1Char('.')); dot >= 0)
        stem.truncate(dot);
    // The stem plus two or three digits makes eight characters: with 40 icons a stem of 6, such as
    // "iconfi" + "01". No cuts a longer stem to that length, Cancel stops.
    const int limit = IconCount() < 100 ? 6 : 5;
    if (stem.size() > limit) {
        const Answer a = app_.prompter.Ask(QStringLiteral("ファイル名が８文字以上になります。よろしいですか？")
                + QStringLiteral("\r\n") + QStringLiteral("「いいえ」で８文字に調整されます｡ "),
            Buttons::YesNoCancel, Icon::Exclamation, QString());
        if (a == Answer::Cancel)
            return;
        if (a == Answer::No)
            stem.truncate(limit);
    }
    BusyCursor busy;
    for (const auto& [k, name] : NumberedIconNames(order_, stem)) {
        // Each icon is saved on a 34 x 34 white canvas with the icon at its top left.
        QImage work(34, 34, QImage::Format_RGB32);
        work.fill(Qt::white);
        {
            QPainter p(&work);
            p.drawImage(0, 0, Icon(k));
        }
        // The first failure stops the loop; files saved before it remain.
        if (const int rc = SaveIconBitmap(JoinPath(folder, name), work)) {
            QString title = QStringLiteral("icolist cmdAllSaveErr");
            ShowErrorBox(app_.prompter, rc, title, 0);
            if (rc == ErrPathNotFound)
                app_.prompter.Message(QStringLiteral("ディレクトリが作成できません"));
            Text1->setFocus();
            return;
        }
    }
}

} // namespace nubo
