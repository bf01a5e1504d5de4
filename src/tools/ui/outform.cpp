/*
 * Converts a list of picture files, one shown at a time or all in a serial run, into a chosen
 * format, depth and quality. The constructor builds the controls, the completion notice and a
 * ConversionRunner, then calls Next to load the first picture. The chosen format row lives in the
 * dynamic property "formatRow", where -1 means none. Choosing a format runs ChooseFormat, which
 * calls ChooseBits, then fillQuality, then presetChosen, each reading that property. Ok and
 * Reference convert the shown picture in place; Serial hands the whole list to the runner, whose
 * itemDone and finished signals feed messages through post so that prompts never nest.
 */
#include "tools/ui/outform.h"

#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/errors.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "fileops/ui/procmsg.h"
#include "imaging/formatnames.h"
#include "imaging/imagingerrors.h"
#include "imaging/ui/picturenotices.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace nubo {

namespace {

// Colour depths offered as radio buttons. optBit is indexed by the depth value itself, not by
// position, which is why ChooseBits checks the value against 33.
const int kDepths[] = { 1, 4, 8, 16, 24, 32 };

// Names the label and returns it, so creating and naming fit in one expression.
QLabel* named(QLabel* l, const QString& name)
{
    l->setObjectName(name);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& tip)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    return b;
}

// Serves as the window title and as the caption of this dialog's message boxes.
QString Caption()
{
    return QStringLiteral("ﾌｧｲﾙ変換");
}

} // namespace

// The order matters. buildControls must run first because it sets "formatRow" to -1 and creates
// the labels that Next fills. The default showCompletion runs the notice modally and returns
// whether the user suppressed it, which notice_.Closed records.
OutForm::OutForm(AppContext& app, const QStringList& conversionList, QWidget* parent)
    : DialogBase(parent)
    , app_(app)
    , list_(conversionList)
{
    setObjectName(QStringLiteral("OutForm"));
    setWindowTitle(Caption());
    buildControls();
    procMsg_ = new ProcMsg(this);
    procMsg_->Label1->setText(QStringLiteral("変換は正常に終了しました。"));
    procMsg_->setModal(true);
    showCompletion = [](ProcMsg& m) {
        m.exec();
        return m.ProcMsgSuppressed();
    };
    runner_ = new ConversionRunner(this);
    connect(runner_, &ConversionRunner::itemDone, this, &OutForm::itemDone);
    connect(runner_, &ConversionRunner::finished, this, &OutForm::serialFinished);

    // Fixed at the twips size but grown to sizeHint, so no control is clipped.
    const QSize want(TwipsToPixels(7170), TwipsToPixels(5205));
    setFixedSize(want.expandedTo(sizeHint()));
    CentreOnScreen();
    current_ = 0;
    Next();
}

// Stops the runner before members go away. busyCursor_ is still set if the dialog dies during a
// serial run.
OutForm::~OutForm()
{
    runner_->Stop();
    delete busyCursor_;
}

