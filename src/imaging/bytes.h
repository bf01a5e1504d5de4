/*
 * Reads that fall outside the buffer return 0 instead of failing, so a caller must check Has first
 * wherever 0 could be a real value.
 */
#pragma once
// Bounds-checked little and big endian reads from byte buffers.
#include <QByteArray>
#include <cstdint>

namespace nubo::bytes {

inline bool Has(const QByteArray& d, qint64 off, qint64 n)
{
    // Compares n against size minus off rather than off plus n, so a huge n cannot overflow the
    // sum.
    return off >= 0 && n >= 0 && off <= d.size() && n <= d.size() - off;
}
inline unsigned U8(const QByteArray& d, qint64 off)
{
    return Has(d, off, 1) ? static_cast<unsigned char>(d[off]) : 0u;
}
inline unsigned Le16(const QByteArray& d, qint64 off)
{
    return U8(d, off) | (U8(d, off + 1) << 8);
}
inline std::uint32_t Le32(const QByteArray& d, qint64 off)
{
    // The low half comes first: bytes 01 02 03 04 give 0x04030201.
    return Le16(d, off) | (std::uint32_t(Le16(d, off + 2)) << 16);
}
inline unsigned Be16(const QByteArray& d, qint64 off)
{
    return (U8(d, off) << 8) | U8(d, off + 1);
}
inline std::uint32_t Be32(const QByteArray& d, qint64 off)
{
    return (std::uint32_t(Be16(d, off)) << 16) | Be16(d, off + 2);
}
inline bool StartsAt(const QByteArray& d, qint64 off, const char* magic, qint64 n)
{
    return Has(d, off, n) && std::equal(magic, magic + n, d.constData() + off);
}

} // namespace nubo::bytes
