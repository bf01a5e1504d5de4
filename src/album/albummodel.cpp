/*
 * Holds the album sheet's text items and pictures and handles the pointer work on them, together
 * with the free helpers it uses to clamp twips, measure and fit text, and turn pictures. Texts and
 * pictures live in two vectors whose slot 0 is the text mark and the picture frame (the paste
 * targets). Those slots are never counted as live or deleted, and other items are only flagged as
 * deleted, so indices held in z_, in selections and in the frame's collection stay valid. z_ is
 * the stacking order, with the front at its end. A press on an item arms it and a second press
 * starts a drag that DropOnSheet or DropOnItem finishes; sheet presses draw or move a selection
 * frame carrying the items whose top-left lies inside it; BeginResize, ResizePreview and EndResize
 * resize through ResizedRect. Every change ends in changed(), which emits Changed.
 */
#include "album/albummodel.h"
#include "core/printoptions.h"

#include "core/routines.h"
#include "imaging/limits.h"
#include "imaging/loadpicture.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMimeData>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace nubo::album {

// Non-finite input (NaN, infinity) gives 0; anything else is rounded and clamped to ±kMaxTwips so
// the int conversion cannot overflow, e.g. 1e12 gives kMaxTwips.
int ClampTwips(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(std::round(v), double(-kMaxTwips), double(kMaxTwips)));
}

// Sizes are at least 1 twip, so 0 or -5 both give 1.
static int clampSize(double v)
{
    return std::max(1, ClampTwips(v));
}

// Red sits in the low byte, green in the next and blue in the third; bits above 24 are dropped, so
// 0xFF gives pure red and a negative number keeps only its low 24 bits.
QColor ColourFromRgbNumber(qint64 rgb)
{
    const quint32 v = quint32(rgb) & 0xFFFFFFu;
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// The inverse of ColourFromRgbNumber; alpha is dropped and the result lies in 0..0xFFFFFF.
qint64 RgbNumberOf(const QColor& c)
{
    return qint64(c.red()) | (qint64(c.green()) << 8) | (qint64(c.blue()) << 16);
}

// The font given to the text mark and to new text items.
QString DefaultMarkFont()
{
    return QStringLiteral("ＭＳ ゴシック");
}

QString FallbackAlbumFont()
{
    return QStringLiteral("ＭＳ 明朝");
}

// Blank names are never available. Substitutes must be installed before QFont::substitutes is
// asked, and a name counts as available when it or any of its substitutes is a family in the font
// database.
bool AlbumFontAvailable(const QString& name)
{
    if (name.trimmed().isEmpty())
        return false;
    InstallFontSubstitutes();
    if (QFontDatabase::hasFamily(name))
        return true;
    const QStringList subs = QFont::substitutes(name);
    return std::any_of(subs.begin(), subs.end(), [](const QString& s) { return QFontDatabase::hasFamily(s); });
}

// An empty font name falls back to the default mark font, and the size is held to 1..1000 points.
QFont AlbumText::Font() const
{
    InstallFontSubstitutes();
    QFont f(fontName.isEmpty() ? DefaultMarkFont() : fontName);
    f.setPointSizeF(std::clamp(fontSize, 1.0, 1000.0));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikethrough);
    return f;
}

// The eight handles in the order ResizedRect numbers them: top-left, top-middle, top-right,
// middle-left, middle-right, bottom-left, bottom-middle, bottom-right, each offset by fixed twips
// from its corner or edge middle; for r = (0,0,1000,600) the top-middle handle is at (450,0).
std::array<QPoint, 8> HandlePositions(const QRect& r)
{
    const int L = r.left(), T = r.top(), W = r.width(), H = r.height();
    return { QPoint(L - 10, T - 10), QPoint(L + W / 2 - 50, T), QPoint(L + W - 60, T - 10), QPoint(L, T + H / 2 - 35),
        QPoint(L + W - 70, T + H / 2 - 35), QPoint(L - 10, T + H - 60), QPoint(L + W / 2 - 50, T + H - 70),
        QPoint(L + W - 60, T + H - 60) };
}

// `a` is where the resize began and `p` the pointer now. Left and top handles put that edge at the
// pointer and change the size by the pointer's travel from `a`; right and bottom handles change
// only the size. For handle 4 with W = 1000, a.x = 1000, p.x = 1200, the width becomes 1200. An
// unknown handle, or a drag past the opposite edge (width or height 0 or less), gives no
// rectangle.
std::optional<QRect> ResizedRect(int handle, const QRect& r, QPoint a, QPoint p)
{
    const double L = r.left(), T = r.top(), W = r.width(), H = r.height();
    const double ax = a.x(), ay = a.y(), px = p.x(), py = p.y();
    double l = L, t = T, w = W, h = H;
    switch (handle) {
    case 0:
        l = px, t = py, w = W + ax - px, h = H + ay - py;
        break;
    case 1:
        t = py, h = H + ay - py;
        break;
    case 2:
        t = py, w = W + px - ax, h = H + ay - py;
        break;
    case 3:
        l = px, w = W + ax - px;
        break;
    case 4:
        w = W + px - ax;
        break;
    case 5:
        l = px, w = W + ax - px, h = H + py - ay;
        break;
    case 6:
        h = H + py - ay;
        break;
    case 7:
        w = W + px - ax, h = H + py - ay;
        break;
    default:
        return std::nullopt;
    }
    if (w <= 0 || h <= 0)
        return std::nullopt;
    return QRect(ClampTwips(l), ClampTwips(t), clampSize(w), clampSize(h));
}

