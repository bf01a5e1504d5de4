/*
 * Runs the slide show: SlideDlg edits the slide options, ScreenSize lets the user drag and size
 * the show area, and ScreenDlg is the black window that draws the pictures. ScreenDlg acts as the
 * clock for a SlideShow object, which drives it back through the show, close and openOptions
 * callbacks. Each shown picture triggers a background decode of the next one in the direction of
 * travel. RunSlideShow chains these steps, then maps the positions marked during the show back to
 * catalog entries.
 */
#include "catalog/ui/slideshowdlg.h"

#include "catalog/ui/conditionui.h"
#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/inistore.h"
#include "core/routines.h"
#include "imaging/fileinfo.h"
#include "imaging/loadpicture.h"
#include "imaging/picturecodec.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QtConcurrent/QtConcurrentRun>

namespace nubo {

namespace {
QString idx(const char* name, int i) { return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(i); }

int px(int twips) { return TwipsToPixels(twips); }
// Converts pixels back to twips using the horizontal factor for every value; at 15 twips per
// pixel, 100 px gives 1500.
int tw(int pixels)
{
    return int(RoundEven(pixels * TwipsPerPixelX()));
}
} // namespace

// o_ is read from the ini store once here; Options starts from it, so fields the dialog does not
// show are carried through.
SlideDlg::SlideDlg(AppContext& app, int startPosition, QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), app_(app), o_(ReadSlideOptions(app.ini))
{
    setObjectName(QStringLiteral("SlideDlg"));
    setWindowTitle(QStringLiteral("ｽﾗｲﾄﾞｵﾌﾟｼｮﾝ"));
    Check1 = new QCheckBox(QStringLiteral("ｽﾗｲﾄﾞを有効にする"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    const char* advance[] = { "ｽﾍﾟｰｽｷｰ", "ﾏｳｽ", "自動" };
    for (int i = 0; i < 3; ++i) {
        Check2[i] = new QCheckBox(QString::fromUtf8(advance[i]), this);
        Check2[i]->setObjectName(idx("Check2", i));
    }
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFixedWidth(px(600));
    MakeNumberBox(Text1, 0, 60);
    g2_ = new QButtonGroup(this);
    const char* sizes[] = { "通常のｻｲｽﾞ", "画面全体を使用", "画面より大きい場合、縮小する", "画面に合わせて拡大、縮小する" };
    for (int i = 0; i < 4; ++i) {
        Option2[i] = new QRadioButton(QString::fromUtf8(sizes[i]), this);
        Option2[i]->setObjectName(idx("Option2", i));
        g2_->addButton(Option2[i], i);
    }
    cmdSize = new QPushButton(QStringLiteral("ｻｲｽﾞと位置変更"), this);
    cmdSize->setObjectName(QStringLiteral("cmdSize"));
    g3_ = new QButtonGroup(this);
    const char* which[] = { "選択したものだけｽﾗｲﾄﾞする", "表示している画像ものだけｽﾗｲﾄﾞする", "選択ﾃﾞｨﾃｸﾄﾘの全画像をｽﾗｲﾄﾞする" };
    auto* frame = new QGroupBox(QStringLiteral("選択画像"), this);
    auto* fl = new QVBoxLayout(frame);
    for (int i = 0; i < 3; ++i) {
        Option3[i] = new QRadioButton(QString::fromUtf8(which[i]), frame);
        Option3[i]->setObjectName(idx("Option3", i));
        g3_->addButton(Option3[i], i);
        fl->addWidget(Option3[i]);
    }
    // The two hidden boxes hold the stored show-area width and height; they are refreshed after
    // ScreenSize closes and read back in Options.
    for (int i = 0; i < 2; ++i) {
        Text2[i] = new QLineEdit(this);
        Text2[i]->setObjectName(idx("Text2", i));
        Text2[i]->hide();
    }
    Text3 = new QLineEdit(this);
    Text3->setObjectName(QStringLiteral("Text3"));
    Text3->setFixedWidth(px(800));
    MakeNumberBox(Text3, 0, 32767);
    cmdOK = new QPushButton(QStringLiteral("OK(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdcancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    cmdcancel->setObjectName(QStringLiteral("cmdcancel"));

    auto* l = new QGridLayout(this);
    l->addWidget(Check1, 0, 0, 1, 4);
    auto* adv = new QHBoxLayout;
    for (QCheckBox* c : Check2)
        adv->addWidget(c);
    adv->addWidget(Text1);
    adv->addWidget(new QLabel(QStringLiteral("秒"), this));
    adv->addStretch();
    l->addLayout(adv, 1, 0, 1, 4);
    for (int i = 0; i < 4; ++i)
        l->addWidget(Option2[i], 2 + i, 0, 1, 3);
    l->addWidget(cmdSize, 5, 3);
    l->addWidget(frame, 6, 0, 1, 4);
    auto* start = new QHBoxLayout;
    start->addWidget(Text3);
    start->addWidget(new QLabel(QStringLiteral("番目から表示（一覧からマウスで設定できます）"), this));
    start->addStretch();
    l->addLayout(start, 7, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdcancel);
    l->addLayout(buttons, 8, 0, 1, 4);
    l->setSizeConstraint(QLayout::SetFixedSize);

    const SlideOptions& b = o_.base;
    Check1->setChecked(b.Slidechk);
    Check2[0]->setChecked(b.FlameChk1);
    Check2[1]->setChecked(b.FlameChk2);
    Check2[2]->setChecked(b.FlameChk3);
    Text1->setText(QString::number(b.FlameTime));
    // Out-of-range stored values are bounded, so a FlameSize of 7 selects the last size option.
    Option2[qBound(0, b.FlameSize, 3)]->setChecked(true);
    Option3[qBound(0, b.SlideSelect, 2)]->setChecked(true);
    Text2[0]->setText(QString::number(app.ini.Read(keys::ScreenWidth)));
    Text2[1]->setText(QString::number(app.ini.Read(keys::ScreenHeight)));
    // A start position below 1 is shown as 1.
    Text3->setText(QString::number(qMax(1, startPosition)));

    // clicked comes only from the user; once the box is unchecked, even OK counts as cancelled,
    // and re-checking does not clear the flag.
    connect(Check1, &QCheckBox::clicked, this, [this](bool on) {
        if (!on)
            cancelled_ = true;
    });
    // ScreenSize writes the area to the ini store however it closes, so the hidden boxes simply
    // reread it.
    connect(cmdSize, &QPushButton::clicked, this, [this] {
        ScreenSize size(app_, this);
        size.exec();
        Text2[0]->setText(QString::number(app_.ini.Read(keys::ScreenWidth)));
        Text2[1]->setText(QString::number(app_.ini.Read(keys::ScreenHeight)));
    });
    connect(cmdOK, &QPushButton::clicked, this, &SlideDlg::onOk);
    connect(cmdcancel, &QPushButton::clicked, this, [this] {
        cancelled_ = true;
        reject();
    });
    adjustSize();
    CentreOnScreen();
}

// If no radio button is checked, checkedId is -1 and is stored as 0.
SlideShowOptions SlideDlg::Options() const
{
    SlideShowOptions o = o_;
    SlideOptions& b = o.base;
    b.Slidechk = Check1->isChecked();
    b.FlameChk1 = Check2[0]->isChecked();
    b.FlameChk2 = Check2[1]->isChecked();
    b.FlameChk3 = Check2[2]->isChecked();
    // A typed 90 is stored as 60, the box's upper bound.
    b.FlameTime = qBound(0, int(LeadingNumber(Text1->text())), 60);
    b.FlameSize = qMax(0, g2_->checkedId());
    b.SlideSelect = qMax(0, g3_->checkedId());
    o.ScreenWidth = int(LeadingNumber(Text2[0]->text()));
    o.ScreenHeight = int(LeadingNumber(Text2[1]->text()));
    // Left and top are not shown in this dialog; they are reread because ScreenSize may have
    // written them after o_ was loaded.
    const SlideShowOptions stored = ReadSlideOptions(app_.ini);
    o.ScreenLeft = stored.ScreenLeft;
    o.ScreenTop = stored.ScreenTop;
    return o;
}

// Negative input gives 0.
int SlideDlg::StartPosition() const { return qMax(0, int(LeadingNumber(Text3->text()))); }

void SlideDlg::onOk()
{
    const SlideShowOptions o = Options();
    // A failed write is only logged; the in-memory settings and accept still go ahead.
    if (!WriteSlideOptions(app_.ini, o))
        qWarning("slide options not written");
    app_.settings.slide = o.base;
    accept();
}

ScreenSize::ScreenSize(AppContext& app, QWidget* parent)
    : DialogBase(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
    , app_(app)
{
    setObjectName(QStringLiteral("ScreenSize"));
    setWindowTitle(QStringLiteral("ｽｸﾘｰﾝの位置と大きさ"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    Label1 = new QLabel(QStringLiteral("マウスを使って大きさや位置を変えて終了してください。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QPalette lp = Label1->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(lp);
    Label1->adjustSize();
    cmdOK = new QPushButton(QStringLiteral("OK(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->adjustSize();
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    // Without stored values the sizing window keeps its design geometry.
    const QRect area(int(app.ini.Read(keys::ScreenLeft, 5145)), int(app.ini.Read(keys::ScreenTop, 4200)),
        int(app.ini.Read(keys::ScreenWidth, 3870)), int(app.ini.Read(keys::ScreenHeight, 3705)));
    // The stored area is in twips; the window is kept at least wide enough for the label plus 20
    // px and at least 120 px tall.
    setGeometry(px(area.left()), px(area.top()), qMax(px(area.width()), Label1->width() + 20), qMax(px(area.height()), 120));
}

void ScreenSize::resizeEvent(QResizeEvent* e)
{
    DialogBase::resizeEvent(e);
    // Keeps the label centred sideways and px(480) above the middle, with the button px(240) below
    // it, on every resize.
    Label1->move((width() - Label1->width()) / 2, (height() - Label1->height()) / 2 - px(480));
    cmdOK->move((width() - cmdOK->width()) / 2, Label1->geometry().bottom() + px(240));
}

void ScreenSize::done(int r)
{
    // Whatever closes the window stores the area.
    const QRect g = geometry();
    (void)WriteSlideArea(app_.ini, QRect(tw(g.x()), tw(g.y()), tw(g.width()), tw(g.height())));
    DialogBase::done(r);
}

ScreenDlg::ScreenDlg(AppContext& app, QList<SlidePicture> pictures, const SlideShowOptions& options, int startPosition,
    SlidePaging paging, QWidget* parent)
    : DialogBase(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool), app_(app), o_(options)
{
    setObjectName(QStringLiteral("ScreenDlg"));
    setWindowTitle(QStringLiteral("スクリーン"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setFocusPolicy(Qt::StrongFocus);
    timer_.setSingleShot(false);
    // The SlideShow gets this window as its clock; its callbacks are wired only after
    // construction, and Start is deferred to Run.
    show_ = std::make_unique<SlideShow>(std::move(pictures), o_.base, startPosition, paging, *this);
    connect(&timer_, &QTimer::timeout, this, [this] { show_->TimerTick(); });
    show_->show = [this](int position) { display(position); };
    show_->close = [this] { accept(); };
    show_->openOptions = [this] { openOptions(); };
}

ScreenDlg::~ScreenDlg()
{
    // Waits for every pending background decode before the window is destroyed.
    for (auto& f : ahead_)
        f.waitForFinished();
}

// Serves SlideShow as its clock with a repeating timer of the given period.
void ScreenDlg::Start(int ms) { timer_.start(ms); }
void ScreenDlg::Stop() { timer_.stop(); }
bool ScreenDlg::Active() const { return timer_.isActive(); }

void ScreenDlg::place()
{
    // A stored area (in twips) gives a plain window of at least 16 px each way; otherwise the
    // window covers its whole screen.
    if (const std::optional<QRect> area = SlideWindowArea(o_)) {
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        setGeometry(px(area->x()), px(area->y()), qMax(16, px(area->width())), qMax(16, px(area->height())));
    } else if (const QScreen* s = screen()) {
        setGeometry(s->geometry());
    }
}

int ScreenDlg::Run()
{
    place();
    // Starting from a zero timer lets exec's event loop run first, so the first picture is
    // displayed into a placed, showing window.
    QTimer::singleShot(0, this, [this] { show_->Start(); });
    return exec();
}

void ScreenDlg::prefetch(int position)
{
    const SlidePicture* pic = show_->Picture(position);
    // Skips positions with no picture, already queued, or whose file is missing; the task gets its
    // own copy of the picture record.
    if (!pic || ahead_.contains(position) || !SlidePictureExists(*pic))
        return;
    ahead_.insert(position,
        QtConcurrent::run(LoadSlidePicture, *pic, app_.settings.select.ExifRotate, app_.imaging.WorkExtract,
            app_.settings.env.WorkDir));
}

void ScreenDlg::display(int position)
{
    const SlidePicture* pic = show_->Picture(position);
    // Cleared first, so a missing picture leaves a black screen rather than the previous one.
    picture_ = QImage();
    if (pic && SlidePictureExists(*pic)) {
        auto it = ahead_.find(position);
        if (it != ahead_.end()) {
            // result() blocks until the background decode has finished.
            picture_ = it->result();
            ahead_.erase(it);
        } else {
            BusyCursor busy;
            picture_ = LoadSlidePicture(
                *pic, app_.settings.select.ExifRotate, app_.imaging.WorkExtract, app_.settings.env.WorkDir);
        }
    }
    // Drop what is no longer near, then decode the next picture while this one shows.
    for (auto it = ahead_.begin(); it != ahead_.end();) {
        // Only neighbours within one step survive: at position 5, entries 4 and 6 stay and 3 is
        // dropped after its decode finishes.
        if (qAbs(it.key() - position) > 1) {
            it->waitForFinished();
            it = ahead_.erase(it);
        } else {
            ++it;
        }
    }
    // Decodes ahead in the direction the show is moving.
    prefetch(show_->Backwards() ? position - 1 : position + 1);
    fit();
}

void ScreenDlg::fit()
{
    if (picture_.isNull()) {
        shown_ = QImage();
        update();
        return;
    }
    // SlideWindowArea and the size option decide the rectangle; shown_ is rescaled only when that
    // rectangle differs, so paintEvent never scales.
    picRect_ = SlidePictureRect(o_.base.FlameSize, size(), picture_.size());
    shown_ = picRect_.size() == picture_.size()
        ? picture_
        : picture_.scaled(picRect_.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    update();
}

void ScreenDlg::openOptions()
{
    // Pauses the show while the options dialog is open; on cancel the timer restarts only if it
    // was running.
    const bool running = timer_.isActive();
    timer_.stop();
    // Clears the cancel mark before the options dialog opens.
    app_.ops.CancelMark = false;
    SlideDlg dlg(app_, show_->Position(), this);
    const bool ok = dlg.exec() == QDialog::Accepted && !dlg.Cancelled();
    if (!ok) {
        if (running)
            show_->RestartTimer();
        return;
    }
    o_ = dlg.Options();
    // Unchecking "enable" in the options ends the show.
    if (!o_.base.Slidechk) {
        accept();
        return;
    }
    show_->SetOptions(o_.base);
    // The new options may change the window area and picture size, so the window is placed and the
    // picture fitted again.
    place();
    fit();
}

bool ScreenDlg::event(QEvent* e)
{
    // Tab marks pictures here; it never moves the focus.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Handled in event() because the base event() uses Tab for focus moves before
        // keyPressEvent would see it; Backtab and Shift+Tab both map to ShiftTab.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            show_->Key(k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier) ? SlideKey::ShiftTab : SlideKey::Tab);
            return true;
        }
    }
    return DialogBase::event(e);
}

void ScreenDlg::keyPressEvent(QKeyEvent* e)
{
    static const QHash<int, SlideKey> keys = {
        { Qt::Key_Control, SlideKey::Control }, { Qt::Key_Escape, SlideKey::Escape }, { Qt::Key_Space, SlideKey::Space },
        { Qt::Key_Left, SlideKey::Left }, { Qt::Key_Up, SlideKey::Up }, { Qt::Key_Right, SlideKey::Right },
        { Qt::Key_Down, SlideKey::Down }, { Qt::Key_PageUp, SlideKey::PageUp }, { Qt::Key_PageDown, SlideKey::PageDown },
    };
    // Unlisted keys reach SlideShow as Other; the base handler is not called, so Escape does not
    // close the dialog by itself.
    show_->Key(keys.value(e->key(), SlideKey::Other));
}

void ScreenDlg::mousePressEvent(QMouseEvent* e)
{
    // Any button other than right or middle counts as left.
    const SlideButton b = e->button() == Qt::RightButton ? SlideButton::Right
        : e->button() == Qt::MiddleButton                ? SlideButton::Middle
                                                         : SlideButton::Left;
    // Clicks are hit-tested against the drawn picture only when one is shown.
    if (!shown_.isNull() && picRect_.contains(e->position().toPoint()))
        show_->ClickOnPicture(b);
    else
        show_->ClickOutside(b);
}

void ScreenDlg::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (!shown_.isNull() && picRect_.contains(e->position().toPoint()))
        show_->DoubleClickOnPicture();
}

void ScreenDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!shown_.isNull())
        p.drawImage(picRect_.topLeft(), shown_);
}

void ScreenDlg::resizeEvent(QResizeEvent* e)
{
    DialogBase::resizeEvent(e);
    fit();
}

QList<int> RunSlideShow(AppContext& app, const SlideSource& source, QWidget* parent)
{
    int proposed = source.StartPosition(ReadSlideOptions(app.ini).base.SlideSelect);
    // The first proposal follows the kind of show stored in the ini store.
    SlideDlg dlg(app, proposed, parent);
    // The start proposed follows the kind of show chosen; a number typed in stays.
    for (int i = 0; i < 3; ++i)
        QObject::connect(dlg.Option3[i], &QRadioButton::toggled, &dlg, [&dlg, &source, &proposed, i](bool on) {
            // Replaces the start only when the box still holds the last proposal: if the user
            // typed 7 over a proposal of 1, switching the kind keeps 7.
            if (!on || LeadingNumber(dlg.Text3->text()) != proposed)
                return;
            proposed = source.StartPosition(i);
            dlg.Text3->setText(QString::number(proposed));
        });
    // proposed is captured by reference; it stays valid because the lambdas can only run during
    // this exec.
    if (dlg.exec() != QDialog::Accepted || dlg.Cancelled())
        return {};
    const SlideShowOptions o = dlg.Options();
    if (!o.base.Slidechk)
        return {};
    const int kind = o.base.SlideSelect;
    ScreenDlg screen(app, source.For(kind), o, dlg.StartPosition(), source.paging, parent);
    screen.Run();
    // Marked positions are mapped back through the same kind of show that built the picture list.
    return source.MarkedEntries(kind, screen.Show().MarkedPositions());
}

} // namespace nubo