void OutForm::buildControls()
{
    // Source picture: preview and file information.
    Frame = new QGroupBox(QStringLiteral("変換元ﾌｧｲﾙｲﾒｰｼﾞ情報"), this);
    Frame->setObjectName(QStringLiteral("Frame"));
    // Lead1 is a child of this panel and is centred in it by showPreview. Both carry the event
    // filter, so a double-click anywhere on the preview opens the picture.
    Panel3D1 = named(new QLabel(Frame), QStringLiteral("Panel3D1"));
    Panel3D1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel3D1->setFixedSize(TwipsToPixels(3000), TwipsToPixels(2250));
    Panel3D1->setToolTip(QStringLiteral("ダブルクリックで実サイズ表示"));
    Lead1 = named(new QLabel(Panel3D1), QStringLiteral("Lead1"));
    Lead1->setAlignment(Qt::AlignCenter);
    Lead1->installEventFilter(this);
    Panel3D1->installEventFilter(this);
    lblFileName = named(new QLabel(Frame), QStringLiteral("lblFileName"));
    lblFileName->setWordWrap(true);
    lblFileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblFileName->setMinimumWidth(TwipsToPixels(3000));
    auto* info = new QGridLayout;
    info->addWidget(new QLabel(QStringLiteral("ファイル名"), Frame), 0, 0, Qt::AlignTop);
    info->addWidget(lblFileName, 0, 1);
    // Slot 3 is never read because the loop skips index 3, and lblInfo[3] is never created. Row 0
    // holds the file name. For i = 0, 1, 2 the row is i + 1 (rows 1 to 3), and i = 4 goes to row
    // 4.
    const char* captions[] = { "イメージの幅", "イメージの高さ", "ビット階層", nullptr, "フォーマット" };
    for (int i : { 0, 1, 2, 4 }) {
        lblInfo[i] = named(new QLabel(Frame), QStringLiteral("lblInfo_%1").arg(i));
        const int row = i == 4 ? 4 : i + 1;
        info->addWidget(new QLabel(QString::fromUtf8(captions[i]), Frame), row, 0);
        info->addWidget(lblInfo[i], row, 1);
    }
    info->setColumnStretch(1, 1);
    auto* fv = new QVBoxLayout(Frame);
    fv->addWidget(Panel3D1, 0, Qt::AlignHCenter);
    fv->addLayout(info);
    fv->addStretch();

    // Output name and format.
    txtFileName = new QLineEdit(this);
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    txtFileName->setToolTip(QStringLiteral("出力ファイル名 (Ctrl-F でファイルを選択)"));
    txtFileName->installEventFilter(this);
    auto* fmtLabel = new QLabel(QStringLiteral("ﾌｫｰﾏｯﾄ(&F):"), this);
    Format = new QListWidget(this);
    Format->setObjectName(QStringLiteral("Format"));
    fmtLabel->setBuddy(Format);
    // Rows follow ConversionFormats() order, so a row number doubles as an index into it.
    for (const ConvFormat& f : ConversionFormats())
        Format->addItem(f.entry);
    Format->setCurrentRow(-1);
    Format->setMinimumWidth(TwipsToPixels(2100));
    // A click re-chooses even the row already chosen, which resets flavors, depth and quality.
    connect(Format, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) { ChooseFormat(Format->row(it)); });
    // Keyboard moves act only when the row differs from "formatRow". ChooseFormat sets that
    // property before it moves the current row, so this lambda does not call ChooseFormat again.
    connect(Format, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != property("formatRow").toInt())
            ChooseFormat(row);
    });
    // -1 means no format yet. Ok, Serial and fillQuality all test for it.
    setProperty("formatRow", -1);

    Frame3 = new QGroupBox(QStringLiteral("イメージ色の階層"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto* bitsGrid = new QGridLayout(Frame3);
    int k = 0;
    for (int b : kDepths) {
        optBit[b] = new QRadioButton(QStringLiteral("%1ﾋﾞｯﾄ").arg(b), Frame3);
        optBit[b]->setObjectName(QStringLiteral("optBit_%1").arg(b));
        optBit[b]->setToolTip(ColourName(b).isEmpty() ? QString() : ColourName(b) + QStringLiteral("色"));
        // Three per row: 1, 4 and 8 on row 0; 16, 24 and 32 on row 1.
        bitsGrid->addWidget(optBit[b], k / 3, k % 3);
        connect(optBit[b], &QRadioButton::clicked, this, [this, b] { ChooseBits(b); });
        ++k;
    }

    QfactorFrame = new QGroupBox(QStringLiteral("ｲﾒｰｼﾞ品質"), this);
    QfactorFrame->setObjectName(QStringLiteral("QfactorFrame"));
    PredefQ = new QComboBox(QfactorFrame);
    PredefQ->setObjectName(QStringLiteral("PredefQ"));
    PredefQ->setToolTip(QStringLiteral("品質の設定"));
    CustomQBox = new QLineEdit(QStringLiteral("20"), QfactorFrame);
    CustomQBox->setObjectName(QStringLiteral("CustomQBox"));
    CustomQBox->setToolTip(QStringLiteral("品質の値 (小さいほど高画質)"));
    CustomQBox->setMaximumWidth(TwipsToPixels(700));
    CustomQBar = new QScrollBar(Qt::Horizontal, QfactorFrame);
    CustomQBar->setObjectName(QStringLiteral("CustomQBar"));
    auto* qg = new QGridLayout(QfactorFrame);
    qg->addWidget(PredefQ, 0, 0, 1, 2);
    qg->addWidget(CustomQBox, 1, 0);
    qg->addWidget(CustomQBar, 1, 1);
    connect(PredefQ, &QComboBox::activated, this, &OutForm::presetChosen);
    // syncingQuality_ stops the bar and the box from echoing into each other. It also keeps the
    // box unchanged while fillQuality resets the bar to 20.
    connect(CustomQBar, &QScrollBar::valueChanged, this, [this](int v) {
        if (syncingQuality_)
            return;
        syncingQuality_ = true;
        CustomQBox->setText(QString::number(v));
        syncingQuality_ = false;
    });
    // textEdited fires only for user typing, not for setText, so the bar's own updates to the box
    // do not come back here.
    connect(CustomQBox, &QLineEdit::textEdited, this, &OutForm::customTyped);

    FlavorsLabel = named(new QLabel(QStringLiteral("圧縮形式(&F)"), this), QStringLiteral("FlavorsLabel"));
    Flavors = new QComboBox(this);
    Flavors->setObjectName(QStringLiteral("Flavors"));
    FlavorsLabel->setBuddy(Flavors);
    Flavors->setEnabled(false);

    MultipageCheck = new QCheckBox(QStringLiteral("ｲﾒｰｼﾞを追加(&A)"), this);
    MultipageCheck->setObjectName(QStringLiteral("MultipageCheck"));
    MultipageCheck->setToolTip(QStringLiteral("既存のファイルに新しいページとして追加します"));
    // Remembers the user's wish across formats. ChooseFormat ticks the box only when the new
    // format supports adding pages and this choice is on.
    connect(MultipageCheck, &QCheckBox::clicked, this, [this](bool on) { addImageChoice_ = on; });
    SaveStampCheck = new QCheckBox(QStringLiteral("縮小ｲﾒｰｼﾞの保存(&S)"), this);
    SaveStampCheck->setObjectName(QStringLiteral("SaveStampCheck"));
    SaveStampCheck->setToolTip(QStringLiteral("プレビューの大きさの縮小イメージをファイルに入れます"));
    OverSaveCheck = new QCheckBox(QStringLiteral("上書き保存ﾓｰﾄﾞ(&M)"), this);
    OverSaveCheck->setObjectName(QStringLiteral("OverSaveCheck"));
    OverSaveCheck->setToolTip(
        QStringLiteral("連続変換で元のファイルを置き換えます (元のファイルはごみ箱へ移します)"));
    OverSaveCheck->setChecked(true);
    // Said in the dialog itself, not only in the tip: the originals are replaced.
    auto* overSaveNote = named(new QLabel(QStringLiteral("連続変換した元のファイルはごみ箱へ移します"), this),
        QStringLiteral("OverSaveNote"));
    overSaveNote->setWordWrap(true);
    overSaveNote->setIndent(TwipsToPixels(270));
    connect(OverSaveCheck, &QCheckBox::toggled, overSaveNote, &QLabel::setVisible);
    // These stay disabled until a format enables them.
    MultipageCheck->setEnabled(false);
    SaveStampCheck->setEnabled(false);
    QfactorFrame->setEnabled(false);

    cmdOk = button(this, "cmdOk", QStringLiteral("OK(&O)"), QStringLiteral("表示中の画像を変換します"));
    cmdCancel = button(this, "cmdCancel", QStringLiteral("ｷｬﾝｾﾙ(&C)"), QStringLiteral("閉じます (連続変換中は中止)"));
    cmdRef = button(this, "cmdRef", QStringLiteral("参照(&R)"), QStringLiteral("出力ファイルを選んで変換します"));
    CmdNext = button(this, "CmdNext", QStringLiteral("次へ(&N)"), QStringLiteral("次の画像を表示します"));
    CmdSerial = button(this, "CmdSerial", QStringLiteral("連続(&S)"), QStringLiteral("全ての画像を続けて変換します"));
    // Enter triggers Ok.
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, &OutForm::Ok);
    // reject only stops a serial run while one is going, so this button doubles as the stop
    // button.
    connect(cmdCancel, &QPushButton::clicked, this, &OutForm::reject);
    connect(cmdRef, &QPushButton::clicked, this, &OutForm::Reference);
    connect(CmdNext, &QPushButton::clicked, this, &OutForm::Next);
    connect(CmdSerial, &QPushButton::clicked, this, &OutForm::Serial);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setVisible(false);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("ファイル名"), this));
    right->addWidget(txtFileName);
    auto* mid = new QHBoxLayout;
    auto* fmtCol = new QVBoxLayout;
    fmtCol->addWidget(fmtLabel);
    fmtCol->addWidget(Format, 1);
    mid->addLayout(fmtCol, 1);
    auto* optCol = new QVBoxLayout;
    optCol->addWidget(Frame3);
    optCol->addWidget(QfactorFrame);
    optCol->addWidget(FlavorsLabel);
    optCol->addWidget(Flavors);
    optCol->addWidget(MultipageCheck);
    optCol->addWidget(SaveStampCheck);
    optCol->addWidget(OverSaveCheck);
    optCol->addWidget(findChild<QLabel*>(QStringLiteral("OverSaveNote")));
    optCol->addStretch();
    mid->addLayout(optCol);
    right->addLayout(mid, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ProgressBar1, 1);
    buttons->addStretch();
    for (QPushButton* b : { cmdOk, cmdCancel, cmdRef, CmdNext, CmdSerial })
        buttons->addWidget(b);

    auto* top = new QHBoxLayout;
    top->addWidget(Frame);
    top->addLayout(right, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addLayout(buttons);
}