// Shrinks one side of w×h to the picture's proportions and never grows either: with a 1000×1000
// box and a 200×100 picture, r = 0.5, 1000 > 500 so the height drops to 500. A picture with no
// area leaves w×h as given.
QSize KeepAspect(int w, int h, QSize pixels)
{
    if (pixels.width() <= 0 || pixels.height() <= 0)
        return QSize(w, h);
    const double r = double(pixels.height()) / pixels.width();
    if (h > r * w)
        h = RoundEven(r * w);
    else
        w = RoundEven(h / r);
    return QSize(std::max(1, w), std::max(1, h));
}

// One line every 5 mm from 0 up to and including the sheet edge, vertical lines first and then
// horizontal ones; every 25 mm the third field is set.
std::vector<GridLine> GridLines(int sheetWidth, int sheetHeight)
{
    std::vector<GridLine> lines;
    for (int mm = 0; mm * kTwipsPerMm <= sheetWidth; mm += 5) {
        const int x = RoundEven(mm * kTwipsPerMm);
        lines.push_back({ QPoint(x, 0), QPoint(x, sheetHeight), mm % 25 == 0 });
    }
    for (int mm = 0; mm * kTwipsPerMm <= sheetHeight; mm += 5) {
        const int y = RoundEven(mm * kTwipsPerMm);
        lines.push_back({ QPoint(0, y), QPoint(sheetWidth, y), mm % 25 == 0 });
    }
    return lines;
}

// With a wrap width the result is that width and the height of the wrapped text. Without one, CRLF
// is made LF first so it is not counted as two breaks; the width is the widest line and the height
// one font height plus a line spacing for each further line, so 3 lines give 2 spacings. Both
// sides are at least 1.
QSize MeasureText(const QString& text, const QFont& font, int wrapWidth)
{
    // A device of 1440 dots per inch: one pixel is one twip.
    static const QImage device = [] {
        QImage d(1, 1, QImage::Format_RGB32);
        d.setDotsPerMeterX(qRound(1440 / 0.0254));
        d.setDotsPerMeterY(qRound(1440 / 0.0254));
        return d;
    }();
    // Measured on the 1440 dpi device, so the metrics come out directly in twips.
    QFontMetricsF fm(font, &device);
    if (wrapWidth > 0) {
        const QRectF r = fm.boundingRect(QRectF(0, 0, wrapWidth, 1e7), Qt::TextWordWrap, text);
        return QSize(wrapWidth, std::max(1, qCeil(r.height())));
    }
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = t.split(QLatin1Char('\n'));
    double w = 0;
    for (const QString& l : lines)
        w = std::max(w, fm.horizontalAdvance(l));
    const double h = fm.lineSpacing() * (lines.size() - 1) + fm.height();
    return QSize(std::max(1, qCeil(w)), std::max(1, qCeil(h)));
}

// Two passes: the first fits the width, and the second starts from that size and fits the height.
// Each pass rounds the start into 6..200 points and steps 1 point toward the target until the
// measured side crosses it or a limit is hit. It then keeps whichever of the last two sizes lands
// nearer, the smaller on a tie. With target 1000, 12 pt giving 950 and 13 pt giving 1030, the
// errors are 50 and 30, so 13 wins even though it overshoots. `font` is a copy, so the caller's
// font is untouched.
double FitFontSize(const QString& text, QFont font, double start, QSize box, const TextMeasure& measure)
{
    auto size = [&](double pt) {
        font.setPointSizeF(pt);
        return measure ? measure(text, font) : MeasureText(text, font);
    };
    auto pass = [&](double s, bool horizontal) {
        s = std::clamp(std::round(s), 6.0, 200.0);
        const int target = horizontal ? box.width() : box.height();
        auto dim = [&](double pt) {
            const QSize q = size(pt);
            return horizontal ? q.width() : q.height();
        };
        int d = dim(s);
        double other = s;
        int otherD = d;
        if (d < target) {
            while (d <= target && s < 200) {
                other = s, otherD = d;
                s += 1;
                d = dim(s);
            }
        } else if (d > target) {
            while (d >= target && s > 6) {
                other = s, otherD = d;
                s -= 1;
                d = dim(s);
            }
        }
        // No step was taken: the start size matched exactly or already sat at the 6 or 200 limit.
        if (other == s)
            return s;
        const int e1 = std::abs(d - target), e2 = std::abs(otherD - target);
        if (e1 == e2)
            return std::min(s, other);
        return e1 < e2 ? s : other;
    };
    return pass(pass(start, true), false);
}

