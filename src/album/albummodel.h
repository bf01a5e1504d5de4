#pragma once
// The album sheet without widgets: text and picture items placed in twips, the selection with
// its highlight and handles, the selection frame and the editing commands. The window draws
// what this model holds and forwards every press, drag and menu command to it; the printer
// reads the same items (Items(), ZOrder()) to put them on paper.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QMimeData;

namespace nubo::album {

// Positions and sizes the records hold in 16 bits are ints clamped to this range, so a drag
// far beyond the sheet stops there instead of wrapping.
inline constexpr int kMaxTwips = 32767;
inline constexpr double kTwipsPerMm = 56.7;
int ClampTwips(double v);

// A colour as the album file stores it: red + green x 256 + blue x 65536.
QColor ColourFromRgbNumber(qint64 rgb);
qint64 RgbNumberOf(const QColor& c);

// The font name Windows albums use for a text without one, and when a font cannot be set.
QString DefaultMarkFont();     // "ＭＳ ゴシック"
QString FallbackAlbumFont();   // "ＭＳ 明朝"
// True when a text can be drawn in the named font (the family or its substitute is installed).
bool AlbumFontAvailable(const QString& name);

struct AlbumText {
    int left = 0, top = 0, width = 0, height = 0; // twips
    QString text;
    QString fontName;
    double fontSize = 12; // points
    int alignment = 0; // 0 left, 1 right, 2 centre
    bool bold = false, italic = false, strikethrough = false, underline = false;
    qint64 colour = 0; // RGB number
    int tag = 0;
    int border = 0; // 1 single line
    bool wordWrap = false;
    bool autoSize = true;
    bool deleted = false;
    // Values of the label program carried through a load and a save (record fields 14, 15,
    // 19, 20, 21).
    std::array<double, 5> carried {};
    // Only the text mark has a background of its own; text items are transparent.
    QColor background;

    QFont Font() const;
    QRect Rect() const { return QRect(left, top, width, height); }
};

struct AlbumPicture {
    int left = 0, top = 0, width = 0, height = 0; // twips: the frame the picture is stretched to
    double scale = 1;
    int border = 0; // 1 single line
    QString folder, fileName; // the picture file as an album file names it
    QString sourcePath; // the file the picture was loaded from
    QString link; // the picture a web page links it to (shown on double-click)
    QImage image; // the picture's own pixels, unchanged until a save resamples them
    QColor background; // the picture frame's colour
    bool deleted = false;

    QRect Rect() const { return QRect(left, top, width, height); }
};

enum class Kind { Text, Picture, Frame };
struct ItemRef {
    Kind kind = Kind::Text;
    int index = -1;
    bool operator==(const ItemRef&) const = default;
};

// Where the eight handles sit around an item (their top-left corners, twips).
std::array<QPoint, 8> HandlePositions(const QRect& item);
// The rectangle a drag of handle k from (ax, ay) to (px, py) gives the item r; nullopt when
// its width or height would not be positive.
std::optional<QRect> ResizedRect(int handle, const QRect& r, QPoint a, QPoint p);
// A frame of w x h twips brought to the proportions of a picture of the given pixels.
QSize KeepAspect(int w, int h, QSize pixels);

// One line of the grid: from..to in twips, solid every 25 mm.
struct GridLine {
    QPoint from, to;
    bool solid = false;
};
std::vector<GridLine> GridLines(int sheetWidth, int sheetHeight);

// Measures a text in a font at a point size, in twips. The default uses the font's metrics.
using TextMeasure = std::function<QSize(const QString& text, const QFont& font)>;
QSize MeasureText(const QString& text, const QFont& font, int wrapWidth = 0);
// The font size (6..200 points) at which a text fits a box: a width pass, then a height pass
// starting from its result; of the last two sizes the closer wins, the smaller on a tie.
double FitFontSize(const QString& text, QFont font, double start, QSize box, const TextMeasure& measure = {});

// A picture turned by degrees (clockwise) on a canvas of fill, grown to hold it or at its own
// size; null when the grown canvas would be larger than any picture may be.
QImage RotatedPicture(const QImage& image, double degrees, bool grow, const QColor& fill);

// Kinds of clipboard content: text 1, bitmap 2, device-independent bitmap 4.
int ClipboardKind(const QMimeData* data);

// The sheet, its items and the editing state.
class AlbumModel : public QObject {
    Q_OBJECT
public:
    explicit AlbumModel(QObject* parent = nullptr);

