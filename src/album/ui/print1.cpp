/*
 * Implements the album editor window: a sheet drawn at real size inside a scrollable area, menus,
 * a configurable toolbar, a status bar, and the load, save and picture-placing entry points.
 * Print1 owns an AlbumModel and a document object built on it; SheetView converts mouse positions
 * from pixels to twips for the model, and the model's Changed signal repaints the view. Printing,
 * import, catalog and picture viewing are callbacks set from outside, and the commands that need
 * them stay disabled while they are unset. toolButtonEnable works out the toolbar states from the
 * model, and fillMenus copies those states onto the menu entries each time a file, edit or image
 * menu opens.
 */
#include "album/ui/print1.h"

#include "album/albumpaint.h"
#include "album/albumprint.h"
#include "album/ui/mojiinput.h"
#include "browser/mainrules.h"
#include "browser/ui/toolbarcustomize.h"
#include "core/appcontext.h"
#include "core/filenames.h"
#include "core/filetypes.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "core/settingkeys.h"
#include "imaging/fileinfo.h"
#include "core/ui/dialogbase.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSessionManager>
#include <QStyle>
#include <QToolBar>

#include <cmath>

namespace nubo {

using namespace album;

namespace {

const QString kAlbumCaption = QStringLiteral("アルバムの作成");
const QString kPrintCaption = QStringLiteral("印刷");
// Display text and pattern pairs separated by |; OpenCommand appends an htm pair, and SaveCommand
// picks the extension from the index of the chosen pair.
const QString kAlbumFilter = QStringLiteral("ｱﾙﾊﾞﾑﾌｧｲﾙ(*.ALF)|*.alf|ﾗﾍﾞﾙﾌｧｲﾙ(*.ZQK)|*.zqk");
// Blank text put in the size panel when there is no size to show.
const QString kClearedSize = QStringLiteral("　　　　　");

// Twips to millimetres via kTwipsPerMm, formatted with one decimal.
QString mmText(int twips)
{
    return QString::number(twips / kTwipsPerMm, 'f', 1);
}

// Ties a toolbar key to the menu action it triggers and to a theme icon name.
struct ToolKey {
    const char* key;
    const char* menu;
    const char* icon;
};
// The toolbar as designed, in order.
const ToolKey kToolKeys[] = {
    { "New", "mnuFNew", "document-new" },
    { "Open", "mnuFOpen", "document-open" },
    { "Save", "mnuFsave", "document-save" },
    { "PrePrint", "mnuFPrePrint", "document-print-preview" },
    { "Print", "mnuFPrint", "document-print" },
    { "Scaner", "mnuFScaner", "scanner" },
    { "PicOpen", "mnuFPicOpen", "insert-image" },
    { "HtmOpen", "mnuFHtmOpen", "text-html" },
    { "Delete", "mnuFDelete", "edit-delete" },
    { "Aspect", "mnuFAspect", "zoom-fit-best" },
    { "Resize", "mnuFResize", "zoom-original" },
    { "SheetSize", "mnuFSheetSize", "zoom-fit-page" },
    { "FrameFix", "mnuFFrameFix", "object-locked" },
    { "SelectFrame", "mnuFSelectFrame", "select-rectangular" },
    { "Copy", "mnuECopy", "edit-copy" },
    { "Paste", "mnuEPaste", "edit-paste" },
    { "Frame", "mnuEFrame", "draw-rectangle" },
    { "PosSize", "mnuEPosSize", "transform-move" },
    { "View", "mnuVlist", "view-list-icons" },
    { "Grid", "mnuVgrid", "view-grid" },
    { "SheetPos", "mnuVSheetPos", "go-home" },
    { "UpDown", "mnuIFlip", "object-flip-vertical" },
    { "LeftRight", "mnuIReverse", "object-flip-horizontal" },
    { "Rotation", "mnuIRot_0", "object-rotate-right" },
    { "PrintSheet", "mnuOPrintSheet", "document-page-setup" },
    { "MojiInput", "mnuOMojiInput", "insert-text" },
};

} // namespace

namespace album {

// picAlbum: the sheet at its real size. Twips on the sheet are the model's coordinates.
class SheetView : public QWidget {
public:
    // The view reads and changes the editor's model directly and calls back into the editor for
    // status, menus and text entry, so it relies on the editor outliving it, which parenting under
    // the editor's area ensures.
    SheetView(Print1& w, QWidget* parent)
        : QWidget(parent)
        , w_(w)
        , m_(w.model_)
    {
        setObjectName(QStringLiteral("picAlbum"));
        setMouseTracking(true);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, palette().color(QPalette::Base));
        setPalette(p);
    }

    // View switches set from the View menu; painting and itemAt both respect showFrame and
    // showMark.
    bool grid = false, showFrame = true, showMark = true;

    // Twips to pixels at the model's scale, rounded to even: 1440 twips at 15 twips per pixel
    // gives 96.
    int px(double twips, bool horizontal = true) const
    {
        return RoundEven(twips / (horizontal ? m_.TwipsPerPixelX() : m_.TwipsPerPixelY()));
    }
    QRect px(const QRect& r) const
    {
        // Width and height are at least one pixel, so a tiny item still paints.
        return QRect(px(r.left()), px(r.top(), false), std::max(1, px(r.width())), std::max(1, px(r.height(), false)));
    }
    QPoint twips(QPointF p) const
    {
        // Pixels back to twips, passed through ClampTwips.
        return QPoint(ClampTwips(p.x() * m_.TwipsPerPixelX()), ClampTwips(p.y() * m_.TwipsPerPixelY()));
    }

    // Walks ZOrder from the back, so the topmost item under the point wins; deleted items, the
    // excepted item, and the frame (picture 0) or the mark (text 0) while hidden are skipped.
    std::optional<ItemRef> itemAt(QPoint t, std::optional<ItemRef> except = std::nullopt) const
    {
        const auto& z = m_.ZOrder();
        for (auto it = z.rbegin(); it != z.rend(); ++it) {
            if (!m_.Exists(*it) || (except && *except == *it))
                continue;
            if (it->index == 0 && ((it->kind == Kind::Picture && !showFrame) || (it->kind == Kind::Text && !showMark)))
                continue;
            if (m_.RectOf(*it).contains(t))
                return *it;
        }
        return std::nullopt;
    }

