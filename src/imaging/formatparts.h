#pragma once
// The pieces the format table is built from: header readers (fileinfo.cpp), decoders and
// encoders (picturecodec.cpp). Only the table and its own files use these; everything else goes
// through the table.
#include "imaging/fileinfo.h"

#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;

namespace nubo::parts {

using HeaderFn = int(QIODevice*, const QByteArray&, const QString&, PictureInfo*);
HeaderFn JpegHeaderAt0, JpegHeaderAfterJunk, PngHeader, GifHeader, BmpHeader, TiffHeader, DcxHeader, PcxHeader,
    SunHeader, PsdHeader, MagHeader, MspHeader, GemImgHeader, WpgHeader, EpsHeader, WmfHeader, PhotoCdHeader,
    CalsHeader, IconHeader, PictHeader, TgaHeader, MacPaintHeader, RawFaxHeader, Unavailable;

// The JPEG signature inside the first 256 bytes (some cameras and mailers prefix their own).
qint64 JpegJunkOffset(const QByteArray& head);
bool LooksLikeIcon(const QByteArray& head);
bool LooksLikeMacPaint(const QByteArray& head, qint64 size);
bool PictAt(const QByteArray& head, qint64 offset, int* version = nullptr);
bool Looks(int code, const QByteArray& head); // the own codecs' signatures

using DecodeFn = int(const QByteArray&, const PictureInfo&, QImage*);
DecodeFn DecodeJpegData, DecodePngData, DecodeGifData, DecodeBmpData, DecodeOs2Bmp, DecodeOs2Bmp2, DecodeIcon,
    DecodeTiffData, DecodeTgaData, DecodePcx, DecodeSun, DecodeCals, DecodePict, DecodePhotoCd, DecodeEps, DecodeWmf,
    DecodeWpg, DecodeMacPaint, DecodeFax, DecodeMag, DecodeMsp, DecodeGemImg, DecodePsd;

using EncodeFn = int(const QImage&, int bits, int quality, QByteArray*);
EncodeFn EncodeJpeg444, EncodeJpeg422, EncodeJpeg411, EncodeTiffJpeg444, EncodeTiffJpeg422, EncodeTiffJpeg411,
    EncodeTiffNone, EncodeTiffLzw, EncodeTiffCcitt, EncodeTiffG31d, EncodeTiffG32d, EncodeTiffG4, EncodeFaxG31d, EncodeFaxG32d, EncodeFaxG4,
    EncodeCals, EncodeEps, EncodePict, EncodeOs2Bmp, EncodeBmp, EncodePcx, EncodePng, EncodeSun, EncodeTga, EncodeGif,
    EncodeGemImg, EncodeMacPaint, EncodeMsp, EncodePsd, EncodeWmf, EncodeWpg;

} // namespace nubo::parts
