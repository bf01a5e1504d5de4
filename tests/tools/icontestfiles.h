// Small Windows files with icons, made for the tests: device-independent icon images, ".ico"
// files and 16-bit (NE) programs with any number of icon groups.
#pragma once
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QtEndian>

namespace nubo::test {

inline void Put16(QByteArray& b, int at, unsigned v)
{
    qToLittleEndian<quint16>(quint16(v), b.data() + at);
}
inline void Put32(QByteArray& b, int at, quint32 v)
{
    qToLittleEndian<quint32>(v, b.data() + at);
}

// A 4-bit icon image, w x w, with a 16-colour palette: pixel (x, y) has colour index
// (x + y + seed) % 16, and the mask makes the pixels with x < y transparent.
inline QByteArray Dib4(int w, int seed)
{
    const int xorStride = ((w * 4 + 31) / 32) * 4, andStride = ((w + 31) / 32) * 4;
    QByteArray b(40 + 64 + xorStride * w + andStride * w, '\0');
    Put32(b, 0, 40);
    Put32(b, 4, quint32(w));
    Put32(b, 8, quint32(2 * w));
    Put16(b, 12, 1);
    Put16(b, 14, 4);
    for (int i = 0; i < 16; ++i) {
        b[40 + 4 * i] = char(i * 16); // blue
        b[40 + 4 * i + 1] = char(255 - i * 16); // green
        b[40 + 4 * i + 2] = char((i * 37) & 0xff); // red
    }
    const int xorAt = 104, andAt = xorAt + xorStride * w;
    for (int row = 0; row < w; ++row) {
        const int y = w - 1 - row;
        for (int x = 0; x < w; ++x) {
            const int idx = (x + y + seed) % 16;
            char& c = b[xorAt + row * xorStride + x / 2];
            c = char(x % 2 ? (uchar(c) | idx) : (idx << 4));
            if (x < y)
                b[andAt + row * andStride + x / 8]
                    = char(uchar(b[andAt + row * andStride + x / 8]) | (0x80 >> (x % 8)));
        }
    }
    return b;
}

// The colour Dib4 shows at (x, y) over grey 192.
inline QRgb Dib4Pixel(int x, int y, int seed)
{
    if (x < y)
        return qRgb(192, 192, 192);
    const int i = (x + y + seed) % 16;
    return qRgb((i * 37) & 0xff, 255 - i * 16, i * 16);
}

// An ".ico" file of the given images (each w x w).
inline QByteArray IcoFile(const QList<QPair<int, QByteArray>>& images)
{
    QByteArray b(6 + 16 * images.size(), '\0');
    Put16(b, 2, 1);
    Put16(b, 4, unsigned(images.size()));
    for (int i = 0; i < images.size(); ++i) {
        const int e = 6 + 16 * i;
        b[e] = char(images[i].first & 0xff);
        b[e + 1] = char(images[i].first & 0xff);
        Put16(b, e + 4, 1);
        Put16(b, e + 6, 4);
        Put32(b, e + 8, quint32(images[i].second.size()));
        Put32(b, e + 12, quint32(b.size()));
        b += images[i].second;
    }
    return b;
}

// A 16-bit Windows program whose resources are one icon group per image, each group naming
// its one 32 x 32 icon.
inline QByteArray NeProgram(const QList<QByteArray>& icons)
{
    const int n = int(icons.size());
    QByteArray b(0x80, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3c, 0x40);
    b[0x40] = 'N';
    b[0x41] = 'E';
    const int table = 0x80;
    const int tableSize = 2 + 2 * (8 + 12 * n) + 2;
    Put16(b, 0x40 + 0x24, table - 0x40);
    Put16(b, 0x40 + 0x26, table - 0x40 + tableSize);
    QByteArray t(tableSize + 1, '\0'); // and the empty resident name table
    Put16(t, 0, 4); // 16-byte units
    QByteArray data;
    qint64 at = (table + t.size() + 15) / 16 * 16;
    const auto place = [&](const QByteArray& bytes) {
        const qint64 off = at + data.size();
        data += bytes;
        while ((at + data.size()) % 16)
            data += '\0';
        return off;
    };
    QList<qint64> iconAt, groupAt;
    for (const QByteArray& ic : icons)
        iconAt << place(ic);
    for (int i = 0; i < n; ++i) {
        QByteArray g(6 + 14, '\0');
        Put16(g, 2, 1);
        Put16(g, 4, 1);
        g[6] = 32;
        g[7] = 32;
        Put16(g, 6 + 4, 1);
        Put16(g, 6 + 6, 4);
        Put32(g, 6 + 8, quint32(icons[i].size()));
        Put16(g, 6 + 12, unsigned(i + 1));
        groupAt << place(g);
    }
    int p = 2;
    for (int type : { 0x8003, 0x800e }) {
        Put16(t, p, unsigned(type));
        Put16(t, p + 2, unsigned(n));
        p += 8;
        for (int i = 0; i < n; ++i, p += 12) {
            const qint64 off = type == 0x8003 ? iconAt[i] : groupAt[i];
            const qint64 len = type == 0x8003 ? icons[i].size() : 20;
            Put16(t, p, unsigned(off >> 4));
            Put16(t, p + 2, unsigned((len + 15) >> 4));
            Put16(t, p + 6, unsigned(0x8000 | (i + 1)));
        }
    }
    b += t;
    b.resize(at);
    return b + data;
}

} // namespace nubo::test
