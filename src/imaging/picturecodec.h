#pragma once
#include "imaging/fileinfo.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace nubo {

// Decodes page 0 of a picture whose header has been read into info. 0 or an imaging error code;
// a header promising more than the picture limit gives 20001 before anything is allocated.
int DecodePictureData(const QByteArray& data, const PictureInfo& info, QImage* out);
int DecodePictureFile(const QString& path, const PictureInfo& info, QImage* out);

// Encodes a picture already reduced to bits in the format of the code (the save codes: 10, 21
// and 23 JPEG 4:4:4, 4:1:1, 4:2:2; 11, 22, 24 the same in TIFF; 3 TIFF, 17 TIFF LZW, 25 CCITT
// modified Huffman, 27 G3 1D, 28 G3 2D, 29 G4; 66 to 68 raw fax; and one code for each other
// writable format). qualityFactor is used by the JPEG kinds.
int EncodePicture(const QImage& image, int format, int bits, int qualityFactor, QByteArray* out);

// True when the format code can be written.
bool CanWriteFormat(int format);
// The depths a format code is written at, and the one proposed for it.
QList<int> SaveDepths(int format);
int PresetDepth(int format);

} // namespace nubo