// Bit 1 is text and bits 2 and 4 are an image, so callers read >= 2 as "holds an image" and == 1
// as "text only"; a null pointer gives 0.
int ClipboardKind(const QMimeData* data)
{
    if (!data)
        return 0;
    int k = 0;
    if (data->hasText())
        k |= 1;
    if (data->hasImage())
        k |= 2 | 4;
    return k;
}

// Slot 0 of each vector is created here: the picture frame at a fixed twip rectangle and the text
// mark, stacked with the frame below the mark.
AlbumModel::AlbumModel(QObject* parent)
    : QObject(parent)
{
    InstallFontSubstitutes();
    texts_.resize(1);
    pictures_.resize(1);
    AlbumPicture& frame = pictures_[0];
    frame.left = 690, frame.top = 330, frame.width = 600, frame.height = 720;
    frame.background = QColor(0xC0, 0xE0, 0xFF);
    z_ = { ItemRef { Kind::Picture, 0 }, ItemRef { Kind::Text, 0 } };
    ResetMark();
}

// A mark with no font name yet is placed at 90,90 twips; otherwise its position carries over. A
// valid background carries over too, else a fixed colour is used. All other settings return to
// defaults with the default mark font at 12 points, and the box is then sized to the text.
void AlbumModel::ResetMark()
{
    AlbumText& m = texts_[0];
    const QColor bg = m.background.isValid() ? m.background : QColor(0xFF, 0xC0, 0xFF);
    const int left = m.fontName.isEmpty() ? 90 : m.left, top = m.fontName.isEmpty() ? 90 : m.top;
    m = AlbumText();
    m.left = left, m.top = top;
    m.fontName = DefaultMarkFont();
    m.fontSize = 12;
    m.background = bg;
    AutoSize(0);
    changed();
}

void AlbumModel::changed()
{
    emit Changed();
}

// The signal fires only when the flag actually changes.
void AlbumModel::SetModified(bool m)
{
    if (modified_ == m)
        return;
    modified_ = m;
    emit ModifiedChanged(m);
}

// Each side is held to 0..kMaxTwips.
void AlbumModel::SetSheet(QSize twips)
{
    sheet_ = QSize(std::clamp(twips.width(), 0, kMaxTwips), std::clamp(twips.height(), 0, kMaxTwips));
    changed();
}

// Non-positive scales are ignored, keeping the previous ones; pixelSize and FitToSheet divide or
// multiply by them.
void AlbumModel::SetTwipsPerPixel(double x, double y)
{
    if (x > 0 && y > 0)
        tppX_ = x, tppY_ = y;
}

// Slot 0 and deleted items are not counted.
int AlbumModel::LiveTexts() const
{
    return int(std::count_if(texts_.begin() + 1, texts_.end(), [](const AlbumText& t) { return !t.deleted; }));
}

int AlbumModel::LivePictures() const
{
    return int(std::count_if(pictures_.begin() + 1, pictures_.end(), [](const AlbumPicture& p) { return !p.deleted; }));
}

// The frame exists while it is shown. Negative or out-of-range indices do not exist, and slot 0
// counts as existing.
bool AlbumModel::Exists(ItemRef r) const
{
    if (r.kind == Kind::Frame)
        return frameExists_;
    if (r.index < 0)
        return false;
    if (r.kind == Kind::Text)
        return r.index < int(texts_.size()) && !texts_[size_t(r.index)].deleted;
    return r.index < int(pictures_.size()) && !pictures_[size_t(r.index)].deleted;
}

// The frame's rectangle is returned even while it is hidden; a missing item gives an empty QRect.
QRect AlbumModel::RectOf(ItemRef r) const
{
    if (r.kind == Kind::Frame)
        return frame_;
    if (!Exists(r))
        return QRect();
    return r.kind == Kind::Text ? texts_[size_t(r.index)].Rect() : pictures_[size_t(r.index)].Rect();
}

// Removes every entry equal to r, not just the first.
void AlbumModel::removeFromZ(ItemRef r)
{
    z_.erase(std::remove(z_.begin(), z_.end(), r), z_.end());
}

// The frame cannot be restacked, and missing items are ignored.
void AlbumModel::BringToFront(ItemRef r)
{
    if (r.kind == Kind::Frame || !Exists(r))
        return;
    removeFromZ(r);
    z_.push_back(r);
    changed();
}

void AlbumModel::SendToBack(ItemRef r)
{
    if (r.kind == Kind::Frame || !Exists(r))
        return;
    removeFromZ(r);
    z_.insert(z_.begin(), r);
    changed();
}

// Appended at the front of the stacking order. No change signal is sent here, so callers must send
// it.
int AlbumModel::NewTextItem()
{
    AlbumText t;
    t.fontName = DefaultMarkFont();
    texts_.push_back(t);
    const int i = int(texts_.size()) - 1;
    z_.push_back({ Kind::Text, i });
    return i;
}

