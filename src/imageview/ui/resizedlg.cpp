/*
 * Builds and runs the resize dialog. It has three boxes (width, height, magnification), each
 * paired with a vertical bar, and an aspect check box, all mirroring one ResizeModel. A user edit
 * goes into the model through Typed, Moved or SetAspect, then sync copies the model's texts and
 * bar values back with signals blocked, so a refresh never comes back as an edit. InitTheForm runs
 * from the constructor: it reads the picture's size, sets the bar ranges and holds loading_ while
 * it does. Saving always runs prepare first, which decodes and resamples into held_, then
 * ImageSave, which writes the file, keeps the old version and calls the hooks.
 */
#include "imageview/ui/resizedlg.h"

#include "core/appcontext.h"
#include "core/busycursor.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "imageview/savepolicy.h"
#include "imageview/viewloader.h"
#include "imaging/formatnames.h"
#include "imaging/imagingerrors.h"
#include "imaging/loadpicture.h"
#include "core/errors.h"
#include "core/textfile.h"
#include "fileops/safecopy.h"
#include "imaging/surface.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace nubo {

// For a 640 by 480 picture at 24 bits the text is 640×480, the pixel unit, a space, 24 and the bit
// unit.
QString ResizeStatusText(QSize size, int bits)
{
    return QString::number(size.width()) + QStringLiteral("×") + QString::number(size.height())
        + QStringLiteral("ﾋﾟｸｾﾙ ") + QString::number(bits) + QStringLiteral("ﾋﾞｯﾄ");
}

ResizeDlg::ResizeDlg(AppContext& app, const QString& folder, const QString& fileName, ResizeHooks hooks, QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , app_(app)
    , folder_(folder)
    , fileName_(fileName)
    , path_(JoinPath(folder, fileName))
    , hooks_(std::move(hooks))
{
    setObjectName(QStringLiteral("ResizeDlg"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);
    auto* grid = new QGridLayout;
    auto* title = new QLabel(QStringLiteral("画像の大きさ"), this);
    title->setObjectName(QStringLiteral("Label1_0"));
    grid->addWidget(title, 0, 0, 1, 4);
    // labelIndex gives each row's label its object name, so the width label is Label1_2, height
    // Label1_3 and magnification Label1_1, while the boxes and bars keep the row numbers 0 to 2.
    const char16_t* labels[3] = { u"幅：", u"高さ：", u"倍率：" };
    const int labelIndex[3] = { 2, 3, 1 };
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QString::fromUtf16(labels[i]), this);
        l->setObjectName(QStringLiteral("Label1_%1").arg(labelIndex[i]));
        text_[i] = new QLineEdit(this);
        text_[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        // The filter selects a box's text when it gets focus and turns Enter into a move to the
        // next box.
        text_[i]->installEventFilter(this);
        bar_[i] = new QScrollBar(Qt::Vertical, this);
        bar_[i]->setObjectName(QStringLiteral("VScroll1_%1").arg(i));
        bar_[i]->setInvertedAppearance(true); // the up arrow raises the value
        // Inverted controls make the wheel and the keys move the value the same way as the flipped
        // arrows.
        bar_[i]->setInvertedControls(true);
        bar_[i]->setSingleStep(1);
        // With a page step of 1, a click in the trough changes the value by one, the same as an
        // arrow.
        bar_[i]->setPageStep(1);
        // The bar is given the box's height so the two sit level in one grid row.
        bar_[i]->setFixedHeight(text_[i]->sizeHint().height());
        grid->addWidget(l, i + 1, 0);
        grid->addWidget(text_[i], i + 1, 1);
        grid->addWidget(bar_[i], i + 1, 2);
        if (i < 2) {
            auto* unit = new QLabel(QStringLiteral("ﾋﾟｸｾﾙ"), this);
            unit->setObjectName(QStringLiteral("Label1_%1").arg(i + 4));
            grid->addWidget(unit, i + 1, 3);
        }
        // The row number is cast to a ResizeModel::Box, so row i is the box the model knows as i.
        const auto box = ResizeModel::Box(i);
        connect(text_[i], &QLineEdit::textEdited, this, [this, box](const QString& t) {
            // loading_ drops the changes InitTheForm makes itself; a user edit goes to the model
            // first, and sync then redraws all three rows so each shows what the model now holds.
            if (loading_)
                return;
            model_.Typed(box, t);
            sync();
        });
        connect(bar_[i], &QScrollBar::valueChanged, this, [this, box](int v) {
            if (loading_)
                return;
            model_.Moved(box, v);
            sync();
        });
    }
    text_[0]->setToolTip(QStringLiteral("新しい幅（ﾋﾟｸｾﾙ）"));
    text_[1]->setToolTip(QStringLiteral("新しい高さ（ﾋﾟｸｾﾙ）"));
    text_[2]->setToolTip(QStringLiteral("倍率"));
    check_ = new QCheckBox(QStringLiteral("ｱｽﾍﾟｸﾄ比に準拠(&A)"), this);
    check_->setObjectName(QStringLiteral("Check1"));
    connect(check_, &QCheckBox::toggled, this, [this](bool on) {
        if (loading_)
            return;
        model_.SetAspect(on);
        sync();
    });
    auto* save = new QPushButton(QStringLiteral("上書き保存(&S)"), this);
    save->setObjectName(QStringLiteral("cmdSave"));
    auto* saveAs = new QPushButton(QStringLiteral("別名で保存(&A)"), this);
    saveAs->setObjectName(QStringLiteral("cmdSaveAs"));
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    cancel->setObjectName(QStringLiteral("CmdCancel"));
    // None of the buttons becomes the default, so Enter in a box never saves or cancels by itself.
    for (QPushButton* b : { save, saveAs, cancel })
        b->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, &ResizeDlg::Save);
    connect(saveAs, &QPushButton::clicked, this, &ResizeDlg::SaveAs);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(saveAs);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    left->addWidget(check_);
    top->addLayout(left, 1);
    top->addLayout(buttons);
    CentreWhenShown();
    // The form is filled here, before the dialog is first shown.
    InitTheForm();
}

