#pragma once
// nubo's own byte-level codecs for the picture formats no library on the platform handles.
// Every function returns 0 on success or one of the imaging error codes below.
#include <QByteArray>
#include <QImage>

namespace nubo::codecs {

inline constexpr int kErrTooLarge = 20001; // picture larger than the memory it may take
inline constexpr int kErrRead = 20007; // read error / truncated data
inline constexpr int kErrFormat = 20009; // not this format
inline constexpr int kErrSize = 20011; // invalid width/height
inline constexpr int kErrSubType = 20012; // format recognised, sub-type not supported
inline constexpr int kErrParameter = 20013; // encoder given an unusable image or bits
inline constexpr int kErrCompression = 20015; // unknown compression
inline constexpr int kErrBitsPerPixel = 20027; // invalid bits per pixel

// Largest picture a decoder will allocate, in pixels.
inline constexpr qint64 kMaxPixels = 256LL * 1024 * 1024;

struct CodecInfo {
    int width = 0;
    int height = 0;
    int bits = 0;
    int pages = 1;
};

// MAG (MAKI02): 16 and 256 colours; a picture flagged 200-line is decoded at double height.
int ReadMagInfo(const QByteArray& data, CodecInfo* info);
int DecodeMag(const QByteArray& data, QImage* out);

// Microsoft Paint: versions 1 (raw) and 2 (RLE) read; version 2 written. 1-bit.
int ReadMspInfo(const QByteArray& data, CodecInfo* info);
int DecodeMsp(const QByteArray& data, QImage* out);
int EncodeMsp(const QImage& image, QByteArray* out);

// GEM IMG: 1 to 8 planes, XIMG palette. Written with 1, 4 or 8 planes.
int ReadGemImgInfo(const QByteArray& data, CodecInfo* info);
int DecodeGemImg(const QByteArray& data, QImage* out);
int EncodeGemImg(const QImage& image, int bits, QByteArray* out);

// MacPaint: 576x720 1-bit, PackBits, 512-byte header (the picture is cropped or padded with white).
int EncodeMacPaint(const QImage& image, QByteArray* out);

// Placeable Windows metafile holding one device-independent bitmap (StretchDIBits).
int EncodeWmf(const QImage& image, QByteArray* out);

// WordPerfect Graphics 1.0 bitmap with colour map; bits 1, 4 or 8.
int EncodeWpg(const QImage& image, int bits, QByteArray* out);

// Photoshop: flattened composite of bitmap, grayscale, duotone, indexed, RGB and CMYK pictures,
// 8 or 16 bits per channel, raw or RLE. Written as RGB 8-bit, RLE.
int ReadPsdInfo(const QByteArray& data, CodecInfo* info);
int DecodePsd(const QByteArray& data, QImage* out);
int EncodePsd(const QImage& image, QByteArray* out);

// Recognise by content.
bool LooksLikeMag(const QByteArray& data);
bool LooksLikeMsp(const QByteArray& data);
bool LooksLikeGemImg(const QByteArray& data);
bool LooksLikePsd(const QByteArray& data);

} // namespace nubo::codecs