// The new picture starts on the picture frame's rectangle with a white background and sits at the
// front; no change signal is sent here.
int AlbumModel::NewPictureItem()
{
    AlbumPicture p;
    const AlbumPicture& frame = pictures_[0];
    p.left = frame.left, p.top = frame.top, p.width = frame.width, p.height = frame.height;
    p.background = Qt::white;
    pictures_.push_back(p);
    const int i = int(pictures_.size()) - 1;
    z_.push_back({ Kind::Picture, i });
    return i;
}

// Image pixels times twips per pixel, each side at least 1: a 100 px wide image at 15 twips per
// pixel is 1500 twips wide.
QSize AlbumModel::pixelSize(const AlbumPicture& p) const
{
    return QSize(clampSize(p.image.width() * tppX_), clampSize(p.image.height() * tppY_));
}

// A valid, non-empty frameSize sets the size, shrunk to the image's proportions when aspect_ is
// on. Otherwise a non-null image takes its pixel size, and a null one keeps the picture frame's
// rectangle from NewPictureItem.
int AlbumModel::AddPictureItem(const QImage& image, QPoint at, const QString& sourcePath, QSize frameSize)
{
    const int i = NewPictureItem();
    AlbumPicture& p = pictures_[size_t(i)];
    p.image = image;
    p.sourcePath = sourcePath;
    p.left = ClampTwips(at.x()), p.top = ClampTwips(at.y());
    if (frameSize.isValid() && !frameSize.isEmpty()) {
        const QSize s = aspect_ ? KeepAspect(frameSize.width(), frameSize.height(), image.size()) : frameSize;
        p.width = clampSize(s.width()), p.height = clampSize(s.height());
    } else if (!image.isNull()) {
        const QSize s = pixelSize(p);
        p.width = s.width(), p.height = s.height();
    }
    changed();
    return i;
}

// Returns 0, the picture frame's index and never a new item, when the path is empty or the picture
// does not load.
int AlbumModel::AddPictureFromFile(const QString& path, QPoint at, QSize frameSize)
{
    if (path.isEmpty())
        return 0;
    const LoadedPicture pic = LoadPicture(path);
    if (pic.image.isNull())
        return 0;
    return AddPictureItem(pic.image, at, path, frameSize);
}

// A selected picture is reported before a selected text.
std::optional<ItemRef> AlbumModel::Selection() const
{
    if (selectedPicture_ >= 0)
        return ItemRef { Kind::Picture, selectedPicture_ };
    if (selectedText_ >= 0)
        return ItemRef { Kind::Text, selectedText_ };
    return std::nullopt;
}

// The frame cannot be selected, and selecting one kind clears the other.
void AlbumModel::Select(ItemRef r)
{
    if (!Exists(r) || r.kind == Kind::Frame)
        return;
    selectedPicture_ = r.kind == Kind::Picture ? r.index : -1;
    selectedText_ = r.kind == Kind::Text ? r.index : -1;
    changed();
}

// Also disarms the item and ends any drag.
void AlbumModel::ClearSelection()
{
    selectedPicture_ = selectedText_ = -1;
    isArmed_ = false;
    dragging_ = false;
    changed();
}

// During a resize the highlight stays on the rectangle the resize started from; otherwise it is
// the selection's rectangle.
std::optional<QRect> AlbumModel::Highlight() const
{
    if (resizeHandle_ >= 0)
        return resizeFrom_;
    const auto s = Selection();
    if (!s)
        return std::nullopt;
    return RectOf(*s);
}

// The first press selects and arms the item and returns false. A later press on the same armed,
// still-selected item starts a drag, remembering where in the item it was grabbed, and returns
// true.
bool AlbumModel::PressOnItem(ItemRef r, QPoint inItem)
{
    if (!Exists(r))
        return false;
    if (isArmed_ && armed_ == r && Selection() == std::optional<ItemRef>(r)) {
        dragging_ = true;
        grab_ = inItem;
        return true;
    }
    Select(r);
    armed_ = r;
    isArmed_ = true;
    dragging_ = false;
    return false;
}

// The item's new top-left is the drop point less the grab offset: grabbed at (100,50) and dropped
// at (2000,1000), it lands at (1900,950).
void AlbumModel::DropOnSheet(QPoint p)
{
    if (!dragging_)
        return;
    dragging_ = false;
    MoveItem(armed_, p - grab_);
    SetModified();
}

// `p` is relative to the target item, so the target's top-left is added back. Dropping onto
// another item clears the selection, and when that item is a picture the moved item goes to the
// front.
void AlbumModel::DropOnItem(ItemRef target, QPoint p)
{
    if (!dragging_)
        return;
    dragging_ = false;
    if (target == armed_) {
        // Dropped within itself: moved by the pointer's offset from the grab point.
        const QRect r = RectOf(armed_);
        MoveItem(armed_, r.topLeft() + p - grab_);
        SetModified();
        return;
    }
    const QRect t = RectOf(target);
    const ItemRef moved = armed_;
    MoveItem(moved, t.topLeft() + p - grab_);
    ClearSelection();
    if (target.kind == Kind::Picture)
        BringToFront(moved);
    SetModified();
}