// The panel size less a margin in each direction. The serial job uses the same box, so previews
// made by the runner fit the panel too.
QSize OutForm::previewBox() const
{
    const int margin = TwipsToPixels(120);
    return Panel3D1->size() - QSize(margin, margin);
}

// current_ counts from 1, and 0 means before the first picture. With three files, presses show 1,
// 2 and 3, then the fourth press reports no more and resets to 0, so the next press shows the
// first again.
void OutForm::Next()
{
    ++current_;
    if (current_ > list_.size()) {
        app_.prompter.Message(QStringLiteral("後はありません"));
        current_ = 0;
        return;
    }
    currentPath_ = list_[current_ - 1];
    loadAndDescribe(currentPath_);
    lblFileName->setText(currentPath_);
    txtFileName->setText(currentPath_);
    const int pictureBits = surface_.BitmapBits();
    const int row = property("formatRow").toInt();
    // With a format chosen, DepthForPicture picks the depth for this picture under that format;
    // otherwise the picture's own depth is kept.
    ChooseBits(row >= 0 ? DepthForPicture(row, pictureBits) : pictureBits);
}

void OutForm::loadAndDescribe(const QString& path)
{
    int result = 0;
    int rc = LoadPictureToSurface(app_, surface_, path, QString(), &result);
    // The loading service shows some kinds (GIF, Photoshop files with transparency, damaged
    // files) as a gray placeholder; a conversion must never write that over a picture.
    loadError_ = 0;
    const int kind = surface_.InfoFormat();
    // If the service fails, gives no bitmap, or reports GIF or PSD, the direct loader is tried.
    // Its result replaces the surface only on success. On failure the service's code wins when it
    // is nonzero; otherwise the direct loader's code is kept.
    if (rc != 0 || !surface_.HasBitmap() || kind == fmt::kGif || kind == fmt::kPsd) {
        ImageSurface real;
        const int realRc = real.Load(path);
        if (realRc == 0) {
            surface_ = real;
            rc = 0;
        } else {
            loadError_ = rc != 0 ? rc : realRc;
        }
    }
    if (surface_.HasBitmap()) {
        const QSize fit = FitPreview(previewBox(), surface_.BitmapWidth(), surface_.BitmapHeight());
        showPreview(surface_.Image().scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // Kept for WriteConverted, so a saved stamp has the preview's size and depth.
        stampSize_ = fit;
        stampBits_ = surface_.BitmapBits();
    }
    ImageSurface probe;
    // When the file cannot be probed, only ico and mag files are described, using the loaded
    // bitmap's size and depth instead.
    if (probe.GetFileInfo(path) == 0) {
        describe(probe.InfoWidth(), probe.InfoHeight(), probe.InfoBits(), probe.InfoFormat());
    } else {
        const QString ext = QFileInfo(path).suffix().toLower();
        if (surface_.HasBitmap() && (ext == QLatin1String("ico") || ext == QLatin1String("mag")))
            describe(surface_.BitmapWidth(), surface_.BitmapHeight(), surface_.BitmapBits(),
                ext == QLatin1String("ico") ? fmt::kIcon : fmt::kMag);
    }
    if (loadError_ != 0)
        showLoadError(loadError_, path);
}

void OutForm::showLoadError(int code, const QString& path)
{
    app_.prompter.Message(
        ImagingErrorMessage(code) + QStringLiteral("\n\nﾌｧｲﾙ名: ") + path, Caption(), Icon::Exclamation);
}

// A null image is ignored and the old preview stays. Worked example: a panel of 200 x 150 and an
// image of 160 x 120 place the label at (20, 15).
void OutForm::showPreview(const QImage& image)
{
    if (image.isNull())
        return;
    Lead1->setPixmap(QPixmap::fromImage(image));
    Lead1->resize(image.size());
    Lead1->move((Panel3D1->width() - image.width()) / 2, (Panel3D1->height() - image.height()) / 2);
}

void OutForm::describe(int width, int height, int bits, int format)
{
    lblInfo[0]->setText(QString::number(width));
    lblInfo[1]->setText(QString::number(height));
    lblInfo[2]->setText(QString::number(bits));
    lblInfo[4]->setText(FormatName(format));
}

// Indexes out of range are ignored. The property is set before setCurrentRow and before
// ChooseBits, since the row-changed lambda and fillQuality both read it.
void OutForm::ChooseFormat(int index)
{
    if (index < 0 || index >= conv::kFormatCount)
        return;
    setProperty("formatRow", index);
    if (Format->currentRow() != index)
        Format->setCurrentRow(index);
    const ConvFormat& f = ConversionFormats()[index];
    // 圧縮形式
    Flavors->clear();
    for (const ConvFlavor& fl : f.flavors)
        Flavors->addItem(fl.name);
    Flavors->setEnabled(!f.flavors.isEmpty());
    FlavorsLabel->setEnabled(!f.flavors.isEmpty());
    // Each new format starts from its first flavor.
    if (!f.flavors.isEmpty())
        Flavors->setCurrentIndex(0);
    // Colour depths
    for (int b : kDepths)
        optBit[b]->setEnabled(f.depths.contains(b));
    // The format's preset depth replaces the current one. This also refills the quality controls
    // for the new row.
    ChooseBits(f.presetDepth);
    // ｲﾒｰｼﾞを追加
    MultipageCheck->setEnabled(f.addImage);
    MultipageCheck->setChecked(f.addImage && addImageChoice_);
    // Output name
    const QString text = txtFileName->text();
    // An empty name stays empty, so Ok still asks for one.
    if (!text.isEmpty())
        txtFileName->setText(ProposedOutputName(text, f.extension));
}

// bits_ is stored even when no button matches. For a value such as 0, every button is unchecked
// instead. Auto-exclusivity is switched off around each uncheck because Qt will not uncheck the
// checked button of an exclusive group.
void OutForm::ChooseBits(int bits)
{
    bits_ = bits;
    if (bits >= 0 && bits < 33 && optBit[bits])
        optBit[bits]->setChecked(true);
    else
        for (int b : kDepths)
            if (optBit[b]->isChecked()) {
                optBit[b]->setAutoExclusive(false);
                optBit[b]->setChecked(false);
                optBit[b]->setAutoExclusive(true);
            }
    // The presets depend on the depth, so they are rebuilt after every depth change.
    fillQuality();
}

// Everything is disabled first, so each path below enables only what applies. With no format, or a
// format without quality, the group stays off.
void OutForm::fillQuality()
{
    const int row = property("formatRow").toInt();
    QfactorFrame->setEnabled(false);
    PredefQ->setEnabled(false);
    CustomQBox->setEnabled(false);
    CustomQBar->setEnabled(false);
    SaveStampCheck->setEnabled(false);
    if (row < 0)
        return;
    const ConvFormat& f = ConversionFormats()[row];
    if (f.quality == QualityKind::None) {
        PredefQ->clear();
        return;
    }
    QfactorFrame->setEnabled(true);
    PredefQ->clear();
    PredefQ->addItems(QualityPresetNames(row, bits_));
    syncingQuality_ = true;
    // The bar is reset to 20 under the sync guard, so the box text is left alone. The bar's lower
    // end comes from the format's range and the upper end is always 255.
    CustomQBar->setRange(QualityRange(row).first, 255);
    CustomQBar->setSingleStep(1);
    CustomQBar->setPageStep(10);
    CustomQBar->setValue(20);
    syncingQuality_ = false;
    // Custom-only formats select the last preset and unlock the value. They offer the stamp only
    // when the format allows one.
    if (f.quality == QualityKind::Custom) {
        PredefQ->setCurrentIndex(PredefQ->count() - 1);
        CustomQBox->setEnabled(true);
        CustomQBar->setEnabled(true);
        if (f.saveStamp) {
            SaveStampCheck->setChecked(false);
            SaveStampCheck->setEnabled(true);
        }
        return;
    }
    PredefQ->setEnabled(true);
    PredefQ->setCurrentIndex(0);
    presetChosen(0);
    // For preset formats the stamp is offered for every depth except 1 bit.
    if (bits_ != 1) {
        SaveStampCheck->setChecked(false);
        SaveStampCheck->setEnabled(true);
    }
}

// A fixed preset value is written to the box and locked. A preset without a value unlocks the box,
// and a value below 2 (for example "0", or text that toInt reads as 0) is reset to 20.
void OutForm::presetChosen(int index)
{
    const int row = property("formatRow").toInt();
    const std::optional<int> q = PresetQuality(row, bits_, index);
    if (q) {
        CustomQBox->setText(QString::number(*q));
        CustomQBox->setEnabled(false);
        CustomQBar->setEnabled(false);
        return;
    }
    CustomQBox->setEnabled(true);
    CustomQBar->setEnabled(true);
    if (CustomQBox->text().toInt() < 2)
        CustomQBox->setText(QStringLiteral("20"));
}

// Only a number from 2 to 255 moves the bar. Other typing leaves the bar where it is, and
// clampedQuality corrects the box before conversion.
void OutForm::customTyped(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < 2 || v > 255 || syncingQuality_)
        return;
    syncingQuality_ = true;
    CustomQBar->setValue(v);
    syncingQuality_ = false;
}

