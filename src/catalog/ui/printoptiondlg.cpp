/*
 * Builds the list-print options dialog (layout, paper and name-font tabs) and the small window
 * shown while a list prints. The six layout sizes live in work_ in stored form, while each text
 * box and its scroll bar show them in the chosen unit. The echo_ flag is raised whenever code sets
 * a control, so the change handlers do not feed back into each other. A dialog gets InitTheForm
 * once, when ShowPrintOptions first creates it, and is reused for later showings under the same
 * parent. OK writes the paper choice and every option into the application settings and the ini
 * store.
 */
#include "catalog/ui/printoptiondlg.h"
#include "core/printoptions.h"

#include "catalog/listprint.h"
#include "catalog/ui/conditionui.h"
#include "core/appcontext.h"
#include "core/paper.h"
#include "core/prompter.h"
#include "core/routines.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>

namespace nubo {

namespace {
// Builds per-index object names: idx("Text1", 3) gives "Text1_3".
QString idx(const char* name, int i) { return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(i); }
// The stored colour packs red in the low byte, green in the next and blue in the third, so
// 0x0000FF gives pure red.
QColor storedColour(std::uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
// Inverse of storedColour; alpha is dropped, so an opaque colour round-trips unchanged.
std::uint32_t colourValue(const QColor& c) { return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16; }
void paintSwatch(QLabel* l, const QColor& c) { l->setStyleSheet(QStringLiteral("background:%1;border:1px solid black").arg(c.name())); }
} // namespace

// Creates and lays out every control but fills no values; InitTheForm does that.
printoption::printoption(AppContext& app, QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , app_(app)
{
    setObjectName(QStringLiteral("printoption"));
    setWindowTitle(QStringLiteral("一覧印刷ｵﾌﾟｼｮﾝ画面"));
    TakeMainIcon();
    CentreWhenShown();

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto* layout = new QWidget;
    auto* paper = new QWidget;
    auto* font = new QWidget;
    SSTab1->addTab(layout, QStringLiteral("レイアウト"));
    SSTab1->addTab(paper, QStringLiteral("用紙"));
    SSTab1->addTab(font, QStringLiteral("ファイル名のフォント"));

    // Layout page.
    Check1 = new QCheckBox(QStringLiteral("ﾌｧｲﾙ名の取り込み"), layout);
    Check1->setObjectName(QStringLiteral("Check1"));
    auto* grid = new QGridLayout(layout);
    grid->addWidget(Check1, 0, 0, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("横"), layout), 1, 1, 1, 2, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("縦"), layout), 1, 3, 1, 2, Qt::AlignCenter);
    const char* rows[] = { "大きさ：", "間隔：", "印刷開始位置：" };
    // Even i is the horizontal and odd i the vertical entry of each row: i = 3 gives r = 3 and c =
    // 3, so the vertical gap box sits in column 3 with its bar in column 4.
    for (int i = 0; i < 6; ++i) {
        Text1[i] = new QLineEdit(layout);
        Text1[i]->setObjectName(idx("Text1", i));
        Text1[i]->setFixedWidth(PxX(700));
        // The box range matches the bar range and the clamp in textEdited, so all three agree on
        // 0..32767.
        MakeNumberBox(Text1[i], 0, 32767);
        VScroll1[i] = new QScrollBar(Qt::Vertical, layout);
        VScroll1[i]->setObjectName(idx("VScroll1", i));
        VScroll1[i]->setRange(0, 32767);
        VScroll1[i]->setInvertedControls(false);
        VScroll1[i]->setInvertedAppearance(true); // the up arrow counts up
        VScroll1[i]->setFixedHeight(Text1[i]->sizeHint().height());
        // Lets eventFilter turn Return on a bar into a move to the next box.
        VScroll1[i]->installEventFilter(this);
        const int r = 2 + i / 2, c = 1 + (i % 2) * 2;
        if (i % 2 == 0)
            grid->addWidget(new QLabel(QString::fromUtf8(rows[i / 2]), layout), r, 0);
        grid->addWidget(Text1[i], r, c);
        grid->addWidget(VScroll1[i], r, c + 1);
        // valueChanged also fires when code calls setValue; echo_ makes barChanged ignore those.
        connect(VScroll1[i], &QScrollBar::valueChanged, this, [this, i] { barChanged(i); });
        // textEdited fires only for user typing, not for setText, which is why textEdited does not
        // check echo_.
        connect(Text1[i], &QLineEdit::textEdited, this, [this, i] { textEdited(i); });
    }
    auto* units = new QButtonGroup(this);
    auto* unitRow = new QHBoxLayout;
    unitRow->addWidget(new QLabel(QStringLiteral("単位："), layout));
    const char* unitNames[] = { "ﾋﾟｸｾﾙ", "ミリ" };
    for (int i = 0; i < 2; ++i) {
        Option1[i] = new QRadioButton(QString::fromUtf8(unitNames[i]), layout);
        Option1[i]->setObjectName(idx("Option1", i));
        units->addButton(Option1[i], i);
        unitRow->addWidget(Option1[i]);
    }
    unitRow->addStretch();
    grid->addLayout(unitRow, 5, 0, 1, 5);
    // idToggled fires for the button going off as well as the one going on, so filtering on "on"
    // runs unitChanged once per switch.
    connect(units, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            unitChanged();
    });