// The frame moves even while hidden. Moving does not set the modified flag; the callers that
// should, do.
void AlbumModel::MoveItem(ItemRef r, QPoint to)
{
    if (r.kind == Kind::Frame) {
        frame_.moveTopLeft(QPoint(ClampTwips(to.x()), ClampTwips(to.y())));
    } else if (!Exists(r)) {
        return;
    } else if (r.kind == Kind::Text) {
        texts_[size_t(r.index)].left = ClampTwips(to.x());
        texts_[size_t(r.index)].top = ClampTwips(to.y());
    } else {
        pictures_[size_t(r.index)].left = ClampTwips(to.x());
        pictures_[size_t(r.index)].top = ClampTwips(to.y());
    }
    changed();
}

// Sides are at least 1 twip. Resizing the frame gathers again the items whose top-left now falls
// inside it.
void AlbumModel::ResizeItem(ItemRef r, QRect rect)
{
    const int l = ClampTwips(rect.left()), t = ClampTwips(rect.top());
    const int w = clampSize(rect.width()), h = clampSize(rect.height());
    if (r.kind == Kind::Frame) {
        frame_ = QRect(l, t, w, h);
        collect();
    } else if (!Exists(r)) {
        return;
    } else if (r.kind == Kind::Text) {
        AlbumText& x = texts_[size_t(r.index)];
        x.left = l, x.top = t, x.width = w, x.height = h;
    } else {
        AlbumPicture& x = pictures_[size_t(r.index)];
        x.left = l, x.top = t, x.width = w, x.height = h;
    }
    changed();
}

// Half-open: the left and top edges are inside, the right and bottom ones are not. For f =
// (0,0,100,100), (99,0) is inside and (100,0) is not.
bool AlbumModel::InsideFrame(const QRect& f, QPoint p)
{
    return f.left() <= p.x() && p.x() < f.left() + f.width() && f.top() <= p.y() && p.y() < f.top() + f.height();
}

// Records each live item outside slot 0 whose top-left is inside the shown frame, with its
// position at this moment. DragOnSheet offsets from these recorded positions, so successive drag
// events do not add up.
void AlbumModel::collect()
{
    framePictures_.clear();
    frameTexts_.clear();
    if (!frameExists_)
        return;
    for (int i = 1; i < int(pictures_.size()); ++i) {
        const AlbumPicture& p = pictures_[size_t(i)];
        if (!p.deleted && InsideFrame(frame_, QPoint(p.left, p.top)))
            framePictures_.append({ i, QPoint(p.left, p.top) });
    }
    for (int i = 1; i < int(texts_.size()); ++i) {
        const AlbumText& t = texts_[size_t(i)];
        if (!t.deleted && InsideFrame(frame_, QPoint(t.left, t.top)))
            frameTexts_.append({ i, QPoint(t.left, t.top) });
    }
}

// Always clears the selection. A press inside a shown frame starts moving it with its contents; a
// press outside hides it and drops its contents. With no frame, frame mode starts drawing a new
// one from the press point.
void AlbumModel::PressOnSheet(QPoint p)
{
    selectedPicture_ = selectedText_ = -1;
    isArmed_ = false;
    dragging_ = false;
    press_ = p;
    frameDrawing_ = frameMoving_ = false;
    if (frameExists_) {
        if (InsideFrame(frame_, p)) {
            frameMoving_ = true;
            frameAt_ = frame_.topLeft();
            collect();
        } else {
            frameExists_ = false;
            framePictures_.clear();
            frameTexts_.clear();
        }
    } else if (frameMode_) {
        frameDrawing_ = true;
    }
    changed();
}

// A frame is drawn only while the pointer is right of and below the press point, so dragging up or
// left leaves the last frame as it was. Moving offsets the frame and every collected item by the
// pointer's travel since the press.
void AlbumModel::DragOnSheet(QPoint p)
{
    if (frameDrawing_) {
        if (p.x() > press_.x() && p.y() > press_.y()) {
            frame_ = QRect(press_, QSize(p.x() - press_.x(), p.y() - press_.y()));
            frameExists_ = true;
            collect();
            changed();
        }
    } else if (frameMoving_) {
        const QPoint d = p - press_;
        for (const Collected& c : std::as_const(framePictures_)) {
            pictures_[size_t(c.index)].left = ClampTwips(c.at.x() + d.x());
            pictures_[size_t(c.index)].top = ClampTwips(c.at.y() + d.y());
        }
        for (const Collected& c : std::as_const(frameTexts_)) {
            texts_[size_t(c.index)].left = ClampTwips(c.at.x() + d.x());
            texts_[size_t(c.index)].top = ClampTwips(c.at.y() + d.y());
        }
        frame_.moveTopLeft(QPoint(ClampTwips(frameAt_.x() + d.x()), ClampTwips(frameAt_.y() + d.y())));
        SetModified();
        changed();
    }
}

// Ends drawing or moving; the frame and its collection stay.
void AlbumModel::ReleaseOnSheet()
{
    frameDrawing_ = frameMoving_ = false;
    changed();
}

