#pragma once
// "位置と大きさ" without its window: the place and size of the selected item, or of the
// selection frame, as millimetre boxes each paired with a bar counting tenths of millimetres.
#include "album/albummodel.h"

#include <QRect>
#include <QString>

#include <array>
#include <optional>

namespace nubo {
class IniStore;
}

namespace nubo::album {

struct AlbumDocument;

enum class PosSizeTarget { Picture, Text, Frame };

class PositionSize {
public:
    // Boxes: 0 left, 1 top, 2 width, 3 height (millimetres), 4 zoom.
    static constexpr int kBoxes = 5;
    static constexpr int kZoomBox = 4;
    static constexpr int kBarMax = 32767;

    // The selected picture (the picture frame too), else the selected text (the text mark too),
    // else the selection frame while it is shown; nullopt when there is none of them.
    static std::optional<PositionSize> Open(AlbumModel& m);

    PosSizeTarget Target() const { return target_; }
    ItemRef Item() const { return item_; }
    // A text shows only its place; the zoom belongs to pictures; the name to the frame.
    bool BoxShown(int i) const;
    bool NameShown() const { return target_ == PosSizeTarget::Frame; }
    const QString& BoxText(int i) const { return text_[size_t(i)]; }
    int Bar(int i) const { return bar_[size_t(i)]; }

    // Typing in box i: its bar takes the value in tenths; in the zoom box a zoom above 0 sets
    // the size boxes from the item's size. The selection frame follows at once.
    void Type(int i, const QString& text);
    // Moving bar i: its box shows the value in millimetres (and acts as typed there).
    void Scroll(int i, int value);
    // Enter: the next shown box; after the last (and in the zoom box) the first.
    int NextBox(int i) const;

    // OK: the place (and a picture's or the frame's size) taken from the boxes; the item is
    // drawn again and highlighted.
    void Ok();
    // Cancel: the selection frame goes back to where it was.
    void Cancel();
    // Closing: a frame's name becomes PrintWaku of the album and of the settings.
    void Close(const QString& frameName, AlbumDocument& doc, IniStore& ini) const;

private:
    PositionSize(AlbumModel& m, PosSizeTarget t, ItemRef item);
    void applyToFrame(int i, double twips);
    QRect boxRect() const;

    AlbumModel* m_;
    PosSizeTarget target_;
    ItemRef item_;
    QRect remembered_;
    bool shown_ = false; // the frame was shown before
    std::array<QString, kBoxes> text_;
    std::array<int, kBoxes> bar_ {};
};

// A box value (millimetres) as the boxes show it: one decimal.
QString MillimetreText(double mm);

} // namespace nubo::album
