#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace nubo {

// The icons of a Windows program or library (PE32, PE32+ or NE) or of an ".ico" file, read
// from the file's own resources. Icon k is the k-th icon group in resource order; an ".ico"
// file is one group. Every offset and size is checked; a damaged file gives a clear error.
class IconFile {
public:
    // Files larger than this are not read.
    static constexpr qint64 kMaxFileBytes = 512LL * 1024 * 1024;
    // Icon groups taken from one file, and images taken from one group.
    static constexpr int kMaxGroups = 65535;
    static constexpr int kMaxImagesPerGroup = 256;
    // The grey that transparent parts of an icon show.
    static constexpr QRgb kBackground = 0xFFC0C0C0;

    // Reads a file by its exact name; false with Error() set when it cannot be read or holds
    // no readable resource table.
    bool Load(const QString& path);
    // The same from bytes already read.
    bool Parse(const QByteArray& data);

    int Count() const { return int(groups_.size()); }
    const QString& Error() const { return error_; }

    // Icon k as 32 x 32 pixels laid over grey 192: the 32 x 32 image of the deepest colour
    // depth, else the nearest size scaled. A null image (with *error set) when it is damaged.
    QImage Icon32(int k, QString* error = nullptr) const;

    // One image of a group as the group's directory describes it.
    struct Member {
        int width = 0, height = 0, bits = 0;
        qint64 offset = -1, size = 0; // the image's bytes within the file
    };
    QList<Member> Members(int k) const;

private:
    struct Resource {
        quint32 id = 0;
        qint64 offset = 0, size = 0;
    };
    bool fail(const QString& text);
    bool parsePe(qint64 peOffset);
    bool parseNe(qint64 neOffset);
    bool parseIco();
    void addGroup(qint64 offset, qint64 size, const QList<Resource>& icons);

    QByteArray data_;
    QList<QList<Member>> groups_;
    QString error_;
};

// Decodes one icon image (a device-independent bitmap with its mask, or a PNG) and lays it
// over the grey background; null with *error set when it is damaged.
QImage DecodeIconImage(const QByteArray& bytes, QString* error = nullptr);

// Number of icons of a file; 0 when it has none or cannot be read.
int CountIcons(const QString& path);

// A picture as an uncompressed 24-bit Windows bitmap file.
QByteArray Bmp24(const QImage& image);

// Where the icons of a strip lie: 12 columns by 3 rows of 39-pixel cells per page, pages side
// by side. Cell k's column across the whole strip, its row, and back.
struct IconStrip {
    static constexpr int kCell = 39, kColumns = 12, kRows = 3, kPage = kColumns * kRows;
    static int Column(int k) { return (k / kPage) * kColumns + k % kColumns; }
    static int Row(int k) { return (k % kPage) / kColumns; }
    // The icon under a point of the strip (x across every page); -1 when none is there.
    static int IconAt(qint64 x, qint64 y, int count);
    // The scroll bar's maximum (in columns) for a count of icons; 0 when one page holds them.
    static int ScrollMaximum(int count);
};

// The file names of 全て保存: icons in pick order, numbered from 1 with two digits below 100
// icons and three from 100 on. order[k] is icon k's pick number (0 when not picked); the
// result holds (icon index, file name) in saving order.
QList<QPair<int, QString>> NumberedIconNames(const QList<int>& order, const QString& stem);

} // namespace nubo
