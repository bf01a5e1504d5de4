/*
 * Builds the album's print dialog and its preview window, and sends the editor's print commands to
 * them. print3 shows the stored print origin in two millimetre boxes, prints the model's sheet
 * through RunPrintJob, and writes the origin back whenever it closes. PrePrint renders the whole
 * sheet into an off-screen image at screen scale using the stored origin, shows it at real size,
 * and replaces it with scaled copies from the zoom menu. RunAlbumPrintCommand maps a command name
 * to one of these windows or to the shared printer and option dialogs, and runs each dialog
 * modally on the stack.
 */
#include "album/ui/albumprintdlg.h"

#include "album/ui/print1.h"
#include "album/ui/print2.h"
#include "catalog/ui/printoptiondlg.h"
#include "core/appcontext.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "core/settingkeys.h"
#include "fileops/ui/printer.h"
#include "imaging/imagingerrors.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>

namespace nubo {

namespace {
QSizeF paperMillimetres(const AppContext& app)
{
    return QSizeF(app.paper.State().WidthMillimetres(), app.paper.State().HeightMillimetres());
}
} // namespace

print3::print3(AppContext& app, const album::AlbumModel& model, QWidget* parent)
    : DialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), app_(app), model_(model)
{
    setObjectName(QStringLiteral("print3"));
    setWindowTitle(QStringLiteral("印刷設定"));
    TakeMainIcon();
    CentreWhenShown();
    auto* g = new QGridLayout(this);
    auto* frame = new QLabel(QStringLiteral("印刷位置原点"), this);
    g->addWidget(frame, 0, 0, 1, 3);
    const char* labels[] = { "左：", "上：" };
    const SettingKey* keys[] = { &keys::PrintLeft, &keys::PrintTop };
    for (int i = 0; i < 2; ++i) {
        Text1[i] = new QLineEdit(this);
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[i]->setFixedWidth(PxX(800));
        // The stored value is shown divided by ten, so a stored 125 appears as 12.5 in the mm box.
        Text1[i]->setText(QString::number(app_.ini.Read(*keys[i]) / 10.0));
        // The filter selects a box's text when it gains focus and turns Return into a move to the
        // other box.
        Text1[i]->installEventFilter(this);
        g->addWidget(new QLabel(QString::fromUtf8(labels[i]), this), 1 + i, 0);
        g->addWidget(Text1[i], 1 + i, 1);
        g->addWidget(new QLabel(QStringLiteral("mm"), this), 1 + i, 2);
    }
    auto* note = new QLabel(QStringLiteral("印刷位置原点には印刷位置に0,0を指定して印刷したと時の位置を指定する"), this);
    note->setWordWrap(true);
    g->addWidget(note, 3, 0, 1, 3);
    cmdOK = new QPushButton(QStringLiteral("印刷(&P)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    CmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    cmdPrnSetup = new QPushButton(QStringLiteral("ﾌﾟﾘﾝﾀ設定(&C)"), this);
    cmdPrnSetup->setObjectName(QStringLiteral("cmdPrnSetup"));
    // No button becomes the default on focus, so Return typed in a box is left to eventFilter and
    // does not press Print.
    for (QPushButton* b : { cmdOK, CmdCancel, cmdPrnSetup })
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(CmdCancel);
    buttons->addWidget(cmdPrnSetup);
    g->addLayout(buttons, 4, 0, 1, 3);
    connect(cmdOK, &QPushButton::clicked, this, [this] { Print(); });
    connect(CmdCancel, &QPushButton::clicked, this, &print3::reject);
    connect(cmdPrnSetup, &QPushButton::clicked, this, [this] { PrinterOf(app_).Setup(app_, this); });
}

album::PrintOrigin print3::Origin() const
{
    return { album::OriginFromMillimetres(LeadingNumber(Text1[0]->text())),
        album::OriginFromMillimetres(LeadingNumber(Text1[1]->text())) };
}

int print3::Print()
{
    // The sheet is drawn inside the print job by the callback, using the origin read from the
    // boxes at that moment rather than the stored settings.
    const int rc = RunPrintJob(app_, paperMillimetres(app_), QStringLiteral("アルバム"), windowTitle(),
        [this](PrintOutput& out) { return album::PrintAlbumSheet(out, model_, Origin()); });
    // Only a zero result closes the dialog, and done then stores the origin.
    if (rc == 0)
        accept();
    // Negative results come back as 0; positive results pass through unchanged.
    return rc < 0 ? 0 : rc;
}

void print3::done(int r)
{
    // Every way of closing stores the origin.
    const album::PrintOrigin o = Origin();
    app_.ini.Write(keys::PrintLeft, o.left);
    app_.ini.Write(keys::PrintTop, o.top);
    DialogBase::done(r);
}

bool print3::eventFilter(QObject* o, QEvent* e)
{
    auto* box = qobject_cast<QLineEdit*>(o);
    if (box && e->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
    if (box && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            (box == Text1[0] ? Text1[1] : Text1[0])->setFocus();
            return true;
        }
    }
    return DialogBase::eventFilter(o, e);
}

PrePrint::PrePrint(AppContext& app, const album::AlbumModel& model, QWidget* parent)
    : DialogBase(parent, Qt::Window), app_(app), model_(model)
{
    setObjectName(QStringLiteral("PrePrint"));
    setWindowTitle(QStringLiteral("ﾌﾟﾚ印刷"));
    TakeMainIcon();
    auto* bar = new QMenuBar(this);
    QAction* exit = bar->addAction(QStringLiteral("終了(&E)"));
    exit->setObjectName(QStringLiteral("mnuExit"));
    connect(exit, &QAction::triggered, this, &PrePrint::reject);
    QMenu* zoom = bar->addMenu(QStringLiteral("大きさ(&Z)"));
    zoom->setObjectName(QStringLiteral("mnuZoom"));
    // Menu entry i calls Zoom(i); the factor comes from kPreviewZooms by index, not from these
    // labels.
    const char* zooms[] = { "&30%", "&50%", "&60%", "&75%", "&90%", "&100%", "1&20%" };
    for (int i = 0; i < 7; ++i) {
        QAction* a = zoom->addAction(QString::fromUtf8(zooms[i]));
        a->setObjectName(QStringLiteral("mnuZValue_%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { Zoom(i); });
    }
    QAction* printItem = bar->addAction(QStringLiteral("印刷(&P)"));
    printItem->setObjectName(QStringLiteral("mnuPrint"));
    // print is checked when the item is chosen, so it can be assigned after construction, as
    // RunAlbumPrintCommand does.
    connect(printItem, &QAction::triggered, this, [this] {
        if (print)
            print();
    });

    area_ = new QScrollArea(this);
    auto* canvas = new QWidget;
    Picture1 = new QLabel(canvas);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture2 = new QLabel(canvas);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    // Picture2 holds the zoomed copy and stays hidden until a zoom is chosen.
    Picture2->hide();
    area_->setWidget(canvas);
    auto* l = new QVBoxLayout(this);
    l->setMenuBar(bar);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(area_);
    Redraw();
    setWindowState(Qt::WindowMaximized);
}

void PrePrint::Redraw()
{
    // tx and ty are twips per screen pixel, and the paper's twip size divided by them gives the
    // image size, at least 1 pixel each way; e.g. a width of 11906 at 15 twips per pixel gives
    // 793.7, which rounds to 794 pixels.
    const double tx = TwipsPerPixelX(), ty = TwipsPerPixelY();
    const PaperState& paper = app_.paper.State();
    const QSize size(std::max(1, RoundEven(paper.PaperWidth / tx)), std::max(1, RoundEven(paper.PaperHeight / ty)));
    sheet_ = QImage(size, QImage::Format_RGB32);
    sheet_.fill(palette().color(QPalette::Base));
    // Fonts keep their point size on the screen's scale.
    sheet_.setDotsPerMeterX(RoundEven(1440.0 / tx / 0.0254));
    sheet_.setDotsPerMeterY(RoundEven(1440.0 / ty / 0.0254));
    {
        // The painter lives in its own scope so it has finished with sheet_ before the image is
        // turned into a pixmap.
        QPainter p(&sheet_);
        // The origin is read from the settings, where a closed print3 last wrote it, not from an
        // open dialog's boxes.
        const album::PrintOrigin o { int(app_.ini.Read(keys::PrintLeft)), int(app_.ini.Read(keys::PrintTop)) };
        album::DrawAlbumSheet(p, model_.AlbumTexts(), model_.AlbumPictures(), o, tx, ty, album::SheetMode::Preview);
    }
    Picture1->setPixmap(QPixmap::fromImage(sheet_));
    // The real-size sheet sits at a PxX(360), PxY(360) margin, and the canvas extends the same
    // margin past its far corner.
    Picture1->setGeometry(PxX(360), PxY(360), sheet_.width(), sheet_.height());
    Picture1->show();
    Picture2->hide();
    area_->widget()->resize(Picture1->geometry().right() + PxX(360), Picture1->geometry().bottom() + PxY(360));
}

void PrePrint::Zoom(int i)
{
    // An index outside kPreviewZooms is ignored and the current view stays.
    if (i < 0 || i >= int(std::size(album::kPreviewZooms)))
        return;
    const double f = album::kPreviewZooms[i];
    // Each zoom scales the real-size image, so zooms do not compound: a 794×1123 sheet at factor
    // 0.5 gives 397×562, since 561.5 rounds to the even 562.
    const QSize size(RoundEven(sheet_.width() * f), RoundEven(sheet_.height() * f));
    Picture1->hide();
    // Fast scaling picks pixels without smoothing.
    Picture2->setPixmap(QPixmap::fromImage(sheet_.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    Picture2->setGeometry(0, 0, size.width(), size.height());
    Picture2->show();
    // The canvas covers both the zoomed copy and the hidden real-size label's area, so a small
    // zoom still scrolls as far as the real-size layout did.
    area_->widget()->resize(std::max(size.width(), Picture1->geometry().right()), std::max(size.height(), Picture1->geometry().bottom()));
}

void RunAlbumPrintCommand(AppContext& app, Print1& editor, const QString& command)
{
    // Each call builds its own print3 on the stack under the given owner, so the preview can open
    // it over itself.
    const auto printDialog = [&app, &editor](QWidget* owner) {
        print3 dlg(app, editor.Model(), owner);
        dlg.RunModal();
    };
    // A command name that matches none of the branches does nothing.
    if (command == QLatin1String("PrinterSetup"))
        PrinterOf(app).Setup(app, &editor);
    else if (command == QLatin1String("PrintSheet"))
        ShowPrintOptions(app, &editor); // the editor follows the paper's owner
    else if (command == QLatin1String("Print"))
        printDialog(&editor);
    else if (command == QLatin1String("PosSize"))
        RunPositionSize(app, editor.Document(), &editor);
    else if (command == QLatin1String("PrePrint")) {
        PrePrint preview(app, editor.Model(), &editor);
        // The reference captures stay valid because print is only called while RunModal below is
        // running, before this scope ends.
        preview.print = [&] { printDialog(&preview); };
        preview.RunModal();
    }
}

} // namespace nubo
