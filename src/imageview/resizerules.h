#pragma once
#include <QString>

namespace nubo {

// The resize dialog's boxes and spin bars for a picture of w x h pixels. Every user action
// (typing in a box, moving a bar, ticking the aspect box) is one call that sets every control
// it passes on to; the window writes the controls with their notifications blocked, so a value
// is passed on exactly once and never echoes back.
class ResizeModel {
public:
    static constexpr int kWidthMax = 16384;
    static constexpr int kMagMax = 32767;

    enum Box { Width = 0, Height = 1, Mag = 2 };

    // The picture's own size; the aspect box ticked, as the dialog opens.
    void Init(int w, int h);

    void Typed(Box box, const QString& text);
    void Moved(Box box, int value);
    void SetAspect(bool ticked);

    int bar(Box b) const { return bar_[b]; }
    const QString& text(Box b) const { return text_[b]; }
    bool aspect() const { return aspect_; }
    int barMin(Box b) const { return b == Mag ? 0 : 1; }
    int barMax(Box b) const { return b == Width ? kWidthMax : b == Height ? hMax_ : kMagMax; }
    int pictureWidth() const { return w_; }
    int pictureHeight() const { return h_; }

    // The size to save: the boxes' numbers (not the bars); false when a box holds no usable
    // whole number.
    bool TargetSize(int* width, int* height) const;

    // The magnification box's shortest decimal form of a bar value in hundredths ("1.5").
    static QString ShortMag(int hundredths);
    // The same formatted with two decimals ("0.50").
    static QString FixedMag(double factor);

private:
    void setBar(Box b, int v, bool writeBox);
    void passHeightMove(int value);

    int w_ = 1, h_ = 1, hMax_ = 1;
    int bar_[3] = { 1, 1, 100 };
    QString text_[3];
    bool aspect_ = false;
};

// The general size dialog: two whole numbers within a fixed range.
class SizeDialogModel {
public:
    struct Mode {
        int number = 0;
        QString caption, frame1, frame2;
        int minimum = 0, maximum = 0;
        int start1 = 0, start2 = 0;
    };
    // The modes callers use: 3 (frame size in millimetres) and 5 (reduced picture size in
    // pixels); false for another number.
    static bool ModeOf(int number, Mode* mode);

    bool Init(int formType);
    const Mode& mode() const { return mode_; }

    // A box typed (or preset by the caller): the bar takes the text's whole number when it lies
    // within the range; the box keeps the text as typed.
    void Typed(int k, const QString& text);
    // A bar moved: its box shows its value.
    void Moved(int k, int value);
    // OK: accepted when both boxes hold numbers within the range.
    bool Ok();

    int bar(int k) const { return bar_[k]; }
    const QString& text(int k) const { return text_[k]; }
    bool accepted() const { return accepted_; }

private:
    Mode mode_;
    int bar_[2] = { 0, 0 };
    QString text_[2];
    bool accepted_ = false;
};

// A box's text as a number: blanks trimmed, the whole text must be a decimal number.
bool ParseBoxNumber(const QString& text, double* value);

} // namespace nubo