    // Paper page.
    Combo1 = new QComboBox(paper);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // Combo row r stands for sheet index r + 1, the numbering the paper state uses.
    for (const PaperRow& row : PaperTable())
        Combo1->addItem(row.name);
    Label2 = new QLabel(paper);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label2->setMinimumWidth(PxX(2000));
    auto* pl = new QGridLayout(paper);
    pl->addWidget(new QLabel(QStringLiteral("用紙の種類"), paper), 0, 0);
    pl->addWidget(Combo1, 0, 1);
    pl->addWidget(new QLabel(QStringLiteral("サイズ"), paper), 1, 0);
    pl->addWidget(Label2, 1, 1);
    pl->setRowStretch(2, 1);
    connect(Combo1, &QComboBox::currentIndexChanged, this, &printoption::paperChosen);

    // Name font page.
    Combo2 = new QComboBox(font);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo3 = new QComboBox(font);
    Combo3->setObjectName(QStringLiteral("Combo3"));
    Combo3->setEditable(true);
    // The list only offers sizes; the box is editable, and accept clamps whatever is typed through
    // ClampFontSize.
    for (const char* s : { "8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "28", "36", "48", "72" })
        Combo3->addItem(QString::fromLatin1(s));
    Picture1 = new QLabel(font);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFixedSize(PxX(500), PxY(300));
    Command1 = new QPushButton(QStringLiteral("色の変更"), font);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setAutoDefault(false);
    Check2 = new QCheckBox(QStringLiteral("太字"), font);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check3 = new QCheckBox(QStringLiteral("ｲﾀﾘｯｸ体"), font);
    Check3->setObjectName(QStringLiteral("Check3"));
    auto* fl = new QGridLayout(font);
    fl->addWidget(new QLabel(QStringLiteral("ﾌｫﾝﾄ名"), font), 0, 0);
    fl->addWidget(Combo2, 0, 1, 1, 2);
    fl->addWidget(new QLabel(QStringLiteral("ﾌｫﾝﾄｻｲｽﾞ"), font), 1, 0);
    fl->addWidget(Combo3, 1, 1);
    fl->addWidget(new QLabel(QStringLiteral("ﾌｫﾝﾄの色"), font), 2, 0);
    fl->addWidget(Picture1, 2, 1);
    fl->addWidget(Command1, 2, 2);
    fl->addWidget(Check2, 3, 1);
    fl->addWidget(Check3, 4, 1);
    connect(Command1, &QPushButton::clicked, this, &printoption::pickColour);

    cmdOK = new QPushButton(QStringLiteral("OK(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &printoption::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &printoption::reject);
    auto* main = new QVBoxLayout(this);
    main->addWidget(SSTab1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    main->addLayout(buttons);
}

// 1 when the second button (millimetres) is checked, else 0 (pixels).
int printoption::unit() const { return Option1[1]->isChecked() ? 1 : 0; }

void printoption::InitTheForm()
{
    const PrintOptions o = ReadPrintOptions(app_.ini, 100);
    echo_ = true;
    // Resetting to -1 under echo_ makes the next setCurrentIndex always emit, so paperChosen fills
    // Label2 even when the stored sheet is already the current row.
    Combo1->setCurrentIndex(-1);
    echo_ = false;
    // A SheetIndex of 0 gives row -1, which paperChosen ignores.
    Combo1->setCurrentIndex(app_.paper.State().SheetIndex - 1);
    Check1->setChecked(o.FileNamePaste);
    work_[0] = o.PasteBMPSizeWidth;
    work_[1] = o.PasteBMPSizeHeight;
    work_[2] = o.BMPIntervalX;
    work_[3] = o.BMPIntervalY;
    work_[4] = o.PrintStartX;
    work_[5] = o.PrintStartY;
    // Checking the button under echo_ suppresses the toggle handler; unitChanged is then called
    // directly, so it runs exactly once even when the button was already checked and emits
    // nothing.
    echo_ = true;
    Option1[o.PrintScale == 1 ? 1 : 0]->setChecked(true);
    echo_ = false;
    unitChanged();

    InstallFontSubstitutes();
    Combo2->clear();
    QStringList families = QFontDatabase::families();
    // Combo2 is not editable, so setCurrentText can only select a listed name; prepending
    // guarantees the stored name is there.
    if (!families.contains(o.PrintFontName))
        families.prepend(o.PrintFontName); // a Windows name, shown in its substitute
    Combo2->addItems(families);
    Combo2->setCurrentText(o.PrintFontName);
    // Combo3 is editable, so a size missing from the list, such as 13, still shows as typed.
    Combo3->setCurrentText(QString::number(o.PrintFontSize));
    colour_ = storedColour(o.PrintForeColor);
    paintSwatch(Picture1, colour_);
    Check2->setChecked(o.PrintFontBold);
    Check3->setChecked(o.PrintFontItalic);
}

// Converts the row to a sheet index and passes the label's current text to PaperSizeLabel along
// with the paper state.
void printoption::paperChosen(int row)
{
    if (echo_ || row < 0)
        return;
    Label2->setText(PaperSizeLabel(row + 1, app_.paper.State(), Label2->text()));
}

// Redraws all six boxes from work_ in the current unit; work_ itself is not touched.
void printoption::unitChanged()
{
    if (echo_)
        return;
    for (int i = 0; i < 6; ++i) {
        // Passes the index and both twips-per-pixel factors so each entry is converted along its
        // own axis.
        const int v = OptionShownValue(work_[i], i, unit(), TwipsPerPixelX(), TwipsPerPixelY());
        // Setting echo_ around each bar update stops barChanged from recomputing work_ from the
        // rounded shown value, which would lose precision on every unit switch.
        echo_ = true;
        VScroll1[i]->setValue(v);
        Text1[i]->setText(QString::number(v));
        echo_ = false;
    }
}

// The bar is the source here: work_ is recomputed from its value and the text box is made to
// match.
void printoption::barChanged(int i)
{
    if (echo_)
        return;
    const int v = VScroll1[i]->value();
    work_[i] = OptionPixels(v, i, unit(), TwipsPerPixelX(), TwipsPerPixelY());
    echo_ = true;
    Text1[i]->setText(QString::number(v));
    echo_ = false;
}

void printoption::textEdited(int i)
{
    // Out-of-range input is clamped, e.g. 40000 becomes 32767; the typed text is left as it is.
    const int v = std::clamp(RoundEven(LeadingNumber(Text1[i]->text())), 0, 32767);
    // The bar is moved under echo_ so barChanged does not rewrite the text while the user is
    // typing.
    echo_ = true;
    VScroll1[i]->setValue(v);
    echo_ = false;
    work_[i] = OptionPixels(v, i, unit(), TwipsPerPixelX(), TwipsPerPixelY());
}

bool printoption::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // Return on bar i moves focus to box (i + 1) % 6, wrapping from the last box to the first,
        // and consumes the key; other events go to the base filter.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            for (int i = 0; i < 6; ++i)
                if (o == VScroll1[i]) {
                    Text1[(i + 1) % 6]->setFocus();
                    return true;
                }
    }
    return DialogBase::eventFilter(o, e);
}

void printoption::pickColour()
{
    // An empty result means the picker was cancelled and the colour stays as it was.
    if (const auto c = app_.prompter.PickColor(colour_)) {
        colour_ = *c;
        paintSwatch(Picture1, colour_);
    }
}

void printoption::accept()
{
    const int row = Combo1->currentIndex();
    // The paper is applied only when a row is selected and it differs from the current sheet, so
    // an unchanged paper saves nothing and fires no callback.
    if (row >= 0 && row + 1 != app_.paper.State().SheetIndex) {
        app_.paper.Choose(row + 1);
        // Keeps the picture view's sheet index in step with the paper state after Choose.
        app_.settings.picView.SheetIndex = app_.paper.State().SheetIndex;
        SavePaper(app_.ini, app_.paper.State());
        if (paperChanged)
            paperChanged();
    }
    PrintOptions& o = app_.settings.print;
    o.FileNamePaste = Check1->isChecked();
    // Only the unit is stored from the radio buttons; the six sizes are saved from work_ whichever
    // unit is shown.
    o.PrintScale = unit();
    o.PasteBMPSizeWidth = work_[0];
    o.PasteBMPSizeHeight = work_[1];
    o.BMPIntervalX = work_[2];
    o.BMPIntervalY = work_[3];
    o.PrintStartX = work_[4];
    o.PrintStartY = work_[5];
    o.PrintFontName = Combo2->currentText();
    o.PrintFontSize = ClampFontSize(LeadingNumber(Combo3->currentText()));
    o.PrintForeColor = colourValue(colour_);
    o.PrintFontBold = Check2->isChecked();
    o.PrintFontItalic = Check3->isChecked();
    WritePrintOptions(app_.ini, o);
    // The base accept hides the dialog; its controls keep their values for the next showing.
    DialogBase::accept();
}

bool ShowPrintOptions(AppContext& app, QWidget* parent, const std::function<void()>& paperChanged)
{
    // Reuses a printoption that is a direct child of parent, so a second call neither rebuilds it
    // nor reloads the settings.
    auto* dlg = parent ? parent->findChild<printoption*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    std::unique_ptr<printoption> owned;
    if (!dlg) {
        dlg = new printoption(app, parent);
        // Without a parent, the unique_ptr deletes the dialog on return, so every parentless call
        // builds and initialises a fresh one.
        if (!parent)
            owned.reset(dlg);
        dlg->InitTheForm();
    }
    // The callback is replaced on each call, so only the latest caller is notified.
    dlg->paperChanged = paperChanged;
    return dlg->RunModal() == QDialog::Accepted;
}

// CustomizeWindowHint with only a title hint leaves the window without a close button; CmdStop is
// the way to stop.
PrintMsg::PrintMsg(AppContext& app, QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), app_(app)
{
    setObjectName(QStringLiteral("PrintMsg"));
    setWindowTitle(QStringLiteral("印刷の中止"));
    TakeMainIcon();
    CentreWhenShown();
    auto* label = new QLabel(QStringLiteral("印刷中．．．"), this);
    label->setObjectName(QStringLiteral("Label1"));
    CmdStop = new QPushButton(QStringLiteral("印刷の中止"), this);
    CmdStop->setObjectName(QStringLiteral("CmdStop"));
    connect(CmdStop, &QPushButton::clicked, this, &PrintMsg::reject);
    auto* l = new QVBoxLayout(this);
    l->addWidget(label, 0, Qt::AlignCenter);
    l->addWidget(CmdStop, 0, Qt::AlignCenter);
    setMinimumWidth(PxX(3600));
}

void PrintMsg::Done()
{
    // Set before hiding so any later reject no longer raises the stop request.
    done_ = true;
    hide();
}

void PrintMsg::reject()
{
    // The stop flag is raised only while the print is still running.
    if (!done_)
        app_.ops.PrintStopRequested = true;
    DialogBase::reject();
}

} // namespace nubo