// Precondition: a format row of 0 or more, since ConversionFormats() is indexed directly. Callers
// ignore the return value; what matters is that the box is rewritten with the clamped value before
// choices() reads it. For example, if "030" yields 30 and 30 is in range, the box becomes "30".
int OutForm::clampedQuality()
{
    const int row = property("formatRow").toInt();
    if (ConversionFormats()[row].quality == QualityKind::None)
        return 0;
    const int typed = int(LeadingNumber(CustomQBox->text()));
    const int v = ClampQuality(row, typed);
    if (v != typed || CustomQBox->text().trimmed() != QString::number(v))
        CustomQBox->setText(QString::number(v));
    return v;
}

ConvChoices OutForm::choices() const
{
    ConvChoices c;
    c.formatIndex = property("formatRow").toInt();
    // With no flavors, currentIndex is -1, so 0 is sent instead.
    c.flavorIndex = std::max(0, Flavors->currentIndex());
    c.bits = bits_;
    c.customQuality = int(LeadingNumber(CustomQBox->text()));
    c.addImageChoice = addImageChoice_;
    c.stampTicked = SaveStampCheck->isChecked();
    return c;
}

// A relative name is joined to the current picture's folder, and empty or absolute text is
// returned unchanged.
QString OutForm::resolvedTarget(const QString& text) const
{
    // A bare name lands beside the picture, not in whatever folder the program started in.
    if (text.isEmpty() || QDir::isAbsolutePath(text))
        return text;
    return QDir::cleanPath(JoinPath(DirectoryPart(currentPath_), text));
}