    // Tests the eight handles of the selected control, each a 75×75-twip square at its handle
    // position, grown by 2 pixels on every side; returns the handle index 0..7, or -1.
    int handleAt(QPointF p) const
    {
        const auto obj = m_.SelectControl();
        if (!obj)
            return -1;
        const auto hs = HandlePositions(m_.RectOf(*obj));
        for (int k = 0; k < 8; ++k) {
            QRect h = px(QRect(hs[size_t(k)], QSize(75, 75)));
            h.adjust(-2, -2, 2, 2);
            if (h.contains(p.toPoint()))
                return k;
        }
        return -1;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        PaintOptions o;
        o.showFrame = showFrame;
        o.showMark = showMark;
        o.grid = grid;
        o.background = palette().color(QPalette::Window);
        // The scale passed is pixels per twip, the inverse of the model's twips per pixel.
        PaintAlbumItems(p, m_, 1 / m_.TwipsPerPixelX(), 1 / m_.TwipsPerPixelY(), o);
        // Shape3, the selection frame.
        if (m_.FrameExists()) {
            // The selection frame is grey while it is being moved and black otherwise.
            p.setPen(QPen(m_.FrameMoving() ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::black), 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(px(m_.SelectionFrame()).adjusted(0, 0, -1, -1));
        }
        // A dragged item's outline.
        if (m_.Dragging() && dragTo_) {
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            // The dotted outline shows the drop position at the dragged item's size; the item
            // itself stays put until release.
            p.drawRect(px(QRect(*dragTo_, m_.RectOf(m_.Dragged()).size())));
        }
        // Shape1 and the handles.
        std::optional<QRect> h = m_.Resizing() ? m_.ResizePreview(twips(lastPos_)) : std::nullopt;
        if (!h) {
            if (const auto obj = m_.SelectControl(); obj && (obj->kind != Kind::Frame || m_.Resizing()))
                h = m_.RectOf(*obj);
            else if (obj)
                h = m_.RectOf(*obj);
        }
        // The highlight is drawn only with a selection, or in frame mode when a frame exists.
        if (h && (m_.Selection() || (m_.FrameMode() && m_.FrameExists()))) {
            QRect shown = *h;
            if (const auto s = m_.Selection(); s && s->kind == Kind::Text) {
                // ShapeReSize: an italic text leans out of its box.
                const AlbumText& t = m_.Text(s->index);
                // An italic item widens by four twips per point of size and any other item by 20
                // twips, so a 12-point italic item is drawn 48 twips wider.
                shown.setWidth(shown.width() + (t.italic ? int(4 * t.fontSize) : 20));
            }
            p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(px(shown));
            // Handles are hidden during a resize and drawn only with a selection.
            if (!m_.Resizing() && m_.Selection()) {
                for (const QPoint& k : HandlePositions(shown))
                    p.fillRect(px(QRect(k, QSize(75, 75))), Qt::black);
            }
        }
    }

    // The press first confirms any open text entry; then a left press on a handle starts a resize,
    // a press on an item starts a possible drag, and a press on empty sheet starts a sheet
    // gesture.
    void mousePressEvent(QMouseEvent* e) override
    {
        lastPos_ = e->position();
        const QPoint t = twips(e->position());
        w_.finishTextEntry();
        const int k = e->button() == Qt::LeftButton ? handleAt(e->position()) : -1;
        if (k >= 0 && m_.BeginResize(k, t)) {
            mode_ = Mode::Resize;
            update();
            return;
        }
        if (const auto item = itemAt(t)) {
            // The press point relative to the item's corner is kept as the grab point, so the drag
            // outline stays the same distance from the cursor.
            const QPoint in = t - m_.RectOf(*item).topLeft();
            const bool drag = m_.PressOnItem(*item, in);
            mode_ = drag ? Mode::Drag : Mode::None;
            if (drag)
                grabPoint_ = in;
            dragTo_.reset();
            w_.updateStatus();
            // A right press on a picture cancels the drag the press began and opens the edit menu
            // at the cursor.
            if (e->button() == Qt::RightButton && item->kind == Kind::Picture) {
                m_.CancelDrag();
                mode_ = Mode::None;
                w_.toolButtonEnable();
                w_.editMenu_->exec(e->globalPosition().toPoint());
                return;
            }
        } else {
            m_.PressOnSheet(t);
            mode_ = Mode::Sheet;
            // On the empty sheet the position panel shows the pressed point in mm, and the size
            // panel is blanked.
            w_.panels_[0]->setText(QStringLiteral("位置 ") + mmText(t.x()) + QStringLiteral(" , ") + mmText(t.y()));
            w_.panels_[1]->setText(kClearedSize);
        }
        w_.toolButtonEnable();
        update();
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        lastPos_ = e->position();
        const QPoint t = twips(e->position());
        switch (mode_) {
        // A resize only marks the model modified here; paintEvent works out the preview from
        // lastPos_.
        case Mode::Resize:
            m_.SetModified();
            break;
        case Mode::Drag:
            // The outline's corner is the cursor minus the grab point: pressed 100 twips inside an
            // item and moved to x 800, the outline starts at x 700.
            dragTo_ = t - (m_.Dragging() ? grabOf() : QPoint());
            break;
        case Mode::Sheet:
            m_.DragOnSheet(t);
            break;
        // With no gesture, only the cursor shape follows the handle under the mouse and nothing is
        // repainted.
        case Mode::None: {
            const int k = handleAt(e->position());
            // The cursor is chosen by handle index; indices 0 and 7 share one diagonal, 2 and 5
            // the other, 1 and 6 vertical, 3 and 4 horizontal.
            static const Qt::CursorShape shapes[] = { Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                Qt::SizeHorCursor, Qt::SizeHorCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor };
            if (k >= 0)
                setCursor(shapes[k]);
            else
                unsetCursor();
            return;
        }
        }
        update();
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        lastPos_ = e->position();
        const QPoint t = twips(e->position());
        // The mode is read and cleared first, so every branch ends the gesture and clears the drag
        // outline.
        const Mode mode = mode_;
        mode_ = Mode::None;
        dragTo_.reset();
        if (mode == Mode::Resize) {
            m_.EndResize(t);
        } else if (mode == Mode::Drag && m_.Dragging()) {
            const ItemRef moved = m_.Dragged();
            // The dragged item is left out of the hit test; otherwise the drop would always land
            // on the item itself.
            if (const auto target = itemAt(t, moved))
                m_.DropOnItem(*target, t - m_.RectOf(*target).topLeft());
            else
                m_.DropOnSheet(t);
        } else if (mode == Mode::Sheet) {
            m_.ReleaseOnSheet();
        }
        w_.updateStatus();
        w_.toolButtonEnable();
        update();
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        const QPoint t = twips(e->position());
        mode_ = Mode::None;
        m_.CancelDrag();
        // A text item opens text entry; another item with index above 0 has its link shown; index
        // 0 does nothing.
        if (const auto item = itemAt(t)) {
            if (item->kind == Kind::Text) {
                m_.Select(*item);
                w_.MojiInputCommand();
            } else if (item->index > 0) {
                w_.showLink(item->index);
            }
        }
    }

private:
    QPoint grabOf() const
    {
        // The grab point: where the press was inside the item.
        return grabPoint_;
    }

public:
    QPoint grabPoint_;

private:
    enum class Mode { None, Resize, Drag, Sheet };
    Print1& w_;
    AlbumModel& m_;
    Mode mode_ = Mode::None;
    QPointF lastPos_;
    std::optional<QPoint> dragTo_;
};

} // namespace album

Print1::Print1(AppContext& app, QWidget* parent)
    : QMainWindow(parent)
    , app_(app)
    , doc_(model_)
{
    setObjectName(QStringLiteral("print1"));
    // The window deletes itself when closed, so AlbumEditors' QPointer reads null afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    if (parent)
        setWindowIcon(parent->windowIcon());
    setWindowFlag(Qt::Window);
    // The screen's twips per pixel is fixed in the model once here, and every sheet conversion
    // uses it.
    model_.SetTwipsPerPixel(nubo::TwipsPerPixelX(), nubo::TwipsPerPixelY());
    doc_.albumDir = app_.settings.env.AlbumDir;
    // The document's busy callback sets and restores the wait cursor in pairs.
    doc_.busy = [](bool on) {
        if (on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    };
    // The sheet is the paper in force; an album read names its paper by the same table.
    doc_.paperLookup = PaperOfRow;
    doc_.paper = AlbumPaperOf(app_.paper.State());

    area_ = new QWidget(this);
    area_->setObjectName(QStringLiteral("area"));
    area_->setAutoFillBackground(true);
    QPalette pal = area_->palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xC0));
    area_->setPalette(pal);
    setCentralWidget(area_);
    sheet_ = new SheetView(*this, area_);
    hscroll_ = new QScrollBar(Qt::Horizontal, area_);
    hscroll_->setObjectName(QStringLiteral("HScroll1"));
    vscroll_ = new QScrollBar(Qt::Vertical, area_);
    vscroll_->setObjectName(QStringLiteral("VScroll1"));
    // Both bars step in units that placeSheet multiplies by 10 twips.
    for (QScrollBar* s : { hscroll_, vscroll_ }) {
        s->setSingleStep(10);
        s->setPageStep(100);
        connect(s, &QScrollBar::valueChanged, this, [this] { placeSheet(); });
    }
    statusBar_ = new QWidget(area_);
    statusBar_->setObjectName(QStringLiteral("picStatusBar"));
    statusBar_->setAutoFillBackground(true);
    // Minimum widths for the panels, in order position, size, paper name, date and time, converted
    // by DialogBase::PxX.
    const int widths[] = { 1800, 2100, 2400, 900, 900 };
    auto* row = new QHBoxLayout(statusBar_);
    row->setContentsMargins(0, 1, 0, 1);
    row->setSpacing(0);
    for (int i = 0; i < 5; ++i) {
        panels_[i] = new QLabel(statusBar_);
        panels_[i]->setObjectName(QStringLiteral("Panel1_%1").arg(i));
        panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panels_[i]->setMinimumWidth(DialogBase::PxX(widths[i]));
        row->addWidget(panels_[i]);
    }
    row->addStretch();
    const QDateTime now = QDateTime::currentDateTime();
    // Date and time are set when the window is created and not refreshed later.
    panels_[3]->setText(now.toString(QStringLiteral("yyyy/MM/dd")));
    panels_[4]->setText(now.toString(QStringLiteral("HH:mm")));
    panels_[1]->setText(kClearedSize);

