/*
 * A print-settings dialog for one picture: position and size in millimetres, a zoom factor, and
 * the printer's origin offset. LoadPicture decodes the file, fills width and height for zoom 1.0,
 * and reports a failed load. Editing the zoom rewrites width and height; zoomChanged skips its
 * work while echo_ is set. Print builds a target rectangle from the typed numbers and the output's
 * twips per pixel, then prints the picture. OK writes the origin to settings and the ini file, and
 * OpenPrintDialog runs the whole sequence modally.
 */
#include "imageview/ui/printdlg.h"

#include "core/appcontext.h"
#include "core/filenames.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "core/settingkeys.h"
#include "fileops/ui/printer.h"
#include "imageview/singleprint.h"
#include "imaging/imagingerrors.h"
#include "imaging/loadpicture.h"
#include "imaging/ui/picturenotices.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace nubo {

namespace {
// Builds object names such as Text1_0 from the array name and the index.
QString idx(const char* name, int i) { return QString::fromLatin1(name) + QLatin1Char('_') + QString::number(i); }
double number(const QLineEdit* box) { return LeadingNumber(box->text()); }
} // namespace

printDlg::printDlg(AppContext& app, QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), app_(app)
{
    setObjectName(QStringLiteral("printDlg"));
    TakeMainIcon();
    CentreWhenShown();
    // Each box gets this dialog as its event filter, which selects its text on focus and moves
    // focus on Enter.
    const auto box = [this](QLineEdit*& b, const char* name, int i) {
        b = new QLineEdit(this);
        b->setObjectName(idx(name, i));
        b->setFixedWidth(PxX(800));
        b->installEventFilter(this);
    };
    for (int i = 0; i < 5; ++i)
        box(Text1[i], "Text1", i);
    for (int i = 0; i < 2; ++i)
        box(Text2[i], "Text2", i);
    // The unit label is left off only for the zoom row, which holds a factor rather than a length.
    const auto row = [this](QGridLayout* g, int r, const char* label, QLineEdit* b, bool mm = true) {
        g->addWidget(new QLabel(QString::fromUtf8(label), this), r, 0);
        g->addWidget(b, r, 1);
        if (mm)
            g->addWidget(new QLabel(QStringLiteral("mm"), this), r, 2);
    };
    auto* position = new QGroupBox(QStringLiteral("印刷位置"), this);
    auto* pg = new QGridLayout(position);
    row(pg, 0, "左：", Text1[0]);
    row(pg, 1, "上：", Text1[1]);
    auto* size = new QGroupBox(QStringLiteral("印刷の大きさ"), this);
    auto* sg = new QGridLayout(size);
    row(sg, 0, "幅：", Text1[2]);
    row(sg, 1, "高さ：", Text1[3]);
    row(sg, 2, "ズーム：", Text1[4], false);
    auto* origin = new QGroupBox(QStringLiteral("印刷位置原点"), this);
    auto* og = new QGridLayout(origin);
    row(og, 0, "左：", Text2[0]);
    row(og, 1, "上：", Text2[1]);
    auto* note = new QLabel(QStringLiteral("印刷位置原点には印刷位置に0,0を指定して印刷したと時の位置を指します．"), origin);
    note->setWordWrap(true);
    og->addWidget(note, 2, 0, 1, 3);

    const auto button = [this](QPushButton*& b, const char* name, const char* text) {
        b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
    };
    button(cmdPrint, "cmdPrint", "印刷(&P)");
    button(cmdPrnSetup, "cmdPrnSetup", "ﾌﾟﾘﾝﾀ設定(&S)");
    button(cmdOK, "cmdOK", "OK(&O)");
    button(CmdCancel, "CmdCancel", "ｷｬﾝｾﾙ(&C)");
    connect(cmdPrint, &QPushButton::clicked, this, [this] { Print(); });
    connect(cmdPrnSetup, &QPushButton::clicked, this, [this] { PrinterOf(app_).Setup(app_, this); });
    connect(cmdOK, &QPushButton::clicked, this, &printDlg::accept);
    connect(CmdCancel, &QPushButton::clicked, this, &printDlg::reject);
    // Only the zoom box drives a recalculation, so typing a width or height by hand does not
    // change the zoom.
    connect(Text1[4], &QLineEdit::textChanged, this, &printDlg::zoomChanged);

    auto* g = new QGridLayout(this);
    g->addWidget(position, 0, 0);
    g->addWidget(size, 1, 0);
    g->addWidget(origin, 0, 1, 2, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : { cmdPrint, cmdPrnSetup, cmdOK, CmdCancel })
        buttons->addWidget(b);
    g->addLayout(buttons, 2, 0, 1, 2);

    // Position starts at 0,0 on each open. The origin is read from the ini file in tenths of a
    // millimetre, so a stored 125 shows as 12.5.
    Text1[0]->setText(QStringLiteral("0"));
    Text1[1]->setText(QStringLiteral("0"));
    Text2[0]->setText(QString::number(app_.ini.Read(keys::PrtLeft) / 10.0));
    Text2[1]->setText(QString::number(app_.ini.Read(keys::PrtTop) / 10.0));
}

