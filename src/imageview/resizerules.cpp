/*
 * Holds the state of two size dialogs apart from their widgets. ResizeModel keeps a bar value and
 * a box text for each of width, height and magnification. With the aspect box ticked, a change to
 * one passes on to the others through the picture's own w_ and h_, so the bars may differ from the
 * boxes. SizeDialogModel keeps two boxes and bars within one mode's range and accepts OK when both
 * boxes pass. Numbers from text go through ParseBoxNumber and then Whole.
 */
#include "imageview/resizerules.h"

#include "core/routines.h"

#include <algorithm>
#include <cmath>

namespace nubo {

bool ParseBoxNumber(const QString& text, double* value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Infinite values and any text that is not wholly a number are refused, and *value is left
    // untouched.
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

namespace {
// round() for values that may not fit an int: out of range reads as -1.
int Whole(double v)
{
    // NaN fails both comparisons, so it also reads as -1.
    if (!(v > -1e9 && v < 1e9))
        return -1;
    return RoundEven(v);
}
} // namespace

QString ResizeModel::ShortMag(int hundredths)
{
    // Example: 150 gives "1.5", and 100 gives "1".
    return QString::number(hundredths / 100.0, 'g', 12);
}

QString ResizeModel::FixedMag(double factor)
{
    return QString::number(factor, 'f', 2);
}

void ResizeModel::setBar(Box b, int v, bool writeBox)
{
    bar_[b] = v;
    if (writeBox)
        text_[b] = b == Mag ? ShortMag(v) : QString::number(v);
}

void ResizeModel::Init(int w, int h)
{
    w_ = std::max(1, w);
    h_ = std::max(1, h);
    // Example: a picture of 800 x 600 gives a height limit of 16384 * 600 / 800 = 12288.
    hMax_ = std::clamp(Whole(16384.0 * h_ / w_), 1, 32767);
    aspect_ = false;
    // A picture beyond the bars' ranges shows the nearest size they can hold.
    setBar(Width, std::clamp(w_, 1, kWidthMax), true);
    setBar(Height, std::clamp(h_, 1, hMax_), true);
    setBar(Mag, 100, true);
    // Example: 800 x 600 sets the bars to 800, 600 and 100. SetAspect finds the height already in
    // proportion and writes "1.00" to the magnification box.
    SetAspect(true);
}

void ResizeModel::passHeightMove(int value)
{
    // A moved height bar, as the bar itself reports it.
    setBar(Height, value, true);
    if (!aspect_)
        return;
    // Example: 800 x 600 with the height at 300 gives width 400 and magnification 50, shown as
    // "0.5".
    const int w2 = std::min(Whole(double(value) * w_ / h_), 32767);
    if (w2 != bar_[Width] && w2 >= 1 && w2 <= kWidthMax) {
        setBar(Width, w2, true);
        setBar(Mag, std::clamp(Whole(double(w2) / w_ * 100), 0, kMagMax), true);
    }
}

void ResizeModel::SetAspect(bool ticked)
{
    aspect_ = ticked;
    // The height bar is brought to the width's proportional height whether the box is ticked or
    // not. passHeightMove passes it on to the width only when ticked.
    const int h2 = std::clamp(std::min(Whole(double(bar_[Width]) * h_ / w_), 32767), 1, hMax_);
    if (h2 != bar_[Height])
        passHeightMove(h2);
    // Unticking empties the magnification box.
    text_[Mag] = ticked ? FixedMag(double(bar_[Height]) / h_) : QString();
}

void ResizeModel::Typed(Box box, const QString& text)
{
    text_[box] = text;
    if (text.isEmpty())
        return;
    double v = 0;
    if (box == Mag) {
        // The box holds a factor, not hundredths. Text that is not a number reads as 0, which the
        // size check below refuses.
        double m = 0;
        if (!ParseBoxNumber(text, &m))
            m = 0;
        const int W = Whole(w_ * m), H = Whole(h_ * m);
        // Both resulting sizes must fit their bars, or nothing but the box text changes. Example:
        // 800 x 600 and "0.5" give 400 x 300 and magnification 50.
        if (W < 1 || W > kWidthMax || H < 1 || H > hMax_)
            return;
        const int mag = Whole(m * 100);
        if (mag < 0 || mag > kMagMax)
            return;
        // Set without writing the box, which keeps the text as typed.
        bar_[Mag] = mag;
        if (aspect_) {
            const int w2 = Whole(w_ / 100.0 * bar_[Mag]);
            if (w2 != bar_[Width] && w2 >= 1 && w2 <= kWidthMax)
                setBar(Width, w2, true);
            const int h2 = Whole(h_ / 100.0 * bar_[Mag]);
            if (h2 != bar_[Height] && h2 >= 1 && h2 <= hMax_)
                setBar(Height, h2, true);
        }
        return;
    }
    if (!ParseBoxNumber(text, &v))
        return;
    const int n = Whole(v);
    if (n < barMin(box) || n > barMax(box))
        return;
    // The typed box keeps its own text; only the other boxes are rewritten.
    bar_[box] = n;
    if (!aspect_)
        return;
    if (box == Width) {
        // Example: 800 x 600, ticked, with "400" typed in width gives height 300 and magnification
        // 50, shown as "0.50".
        const int h2 = Whole(double(bar_[Width]) * h_ / w_);
        if (h2 != bar_[Height] && h2 >= 1 && h2 <= hMax_) {
            setBar(Height, h2, true);
            bar_[Mag] = std::clamp(Whole(double(h2) / h_ * 100), 0, kMagMax);
            text_[Mag] = FixedMag(bar_[Mag] / 100.0);
        }
    } else {
        const int w2 = Whole(double(bar_[Height]) * w_ / h_);
        if (w2 != bar_[Width] && w2 >= 1 && w2 <= kWidthMax) {
            setBar(Width, w2, true);
            bar_[Mag] = std::clamp(Whole(double(w2) / w_ * 100), 0, kMagMax);
            text_[Mag] = FixedMag(bar_[Mag] / 100.0);
        }
    }
}

void ResizeModel::Moved(Box box, int value)
{
    // A moved bar is first held to its range.
    value = std::clamp(value, barMin(box), barMax(box));
    if (box == Height) {
        passHeightMove(value);
        return;
    }
    setBar(box, value, true);
    if (!aspect_)
        return;
    if (box == Width) {
        const int h2 = std::min(Whole(double(value) * h_ / w_), 32767);
        if (h2 != bar_[Height] && h2 >= 1 && h2 <= hMax_) {
            setBar(Height, h2, true);
            setBar(Mag, std::clamp(Whole(double(h2) / h_ * 100), 0, kMagMax), true);
        }
    } else {
        // Example: 800 x 600 at 150 gives 1200 x 900. Each bar changes only when its value fits
        // its range, and both boxes then show the bars.
        const int w2 = Whole(w_ / 100.0 * value), h2 = Whole(h_ / 100.0 * value);
        if (w2 != bar_[Width] && w2 >= 1 && w2 <= kWidthMax)
            bar_[Width] = w2;
        if (h2 != bar_[Height] && h2 >= 1 && h2 <= hMax_)
            bar_[Height] = h2;
        text_[Width] = QString::number(bar_[Width]);
        text_[Height] = QString::number(bar_[Height]);
    }
}

bool ResizeModel::TargetSize(int* width, int* height) const
{
    double a = 0, b = 0;
    // The boxes rule here, so a typed size the bars could not hold is still used, up to 1 << 20 on
    // either side.
    if (!ParseBoxNumber(text_[Width], &a) || !ParseBoxNumber(text_[Height], &b))
        return false;
    const int W = Whole(a), H = Whole(b);
    if (W < 1 || H < 1 || W > 1 << 20 || H > 1 << 20)
        return false;
    *width = W;
    *height = H;
    return true;
}

bool SizeDialogModel::ModeOf(int number, Mode* m)
{
    switch (number) {
    case 3:
        *m = { 3, QStringLiteral("画像の表示枠の寸法"), QStringLiteral("幅"), QStringLiteral("高さ"), 5, 1000, 64, 64 };
        return true;
    case 5:
        *m = { 5, QStringLiteral("画像の大きさ"), QStringLiteral("横"), QStringLiteral("縦"), 10, 500, 100, 92 };
        return true;
    default:
        return false;
    }
}

bool SizeDialogModel::Init(int formType)
{
    accepted_ = false;
    // An unknown number leaves the mode as it was and returns false.
    if (!ModeOf(formType, &mode_))
        return false;
    // Moving both bars writes their start values into the boxes.
    Moved(0, mode_.start1);
    Moved(1, mode_.start2);
    return true;
}

void SizeDialogModel::Typed(int k, const QString& text)
{
    text_[k] = text;
    double v = 0;
    // Example, for a range of 10 to 500: "600" stays in the box but leaves the bar where it was.
    if (text.isEmpty() || !ParseBoxNumber(text, &v))
        return;
    const int n = Whole(v);
    if (n >= mode_.minimum && n <= mode_.maximum)
        bar_[k] = n;
}

void SizeDialogModel::Moved(int k, int value)
{
    bar_[k] = std::clamp(value, mode_.minimum, mode_.maximum);
    text_[k] = QString::number(bar_[k]);
}

bool SizeDialogModel::Ok()
{
    double a = 0, b = 0;
    if (text_[0].isEmpty() || text_[1].isEmpty() || !ParseBoxNumber(text_[0], &a) || !ParseBoxNumber(text_[1], &b))
        return false;
    if (a < mode_.minimum || a > mode_.maximum)
        return false;
    const int n = Whole(b);
    if (n < mode_.minimum || n > mode_.maximum)
        return false;
    // accepted_ is set only here and cleared only by Init. A failed OK leaves it unchanged.
    accepted_ = true;
    return true;
}

} // namespace nubo