    moji_ = new MojiInput(app_.prompter, model_, this);
    // Every change from text entry repaints the sheet and refreshes the position and size panels.
    moji_->refit = [this] {
        sheet_->update();
        updateStatus();
    };

    // Order matters: buildMenus fills actions_, which buildToolbar reads for captions and
    // triggers, and readSettings and SetRole then set checks and visibility on both maps; looked
    // up earlier, those entries would be null.
    buildMenus();
    buildToolbar();
    readSettings();
    // The sheet size, the panel's paper name and the scroll ranges are set from the paper before
    // the first show.
    PrintSheetSizeMove(doc_.paper);
    SetRole(Role::Album);

    connect(&model_, &AlbumModel::Changed, this, [this] { sheet_->update(); });
    connect(&app_.paper, &PaperOwner::Changed, this, [this] { PrintSheetSizeMove(AlbumPaperOf(app_.paper.State())); });
    connect(&model_, &AlbumModel::ModifiedChanged, this, [this] { toolButtonEnable(); });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { toolButtonEnable(); });
    // A session ending asks the same question as a close.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (!model_.AlbumModified())
            return;
        if (!manager.allowsInteraction() || !ExitCheck())
            manager.cancel();
        manager.release();
    });
    toolButtonEnable();
}

Print1::~Print1() = default;