bool printDlg::LoadPicture(const QString& path)
{
    path_ = path;
    setWindowTitle(QStringLiteral("印刷設定 ") + DisplayName(path));
    LoadOptions lo;
    lo.workDir = app_.settings.env.WorkDir;
    LoadedPicture pic = nubo::LoadPicture(path, lo);
    ShowLoadNotices(app_, pic);
    picture_ = pic.image;
    echo_ = true;
    Text1[2]->setText(ZoomedMillimetres(picture_.width(), TwipsPerPixelX(), 1.0));
    Text1[3]->setText(ZoomedMillimetres(picture_.height(), TwipsPerPixelY(), 1.0));
    echo_ = false;
    // When this changes the text, zoomChanged runs and produces the same sizes at 1.0.
    Text1[4]->setText(QStringLiteral("1.0"));
    // Width, height and zoom are filled before this check. The message uses the loader's error
    // code, or 20018 when the loader gave none.
    if (picture_.isNull()) {
        app_.prompter.Message(ImagingErrorMessage(pic.error ? pic.error : 20018), windowTitle(), Icon::Exclamation);
        return false;
    }
    return true;
}

void printDlg::zoomChanged()
{
    if (echo_ || picture_.isNull())
        return;
    // A zero or negative zoom leaves width and height as they are.
    const double zoom = number(Text1[4]);
    if (zoom <= 0)
        return;
    echo_ = true;
    Text1[2]->setText(ZoomedMillimetres(picture_.width(), TwipsPerPixelX(), zoom));
    Text1[3]->setText(ZoomedMillimetres(picture_.height(), TwipsPerPixelY(), zoom));
    echo_ = false;
}

int printDlg::Print()
{
    if (picture_.isNull())
        return 0;
    // The page size comes from the shared paper state, not from this dialog.
    const PaperState& paper = app_.paper.State();
    const int rc = RunPrintJob(app_, QSizeF(paper.WidthMillimetres(), paper.HeightMillimetres()), FileNamePart(path_),
        windowTitle(), [this](PrintOutput& out) {
            // The boxes are read as they stand at print time, and the rectangle is computed inside
            // the job so it uses that output's twips per pixel.
            const QRect target = SinglePrintRect(number(Text1[0]), number(Text1[1]), number(Text1[2]),
                number(Text1[3]), number(Text2[0]), number(Text2[1]), out.TwipsPerPixelX(), out.TwipsPerPixelY());
            return PrintSinglePicture(out, picture_, target);
        });
    // A negative result from the print job is reported as 0.
    return rc < 0 ? 0 : rc;
}

void printDlg::accept()
{
    // Only OK stores the origin, and Cancel keeps the ini values. OriginTenths converts back to
    // the tenths that the constructor divides by 10.
    app_.settings.printDlg.PrtLeft = OriginTenths(number(Text2[0]));
    app_.settings.printDlg.PrtTop = OriginTenths(number(Text2[1]));
    app_.ini.Write(keys::PrtLeft, app_.settings.printDlg.PrtLeft);
    app_.ini.Write(keys::PrtTop, app_.settings.printDlg.PrtTop);
    DialogBase::accept();
}

void printDlg::showEvent(QShowEvent* e)
{
    DialogBase::showEvent(e);
    // Focus goes to the left position box on each show, and the event filter then selects its
    // text.
    Text1[0]->setFocus();
}

bool printDlg::eventFilter(QObject* o, QEvent* e)
{
    auto* box = qobject_cast<QLineEdit*>(o);
    if (box && e->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
    if (box && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves through the five position and size boxes in order. From the zoom box it
            // recomputes the sizes and wraps back to the left box. In an origin box, Enter passes
            // on to the dialog.
            for (int i = 0; i < 5; ++i)
                if (box == Text1[i]) {
                    if (i == 4) {
                        zoomChanged();
                        Text1[0]->setFocus();
                    } else
                        Text1[i + 1]->setFocus();
                    return true;
                }
        }
    }
    return DialogBase::eventFilter(o, e);
}

void OpenPrintDialog(AppContext& app, const QString& path, QWidget* parent)
{
    printDlg dlg(app, parent);
    // The dialog opens even when the picture fails to load; Print then does nothing because the
    // picture is null.
    dlg.LoadPicture(path);
    dlg.RunModal();
}

} // namespace nubo