// Turning frame mode off forgets the frame and its contents.
void AlbumModel::SetFrameMode(bool on)
{
    frameMode_ = on;
    if (!on) {
        frameExists_ = false;
        frame_ = QRect();
        framePictures_.clear();
        frameTexts_.clear();
    }
    changed();
}

// The frame is shown only when asked and when it has area; its contents are gathered again either
// way.
void AlbumModel::SetSelectionFrame(QRect r, bool shown)
{
    frame_ = r;
    frameExists_ = shown && r.width() > 0 && r.height() > 0;
    collect();
    changed();
}

// A frame with no area cannot be shown.
void AlbumModel::ToggleFrameShown()
{
    if (frame_.width() <= 0 || frame_.height() <= 0)
        return;
    frameExists_ = !frameExists_;
    collect();
    changed();
}

// What a resize acts on: the selected item, else the shown frame in frame mode.
std::optional<ItemRef> AlbumModel::SelectControl() const
{
    if (auto s = Selection())
        return s;
    if (frameMode_ && frameExists_)
        return ItemRef { Kind::Frame, 0 };
    return std::nullopt;
}

// A non-negative resizeHandle_ marks a resize in progress. It fails when there is nothing to
// resize or the handle lies outside 0..7.
bool AlbumModel::BeginResize(int handle, QPoint a)
{
    const auto obj = SelectControl();
    if (!obj || handle < 0 || handle > 7)
        return false;
    resizeHandle_ = handle;
    resizeFrom_ = RectOf(*obj);
    resizeA_ = a;
    return true;
}

std::optional<QRect> AlbumModel::ResizePreview(QPoint p) const
{
    if (resizeHandle_ < 0)
        return std::nullopt;
    return ResizedRect(resizeHandle_, resizeFrom_, resizeA_, p);
}

// The resize always ends here. A rejected rectangle or a vanished target only repaints. A text
// gets its font fitted to the new box, and a picture gets its proportions applied again.
bool AlbumModel::EndResize(QPoint p)
{
    const auto r = ResizePreview(p);
    resizeHandle_ = -1;
    const auto obj = SelectControl();
    if (!r || !obj) {
        changed();
        return false;
    }
    ResizeItem(*obj, *r);
    if (obj->kind == Kind::Text)
        FitTextFont(obj->index);
    else if (obj->kind == Kind::Picture)
        RedisplayPicture(obj->index);
    SetModified();
    changed();
    return true;
}

// An empty text keeps its font. After fitting, autoSize is switched on so the box follows the text
// at its new size.
void AlbumModel::FitTextFont(int i)
{
    if (i < 0 || i >= int(texts_.size()))
        return;
    AlbumText& t = texts_[size_t(i)];
    if (t.text.isEmpty())
        return;
    t.fontSize = FitFontSize(t.text, t.Font(), t.fontSize, QSize(t.width, t.height), measure_);
    t.autoSize = true;
    AutoSize(i);
}

// Does nothing unless autoSize is set. A custom measure_ is asked without a wrap width;
// MeasureText wraps at the box width when wordWrap is on.
void AlbumModel::AutoSize(int i)
{
    if (i < 0 || i >= int(texts_.size()))
        return;
    AlbumText& t = texts_[size_t(i)];
    if (!t.autoSize)
        return;
    // An empty label keeps the height of one line, so it can still be seen and clicked.
    const QString sample = t.text.isEmpty() ? QStringLiteral("　") : t.text;
    QSize s;
    if (measure_)
        s = measure_(sample, t.Font());
    else
        s = MeasureText(sample, t.Font(), t.wordWrap ? t.width : 0);
    t.width = clampSize(s.width());
    t.height = clampSize(s.height());
}

void AlbumModel::SetText(int i, const QString& text)
{
    if (i < 0 || i >= int(texts_.size()))
        return;
    texts_[size_t(i)].text = text;
    AutoSize(i);
    changed();
}

// Only the font settings and colour are copied; text, position, border and background are kept.
// The size is held to 1..1000 points.
void AlbumModel::SetTextStyle(int i, const AlbumText& s)
{
    if (i < 0 || i >= int(texts_.size()))
        return;
    AlbumText& t = texts_[size_t(i)];
    t.fontName = s.fontName;
    t.fontSize = std::clamp(s.fontSize, 1.0, 1000.0);
    t.bold = s.bold, t.italic = s.italic, t.underline = s.underline, t.strikethrough = s.strikethrough;
    t.colour = s.colour;
    AutoSize(i);
    changed();
}

// Only shrinks the box to the picture's proportions when aspect_ is on; otherwise it just
// repaints.
void AlbumModel::RedisplayPicture(int i)
{
    if (i < 0 || i >= int(pictures_.size()) || pictures_[size_t(i)].image.isNull())
        return;
    AlbumPicture& p = pictures_[size_t(i)];
    if (aspect_) {
        const QSize s = KeepAspect(p.width, p.height, p.image.size());
        p.width = clampSize(s.width()), p.height = clampSize(s.height());
    }
    changed();
}