QWidget* Print1::Sheet() const
{
    return sheet_;
}

void Print1::readSettings()
{
    const IniStore& ini = app_.ini;
    // The defaults are in twips, like the values writeSettings stores.
    const int left = int(ini.Read(keys::Print1Left, 1845));
    const int top = int(ini.Read(keys::Print1Top, 3615));
    resize(DialogBase::PxX(10000), DialogBase::PxY(8000));
    // Inside the work area, whatever was stored.
    QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    QPoint at(DialogBase::PxX(left), DialogBase::PxY(top));
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    move(at);
    // Aspect and frame fix go to the model first; the menu checks and toolbar buttons then copy
    // the model.
    model_.SetAspect(ini.ReadOn(keys::AlbumAspect));
    model_.SetFrameFix(ini.ReadOn(keys::FrameFix));
    actions_["mnuFAspect"]->setChecked(model_.Aspect());
    actions_["mnuFFrameFix"]->setChecked(model_.FrameFix());
    buttons_["Aspect"]->setChecked(model_.Aspect());
    buttons_["FrameFix"]->setChecked(model_.FrameFix());
    doc_.printWaku = ini.ReadText(keys::PrintWaku);
}

void Print1::writeSettings()
{
    IniStore& ini = app_.ini;
    // The four writes are grouped in one batch.
    ini.BeginBatch();
    // Position is stored in twips, the unit readSettings converts back with PxX and PxY.
    ini.Write(keys::Print1Left, PixelsToTwipsX(x()));
    ini.Write(keys::Print1Top, PixelsToTwipsY(y()));
    ini.WriteOn(keys::FrameFix, model_.FrameFix());
    ini.WriteOn(keys::AlbumAspect, model_.Aspect());
    ini.EndBatch();
}