bool OutForm::convertPicture(const QString& target)
{
    if (target.isEmpty())
        return false;
    // A picture that failed to load is never written. With no error code but no bitmap, kNoBitmap
    // is reported.
    if (loadError_ != 0 || !surface_.HasBitmap()) {
        showLoadError(loadError_ != 0 ? loadError_ : imgerr::kNoBitmap, currentPath_);
        return false;
    }
    BusyCursor busy;
    // Clamping must come before choices(), which reads the box text.
    clampedQuality();
    const SaveParams p = TakeSaveParams(choices());
    int trashError = 0;
    const int rc
        = WriteConverted(surface_, currentPath_, target, p, stampSize_, stampBits_, false, false, &trashError);
    if (rc != 0) {
        showSaveError(rc, target);
        return false;
    }
    // Closed records whether the user turned the notice off, so later conversions can skip it.
    if (notice_.ShouldShow())
        notice_.Closed(showCompletion(*procMsg_));
    return true;
}

void OutForm::showSaveError(int code, const QString& target)
{
    // Codes of 20000 and above take the imaging text; lower codes take the general error
    // description.
    const QString text = code >= 20000 ? ImagingErrorText(code) : ErrorDescription(code);
    app_.prompter.Ask(QStringLiteral("'%1' - %2.\n\nﾌｧｲﾙ名: %3").arg(code).arg(text, target), Buttons::Ok,
        Icon::Exclamation, QStringLiteral("ｲﾒｰｼﾞﾌｧｲﾙの保存ｴﾗｰ"));
}

