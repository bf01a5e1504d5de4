#pragma once
// nubo's own byte-level codecs for the picture formats no library on the platform handles.
// Every function returns 0 on success or one of the imaging error codes below.
#include <QByteArray>
#include <QImage>

#include "imaging/imagingerrors.h"
#include "imaging/limits.h"

namespace nubo::codecs {


// The imaging layer's codes and limit under the names the codecs use.
inline constexpr int kErrTooLarge = imgerr::kNoMemory; // picture larger than the memory it may take
inline constexpr int kErrRead = imgerr::kRead; // read error / truncated data
inline constexpr int kErrFormat = imgerr::kBadFormat; // not this format
inline constexpr int kErrSize = imgerr::kBadSize; // invalid width/height
inline constexpr int kErrSubType = imgerr::kSubType; // format recognised, sub-type not supported
inline constexpr int kErrParameter = imgerr::kBadParameter; // encoder given an unusable image or bits
inline constexpr int kErrCompression = imgerr::kCompression; // unknown compression
inline constexpr int kErrBitsPerPixel = imgerr::kBadBits; // invalid bits per pixel

// Largest picture a decoder will allocate, in pixels.
inline constexpr qint64 kMaxPixels = kMaxPicturePixels;

struct CodecInfo {
    int width = 0;
    int height = 0;
    int bits = 0;
    int pages = 1;
};

// MAG (MAKI02): 16 and 256 colours; a picture flagged 200-line is decoded at double height.
[[nodiscard]] int ReadMagInfo(const QByteArray& data, CodecInfo* info);
[[nodiscard]] int DecodeMag(const QByteArray& data, QImage* out);

// Microsoft Paint: versions 1 (raw) and 2 (RLE) read; version 2 written. 1-bit.
[[nodiscard]] int ReadMspInfo(const QByteArray& data, CodecInfo* info);
[[nodiscard]] int DecodeMsp(const QByteArray& data, QImage* out);
[[nodiscard]] int EncodeMsp(const QImage& image, QByteArray* out);

// GEM IMG: 1 to 8 planes, XIMG palette. Written with 1, 4 or 8 planes.
[[nodiscard]] int ReadGemImgInfo(const QByteArray& data, CodecInfo* info);
[[nodiscard]] int DecodeGemImg(const QByteArray& data, QImage* out);
[[nodiscard]] int EncodeGemImg(const QImage& image, int bits, QByteArray* out);

// MacPaint: 576x720 1-bit, PackBits, 512-byte header (the picture is cropped or padded with white).
[[nodiscard]] int EncodeMacPaint(const QImage& image, QByteArray* out);

// Placeable Windows metafile holding one device-independent bitmap (StretchDIBits).
[[nodiscard]] int EncodeWmf(const QImage& image, QByteArray* out);

// WordPerfect Graphics 1.0 bitmap with colour map; bits 1, 4 or 8.
[[nodiscard]] int EncodeWpg(const QImage& image, int bits, QByteArray* out);

// Photoshop: flattened composite of bitmap, grayscale, duotone, indexed, RGB and CMYK pictures,
// 8 or 16 bits per channel, raw or RLE. Written as RGB 8-bit, RLE.
[[nodiscard]] int ReadPsdInfo(const QByteArray& data, CodecInfo* info);
[[nodiscard]] int DecodePsd(const QByteArray& data, QImage* out);
[[nodiscard]] int EncodePsd(const QImage& image, QByteArray* out);

// Recognise by content.
bool LooksLikeMag(const QByteArray& data);
bool LooksLikeMsp(const QByteArray& data);
bool LooksLikeGemImg(const QByteArray& data);
bool LooksLikePsd(const QByteArray& data);

} // namespace nubo::codecs