void Print1::buildMenus()
{
    // Registers each action under its object name in actions_; an action with a command runs it
    // and then refreshes the button states, and an action without one does nothing when chosen.
    auto add = [this](QMenu* m, const char* name, const QString& text, std::function<void()> f = {}, bool check = false) {
        QAction* a = m->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(check);
        actions_.insert(QLatin1String(name), a);
        if (f)
            connect(a, &QAction::triggered, this, [this, f] {
                f();
                toolButtonEnable();
            });
        return a;
    };
    // Print commands go by name to printCommand; when it is unset, only the status panels are
    // refreshed.
    auto printing = [this](const char* command) {
        return [this, command] {
            if (printCommand)
                printCommand(QLatin1String(command));
            updateStatus();
        };
    };
    // Import commands go by name to importCommand with an empty path.
    auto importing = [this](const char* command) {
        return [this, command] {
            if (importCommand)
                importCommand(QLatin1String(command), QString());
        };
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    file->setObjectName(QStringLiteral("mnuFile"));
    add(file, "mnuFNew", QStringLiteral("新規作成(&N)"), [this] { NewCommand(); });
    add(file, "mnuFOpen", QStringLiteral("読み込み(&O)..."), [this] { OpenCommand(); });
    add(file, "mnuFsave", QStringLiteral("保存(&S)..."), [this] { SaveCommand(); });
    file->addSeparator();
    add(file, "mnuFPrePrint", QStringLiteral("ﾌﾟﾚ印刷(&F)..."), printing("PrePrint"));
    add(file, "mnuFprinterSetup", QStringLiteral("ﾌﾟﾘﾝﾀ設定(&B)"), printing("PrinterSetup"));
    add(file, "mnuFPrint", QStringLiteral("印刷(&P)..."), printing("Print"));
    file->addSeparator();
    add(file, "mnuFScaner", QStringLiteral("ｽｷｬﾅ(&Q)..."), importing("Scaner"));
    add(file, "mnuFScanerSelect", QStringLiteral("ｽｷｬﾅの選択(&T)..."), importing("ScanerSelect"));
    add(file, "mnuFPicOpen", QStringLiteral("画像の読み込み(&I)..."), importing("PicOpen"));
    add(file, "mnuFHtmOpen", QStringLiteral("ﾎｰﾑﾍﾟｰｼﾞの読み込み(&H)..."), importing("HtmOpen"));
    add(file, "mnuFListPaste", QStringLiteral("画像一覧の取り込み(&P)"), importing("ListPaste"));
    file->addSeparator();
    add(file, "mnuFDelete", QStringLiteral("削除(&D)"), [this] { model_.DeleteSelected(); });
    add(file, "mnuFAspect", QStringLiteral("ｱｽﾍﾟｸﾄ比保持"), [this] {
        // The menu's check state sets the model, and the toolbar button then mirrors the model.
        model_.SetAspect(actions_["mnuFAspect"]->isChecked());
        buttons_["Aspect"]->setChecked(model_.Aspect());
    }, true);
    add(file, "mnuFResize", QStringLiteral("元の大きさに戻す"), [this] { model_.ResizeToPixels(); });
    add(file, "mnuFSheetSize", QStringLiteral("印刷用紙のｻｲｽﾞに合わす"), [this] { model_.FitToSheet(); });
    add(file, "mnuFFrameFix", QStringLiteral("取り込みの大きさ固定"), [this] {
        model_.SetFrameFix(actions_["mnuFFrameFix"]->isChecked());
        buttons_["FrameFix"]->setChecked(model_.FrameFix());
    }, true);
    add(file, "mnuFSelectFrame", QStringLiteral("選択枠表示(&W)"), [this] {
        model_.SetFrameMode(actions_["mnuFSelectFrame"]->isChecked());
        buttons_["SelectFrame"]->setChecked(model_.FrameMode());
    }, true);
    file->addSeparator();
    add(file, "mnuFExit", QStringLiteral("終了(&X)"), [this] { close(); });

    editMenu_ = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    editMenu_->setObjectName(QStringLiteral("mnuEdit"));
    add(editMenu_, "mnuECut", QStringLiteral("切り取り(&T)"), [this] { copy(true); });
    add(editMenu_, "mnuECopy", QStringLiteral("コピー(&C)"), [this] { copy(false); });
    add(editMenu_, "mnuEPaste", QStringLiteral("貼付(&P)"), [this] { paste(); });
    add(editMenu_, "mnuEFrame", QStringLiteral("枠付け(&W)"), [this] { model_.SetBorder(actions_["mnuEFrame"]->isChecked()); }, true);
    add(editMenu_, "mnuEPosSize", QStringLiteral("位置と大きさ(&S)..."), printing("PosSize"));

    QMenu* view = menuBar()->addMenu(QStringLiteral("表示(&V)"));
    view->setObjectName(QStringLiteral("mnuView"));
    add(view, "mnuVStatusBar", QStringLiteral("ｽﾃｰﾀｽﾊﾞｰの表示"), [this] {
        statusBar_->setVisible(actions_["mnuVStatusBar"]->isChecked());
        // The status and scroll bars are placed by hand, so showing or hiding one needs relayout.
        relayout();
    }, true)->setChecked(true);
    add(view, "mnuVToolBar", QStringLiteral("ﾂｰﾙﾊﾞｰの表示"), [this] {
        toolbar_->setVisible(actions_["mnuVToolBar"]->isChecked());
        relayout();
    }, true)->setChecked(true);
    add(view, "mnuVlist", QStringLiteral("画像一覧表示(&L)..."), [this] {
        if (showCatalog)
            showCatalog();
    });
    add(view, "mnuVBMPWaku", QStringLiteral("図形取り込み枠の表示"), [this] {
        sheet_->showFrame = actions_["mnuVBMPWaku"]->isChecked();
        sheet_->update();
    }, true)->setChecked(true);
    add(view, "mnuVMojiWaku", QStringLiteral("文字入力マークの表示"), [this] {
        sheet_->showMark = actions_["mnuVMojiWaku"]->isChecked();
        sheet_->update();
    }, true)->setChecked(true);
    add(view, "mnuVgrid", QStringLiteral("ｸﾞﾘｯﾄﾞ表示"), [this] {
        sheet_->grid = actions_["mnuVgrid"]->isChecked();
        buttons_["Grid"]->setChecked(sheet_->grid);
        sheet_->update();
    }, true);
    // Zero on both bars puts the sheet back at the area's corner.
    add(view, "mnuVSheetPos", QStringLiteral("用紙の位置を戻す"), [this] {
        hscroll_->setValue(0);
        vscroll_->setValue(0);
        placeSheet();
    });

    QMenu* image = menuBar()->addMenu(QStringLiteral("画像(&I)"));
    image->setObjectName(QStringLiteral("mnuImage"));
    add(image, "mnuIFlip", QStringLiteral("上下反転(&U)"), [this] { model_.Flip(true); });
    add(image, "mnuIReverse", QStringLiteral("左右反転(&L)"), [this] { model_.Flip(false); });
    add(image, "mnuIRot_0", QStringLiteral("&90度"), [this] { model_.Rotate(90); });
    add(image, "mnuIRot_1", QStringLiteral("&180度"), [this] { model_.Rotate(180); });
    add(image, "mnuIRot_2", QStringLiteral("&270度"), [this] { model_.Rotate(270); });
    add(image, "mnuIRot_3", QStringLiteral("回転角度の指定(&K)"), importing("RotateAngle"));

    QMenu* options = menuBar()->addMenu(QStringLiteral("ｵﾌﾟｼｮﾝ(&O)"));
    options->setObjectName(QStringLiteral("mnuOption"));
    add(options, "mnuOPrintSheet", QStringLiteral("印刷ｵﾌﾟｼｮﾝ..."), printing("PrintSheet"));
    add(options, "mnuOMojiInput", QStringLiteral("文字入力(&M)"), [this] { MojiInputCommand(); });
    add(options, "mnuOpicColor", QStringLiteral("画像取り込み枠の色"), [this] { pickColour(true); });
    add(options, "mnuOMojiColor", QStringLiteral("文字列位置ﾏｰｸの色"), [this] { pickColour(false); });
    // Hidden entries with no command, still registered in actions_.
    add(options, "mnuOBMPInteval", QStringLiteral("ﾎｰﾑﾍﾟｰｼﾞ読み込みの画像の間隔(&I)..."))->setVisible(false);
    add(options, "mnuOHTMLMoji", QStringLiteral("読込み時ﾌｧｲﾙ名も取り込む"))->setVisible(false);
    options->addSeparator();
    add(options, "mnuOToolBaUpdate", QStringLiteral("ﾂｰﾙﾊﾞｰの変更(&U)"), [this] {
        saveToolbar();
        customizeToolbar();
    });
    add(options, "mnuOToolBaRestore", QStringLiteral("ﾂｰﾙﾊﾞｰの状態を戻す(&R)"), [this] { restoreToolbar(); });
    add(options, "mnuOToolBarSave", QStringLiteral("ﾂｰﾙﾊﾞｰの保存(&S)"), [this] { saveToolbar(); });

    // Print options are enabled only once printCommand is set, checked each time the menu opens.
    connect(options, &QMenu::aboutToShow, this, [this] { actions_["mnuOPrintSheet"]->setEnabled(bool(printCommand)); });
    // The file, edit and image menus refresh their entries whenever they open; view and options do
    // not.
    for (QMenu* m : { file, editMenu_, image })
        connect(m, &QMenu::aboutToShow, this, [this] { fillMenus(); });
}

QStringList Print1::toolbarKeys() const
{
    QStringList keys;
    for (const ToolKey& k : kToolKeys)
        keys << QLatin1String(k.key);
    return keys;
}

void Print1::buildToolbar()
{
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setMovable(false);
    addToolBar(Qt::TopToolBarArea, toolbar_);
    for (const ToolKey& k : kToolKeys) {
        QAction* menu = actions_.value(QLatin1String(k.menu));
        // The caption is the menu text with its & removed, so 新規作成(&N) becomes 新規作成(N); keys with
        // no matching menu get an empty caption.
        auto* b = new QAction(QIcon::fromTheme(QLatin1String(k.icon)), menu ? menu->text().remove(QLatin1Char('&')) : QString(), this);
        b->setObjectName(QLatin1String(k.key));
        buttons_.insert(QLatin1String(k.key), b);
        const QString key = QLatin1String(k.key);
        // Only these four buttons toggle.
        if (key == QLatin1String("Aspect") || key == QLatin1String("FrameFix") || key == QLatin1String("SelectFrame")
            || key == QLatin1String("Grid"))
            b->setCheckable(true);
        connect(b, &QAction::triggered, this, [this, key, menu] {
            if (key == QLatin1String("Rotation")) {
                // 90, 180, 270 degrees on successive presses.
                rotation_ = rotation_ % 3;
                actions_[QStringLiteral("mnuIRot_%1").arg(rotation_)]->trigger();
                rotation_ = (rotation_ + 1) % 3;
                return;
            }
            if (menu && menu->isCheckable())
                menu->setChecked(!menu->isChecked());
            if (menu)
                menu->trigger();
        });
        // toolbarOrder_ starts in the designed order, which restoreToolbar may replace.
        toolbarOrder_ << key;
        toolbar_->addAction(b);
    }
    // A stored layout, if any, replaces the designed order.
    restoreToolbar();
}

void Print1::saveToolbar()
{
    SaveToolbarLayout(app_.ini, QStringLiteral("NuboToolbar3"), toolbarOrder_);
}

void Print1::restoreToolbar()
{
    // When no stored layout is returned, the current order and buttons stay.
    if (const auto order = RestoreToolbarLayout(app_.ini, QStringLiteral("NuboToolbar3"), toolbarKeys())) {
        toolbarOrder_ = *order;
        toolbar_->clear();
        for (const QString& k : std::as_const(toolbarOrder_))
            toolbar_->addAction(buttons_.value(k));
    }
    toolButtonEnable();
}

void Print1::customizeToolbar()
{
    ToolbarCustomizeDlg dlg(toolbarKeys(), toolbarOrder_, this);
    for (const QString& k : toolbarKeys())
        dlg.SetIcon(k, buttons_[k]->icon(), buttons_[k]->text());
    // A cancelled customization leaves order and toolbar as they were.
    if (dlg.RunModal() != QDialog::Accepted)
        return;
    toolbarOrder_ = dlg.Order();
    toolbar_->clear();
    for (const QString& k : std::as_const(toolbarOrder_))
        toolbar_->addAction(buttons_.value(k));
    relayout();
}

void Print1::SetRole(Role role)
{
    role_ = role;
    // The print role hides file open and save and renames the print entry; the album role shows
    // them again.
    const bool album = role == Role::Album;
    setWindowTitle(album ? kAlbumCaption : kPrintCaption);
    // The document's caption follows the title so later saves and loads can restore it.
    doc_.caption = windowTitle();
    for (const char* n : { "mnuFOpen", "mnuFsave" })
        actions_[QLatin1String(n)]->setVisible(album);
    buttons_["Open"]->setVisible(album);
    buttons_["Save"]->setVisible(album);
    actions_["mnuFPrint"]->setText(album ? QStringLiteral("ｱﾙﾊﾞﾑの印刷") : QStringLiteral("印刷"));
    toolButtonEnable();
}

void Print1::updateCaption()
{
    // An empty caption leaves the title unchanged.
    if (!doc_.caption.isEmpty())
        setWindowTitle(doc_.caption);
}

void Print1::PrintSheetSizeMove(const AlbumPaper& paper)
{
    doc_.paper = paper;
    // The model's sheet is in twips, rounded from the paper's size.
    model_.SetSheet(QSize(RoundEven(paper.width), RoundEven(paper.height)));
    // A paper with zero or negative size hides the sheet view, but the panel and scroll ranges are
    // still updated.
    const bool none = paper.width <= 0 || paper.height <= 0;
    sheet_->setVisible(!none);
    if (!none)
        sheet_->resize(sheet_->px(model_.Sheet().width()), sheet_->px(model_.Sheet().height(), false));
    panels_[2]->setText(paper.name);
    // The bars reach every part of the paper, however large.
    hscroll_->setRange(-(model_.Sheet().width() / 10 + 1), 100);
    vscroll_->setRange(-(model_.Sheet().height() / 10 + 1), 100);
    placeSheet();
}

void Print1::placeSheet()
{
    // A bar value v puts the sheet's corner at -10·v twips: 100 moves it 1000 twips up or left,
    // -1191 moves it 11910 twips down or right.
    sheet_->move(sheet_->px(-hscroll_->value() * 10.0), sheet_->px(-vscroll_->value() * 10.0, false));
}

void Print1::relayout()
{
    // The bars and status bar are laid over the area by hand and raised, so the sheet, a sibling
    // moved by placeSheet, never covers them.
    const int sb = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int statusH = statusBar_->isVisible() ? statusBar_->sizeHint().height() : 0;
    const QSize a = area_->size();
    statusBar_->setGeometry(0, a.height() - statusH, a.width(), statusH);
    vscroll_->setGeometry(a.width() - sb, 0, sb, std::max(0, a.height() - statusH - sb));
    hscroll_->setGeometry(0, a.height() - statusH - sb, std::max(0, a.width() - sb), sb);
    statusBar_->raise();
    hscroll_->raise();
    vscroll_->raise();
}

void Print1::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    relayout();
}