// Checks run in this order: format chosen, target named, then overwrite confirmed. The processing
// message of kind 0 is shown during the conversion and hidden afterwards whatever the result.
void OutForm::Ok()
{
    if (busy_)
        return;
    if (property("formatRow").toInt() < 0) {
        app_.prompter.Message(QStringLiteral("フォーマットを指定してください。"));
        return;
    }
    const QString target = resolvedTarget(txtFileName->text().trimmed());
    if (target.isEmpty()) {
        app_.prompter.Message(QStringLiteral("出力ファイルを指定してください。"));
        txtFileName->setFocus();
        return;
    }
    if (QFileInfo::exists(target)
        && app_.prompter.Ask(QStringLiteral("上書きしてもよろしいですか？"), Buttons::YesNo, Icon::Exclamation,
               Caption())
            != Answer::Yes)
        return;
    notice_.Start();
    procMsg_->ShowProcMsgKind(0);
    convertPicture(target);
    procMsg_->hide();
}

void OutForm::Serial()
{
    if (busy_)
        return;
    const int row = property("formatRow").toInt();
    if (row < 0) {
        app_.prompter.Message(QStringLiteral("フォーマットを指定してください。"));
        return;
    }
    // Quality is clamped before choices are copied into the job.
    ConvJobSpec job;
    clampedQuality();
    job.choices = choices();
    job.perPictureBits = true;
    job.overwriteMode = OverSaveCheck->isChecked();
    job.previewBox = previewBox();
    notice_.Start();
    procMsg_->ShowProcMsgKind(1);
    completionPending_ = false;
    ProgressBar1->setRange(0, int(list_.size()));
    ProgressBar1->setValue(0);
    setBusy(true);
    // Kept so askReplaceForGood can redo one item with the same settings.
    serialJob_ = job;
    runner_->Start(list_, job);
}

