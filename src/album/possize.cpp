/*
 * Holds the position-and-size dialog's state for the selected picture, the selected text or the
 * selection frame. There are four millimetre boxes (left, top, width, height) plus a zoom box,
 * each kept as text and as a scroll-bar value. Type and Scroll keep the two in step, and only the
 * selection frame follows them live. Items change only on Ok. Cancel restores the frame rectangle
 * and shown state captured when the dialog opened.
 */
#include "album/possize.h"

#include "album/albumfile.h"
#include "core/inistore.h"
#include "core/routines.h"
#include "core/settingkeys.h"

#include <algorithm>

namespace nubo::album {

namespace {
// 56.7 / 10 = 5.67 twips per tenth of a millimetre.
constexpr double kTwipsPerTenth = kTwipsPerMm / 10;

int barOf(double tenths)
{
    // The inner clamp keeps huge values inside int range before rounding. The outer clamp holds
    // the bar to 0..kBarMax, so a negative position shows as 0.
    return std::clamp(RoundEven(std::clamp(tenths, -1e9, 1e9)), 0, PositionSize::kBarMax);
}
} // namespace

QString MillimetreText(double mm)
{
    // One decimal place: 12.34 gives "12.3".
    return QString::number(mm, 'f', 1);
}

std::optional<PositionSize> PositionSize::Open(AlbumModel& m)
{
    // A selected picture wins over a selected text, which wins over frame mode.
    if (const int p = m.SelectedPicture(); p >= 0 && m.Exists({ Kind::Picture, p }))
        return PositionSize(m, PosSizeTarget::Picture, { Kind::Picture, p });
    if (const int t = m.SelectedText(); t >= 0 && m.Exists({ Kind::Text, t }))
        return PositionSize(m, PosSizeTarget::Text, { Kind::Text, t });
    // Frame mode alone is enough, even when no frame exists yet.
    if (m.FrameMode())
        return PositionSize(m, PosSizeTarget::Frame, { Kind::Frame, 0 });
    return std::nullopt;
}

PositionSize::PositionSize(AlbumModel& m, PosSizeTarget t, ItemRef item)
    : m_(&m)
    , target_(t)
    , item_(item)
{
    // Kept for Cancel, which puts the frame back to this rectangle.
    remembered_ = t == PosSizeTarget::Frame ? m.SelectionFrame() : m.RectOf(item);
    const int twips[] = { remembered_.left(), remembered_.top(), remembered_.width(), remembered_.height() };
    for (int i = 0; i < 4; ++i) {
        // Bars count tenths of a millimetre: 567 twips gives 100, and the text reads "10.0".
        bar_[size_t(i)] = barOf(twips[i] / kTwipsPerTenth);
        text_[size_t(i)] = MillimetreText(twips[i] / kTwipsPerMm);
    }
    // The zoom factor starts at 1, whose bar value is 10.
    bar_[kZoomBox] = 10;
    text_[kZoomBox] = MillimetreText(1);
    shown_ = m.FrameExists();
    // The frame is shown while the dialog is open.
    if (t == PosSizeTarget::Frame && !shown_)
        m.SetSelectionFrame(remembered_, true);
}

bool PositionSize::BoxShown(int i) const
{
    // A text shows only left and top, the frame the boxes before kZoomBox, and a picture every
    // box.
    switch (target_) {
    case PosSizeTarget::Text:
        return i == 0 || i == 1;
    case PosSizeTarget::Frame:
        return i >= 0 && i < kZoomBox;
    case PosSizeTarget::Picture:
        return i >= 0 && i < kBoxes;
    }
    return false;
}

QRect PositionSize::boxRect() const
{
    double v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = LeadingNumber(text_[size_t(i)]) * kTwipsPerMm;
    return QRect(ClampTwips(v[0]), ClampTwips(v[1]), ClampTwips(v[2]), ClampTwips(v[3]));
}

void PositionSize::applyToFrame(int i, double twips)
{
    if (target_ != PosSizeTarget::Frame || i < 0 || i >= kZoomBox)
        return;
    QRect r = m_->SelectionFrame();
    const int v = ClampTwips(twips);
    switch (i) {
    case 0:
        r.moveLeft(v);
        break;
    case 1:
        r.moveTop(v);
        break;
    case 2:
        r.setWidth(v);
        break;
    case 3:
        r.setHeight(v);
        break;
    }
    // Every live change leaves the frame shown.
    m_->SetSelectionFrame(r, true);
}

void PositionSize::Type(int i, const QString& text)
{
    if (i < 0 || i >= kBoxes)
        return;
    const double v = LeadingNumber(text);
    text_[size_t(i)] = text;
    // The bar follows the typed number in tenths: "12.5" gives 125.
    bar_[size_t(i)] = barOf(v * 10);
    if (i == kZoomBox) {
        // For a picture, a positive factor rewrites the width and height boxes as factor times the
        // item's current size; 2 on a 5670-twip width types "200.0".
        if (target_ == PosSizeTarget::Picture && v > 0) {
            const QRect now = m_->RectOf(item_);
            Type(2, MillimetreText(v * now.width() / kTwipsPerMm));
            Type(3, MillimetreText(v * now.height() / kTwipsPerMm));
        }
        return;
    }
    // For an item target applyToFrame returns at once, so only the frame moves while typing.
    applyToFrame(i, v * kTwipsPerMm);
}

void PositionSize::Scroll(int i, int value)
{
    if (i < 0 || i >= kBoxes)
        return;
    value = std::clamp(value, 0, kBarMax);
    if (i == kZoomBox) {
        // The zoom bar counts tenths of the factor, so 15 types "1.5".
        Type(i, MillimetreText(value / 10.0));
        return;
    }
    bar_[size_t(i)] = value;
    text_[size_t(i)] = MillimetreText(value / 10.0);
    applyToFrame(i, value * kTwipsPerTenth);
}

int PositionSize::NextBox(int i) const
{
    // After the last shown box, or from the zoom box, focus wraps to box 0.
    for (int k = i + 1; k < kBoxes && i != kZoomBox; ++k)
        if (BoxShown(k))
            return k;
    return 0;
}

void PositionSize::Ok()
{
    // Ok reads the boxes' texts, not the bars.
    const QRect r = boxRect();
    switch (target_) {
    case PosSizeTarget::Picture:
        m_->ResizeItem(item_, r);
        m_->RedisplayPicture(item_.index);
        break;
    case PosSizeTarget::Text:
        // A text only moves; its width and height are left to the item.
        m_->MoveItem(item_, r.topLeft());
        break;
    case PosSizeTarget::Frame:
        // The frame returns here, with no selection change and without marking the album modified.
        m_->SetSelectionFrame(r, true);
        return;
    }
    m_->Select(item_);
    // Slot 0, the mark or the frame, does not mark the album modified.
    if (item_.index > 0)
        m_->SetModified();
}

void PositionSize::Cancel()
{
    if (target_ == PosSizeTarget::Frame)
        m_->SetSelectionFrame(remembered_, shown_);
}

void PositionSize::Close(const QString& frameName, AlbumDocument& doc, IniStore& ini) const
{
    // Only a dialog opened on the selection frame records the frame name, both in the document and
    // in the settings.
    if (target_ != PosSizeTarget::Frame)
        return;
    doc.printWaku = frameName;
    ini.WriteText(keys::PrintWaku, frameName);
}

} // namespace nubo::album
