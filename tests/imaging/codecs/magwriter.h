/*
 * Packs an indexed picture into a MAG byte stream. Pixels are laid out in lines aligned to flag
 * bytes. Each 2-byte unit gets a 4-bit flag, and each line's flags are XORed with the previous
 * line's and split into a bit mask (flag A) and the non-zero bytes (flag B). A 32-byte header with
 * palette records the corners and section offsets.
 */
#pragma once
// Builds MAG files for tests and seed corpora: every unit takes the first copy position that holds
// the same bytes, else a literal, so decoding one exercises all copy positions and the flag XOR.
#include <QByteArray>
#include <QImage>
#include <QList>

#include <cstdint>

namespace nubo::test {

// `picture` is Format_Indexed8 with 16 or 256 colours; `startX`/`startY` place it on the screen.
inline QByteArray MakeMag(const QImage& picture, bool colours256, bool lines200, int startX = 0, int startY = 0)
{
    // A flag byte holds two flags, one per 2-byte unit; a unit is 4 pixels at 4 bits or 2 at 8
    // bits.
    const int perFlagByte = colours256 ? 4 : 8;
    // Example: 16 colours, startX 13, width 37 give left 8, endX 49, right 56, 6 flag bytes and 24
    // line bytes.
    const int left = startX / perFlagByte * perFlagByte;
    const int endX = startX + picture.width() - 1;
    const int right = (endX / perFlagByte + 1) * perFlagByte;
    const int flagBytes = (right - left) / perFlagByte;
    const int lineBytes = flagBytes * 4;
    const int rows = picture.height();

    QList<QByteArray> lines;
    for (int y = 0; y < rows; ++y) {
        QByteArray line(lineBytes, '\0');
        for (int x = 0; x < picture.width(); ++x) {
            const int sx = startX + x - left;
            const int v = picture.pixelIndex(x, y);
            if (colours256)
                line[sx] = char(v);
            else
                line[sx >> 1] = char(line[sx >> 1] | ((sx & 1) ? (v & 0x0F) : (v & 0x0F) << 4));
        }
        lines << line;
    }

    // Copy positions 1 to 15: kDx counts units to the left, kDy lines up; 0 means a literal unit.
    static const int kDx[16] = { 0, -1, -2, -4, 0, -1, 0, -1, -2, 0, -1, -2, 0, -1, -2, 0 };
    static const int kDy[16] = { 0, 0, 0, 0, -1, -1, -2, -2, -2, -4, -4, -4, -8, -8, -8, -16 };
    QByteArray flagA, flagB, pixels;
    QByteArray previous(flagBytes, '\0');
    int bitCount = 0;
    for (int y = 0; y < rows; ++y) {
        QByteArray flags(flagBytes, '\0');
        for (int unit = 0; unit < flagBytes * 2; ++unit) {
            int chosen = 0;
            for (int f = 1; f < 16 && chosen == 0; ++f) {
                const int sy = y + kDy[f], su = unit + kDx[f];
                if (sy >= 0 && su >= 0 && lines[sy].mid(su * 2, 2) == lines[y].mid(unit * 2, 2))
                    chosen = f;
            }
            if (chosen == 0)
                pixels += lines[y].mid(unit * 2, 2);
            flags[unit / 2] = char(flags[unit / 2] | (unit % 2 ? chosen : chosen << 4));
        }
        // bitCount runs across all lines, so flag A gets a new byte every 8 flag bytes, filled
        // from the top bit.
        for (int i = 0; i < flagBytes; ++i, ++bitCount) {
            // The first line XORs against zeros; a flag byte equal to the one above costs only a
            // clear bit.
            const char x = char(flags[i] ^ previous[i]);
            if (bitCount % 8 == 0)
                flagA.append('\0');
            if (x != 0) {
                flagA[flagA.size() - 1] = char(flagA.back() | (0x80 >> (bitCount % 8)));
                flagB.append(x);
            }
        }
        previous = flags;
    }

    auto u16 = [](QByteArray* o, int v) { o->append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto u32 = [&](QByteArray* o, qint64 v) {
        u16(o, int(v & 0xFFFF));
        u16(o, int(v >> 16));
    };
    QByteArray o("MAKI02  TEST");
    o += QByteArray("tester").leftJustified(18, ' ');
    o += "made for tests";
    o += char(0x1A);
    const int colours = colours256 ? 256 : 16;
    // The header is 32 bytes and the palette follows, so offsets count from the header's first
    // byte.
    const qint64 paletteEnd = 32 + colours * 3;
    QByteArray h;
    h += char(0);
    h += char(0);
    h += char(0);
    // 0x80 marks 256 colours; bit 0 marks the 200-line mode that the reader doubles vertically.
    h += char((colours256 ? 0x80 : 0) | (lines200 ? 1 : 0));
    u16(&h, startX);
    u16(&h, startY);
    u16(&h, endX);
    u16(&h, startY + rows - 1);
    u32(&h, paletteEnd);
    u32(&h, paletteEnd + flagA.size());
    u32(&h, flagB.size());
    u32(&h, paletteEnd + flagA.size() + flagB.size());
    u32(&h, pixels.size());
    const QList<QRgb> table = picture.colorTable();
    for (int i = 0; i < colours; ++i) {
        // Entries are stored green, red, blue; colours missing from the table are written as zero.
        const QRgb c = i < table.size() ? table[i] : 0;
        h += char(qGreen(c));
        h += char(qRed(c));
        h += char(qBlue(c));
    }
    return o + h + flagA + flagB + pixels;
}

} // namespace nubo::test