// On entry, each control's enabled state is saved in "wasEnabled" and then all are disabled. On
// exit, the first loop writes the saved value back to itself and the second loop restores it.
// cmdCancel is not in the list, so it stays usable to stop the run.
void OutForm::setBusy(bool busy)
{
    busy_ = busy;
    ProgressBar1->setVisible(busy);
    for (QWidget* w : std::initializer_list<QWidget*> { Format, Frame3, QfactorFrame, Flavors, MultipageCheck,
             SaveStampCheck, OverSaveCheck, cmdOk, cmdRef, CmdNext, CmdSerial, txtFileName })
        w->setProperty("wasEnabled", busy ? w->isEnabled() : w->property("wasEnabled"));
    for (QWidget* w : std::initializer_list<QWidget*> { Format, Frame3, QfactorFrame, Flavors, MultipageCheck,
             SaveStampCheck, OverSaveCheck, cmdOk, cmdRef, CmdNext, CmdSerial, txtFileName })
        w->setEnabled(busy ? false : w->property("wasEnabled").toBool());
    if (busy) {
        delete busyCursor_;
        busyCursor_ = new BusyCursor;
    } else {
        delete busyCursor_;
        busyCursor_ = nullptr;
    }
}

// Preview, details and depth are updated only when the item loaded. Exactly one message is chosen
// per item, tested in this order: load error, save plus trash error, save error, trash error, or
// else the completion notice.
void OutForm::itemDone(const ConvItemResult& r)
{
    ProgressBar1->setValue(runner_->Done());
    currentPath_ = r.source;
    lblFileName->setText(r.source);
    txtFileName->setText(r.target);
    if (r.loadError == 0) {
        showPreview(r.preview);
        describe(r.width, r.height, r.bits, r.format);
        bits_ = r.savedBits;
        if (bits_ > 0 && bits_ < 33 && optBit[bits_])
            optBit[bits_]->setChecked(true);
    }
    if (r.loadError != 0) {
        post([this, code = r.loadError, path = r.source] { showLoadError(code, path); });
    } else if (r.saveError != 0 && r.trashError != 0) {
        // The target's old version could not be kept: replaced only when the user says so.
        post([this, r] { askReplaceForGood(r); });
    } else if (r.saveError != 0) {
        post([this, code = r.saveError, target = r.target] { showSaveError(code, target); });
    } else if (r.trashError != 0) {
        const QString text = QStringLiteral("元のファイルをごみ箱へ移せませんでした。\n\nﾌｧｲﾙ名: ")
            + (r.target == r.source ? r.target : r.source);
        post([this, text] { app_.prompter.Message(text, Caption(), Icon::Exclamation); });
    } else {
        offerCompletion();
    }
}

// Redoes this one item at once, with the saved job told to replace the file outright. Errors are
// shown directly because this already runs inside post's queue.
void OutForm::askReplaceForGood(const ConvItemResult& r)
{
    const QString text = QStringLiteral("出力先の古いファイルをごみ箱へ移せませんでした。\n"
                                        "ごみ箱に入れずに置き換えますか？\n\nﾌｧｲﾙ名: ")
        + r.target;
    if (app_.prompter.Ask(text, Buttons::YesNo, Icon::Exclamation, Caption()) != Answer::Yes)
        return;
    ConvJobSpec job = serialJob_;
    job.replaceForGood = true;
    BusyCursor busy;
    const ConvItemResult again = ConvertOne(r.source, r.index, job);
    if (again.loadError != 0)
        showLoadError(again.loadError, again.source);
    else if (again.saveError != 0)
        showSaveError(again.saveError, again.target);
}

// completionPending_ keeps at most one completion notice queued. ShouldShow is checked again when
// it runs, since an earlier notice may have turned it off.
void OutForm::offerCompletion()
{
    if (!notice_.ShouldShow() || completionPending_)
        return;
    completionPending_ = true;
    post([this] {
        completionPending_ = false;
        if (notice_.ShouldShow())
            notice_.Closed(showCompletion(*procMsg_));
    });
}

// Messages run in arrival order. If one is already showing, for example when a modal prompt's
// event loop delivers the next itemDone, the new message is only queued. The outer loop then runs
// it after the current one returns, so prompts never stack.
void OutForm::post(std::function<void()> message)
{
    pending_ << std::move(message);
    if (showing_)
        return;
    showing_ = true;
    while (!pending_.isEmpty())
        pending_.takeFirst()();
    showing_ = false;
}