void Print1::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    relayout();
}

bool Print1::event(QEvent* e)
{
    // On each activation with frame fix on, the frame (picture 0) is sent to the back, below
    // imported pictures.
    if (e->type() == QEvent::WindowActivate) {
        if (model_.FrameFix())
            model_.SendToBack({ Kind::Picture, 0 });
        toolButtonEnable();
    }
    return QMainWindow::event(e);
}

void Print1::keyPressEvent(QKeyEvent* e)
{
    // Space and Delete are handled here and not passed on; other keys go to the base class.
    if (e->key() == Qt::Key_Space) {
        model_.ToggleFrameShown();
        return;
    }
    if (e->key() == Qt::Key_Delete) {
        model_.DeleteSelected();
        toolButtonEnable();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void Print1::updateStatus()
{
    // With no selection the panels keep their last text.
    const auto s = model_.Selection();
    if (!s)
        return;
    const QRect r = model_.RectOf(*s);
    panels_[0]->setText(QStringLiteral("位置 ") + mmText(r.left()) + QStringLiteral(" , ") + mmText(r.top()));
    panels_[1]->setText(QStringLiteral("大きさ ") + mmText(r.width()) + QStringLiteral("×") + mmText(r.height()));
}

void Print1::toolButtonEnable()
{
    // Most buttons need at least one item; picture commands need a selected picture with index 1
    // or more, which excludes the frame; the later passes switch off print and import commands
    // while their callbacks are unset, overriding the first pass.
    const bool any = model_.HasItems();
    for (const char* k : { "Save", "PrePrint", "Print", "Delete", "SelectFrame", "Copy", "Paste", "Frame", "PosSize" })
        buttons_[QLatin1String(k)]->setEnabled(any);
    // Paste also needs clipboard data the model can paste.
    buttons_["Paste"]->setEnabled(any && model_.CanPaste(QApplication::clipboard()->mimeData()));
    const bool picture = model_.SelectedPicture() >= 1;
    for (const char* k : { "Resize", "SheetSize", "UpDown", "LeftRight", "Rotation" })
        buttons_[QLatin1String(k)]->setEnabled(picture);
    // Commands whose windows are someone else's stay off until they are connected.
    for (const char* k : { "PrePrint", "Print", "PosSize", "PrintSheet" })
        if (!printCommand)
            buttons_[QLatin1String(k)]->setEnabled(false);
    for (const char* k : { "Scaner", "PicOpen", "HtmOpen" })
        buttons_[QLatin1String(k)]->setEnabled(bool(importCommand));
    buttons_["View"]->setEnabled(bool(showCatalog));
    // The select-frame button's check follows the model's frame mode.
    buttons_["SelectFrame"]->setChecked(model_.FrameMode());
}

void Print1::fillMenus()
{
    toolButtonEnable();
    // Each menu entry takes its enabled state from its toolbar button; mnuIRot_0 is skipped
    // because the Rotation button stands for three rotations, which are set below.
    const auto same = [this](const char* menu, const char* key) {
        actions_[QLatin1String(menu)]->setEnabled(buttons_[QLatin1String(key)]->isEnabled());
    };
    for (const ToolKey& k : kToolKeys)
        if (actions_.contains(QLatin1String(k.menu)) && QLatin1String(k.menu) != QLatin1String("mnuIRot_0"))
            same(k.menu, k.key);
    actions_["mnuECut"]->setEnabled(model_.SelectedPicture() >= 1 || model_.SelectedText() >= 1);
    // Resize accepts the frame as well (index 0), unlike SheetSize.
    actions_["mnuFResize"]->setEnabled(model_.SelectedPicture() >= 0);
    actions_["mnuFSheetSize"]->setEnabled(model_.SelectedPicture() >= 1);
    actions_["mnuFprinterSetup"]->setEnabled(bool(printCommand));
    actions_["mnuFScanerSelect"]->setEnabled(bool(importCommand));
    // ListPaste needs importCommand, a catalog callback, and that callback reporting pictures; the
    // && order means an unset callback is never called.
    actions_["mnuFListPaste"]->setEnabled(importCommand && catalogHasPictures && catalogHasPictures());
    const bool picture = model_.SelectedPicture() >= 1;
    for (const char* n : { "mnuIRot_0", "mnuIRot_1", "mnuIRot_2" })
        actions_[QLatin1String(n)]->setEnabled(picture);
    actions_["mnuIRot_3"]->setEnabled(picture && importCommand);
    // The border and select-frame checks are refreshed from the model each time a menu opens.
    actions_["mnuEFrame"]->setChecked(model_.SelectedHasBorder());
    actions_["mnuFSelectFrame"]->setChecked(model_.FrameMode());
}

// Only an open entry whose selected text is non-empty is confirmed; an empty one stays open.
void Print1::finishTextEntry()
{
    // A pending text entry is confirmed when the sheet is pressed.
    if (moji_->isVisible() && model_.SelectedText() >= 0 && !model_.Text(model_.SelectedText()).text.isEmpty())
        moji_->Ok();
}

void Print1::MojiInputCommand()
{
    // With no text selected, the mark (slot 0) is the target, so OK in the entry creates a new
    // text item.
    const int target = model_.SelectedText() >= 0 ? model_.SelectedText() : 0;
    model_.Select({ Kind::Text, target });
    // Open runs modally, so the lines below run only after the entry is closed.
    moji_->Open(target);
    // The sheet keeps the focus once the entry is hidden.
    raise();
    activateWindow();
    toolButtonEnable();
    updateStatus();
}

void Print1::showLink(int picture)
{
    const AlbumPicture& p = model_.Picture(picture);
    // A picture without a link, or no viewer callback, shows nothing.
    if (p.link.isEmpty() || !showPicture)
        return;
    showPicture(p.link, QStringLiteral("実サイズ画像（") + DisplayName(p.link) + QStringLiteral(")"));
}

void Print1::copy(bool cut)
{
    QMimeData* data = nullptr;
    if (cut) {
        // A cut the model refuses leaves the clipboard untouched, and a null copy is never set.
        if (!model_.Cut(&data))
            return;
    } else {
        data = model_.Copy();
    }
    if (data)
        QApplication::clipboard()->setMimeData(data);
}

void Print1::paste()
{
    model_.Paste(QApplication::clipboard()->mimeData());
    updateStatus();
}

void Print1::pickColour(bool frame)
{
    // The option colours are the background of slot 0: the frame picture's for the picture option,
    // the mark text's for the text option.
    QColor& c = frame ? model_.Picture(0).background : model_.Text(0).background;
    if (const auto chosen = app_.prompter.PickColor(c)) {
        c = *chosen;
        sheet_->update();
    }
}

bool Print1::ExitCheck()
{
    if (!model_.AlbumModified())
        return true;
    // The question's wording depends on whether the window holds the print caption; any answer
    // other than Yes or No keeps the window.
    const QString text = windowTitle() == kPrintCaption ? QStringLiteral("アルバムとして保存しますか？")
                                                        : QStringLiteral("アルバムが更新されています。保存しますか？");
    switch (app_.prompter.Ask(text, Buttons::YesNoCancel, Icon::Question, QString())) {
    case Answer::Yes:
        SaveCommand();
        return true;
    case Answer::No:
        return true;
    default:
        return false;
    }
}

void Print1::NewCommand()
{
    if (!ExitCheck())
        return;
    // Only an album-role title becomes the untitled caption.
    if (windowTitle().startsWith(kAlbumCaption))
        setWindowTitle(QStringLiteral("アルバムの作成:") + QStringLiteral("無題"));
    doc_.caption = windowTitle();
    doc_.Clear();
    model_.ResetMark();
    panels_[1]->setText(kClearedSize);
    toolButtonEnable();
}

void Print1::OpenCommand()
{
    if (!ExitCheck())
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("アルバムファイルの読み込み");
    // The last album folder is used, or the configured album folder when none is set.
    request.folder = doc_.AlbumFolder.isEmpty() ? app_.settings.env.AlbumDir : doc_.AlbumFolder;
    request.filter = kAlbumFilter + QStringLiteral("|ﾎｰﾑﾍﾟｰｼﾞ(*.htm)|*.htm");
    const auto chosen = app_.prompter.OpenFile(request);
    if (!chosen || chosen->path.isEmpty())
        return;
    // The extension is compared by prefix, so both htm and html go to the import command instead
    // of the album loader.
    if (ExtensionPart(FileNamePart(chosen->path)).startsWith(QLatin1String("htm"))) {
        if (importCommand)
            importCommand(QStringLiteral("HtmOpen"), chosen->path);
        return;
    }
    OpenAlbum(chosen->path);
}

bool Print1::OpenAlbum(const QString& path)
{
    doc_.caption = windowTitle();
    doc_.AlbumFolder = DirectoryPart(path);
    // The paper handling below runs whatever LoadAlbum returns.
    const bool ok = LoadAlbum(doc_, path, app_.prompter);
    // The album's paper becomes the paper in force (list printing and the options see it too).
    app_.paper.TakeSheet(doc_.paper.index, RoundEven(doc_.paper.width), RoundEven(doc_.paper.height));
    PrintSheetSizeMove(AlbumPaperOf(app_.paper.State()));
    actions_["mnuFSelectFrame"]->setChecked(model_.FrameMode());
    updateCaption();
    toolButtonEnable();
    return ok;
}

bool Print1::SaveCommand()
{
    FileDialogRequest request;
    request.title = QStringLiteral("アルバムファイルの保存");
    request.folder = app_.settings.env.AlbumDir;
    request.fileName = doc_.AlbumFileName;
    request.filter = kAlbumFilter;
    const auto chosen = app_.prompter.SaveFile(request);
    if (!chosen || chosen->path.isEmpty())
        return false;
    QString path = chosen->path;
    // A name typed without its extension takes the chosen kind's.
    if (!FileNamePart(path).contains(QLatin1Char('.')))
        path += chosen->filterIndex == 1 ? QStringLiteral(".zqk") : QStringLiteral(".alf");
    doc_.AlbumFolder = DirectoryPart(path);
    doc_.caption = windowTitle();
    const bool ok = WriteAlbumFile(doc_, path, app_.prompter, app_.core.HelpFilePath);
    updateCaption();
    toolButtonEnable();
    return ok;
}

QPoint Print1::FramePosition() const
{
    // The frame's corner is where Add and OpenAlbum place new pictures.
    return model_.Picture(0).Rect().topLeft();
}

int Print1::picprintload(const QString& fn, int left, int top)
{
    // An empty name or a file that is not a picture returns 0 and adds nothing.
    if (fn.isEmpty() || !IsPictureFile(fn, app_.settings.select.LHADisp))
        return 0;
    const AlbumPicture& frame = model_.Picture(0);
    // With frame fix on, the picture takes the frame's size; otherwise an empty size is passed,
    // and a new picture is selected only with frame fix on.
    const int i = model_.AddPictureFromFile(fn, QPoint(left, top), model_.FrameFix() ? frame.Rect().size() : QSize());
    if (i > 0 && model_.FrameFix())
        model_.Select({ Kind::Picture, i });
    toolButtonEnable();
    return i;
}

void Print1::PlaceInGrid(const QStringList& paths)
{
    const QRect f = model_.Picture(0).Rect();
    int c = 0, r = 0, placed = 0;
    for (const QString& path : paths) {
        // Only successfully placed pictures count toward the limit of 20; at the limit a message
        // is shown and the rest are skipped.
        if (placed == 20) {
            app_.prompter.Message(QStringLiteral("一度の選択は２０個までとします"));
            break;
        }
        // Slots are spaced by the frame size plus 60 twips: a 2000-twip frame at left 500 gives x
        // 500, 2560, 4620; a column that would pass the sheet's width starts a new row, and a row
        // past its height starts again at the frame.
        int x = f.left() + (f.width() + 60) * c;
        if (c > 0 && x + f.width() + 60 > model_.Sheet().width()) {
            c = 0, ++r;
            x = f.left();
        }
        int y = f.top() + (f.height() + 60) * r;
        if (r > 0 && y + f.height() + 60 > model_.Sheet().height()) {
            c = r = 0;
            x = f.left(), y = f.top();
        }
        if (picprintload(path, x, y) > 0)
            ++placed;
        ++c;
    }
}

// A refused exit check keeps the window open; otherwise settings are saved, text entry is hidden
// and closed is called before WA_DeleteOnClose deletes the window.
void Print1::closeEvent(QCloseEvent* e)
{
    if (!ExitCheck()) {
        e->ignore();
        return;
    }
    writeSettings();
    if (moji_->isVisible())
        moji_->hide();
    closing_ = true;
    e->accept();
    if (closed)
        closed();
}

} // namespace nubo
