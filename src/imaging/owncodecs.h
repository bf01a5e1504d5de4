#pragma once
// The project's own codecs behind one switch by kind and format code.
#include <QByteArray>
#include <QImage>

namespace nubo::own {

enum class Kind { Mag, Msp, GemImg, Psd };

struct Info {
    int width = 0, height = 0, bits = 0, pages = 1;
};

bool Looks(Kind kind, const QByteArray& head);
// Header facts only; 0 or an imaging error code.
[[nodiscard]] int ReadInfo(Kind kind, const QByteArray& data, Info* info);
[[nodiscard]] int Decode(Kind kind, const QByteArray& data, QImage* out);
// format: 53 MSP, 52 GEM IMG, 51 MacPaint, 15 WMF, 54 WPG, 76 PSD.
[[nodiscard]] int Encode(int format, const QImage& image, int bits, QByteArray* out);

} // namespace nubo::own