    // The sheet: the paper's size in twips.
    QSize Sheet() const { return sheet_; }
    void SetSheet(QSize twips);
    // Screen twips per pixel, for the picture sizes (15 at 96 DPI).
    void SetTwipsPerPixel(double x, double y);
    double TwipsPerPixelX() const { return tppX_; }
    double TwipsPerPixelY() const { return tppY_; }

    // Items by slot; index 0 is the text mark and the picture frame. Deleted slots stay.
    const std::vector<AlbumText>& AlbumTexts() const { return texts_; }
    const std::vector<AlbumPicture>& AlbumPictures() const { return pictures_; }
    AlbumText& Text(int i) { return texts_[size_t(i)]; }
    AlbumPicture& Picture(int i) { return pictures_[size_t(i)]; }
    const AlbumText& Text(int i) const { return texts_[size_t(i)]; }
    const AlbumPicture& Picture(int i) const { return pictures_[size_t(i)]; }
    int TextSlotCount() const { return int(texts_.size()) - 1; }
    int PictureSlotCount() const { return int(pictures_.size()) - 1; }
    // Live items (not deleted, index >= 1).
    int LiveTexts() const;
    int LivePictures() const;
    bool HasItems() const { return TextSlotCount() > 0 || PictureSlotCount() > 0; }
    // Drawing order, back to front; the mark and the frame included.
    const std::vector<ItemRef>& ZOrder() const { return z_; }
    void BringToFront(ItemRef r);
    void SendToBack(ItemRef r);
    QRect RectOf(ItemRef r) const;
    bool Exists(ItemRef r) const;

    // New items (the record slot grows).
    int NewTextItem();
    int NewPictureItem();
    // Adds one picture item showing image at (x, y) twips; with frameSize valid the item takes
    // that size (kept to the picture's proportions when Aspect is on), else its pixel size. The
    // album is not marked modified (an import is not an edit). Returns the new index.
    int AddPictureItem(const QImage& image, QPoint at, const QString& sourcePath = QString(), QSize frameSize = QSize());
    // The same from a file through the one picture loader; 0 when the file gives no picture.
    int AddPictureFromFile(const QString& path, QPoint at, QSize frameSize = QSize());

    // Selection: -1 none, 0 the picture frame or the text mark.
    int SelectedPicture() const { return selectedPicture_; }
    int SelectedText() const { return selectedText_; }
    std::optional<ItemRef> Selection() const;
    void Select(ItemRef r);
    void ClearSelection();
    // The highlight rectangle (Shape1) while something is selected, with its handles.
    std::optional<QRect> Highlight() const;

    // Pressing on an item: the first press selects and arms it; a press on the armed item
    // starts dragging it, the press point in the item being the grab point. True when a drag
    // starts.
    bool PressOnItem(ItemRef r, QPoint inItem);
    bool Dragging() const { return dragging_; }
    ItemRef Dragged() const { return armed_; }
    // Ends a drag on the sheet at p (twips): the item goes to p − grab and stays selected.
    void DropOnSheet(QPoint p);
    // Ends a drag on another item at p (relative to it): the item goes there, the selection
    // and the arming are cleared; dropped on a picture the item comes to the front.
    void DropOnItem(ItemRef target, QPoint p);
    void CancelDrag() { dragging_ = false; }

    // The empty sheet: press, drag, release (selection frame drawing and moving).
    void PressOnSheet(QPoint p);
    void DragOnSheet(QPoint p);
    void ReleaseOnSheet();
    QPoint PressPoint() const { return press_; }

