/*
 * Builds the catalog options dialog from the settings in memory and, on OK, writes an edited copy
 * back through ApplyCatalogOptions. Three tabs hold the controls. Check1[4..15] map one to one
 * onto twelve boolean settings, in the same order in the constructor's load and in Edited, and
 * each radio group's ids are the numbers stored in the settings. The precision box and its scroll
 * bar echo each other, with typing_ keeping typed text from being overwritten. The clear button
 * deletes cache files at once, apart from OK and Cancel.
 */
#include "catalog/ui/catalogoptionsdlg.h"

#include "catalog/catalogoptions.h"
#include "core/appcontext.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "core/ui/help.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QUrl>

namespace nubo {

namespace {
// Object names take the form name_i; for example ("Check1", 4) gives "Check1_4".
QString idx(const char* name, int i) { return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(i); }

// The button's id in the group is i, so checkedId returns the same number that the settings store.
QRadioButton* radio(QWidget* parent, const char* name, int i, const char* text, QButtonGroup* g)
{
    auto* r = new QRadioButton(QString::fromUtf8(text), parent);
    r->setObjectName(idx(name, i));
    g->addButton(r, i);
    return r;
}
} // namespace

Optiondlg::Optiondlg(AppContext& app, QStringList selectedPictures, QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), app_(app), selected_(std::move(selectedPictures))
{
    setObjectName(QStringLiteral("Optiondlg"));
    setWindowTitle(QStringLiteral("ｵﾌﾟｼｮﾝ画面"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto* view = new QWidget;
    auto* cache = new QWidget;
    auto* stamp = new QWidget;
    SSTab1->addTab(view, QStringLiteral("表示"));
    SSTab1->addTab(cache, QStringLiteral("ｷｬｯｼｭ"));
    SSTab1->addTab(stamp, QStringLiteral("縮小画面・選択"));

    // Entries 0 to 3 get no box; Check1[0..3] keep the null from the member's {} initialiser.
    const char* texts[14] = { nullptr, nullptr, nullptr, nullptr, "ｷｬｯｼｭﾌｧｲﾙを作成する", "削除時ｷｬｯｼｭのﾌｧｲﾙも削除する",
        "ｷｬｯｼｭﾌｧｲﾙを参照しない", "JPEGは縮小画像を保持する", "連続改ページ表示する", "圧縮ﾌｧｲﾙも表示する",
        "ｴﾗｰﾒｯｾｰｼﾞを表示する", "ﾃﾞｨﾚｸﾄのｸﾘｯｸで一覧表示する", "ﾃﾞｨﾚｸﾄ変更時画像ﾌｧｲﾙの存在ﾁｪｯｸをしない", "ﾁｪｯｸしながら表示する" };
    for (int i = 4; i < 14; ++i) {
        // Boxes 4 to 7 belong to the cache tab and boxes 8 to 13 to the display tab, and the
        // layouts below place them to match.
        Check1[i] = new QCheckBox(QString::fromUtf8(texts[i]), i <= 7 ? cache : view);
        Check1[i]->setObjectName(idx("Check1", i));
    }
    // The FDelete setting is still loaded and saved with the rest, but the user cannot change it
    // here.
    Check1[5]->hide();
    Check1[14] = new QCheckBox(QStringLiteral("写真をEXIFの向きで表示する"), view);
    Check1[14]->setObjectName(idx("Check1", 14));
    Check1[14]->setToolTip(QStringLiteral("縦に撮った写真を、写真に記録された向きに回して表示します"));
    Check1[15] = new QCheckBox(QStringLiteral("次のﾍﾟｰｼﾞのｷｬｯｼｭﾌｧｲﾙを先に作成する"), cache);
    Check1[15]->setObjectName(idx("Check1", 15));
    Check1[15]->setToolTip(QStringLiteral("表示したﾍﾟｰｼﾞの後で、残りの画像のｷｬｯｼｭﾌｧｲﾙを裏で作成します"));

    // The display page.
    g4_ = new QButtonGroup(this);
    Text2 = new QLineEdit(view);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setFixedWidth(TwipsToPixels(600));
    auto* vl = new QGridLayout(view);
    vl->addWidget(Check1[8], 0, 0, 1, 2);
    auto* timer = new QHBoxLayout;
    timer->addWidget(new QLabel(QStringLiteral("改ページの間隔"), view));
    timer->addWidget(Text2);
    timer->addWidget(new QLabel(QStringLiteral("秒"), view));
    timer->addStretch();
    vl->addLayout(timer, 1, 0, 1, 2);
    vl->addWidget(Check1[9], 2, 0, 1, 2);
    auto* dbl = new QGroupBox(QStringLiteral("ﾀﾞﾌﾞﾙｸﾘｯｸの処理"), view);
    auto* dl = new QHBoxLayout(dbl);
    Option4[0] = radio(dbl, "Option4", 0, "一覧表示", g4_);
    Option4[1] = radio(dbl, "Option4", 1, "実画像表示", g4_);
    dl->addWidget(Option4[0]);
    dl->addWidget(Option4[1]);
    vl->addWidget(dbl, 3, 0, 1, 2);
    // Boxes 10 to 14 go to grid rows 4 to 8, under the double-click group in row 3.
    for (int i = 10; i < 15; ++i)
        vl->addWidget(Check1[i], 4 + i - 10, 0, 1, 2);

    // The cache page.
    g2_ = new QButtonGroup(this);
    g3_ = new QButtonGroup(this);
    auto* cl = new QGridLayout(cache);
    for (int i = 4; i < 8; ++i)
        cl->addWidget(Check1[i], i - 4, 0, 1, 2);
    cl->addWidget(Check1[15], 4, 0, 1, 2);
    auto* when = new QGroupBox(QStringLiteral("ｷｬｯｼｭのｸﾘｱ"), cache);
    auto* wl = new QHBoxLayout(when);
    const char* times[] = { "ﾌﾟﾛｸﾞﾗﾑ終了時", "ﾃﾞｨﾚｸﾄﾘﾁｪﾝｼﾞ毎", "なし" };
    for (int i = 0; i < 3; ++i)
        wl->addWidget(Option2[i] = radio(when, "Option2", i, times[i], g2_));
    cl->addWidget(when, 5, 0, 1, 2);
    auto* now = new QGroupBox(QStringLiteral("今すぐｸﾘｱ"), cache);
    auto* nl = new QHBoxLayout(now);
    nl->addWidget(Option3[0] = radio(now, "Option3", 0, "全ﾌｧｲﾙ", g3_));
    nl->addWidget(Option3[1] = radio(now, "Option3", 1, "選択ﾌｧｲﾙ", g3_));
    Command1 = new QPushButton(QStringLiteral("ｸﾘｱ"), now);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    Command1->setToolTip(QStringLiteral("ｷｬｯｼｭﾌｧｲﾙを今すぐ削除します"));
    nl->addWidget(Command1);
    cl->addWidget(now, 6, 0, 1, 2);
    // The clear scope has no setting of its own, so it starts at all files each time the dialog
    // opens.
    Option3[0]->setChecked(true);

    // The thumbnail and selection page.
    g5_ = new QButtonGroup(this);
    g1_ = new QButtonGroup(this);
    auto* sl = new QGridLayout(stamp);
    auto* colours = new QGroupBox(QStringLiteral("縮小画面の色数"), stamp);
    auto* col = new QHBoxLayout(colours);
    const char* bits[] = { "265色", "64K色", "16M色" };
    for (int i = 0; i < 3; ++i)
        col->addWidget(Option5[i] = radio(colours, "Option5", i, bits[i], g5_));
    sl->addWidget(colours, 0, 0);
    auto* precision = new QGroupBox(QStringLiteral("縮小画面の精度"), stamp);
    auto* pl = new QHBoxLayout(precision);
    Text1 = new QLineEdit(precision);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFixedWidth(TwipsToPixels(600));
    HScroll1 = new QScrollBar(Qt::Horizontal, precision);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    // Stamp factors outside 2 to 255 cannot be shown; the stored value is clamped into this range
    // when it is loaded.
    HScroll1->setRange(2, 255);
    HScroll1->setPageStep(10);
    pl->addWidget(Text1);
    pl->addWidget(HScroll1, 1);
    sl->addWidget(precision, 1, 0);
    auto* range = new QGroupBox(QStringLiteral("選択の範囲"), stamp);
    auto* rl = new QHBoxLayout(range);
    rl->addWidget(Option1[0] = radio(range, "Option1", 0, "全ﾌｧｲﾙ", g1_));
    rl->addWidget(Option1[1] = radio(range, "Option1", 1, "表示画面", g1_));
    sl->addWidget(range, 2, 0);
    sl->setRowStretch(3, 1);

    cmdOK = new QPushButton(QStringLiteral("OK(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    CmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    Cmdhelp = new QPushButton(QStringLiteral("ﾍﾙﾌﾟ(&H)"), this);
    Cmdhelp->setObjectName(QStringLiteral("Cmdhelp"));
    Cmdhelp->setAutoDefault(false);
    auto* top = new QVBoxLayout(this);
    top->addWidget(SSTab1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(CmdCancel);
    buttons->addWidget(Cmdhelp);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);

    // Load from the settings in memory.
    const SelectOptions& o = app_.settings.select;
    // qBound keeps an out-of-range stored value from indexing past the arrays; for example, a
    // ClearTime of 5 checks Option2[2].
    Option1[qBound(0, o.selRang, 1)]->setChecked(true);
    Option2[qBound(0, o.ClearTime, 2)]->setChecked(true);
    Option4[qBound(0, o.Dbclick, 1)]->setChecked(true);
    Option5[qBound(0, o.SaveBits, 2)]->setChecked(true);
    // Same order as the pointers in Edited: entry i goes to Check1[4 + i], so Cache is box 4 and
    // CacheAhead is box 15.
    const bool checks[] = { o.Cache, o.FDelete, o.CacheNoFind, o.SaveStamp, o.SerialDisp, o.LHADisp, o.ErrMsg, o.DirClick,
        o.BMPExistNOCHK, o.NOCHKView, o.ExifRotate, o.CacheAhead };
    for (int i = 0; i < 12; ++i)
        Check1[4 + i]->setChecked(checks[i]);
    Text2->setText(QString::number(o.PageTimer));
    connect(HScroll1, &QScrollBar::valueChanged, this, [this](int v) {
        // While the text box is driving the bar, the box keeps the text as typed rather than being
        // rewritten from the bar's value.
        if (!typing_)
            Text1->setText(QString::number(v));
    });
    HScroll1->setValue(qBound(2, o.StampFactor, 255));
    // Needed because setValue emits nothing when the value does not change. A stored factor of 2
    // already equals the bar's value after setRange, so without this line the box would stay
    // empty.
    Text1->setText(QString::number(HScroll1->value()));
    connect(Text1, &QLineEdit::textEdited, this, [this](const QString& t) {
        // Text that StampFactorFromText rejects leaves the bar at its previous value, and Edited
        // then saves that value.
        if (const std::optional<int> v = StampFactorFromText(t)) {
            typing_ = true;
            HScroll1->setValue(*v);
            typing_ = false;
        }
    });

    // A checked id of 1 clears the cache files of the selected pictures only, and any other state
    // clears all of them; this runs whether or not the dialog is later confirmed.
    connect(Command1, &QPushButton::clicked, this, [this] {
        (void)ClearCacheCommand(app_, g3_->checkedId() == 1 ? 1 : 0, selected_);
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // A failed write is only reported: the dialog still closes as accepted, so
        // ShowCatalogOptions returns true.
        if (!ApplyCatalogOptions(app_, Edited()))
            app_.prompter.Message(QStringLiteral("設定ファイルに書き込めません"), QString(), Icon::Exclamation);
        accept();
    });
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Cmdhelp, &QPushButton::clicked, this, [this] { OpenHelp(app_, helppage::kOptions, QStringLiteral("options")); });
    adjustSize();
    CentreOnScreen();
}

SelectOptions Optiondlg::Edited() const
{
    // Starts from the current settings so that fields this dialog has no control for keep their
    // values.
    SelectOptions o = app_.settings.select;
    // checkedId is -1 when no button in a group is checked, and qMax turns that into 0.
    o.selRang = qMax(0, g1_->checkedId());
    o.ClearTime = qMax(0, g2_->checkedId());
    o.Dbclick = qMax(0, g4_->checkedId());
    o.SaveBits = qMax(0, g5_->checkedId());
    bool* checks[] = { &o.Cache, &o.FDelete, &o.CacheNoFind, &o.SaveStamp, &o.SerialDisp, &o.LHADisp, &o.ErrMsg, &o.DirClick,
        &o.BMPExistNOCHK, &o.NOCHKView, &o.ExifRotate, &o.CacheAhead };
    for (int i = 0; i < 12; ++i)
        *checks[i] = Check1[4 + i]->isChecked();
    o.PageTimer = PageTimerFromText(Text2->text());
    // The bar, not Text1, is the source, so the stored factor stays within 2 to 255.
    o.StampFactor = HScroll1->value();
    return o;
}

bool ShowCatalogOptions(AppContext& app, const QStringList& selectedPictures, QWidget* parent)
{
    Optiondlg dlg(app, selectedPictures, parent);
    // Only OK accepts; Cancel, Esc and the close button return false.
    return dlg.exec() == QDialog::Accepted;
}

} // namespace nubo
