#pragma once
// Byte-level helpers shared by the codecs: bounds-checked readers, writers, PackBits and palette
// reduction.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRgb>

#include <cstdint>

namespace nubo::codecs::detail {

// A read-only view of the input that never reads past its end.
class ByteReader {
public:
    explicit ByteReader(const QByteArray& data)
        : p_(reinterpret_cast<const std::uint8_t*>(data.constData()))
        , n_(data.size())
    {
    }
    ByteReader(const std::uint8_t* p, qint64 n)
        : p_(p)
        , n_(n)
    {
    }

    qint64 Size() const { return n_; }
    bool Has(qint64 pos, qint64 len) const { return pos >= 0 && len >= 0 && pos <= n_ && len <= n_ - pos; }
    const std::uint8_t* At(qint64 pos) const { return p_ + pos; }
    // Callers check Has() first.
    std::uint8_t U8(qint64 pos) const { return p_[pos]; }
    std::uint16_t U16LE(qint64 pos) const { return std::uint16_t(p_[pos] | (p_[pos + 1] << 8)); }
    std::uint16_t U16BE(qint64 pos) const { return std::uint16_t((p_[pos] << 8) | p_[pos + 1]); }
    std::uint32_t U32LE(qint64 pos) const { return std::uint32_t(U16LE(pos)) | (std::uint32_t(U16LE(pos + 2)) << 16); }
    std::uint32_t U32BE(qint64 pos) const { return (std::uint32_t(U16BE(pos)) << 16) | U16BE(pos + 2); }

private:
    const std::uint8_t* p_;
    qint64 n_;
};

// A sequential reader over [pos, end) that reports running out instead of reading past it.
class ByteStream {
public:
    ByteStream(const ByteReader& r, qint64 pos, qint64 end)
        : r_(r)
        , pos_(pos)
        , end_(end)
    {
    }
    bool AtEnd() const { return pos_ >= end_; }
    qint64 Pos() const { return pos_; }
    qint64 Left() const { return end_ - pos_; }
    bool Next(std::uint8_t* v)
    {
        if (pos_ >= end_)
            return false;
        *v = r_.U8(pos_++);
        return true;
    }
    bool Take(qint64 len, const std::uint8_t** p)
    {
        if (len < 0 || len > end_ - pos_)
            return false;
        *p = r_.At(pos_);
        pos_ += len;
        return true;
    }

private:
    const ByteReader& r_;
    qint64 pos_;
    qint64 end_;
};

inline void PutU8(QByteArray* o, int v)
{
    o->append(char(v & 0xFF));
}
inline void PutU16LE(QByteArray* o, int v)
{
    PutU8(o, v);
    PutU8(o, v >> 8);
}
inline void PutU16BE(QByteArray* o, int v)
{
    PutU8(o, v >> 8);
    PutU8(o, v);
}
inline void PutU32LE(QByteArray* o, quint32 v)
{
    PutU16LE(o, int(v & 0xFFFF));
    PutU16LE(o, int(v >> 16));
}
inline void PutU32BE(QByteArray* o, quint32 v)
{
    PutU16BE(o, int(v >> 16));
    PutU16BE(o, int(v & 0xFFFF));
}
inline void SetU16LE(QByteArray* o, qint64 at, int v)
{
    (*o)[at] = char(v & 0xFF);
    (*o)[at + 1] = char((v >> 8) & 0xFF);
}
inline void SetU16BE(QByteArray* o, qint64 at, int v)
{
    (*o)[at] = char((v >> 8) & 0xFF);
    (*o)[at + 1] = char(v & 0xFF);
}
inline void SetU32LE(QByteArray* o, qint64 at, quint32 v)
{
    SetU16LE(o, at, int(v & 0xFFFF));
    SetU16LE(o, at + 2, int(v >> 16));
}

// 0 when a width x height picture may be allocated, else the error code.
int CheckDimensions(qint64 width, qint64 height);

// Run-length coding of a row: the length of the run of equal bytes at `i` (at most `maxRun`), and of the
// literal stretch at `i` (at most `maxLiteral`) that stops where a run of three equal bytes begins.
int RunLength(const std::uint8_t* src, int i, int len, int maxRun);
int LiteralLength(const std::uint8_t* src, int i, int len, int maxLiteral);

// Appends one PackBits-compressed run of bytes (Macintosh / Photoshop flavour).
void PackBits(const std::uint8_t* src, int len, QByteArray* out);
// Expands PackBits from `in` into exactly `len` bytes of `dst`. Extra output is dropped; false when the
// input ends before `len` bytes were produced.
bool UnpackBits(ByteStream* in, std::uint8_t* dst, int len);

// The picture as opaque RGB32, transparent parts laid on white.
QImage Flattened(const QImage& image);
// The picture as 1-bit rows (MSB first) where a set bit means a dark pixel (`setIsBlack`) or a light one.
// Photos are dithered; pictures that are already two-coloured keep their pixels.
QImage ToMono(const QImage& image, bool setIsBlack);
// The picture as Format_Indexed8 with at most `maxColours` entries in its colour table: pictures with
// few colours keep them exactly, others are reduced (with dithering).
QImage ToIndexed(const QImage& image, int maxColours);

} // namespace nubo::codecs::detail