// current_ is set to the list size, so the next Next press reports no more and wraps. The final
// message is queued behind any pending ones, and the processing message is hidden after it.
void OutForm::serialFinished(bool stopped)
{
    setBusy(false);
    current_ = int(list_.size());
    post([this, stopped] {
        app_.prompter.Message(
            stopped ? QStringLiteral("連続変換を中止しました。") : QStringLiteral("連続変換が完了しました。"));
        procMsg_->hide();
    });
}

// Blocks until the serial run has ended.
void OutForm::WaitForSerial()
{
    runner_->Wait();
}

bool OutForm::SerialRunning() const
{
    return runner_->Running();
}

// The filter is a list of name and pattern pairs separated by "|". For example, an entry "JPEG"
// with extension "jpg" gives "JPEG(*.jpg)|*.jpg|", followed by the all-files pair. A chosen path
// goes straight to Ok, so its checks and overwrite question still apply.
void OutForm::Reference()
{
    if (busy_)
        return;
    const int row = property("formatRow").toInt();
    FileDialogRequest r;
    r.title = QStringLiteral("出力ファイルの参照");
    const QString current = resolvedTarget(txtFileName->text().trimmed());
    r.folder = DirectoryPart(current);
    r.fileName = FileNamePart(current);
    r.filterIndex = 0;
    if (row >= 0) {
        const ConvFormat& f = ConversionFormats()[row];
        r.filter = f.entry + QStringLiteral("(*.") + f.extension + QStringLiteral(")|*.") + f.extension
            + QStringLiteral("|");
    }
    r.filter += QStringLiteral("すべてのファイル(*.*)|*.*");
    const std::optional<FileDialogResult> picked = app_.prompter.SaveFile(r);
    if (!picked || picked->path.isEmpty())
        return;
    cmdOk->setEnabled(true);
    txtFileName->setText(picked->path);
    Ok();
}

// Reached with Ctrl-F in the name box. It fills in the name but converts nothing.
void OutForm::OpenFileDialog()
{
    FileDialogRequest r;
    r.title = QStringLiteral("出力ファイルの参照");
    const QString current = resolvedTarget(txtFileName->text().trimmed());
    r.folder = DirectoryPart(current);
    r.fileName = FileNamePart(current);
    r.filter = QStringLiteral("すべてのファイル(*.*)|*.*");
    const std::optional<FileDialogResult> picked = app_.prompter.OpenFile(r);
    if (picked && !picked->path.isEmpty())
        txtFileName->setText(picked->path);
}

bool OutForm::eventFilter(QObject* o, QEvent* e)
{
    if (o == txtFileName) {
        if (e->type() == QEvent::FocusIn) {
            // Deferred so the selection is made after the line edit has handled focus itself.
            QTimer::singleShot(0, txtFileName, [this] { txtFileName->selectAll(); });
        } else if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_F && (k->modifiers() & Qt::ControlModifier)) {
                OpenFileDialog();
                return true;
            }
            // The hint appears when the first printable key is typed into an empty box. The key is
            // not consumed, so it is still typed.
            if (txtFileName->text().isEmpty() && !k->text().isEmpty() && k->text().at(0).isPrint())
                app_.prompter.Message(QStringLiteral("<Ctrl-F> を押すことにより、ファイルはダイアログ\n"
                                                     "ボックスから選択することができます。"),
                    QStringLiteral("イメージコンバータ"));
        }
    } else if ((o == Lead1 || o == Panel3D1) && e->type() == QEvent::MouseButtonDblClick) {
        // The double-click is consumed even when nothing opens, for example during a serial run or
        // when no callback is set.
        if (openImageWindow && !currentPath_.isEmpty() && !busy_) {
            app_.core.ImageWindowFile = currentPath_;
            openImageWindow(currentPath_);
        }
        return true;
    }
    return DialogBase::eventFilter(o, e);
}

// Esc and cancel stop the run only; serialFinished later restores the controls, and a second press
// closes the window.
void OutForm::reject()
{
    // Esc and ｷｬﾝｾﾙ stop a serial run first; the window stays until it has ended.
    if (runner_->Running()) {
        runner_->Stop();
        return;
    }
    DialogBase::reject();
}

// A close waits for the runner to end, so no item arrives after the window has gone.
void OutForm::closeEvent(QCloseEvent* e)
{
    if (runner_->Running()) {
        runner_->Stop();
        runner_->Wait();
    }
    DialogBase::closeEvent(e);
}

} // namespace nubo