// The picture frame returns to its fixed 600×720 twips; any other picture takes its image's pixel
// size, and one with no image is left alone.
void AlbumModel::ResizeToPixels()
{
    if (selectedPicture_ < 0)
        return;
    AlbumPicture& p = pictures_[size_t(selectedPicture_)];
    if (selectedPicture_ == 0) {
        p.width = 600, p.height = 720;
    } else {
        if (p.image.isNull())
            return;
        const QSize s = pixelSize(p);
        p.width = s.width(), p.height = s.height();
    }
    SetModified();
    changed();
}

// The frame is excluded. The picture gets the largest size with its proportions inside the sheet,
// then each side is rounded to whole pixels: 1000 twips at 15 twips per pixel is 66.67 px, rounded
// to 67 px, giving 1005 twips.
void AlbumModel::FitToSheet()
{
    if (selectedPicture_ < 1)
        return;
    AlbumPicture& p = pictures_[size_t(selectedPicture_)];
    if (p.image.isNull())
        return;
    const QSize s = KeepAspect(sheet_.width(), sheet_.height(), p.image.size());
    p.width = clampSize(RoundEven(s.width() / tppX_) * tppX_);
    p.height = clampSize(RoundEven(s.height() / tppY_) * tppY_);
    SetModified();
    changed();
}

// Only a border value of exactly 1 counts as on.
bool AlbumModel::SelectedHasBorder() const
{
    if (selectedPicture_ >= 0)
        return pictures_[size_t(selectedPicture_)].border == 1;
    if (selectedText_ >= 0)
        return texts_[size_t(selectedText_)].border == 1;
    return false;
}

// A picture whose border is set or cleared is also brought to the front.
void AlbumModel::SetBorder(bool on)
{
    if (selectedPicture_ >= 0) {
        pictures_[size_t(selectedPicture_)].border = on ? 1 : 0;
        BringToFront({ Kind::Picture, selectedPicture_ });
    }
    if (selectedText_ >= 0)
        texts_[size_t(selectedText_)].border = on ? 1 : 0;
    SetModified();
    changed();
}

// The caller owns the returned data, which is null when there is nothing to copy. The picture
// frame and pictures without an image are never copied, but any selected text is, the mark
// included.
QMimeData* AlbumModel::Copy() const
{
    if (selectedPicture_ >= 1 && !pictures_[size_t(selectedPicture_)].image.isNull()) {
        auto* d = new QMimeData;
        d->setImageData(pictures_[size_t(selectedPicture_)].image);
        return d;
    }
    if (selectedText_ >= 0) {
        auto* d = new QMimeData;
        QString t = texts_[size_t(selectedText_)].text;
        d->setText(t);
        return d;
    }
    return nullptr;
}

// Needs a selected item outside slot 0; it is copied first and deleted only when the copy
// succeeded.
bool AlbumModel::Cut(QMimeData** data)
{
    if (selectedPicture_ < 1 && selectedText_ < 1)
        return false;
    *data = Copy();
    if (!*data)
        return false;
    DeleteSelected();
    return true;
}

// A selected picture takes anything with an image. A selected text takes text only, so a clipboard
// holding both is refused for it.
bool AlbumModel::CanPaste(const QMimeData* data) const
{
    const int kind = ClipboardKind(data);
    if (selectedPicture_ >= 0)
        return kind >= 2;
    if (selectedText_ >= 0)
        return kind == 1;
    // Nothing selected: a new item at the picture frame or the text mark.
    return kind != 0;
}

// With nothing selected, an image targets the picture frame and text targets the mark. Pasting
// onto slot 0 makes a new item at its place, with frameFix_ deciding whether a new picture takes
// the frame's size. Pasting onto an existing picture replaces its image and forgets its source
// path. The frame is then sent to the back.
bool AlbumModel::Paste(const QMimeData* data)
{
    if (!CanPaste(data))
        return false;
    if (selectedPicture_ < 0 && selectedText_ < 0) {
        if (ClipboardKind(data) >= 2)
            selectedPicture_ = 0;
        else
            selectedText_ = 0;
    }
    if (selectedPicture_ >= 0) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (image.isNull())
            return false;
        if (selectedPicture_ == 0) {
            const AlbumPicture& frame = pictures_[0];
            const int i = AddPictureItem(image, QPoint(frame.left, frame.top), QString(),
                frameFix_ ? QSize(frame.width, frame.height) : QSize());
            Select({ Kind::Picture, i });
        } else {
            pictures_[size_t(selectedPicture_)].image = image;
            pictures_[size_t(selectedPicture_)].sourcePath.clear();
            RedisplayPicture(selectedPicture_);
        }
        SendToBack({ Kind::Picture, 0 });
    } else {
        if (selectedText_ == 0) {
            // The mark is copied before NewTextItem because push_back can reallocate texts_ and
            // leave a reference into it dangling.
            const AlbumText mark = texts_[0];
            const int i = NewTextItem();
            AlbumText& t = texts_[size_t(i)];
            t.fontName = mark.fontName, t.fontSize = mark.fontSize, t.colour = mark.colour;
            t.bold = mark.bold, t.italic = mark.italic, t.underline = mark.underline;
            t.left = mark.left, t.top = mark.top;
            Select({ Kind::Text, i });
        }
        SetText(selectedText_, data->text());
    }
    SetModified();
    changed();
    return true;
}