void ResizeDlg::InitTheForm()
{
    loading_ = true;
    setWindowTitle(fileName_ + QStringLiteral("ｻｲｽﾞ変更 "));
    (void)GetUprightInfo(path_, &info_, app_.settings.select.ExifRotate); // an unreadable picture starts from zero sizes; saving refuses it
    model_.Init(info_.width, info_.height);
    for (int i = 0; i < 3; ++i) {
        // Ranges are set with the bar's signals blocked, because setRange can clamp the value and
        // emit valueChanged.
        const QSignalBlocker b(bar_[i]);
        bar_[i]->setRange(model_.barMin(ResizeModel::Box(i)), model_.barMax(ResizeModel::Box(i)));
    }
    {
        const QSignalBlocker b(check_);
        // The box shows checked without telling the model, since toggled is blocked.
        check_->setChecked(true);
    }
    sync();
    loading_ = false;
}

// Each widget's signals are blocked while it is written, so the copy is never taken as input. A
// box's text is rewritten only when it differs, which keeps the cursor where it is in a box whose
// typed text the model kept.
void ResizeDlg::sync()
{
    for (int i = 0; i < 3; ++i) {
        const auto box = ResizeModel::Box(i);
        const QSignalBlocker b1(bar_[i]);
        bar_[i]->setValue(model_.bar(box));
        if (text_[i]->text() != model_.text(box)) {
            const QSignalBlocker b2(text_[i]);
            text_[i]->setText(model_.text(box));
        }
    }
}

void ResizeDlg::showEvent(QShowEvent* e)
{
    DialogBase::showEvent(e);
    // The magnification box takes the focus first.
    text_[2]->setFocus();
}

bool ResizeDlg::eventFilter(QObject* o, QEvent* e)
{
    for (int i = 0; i < 3; ++i) {
        if (o != text_[i])
            continue;
        if (e->type() == QEvent::FocusIn)
            QMetaObject::invokeMethod(text_[i], &QLineEdit::selectAll, Qt::QueuedConnection);
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter moves on: width, height, magnification, width again.
                QLineEdit* next = text_[i == 0 ? 1 : i == 1 ? 2 : 0];
                // The next box is enabled first, since a disabled widget cannot take focus.
                next->setEnabled(true);
                next->setFocus();
                // Returning true swallows the key, so the dialog never sees Enter.
                return true;
            }
        }
    }
    return DialogBase::eventFilter(o, e);
}

