#pragma once
#include <QtGlobal>

namespace nubo {

// Largest picture the imaging layer decodes: 256 megapixels (1 GiB at four bytes a pixel).
// Headers that promise more are refused before anything is allocated.
inline constexpr qint64 kMaxPicturePixels = 256LL * 1024 * 1024;
inline constexpr qint64 kMaxSide = 1 << 20;

// Pictures of formats whose decoded size is not bound by the file's length are held to at most
// kUnboundedPixelBitsPerByte pixel bits per byte of file once they pass kUnboundedPicturePixels.
inline constexpr qint64 kUnboundedPicturePixels = 16LL * 1024 * 1024;
inline constexpr qint64 kUnboundedPixelBitsPerByte = 4096LL * 8;

inline bool PictureFits(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPicturePixels;
}

} // namespace nubo