    // Selection frame (Shape3).
    bool FrameMode() const { return frameMode_; }
    void SetFrameMode(bool on);
    bool FrameExists() const { return frameExists_; }
    QRect SelectionFrame() const { return frame_; }
    bool FrameMoving() const { return frameMoving_ || frameDrawing_; }
    void SetSelectionFrame(QRect r, bool shown);
    // Space shows or hides the frame; a hidden frame no longer counts.
    void ToggleFrameShown();
    struct Collected {
        int index;
        QPoint at;
    };
    const QList<Collected>& FramePictures() const { return framePictures_; }
    const QList<Collected>& FrameTexts() const { return frameTexts_; }
    static bool InsideFrame(const QRect& frame, QPoint topLeft);

    // Resizing with a handle of the object SelectControl names.
    std::optional<ItemRef> SelectControl() const;
    bool BeginResize(int handle, QPoint a);
    std::optional<QRect> ResizePreview(QPoint p) const;
    bool Resizing() const { return resizeHandle_ >= 0; }
    // Applies the drag; false when nothing changed.
    bool EndResize(QPoint p);

    // Commands.
    bool Aspect() const { return aspect_; }
    void SetAspect(bool on) { aspect_ = on; }
    bool FrameFix() const { return frameFix_; }
    void SetFrameFix(bool on) { frameFix_ = on; }
    void FitTextFont(int i);
    void RedisplayPicture(int i);
    void ResizeToPixels();
    void FitToSheet();
    void SetBorder(bool on);
    bool SelectedHasBorder() const;
    QMimeData* Copy() const;
    // Into the selected item (a new one on the picture frame or the text mark, also when
    // nothing is selected): a picture into a picture, text into a text.
    bool Cut(QMimeData** data);
    bool Paste(const QMimeData* data);
    bool CanPaste(const QMimeData* data) const;
    void DeleteSelected();
    void Flip(bool vertical);
    // Turns the selected picture by a quarter turn (90, 180, 270), growing to hold it.
    void Rotate(int degrees);
    // Turns picture item i by degrees (clockwise), growing to hold the turned picture or keeping
    // its size; uncovered areas take fill. The item's frame becomes the picture's pixel size.
    bool RotatePicture(int i, double degrees, bool grow, const QColor& fill);
    void SetTextMeasure(TextMeasure m) { measure_ = std::move(m); }

    // Text items' own properties (the text entry edits through these; auto-size follows).
    void SetText(int i, const QString& text);
    void SetTextStyle(int i, const AlbumText& style);
    void AutoSize(int i);
    void MoveItem(ItemRef r, QPoint to);
    void ResizeItem(ItemRef r, QRect rect);

    // picAlbumClear: no items, no selection, no frame.
    void Clear();
    void ResetMark();

    bool AlbumModified() const { return modified_; }
    void SetModified(bool m = true);

signals:
    // Anything drawn changed.
    void Changed();
    void ModifiedChanged(bool modified);

private:
    void changed();
    void collect();
    void removeFromZ(ItemRef r);
    QSize pixelSize(const AlbumPicture& p) const;

    QSize sheet_ { 11907, 16840 };
    double tppX_ = 15, tppY_ = 15;
    std::vector<AlbumText> texts_;
    std::vector<AlbumPicture> pictures_;
    std::vector<ItemRef> z_;
    int selectedPicture_ = -1, selectedText_ = -1;
    ItemRef armed_;
    bool isArmed_ = false, dragging_ = false;
    QPoint grab_, press_;
    bool frameMode_ = false, frameExists_ = false, frameMoving_ = false, frameDrawing_ = false;
    QRect frame_;
    QPoint frameAt_;
    QList<Collected> framePictures_, frameTexts_;
    int resizeHandle_ = -1;
    QRect resizeFrom_;
    QPoint resizeA_;
    bool aspect_ = true, frameFix_ = false;
    bool modified_ = false;
    TextMeasure measure_;
};

} // namespace nubo::album