bool ResizeDlg::prepare(bool* unchanged)
{
    int w = 0, h = 0;
    // When the model cannot give a target size, an overflow message is shown and nothing is
    // decoded.
    if (!model_.TargetSize(&w, &h)) {
        app_.prompter.Ask(RunTimeErrorMessage(6, QStringLiteral("オーバーフローしました")), Buttons::Ok, Icon::None,
            QString::fromUtf16(kSaveErrorTitle));
        return false;
    }
    // The busy cursor stays up until prepare returns, through the decode and the resample.
    BusyCursor busy;
    // the decode below reports a picture it cannot read
    (void)GetUprightInfo(path_, &info_, app_.settings.select.ExifRotate);
    const ViewPicture p = DecodeForView(path_, QSize(), app_.settings.select.ExifRotate);
    if (p.error != 0 || p.placeholder || p.image.isNull()) {
        // A picture that could not be read is never written back as a blank area.
        const int code = p.error != 0 ? p.error : imgerr::kUnavailable;
        app_.prompter.Ask(ImagingErrorMessage(code), Buttons::Ok, Icon::None, QString::fromUtf16(kSaveErrorTitle));
        return false;
    }
    *unchanged = p.full == QSize(w, h);
    ImageSurface s;
    s.SetImage(p.image);
    if (!*unchanged) {
        if (const int rc = s.Resample(w, h, 0); rc != 0) {
            app_.prompter.Ask(ImagingErrorMessage(rc), Buttons::Ok, Icon::None, QString::fromUtf16(kSaveErrorTitle));
            return false;
        }
    }
    // held_ keeps the result for ImageSave, which writes it without decoding again.
    held_ = s.Image();
    return true;
}

int ResizeDlg::ImageSave(const QString& fn, int format, int bits, int quality, bool multipage)
{
    int rc = 0, trashError = 0;
    bool trashed = false;
    {
        // The busy cursor is scoped to the write, so it is gone before any error message appears.
        BusyCursor busy;
        PictureSaveParams p;
        p.format = format;
        p.bits = bits;
        p.quality = quality;
        p.multipage = multipage;
        // The call reports whether the file that was there went to the trash, and any trash error.
        rc = SavePictureKeepingOld(held_, fn, p, &trashed, &trashError);
    }
    if (rc != 0) {
        app_.prompter.Ask(SaveFailureText(rc, trashError), Buttons::Ok, Icon::None, QString::fromUtf16(kSaveErrorTitle));
        return rc;
    }
    if (trashed && hooks_.oldVersionTrashed)
        hooks_.oldVersionTrashed(fn);
    // The saved hook fires only when the written file is the dialog's own picture, compared
    // through QFileInfo rather than as strings; a depth of 0 or less is reported as 24.
    if (hooks_.saved && QFileInfo(fn) == QFileInfo(path_))
        hooks_.saved(held_.size(), bits > 0 ? bits : 24);
    return 0;
}

void ResizeDlg::Save()
{
    bool unchanged = false;
    if (!prepare(&unchanged))
        return;
    // The same size is the file as it stands: nothing is encoded again.
    if (!unchanged)
        (void)ImageSave(path_, info_.format, info_.bits, QualityOfFormat(info_.format), info_.pages > 1);
    accept();
}

void ResizeDlg::SaveAs()
{
    const QString ext = ExtensionPart(fileName_);
    FileDialogRequest req;
    req.title = QStringLiteral("別名で保存");
    req.folder = folder_;
    req.fileName = fileName_;
    // The filter is made of description and pattern pairs split by bars: first the picture's
    // format name with its extension, then every file.
    req.filter = FormatName(app_.types.FormatCodeOfName(fileName_)) + QStringLiteral("(*.") + ext
        + QStringLiteral(")|*.") + ext + QStringLiteral("|全て(*.*)|*.*|");
    const auto chosen = app_.prompter.SaveFile(req);
    // A cancelled or empty choice leaves the dialog as it was.
    if (!chosen || chosen->path.isEmpty())
        return;
    // The picture is decoded only after a file was chosen, so cancelling the file choice decodes
    // nothing.
    bool unchanged = false;
    if (!prepare(&unchanged))
        return;
    // The copy keeps the source file's format, depth and quality whatever extension was chosen,
    // and the dialog stays open afterwards.
    if (ImageSave(chosen->path, info_.format, info_.bits, QualityOfFormat(info_.format), info_.pages > 1) != 0)
        return;
    QString list = app_.browser.list.ListFolder;
    // Trailing slashes are cut, but a lone "/" is kept.
    while (list.endsWith(QLatin1Char('/')) && list.size() > 1)
        list.chop(1);
    // Folders are compared in lower case after cleanPath, so a copy into the main list's folder
    // calls listFolderChanged.
    if (QDir::cleanPath(DirectoryPart(chosen->path)).toLower() == QDir::cleanPath(list).toLower()
        && hooks_.listFolderChanged)
        hooks_.listFolderChanged();
}

} // namespace nubo