// Items are flagged, not erased, so stored indices stay valid, and slot 0 is never deleted. A
// deleted picture's image is released. Every item collected in the selection frame is deleted
// along with the selection.
void AlbumModel::DeleteSelected()
{
    auto dropText = [this](int i) {
        if (i >= 1 && i < int(texts_.size()) && !texts_[size_t(i)].deleted) {
            texts_[size_t(i)].deleted = true;
            removeFromZ({ Kind::Text, i });
        }
    };
    auto dropPicture = [this](int i) {
        if (i >= 1 && i < int(pictures_.size()) && !pictures_[size_t(i)].deleted) {
            pictures_[size_t(i)].deleted = true;
            pictures_[size_t(i)].image = QImage();
            removeFromZ({ Kind::Picture, i });
        }
    };
    dropPicture(selectedPicture_);
    dropText(selectedText_);
    for (const Collected& c : std::as_const(framePictures_))
        dropPicture(c.index);
    for (const Collected& c : std::as_const(frameTexts_))
        dropText(c.index);
    framePictures_.clear();
    frameTexts_.clear();
    selectedPicture_ = selectedText_ = -1;
    isArmed_ = dragging_ = false;
    SetModified();
    changed();
}

// `vertical` flips top to bottom, otherwise left to right; the frame is excluded.
void AlbumModel::Flip(bool vertical)
{
    if (selectedPicture_ < 1)
        return;
    QImage& img = pictures_[size_t(selectedPicture_)].image;
    img = img.mirrored(!vertical, vertical);
    SetModified();
    changed();
}

// Turns the picture and grows the canvas to fit, filling the new area with white.
void AlbumModel::Rotate(int degrees)
{
    RotatePicture(selectedPicture_, degrees, true, Qt::white);
}

// Degrees are reduced modulo 360 and keep their sign, so -90 stays -90. Other angles are painted
// onto a new canvas filled with `fill` (white when invalid). With `grow` the canvas is the turned
// bounding box, e.g. 100×50 at 45° gives 106.07 on each side and so 107×107; without it the size
// is kept and the corners are cut. A canvas that PictureFits refuses gives a null image.
QImage RotatedPicture(const QImage& image, double degrees, bool grow, const QColor& fill)
{
    if (image.isNull())
        return image;
    degrees = std::fmod(degrees, 360.0);
    if (degrees == 0)
        return image;
    const QTransform turn = QTransform().rotate(degrees);
    // Quarter turns move pixels exactly.
    if (std::fmod(degrees, 90.0) == 0 && grow)
        return image.transformed(turn);
    const QRectF turned = turn.mapRect(QRectF(QPointF(0, 0), QSizeF(image.size())));
    // Subtracting 1e-6 keeps a bound that is a whole number, up to floating error, from rounding
    // up by one pixel.
    const QSize size
        = grow ? QSize(int(std::ceil(turned.width() - 1e-6)), int(std::ceil(turned.height() - 1e-6))) : image.size();
    if (!PictureFits(size.width(), size.height()))
        return QImage();
    QImage out(size, QImage::Format_RGB32);
    out.fill(fill.isValid() ? fill : QColor(Qt::white));
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Moves the origin to the canvas centre, turns, then centres the picture on it, so the picture
    // turns about its own middle.
    p.translate(size.width() / 2.0, size.height() / 2.0);
    p.rotate(degrees);
    p.translate(-image.width() / 2.0, -image.height() / 2.0);
    p.drawImage(0, 0, image);
    p.end();
    return out;
}

// The frame, deleted pictures and failed turns return false and leave the picture unchanged; on
// success the box takes the turned image's pixel size.
bool AlbumModel::RotatePicture(int i, double degrees, bool grow, const QColor& fill)
{
    if (i < 1 || i >= int(pictures_.size()) || pictures_[size_t(i)].deleted)
        return false;
    AlbumPicture& p = pictures_[size_t(i)];
    const QImage turned = RotatedPicture(p.image, degrees, grow, fill);
    if (turned.isNull())
        return false;
    p.image = turned;
    // The frame takes the turned picture's own size.
    const QSize s = pixelSize(p);
    p.width = s.width(), p.height = s.height();
    SetModified();
    changed();
    return true;
}

// Drops every item but slot 0, so the frame and mark keep their settings. It restores the stacking
// order, clears the selection, the frame and any resize, and marks the album unmodified.
void AlbumModel::Clear()
{
    texts_.resize(1);
    pictures_.resize(1);
    z_ = { ItemRef { Kind::Picture, 0 }, ItemRef { Kind::Text, 0 } };
    selectedPicture_ = selectedText_ = -1;
    isArmed_ = dragging_ = false;
    frameExists_ = frameMoving_ = frameDrawing_ = false;
    frame_ = QRect();
    framePictures_.clear();
    frameTexts_.clear();
    resizeHandle_ = -1;
    SetModified(false);
    changed();
}

} // namespace nubo::album
