/*
 * Reads and writes album files, which are text files of comma-separated, mostly quoted lines: a
 * header, an album line, a frame line and a paper line, text records and picture records of three
 * lines each, and a closing "0,0,0,0". Numbered BMP picture files sit beside the album.
 * ParseAlbumFile turns bytes into AlbumFileData and clamps every number on the way. ReadAlbumFile
 * moves the paper and frame into the AlbumDocument, then BuildAlbumSheet adds the texts and loads
 * the pictures; LoadAlbum runs the two in that order. AlbumFileBytes and AlbumPictureBytes build
 * the bytes of a save, and WriteAlbumFile stages them in temporary files before putting any in
 * place.
 */
#include "album/albumfile.h"

#include "core/errors.h"
#include "core/filenames.h"
#include "core/paths.h"
#include "core/prompter.h"
#include "core/routines.h"
#include "core/textfile.h"
#include "fileops/safecopy.h"
#include "imaging/loadpicture.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace nubo::album {

namespace {

// A line break in album text is written as two kLineMark characters. A double quote inside a field
// is written as kQuoteMark, so the quotes around fields stay unambiguous.
const QChar kLineMark(11);
const QChar kQuoteMark(12);
const QString kCrLf = QStringLiteral("\r\n");

// Files beyond this are not albums.
constexpr qint64 kMaxAlbumBytes = 64 * 1024 * 1024;

// Rounds, then clamps to the 16-bit range: 40000.4 gives 32767, and -1.5 gives -2, since
// std::round rounds halves away from zero.
int int16Of(double v)
{
    return int(std::clamp(std::round(v), -32768.0, 32767.0));
}

// The same as int16Of, for the 32-bit range.
qint64 int32Of(double v)
{
    return qint64(std::clamp(std::round(v), -2147483648.0, 2147483647.0));
}

// Twips to millimetres, rounded to hundredths, which is the precision the file stores. twipsOfMm
// converts back through ClampTwips.
double mmOf(int twips)
{
    return std::round(twips / kTwipsPerMm * 100.0) / 100.0;
}

int twipsOfMm(double mm)
{
    return ClampTwips(mm * kTwipsPerMm);
}

// DecodeAlbumText turns kQuoteMark back into a quote on reading.
QString quoted(const QString& s)
{
    // A quote inside would end the string early for every reader.
    QString t = s;
    t.replace(QLatin1Char('"'), kQuoteMark);
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Label files are chosen by their "zqk" extension; AlbumFileBytes writes them in Shift-JIS.
bool isLabelFile(const QString& path)
{
    return ExtensionPart(FileNamePart(path)) == QLatin1String("zqk");
}

// A line's bytes: UTF-8 (names that are not UTF-8 keep their own bytes), or Shift-JIS.
QByteArray encodeLine(const QString& line, bool shiftJis)
{
    // For any other file, NativeName gives the line's bytes.
    if (!shiftJis)
        return NativeName(line);
    QByteArray out;
    QString run;
    for (QChar c : line) {
        // A character in U+DC80..U+DCFF is written back as the single byte it carries: U+DC93
        // becomes byte 0x93. The Shift-JIS run before it is flushed first, so the bytes keep their
        // order.
        if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF) {
            out += EncodeShiftJis(run);
            run.clear();
            out += char(c.unicode() - 0xDC00);
        } else {
            run += c;
        }
    }
    return out + EncodeShiftJis(run);
}

// Splits bytes into lines at CR LF, CR or LF.
QList<QByteArray> splitLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.append(bytes.mid(start, i - start));
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < bytes.size())
        lines.append(bytes.mid(start));
    return lines;
}

// raw and text run in parallel by index, and next is the one cursor for both. Take gives an empty
// string past the end, so a short file yields empty fields rather than a failure.
struct Lines {
    QList<QByteArray> raw;
    QStringList text;
    qsizetype next = 0;
    bool AtEnd() const { return next >= text.size(); }
    qsizetype Left() const { return text.size() - next; }
    QString Take()
    {
        return AtEnd() ? QString() : text[next++];
    }
    // Hands back both the bytes and the decoded text of the same line, and advances the cursor
    // once.
    QByteArray TakeRaw(QString* decoded)
    {
        if (AtEnd()) {
            decoded->clear();
            return QByteArray();
        }
        *decoded = text[next];
        return raw[next++];
    }
};

Lines decodeLines(const QByteArray& bytes)
{
    Lines l;
    QByteArray b = bytes;
    // A UTF-8 byte order mark is dropped before the lines are split.
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    l.raw = splitLines(b);
    // Line by line: a file of this program may hold a name in bytes of another system.
    for (const QByteArray& r : std::as_const(l.raw))
        l.text.append(IsValidUtf8(r) ? QString::fromUtf8(r) : DecodeShiftJis(r));
    return l;
}

// Keeps only what FileNamePart returns. "." and ".." become empty, which every caller treats as no
// file.
QString bareName(const QString& name)
{
    const QString n = FileNamePart(name);
    if (n == QLatin1String(".") || n == QLatin1String(".."))
        return QString();
    return n;
}

// lstat, so a link counts as existing even when its target is missing.
bool existsNoFollow(const QString& path)
{
    struct stat st;
    return ::lstat(NativeName(path).constData(), &st) == 0;
}

// stat follows links; only a regular file at the end counts.
bool isRegularFile(const QString& path)
{
    struct stat st;
    return ::stat(NativeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool readAll(const QString& path, QByteArray* bytes)
{
    QFile f;
    if (!OpenExact(f, path))
        return false;
    // A file larger than kMaxAlbumBytes fails exactly like one that cannot be opened.
    if (f.size() > kMaxAlbumBytes)
        return false;
    *bytes = f.readAll();
    return true;
}

} // namespace

// CR LF is replaced first, so "a\r\nb" becomes a single break and then two marks. Replacing CR
// first would give two breaks and four marks. Quotes are replaced last.
QString EncodeAlbumText(const QString& text)
{
    QString t = text;
    t.replace(kCrLf, QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QString(2, kLineMark));
    t.replace(QLatin1Char('"'), kQuoteMark);
    return t;
}

// Each pair of marks becomes "\n". Breaks that were CR or CR LF come back as LF.
QString DecodeAlbumText(const QString& line)
{
    QString t = line;
    t.replace(QString(2, kLineMark), QStringLiteral("\n"));
    t.replace(kQuoteMark, QLatin1Char('"'));
    return t;
}

// The part before the first dot, then ".P" and a number padded to two digits: "trip.alb" with 3
// gives "trip.P03", and "a.b.c" with 1 gives "a.P01". A name without a dot gets ".B": "trip" with
// 12 gives "trip.B12". Numbers from 100 up take three digits.
QString AlbumPictureFileName(const QString& albumFileName, int n)
{
    const QString number = QString::number(n).rightJustified(2, QLatin1Char('0'));
    const qsizetype dot = albumFileName.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        return albumFileName.left(dot) + QStringLiteral(".P") + number;
    return albumFileName + QStringLiteral(".B") + number;
}

// Always returns exactly n fields; fields beyond n are ignored and missing ones are empty.
// "\"a,b\",3" gives "a,b" and "3". A quote not followed by a comma stays inside the field. Because
// the loop runs while i <= size, "1," with n = 3 gives "1", "", "".
QStringList AlbumFields(const QString& line, int n)
{
    QStringList fields;
    qsizetype i = 0;
    const qsizetype size = line.size();
    while (fields.size() < n && i <= size) {
        QString f;
        if (i < size && line[i] == QLatin1Char('"')) {
            // A quoted part runs to a quote followed by a comma or by the end of the line.
            qsizetype j = i + 1;
            qsizetype close = -1;
            for (; j < size; ++j) {
                if (line[j] == QLatin1Char('"') && (j + 1 == size || line[j + 1] == QLatin1Char(','))) {
                    close = j;
                    break;
                }
            }
            if (close < 0) {
                f = line.mid(i + 1);
                // An unclosed quote takes the rest of the line, and moving i past the end stops
                // the loop.
                i = size + 1;
            } else {
                f = line.mid(i + 1, close - i - 1);
                // Skips the closing quote and the comma after it.
                i = close + 2;
            }
        } else {
            qsizetype comma = line.indexOf(QLatin1Char(','), i);
            if (comma < 0)
                comma = size;
            f = line.mid(i, comma - i);
            if (f.endsWith(QLatin1Char('"')))
                f.chop(1);
            i = comma + 1;
        }
        fields.append(f);
    }
    while (fields.size() < n)
        fields.append(QString());
    return fields;
}

// Drops one leading and one trailing quote and keeps any commas; used for the font-name, folder
// and file-name lines.
QString AlbumOneField(const QString& line)
{
    QString f = line;
    if (f.startsWith(QLatin1Char('"')))
        f.remove(0, 1);
    if (f.endsWith(QLatin1Char('"')))
        f.chop(1);
    return f;
}

// A field that gives no finite number reads as 0. The clamp to +/-1e12 keeps the later integer
// conversions bounded.
double AlbumNumber(const QString& field)
{
    const double v = LeadingNumber(field);
    return std::isfinite(v) ? std::clamp(v, -1e12, 1e12) : 0.0;
}

// Whole numbers, to within 1e-9, lose their decimals: 3.0000000001 gives "3". Others are written
// with six decimals and the trailing zeros are cut: 2.5 gives "2.500000" and then "2.5". NaN and
// infinity give "0".
QString AlbumNumberText(double v)
{
    if (!std::isfinite(v))
        v = 0;
    if (std::abs(v - std::round(v)) < 1e-9)
        return QString::number(qint64(std::round(v)));
    QString s = QString::number(v, 'f', 6);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

AlbumReadStatus ParseAlbumFile(const QByteArray& bytes, AlbumFileData* out)
{
    *out = AlbumFileData();
    Lines lines = decodeLines(bytes);
    // Nothing at all, or only a byte order mark, counts as empty.
    if (lines.text.isEmpty())
        return AlbumReadStatus::Empty;
    if (AlbumFields(lines.Take(), 1).value(0).trimmed() != QString::fromUtf8(kAlbumHeader))
        return AlbumReadStatus::WrongFormat;

    // Of the 14 fields, 2 and 3 say whether a frame line and a paper line follow, 8 and 9 hold the
    // text and picture counts, and 1 is the sheet index. Field 4 is not read.
    const QStringList a = AlbumFields(lines.Take(), 14);
    AlbumCarried& c = out->carried;
    c.albumNumber1 = AlbumNumber(a[0]);
    out->sheetIndexField = int16Of(AlbumNumber(a[1]));
    const bool frameLine = int16Of(AlbumNumber(a[2])) == 1;
    const bool paperLine = int16Of(AlbumNumber(a[3])) == 1;
    out->printWaku = DecodeAlbumText(a[5]);
    c.albumString7 = a[6];
    c.albumString8 = a[7];
    for (int k = 0; k < 4; ++k)
        c.albumNumbers11[size_t(k)] = AlbumNumber(a[10 + k]);
    // A negative count reads as zero.
    const int textCount = std::max(0, int16Of(AlbumNumber(a[8])));
    const int pictureCount = std::max(0, int16Of(AlbumNumber(a[9])));

    // The frame line is taken only when its flag is 1 and a line is left; otherwise that line is
    // read as a text record.
    if (frameLine && !lines.AtEnd()) {
        const QStringList f = AlbumFields(lines.Take(), 5);
        out->hasFrameLine = true;
        c.frameNumber1 = AlbumNumber(f[0]);
        out->frameWidth10mm = int16Of(AlbumNumber(f[1]));
        out->frameHeight10mm = int16Of(AlbumNumber(f[2]));
        c.frameNumber4 = AlbumNumber(f[3]);
        // An empty colour field gives 16777215, the same value AlbumFileBytes writes for a colour
        // of 0.
        c.frameColour = f[4].trimmed().isEmpty() ? 16777215 : int32Of(AlbumNumber(f[4]));
    }
    if (paperLine && !lines.AtEnd()) {
        const QStringList p = AlbumFields(lines.Take(), 7);
        out->hasPaperLine = true;
        c.paperName = p[0];
        // Tenths of twips: A4 is 119070 wide, beyond 16 bits.
        c.paperWidth10 = double(int32Of(AlbumNumber(p[1])));
        c.paperHeight10 = double(int32Of(AlbumNumber(p[2])));
        for (int k = 0; k < 3; ++k)
            c.paperNumbers[size_t(k)] = AlbumNumber(p[3 + k]);
        c.paperNumber7 = AlbumNumber(p[6]);
    }

    // Records 0..textCount, three lines each, as far as the lines go.
    const qsizetype textRecords = std::min<qsizetype>(qsizetype(textCount) + 1, lines.Left() / 3);
    // textCount 2 with 7 lines left gives min(3, 2) = 2 records. Record 0 is the sheet's own text
    // 0.
    for (qsizetype r = 0; r < textRecords; ++r) {
        const QStringList f = AlbumFields(lines.Take(), 21);
        AlbumText t;
        // Alignment is held to 0..2, font size to 1..1000, and sizes are at least one twip,
        // whatever the file says.
        t.alignment = std::clamp(int16Of(AlbumNumber(f[0])), 0, 2);
        t.fontSize = std::clamp(AlbumNumber(f[1]), 1.0, 1000.0);
        t.left = twipsOfMm(AlbumNumber(f[2]));
        t.top = twipsOfMm(AlbumNumber(f[3]));
        t.bold = int16Of(AlbumNumber(f[4])) != 0;
        t.italic = int16Of(AlbumNumber(f[5])) != 0;
        t.strikethrough = int16Of(AlbumNumber(f[6])) != 0;
        t.underline = int16Of(AlbumNumber(f[7])) != 0;
        t.colour = int32Of(AlbumNumber(f[8]));
        t.tag = int16Of(AlbumNumber(f[9]));
        t.width = std::max(1, twipsOfMm(AlbumNumber(f[10])));
        t.height = std::max(1, twipsOfMm(AlbumNumber(f[11])));
        t.border = int16Of(AlbumNumber(f[12])) == 1 ? 1 : 0;
        t.carried[0] = AlbumNumber(f[13]);
        t.carried[1] = AlbumNumber(f[14]);
        // Field 15 is skipped; AlbumFileBytes writes "0" there.
        t.wordWrap = int16Of(AlbumNumber(f[16])) != 0;
        t.autoSize = int16Of(AlbumNumber(f[17])) != 0;
        t.carried[2] = AlbumNumber(f[18]);
        t.carried[3] = AlbumNumber(f[19]);
        t.carried[4] = AlbumNumber(f[20]);
        t.fontName = AlbumOneField(lines.Take());
        // The text line goes through AlbumFields, so its surrounding quotes are dropped up to a
        // closing quote.
        t.text = DecodeAlbumText(AlbumFields(lines.Take(), 1).value(0));
        out->texts.push_back(std::move(t));
    }
    // Record 0 is not counted; with no records at all the count is 0, not -1.
    c.LoadedTextCount = std::max(0, int(textRecords) - 1);

    // Picture records follow straight after the texts, capped at what the remaining lines can
    // hold.
    const qsizetype pictureRecords = std::min<qsizetype>(pictureCount, lines.Left() / 3);
    for (qsizetype r = 0; r < pictureRecords; ++r) {
        const QStringList f = AlbumFields(lines.Take(), 9);
        AlbumPictureRecord p;
        // Field 0 is not read. A scale of zero or less becomes 1, and the rest are held to
        // 0.01..100, so 250 reads as 100.
        p.scale = AlbumNumber(f[1]);
        if (p.scale <= 0)
            p.scale = 1;
        p.scale = std::clamp(p.scale, 0.01, 100.0);
        p.left = twipsOfMm(AlbumNumber(f[2]));
        p.top = twipsOfMm(AlbumNumber(f[3]));
        p.border = int16Of(AlbumNumber(f[4])) == 1 ? 1 : 0;
        p.width = std::max(1, twipsOfMm(AlbumNumber(f[5])));
        p.height = std::max(1, twipsOfMm(AlbumNumber(f[6])));
        p.folder = AlbumOneField(lines.Take()).trimmed();
        QString decoded;
        // The raw bytes are kept so the name can also be decoded through NameFromNative;
        // decodeLines may have read non-UTF-8 bytes as Shift-JIS.
        const QByteArray raw = lines.TakeRaw(&decoded);
        p.fileName = bareName(AlbumOneField(decoded).trimmed());
        QByteArray r2 = raw.trimmed();
        if (r2.startsWith('"'))
            r2.remove(0, 1);
        if (r2.endsWith('"'))
            r2.chop(1);
        p.nativeFileName = bareName(NameFromNative(r2));
        out->pictures.push_back(std::move(p));
    }
    c.LoadedPictureCount = int(pictureRecords);
    return AlbumReadStatus::Ok;
}

// Walks the same layout as ParseAlbumFile, for picture names only, without checking the header
// line. Fewer than two lines give an empty result.
AlbumBmpInfo FileBmpInfoOfBytes(const QByteArray& bytes)
{
    AlbumBmpInfo info;
    Lines lines = decodeLines(bytes);
    if (lines.text.size() < 2)
        return info;
    lines.Take();
    const QStringList a = AlbumFields(lines.Take(), 14);
    if (int16Of(AlbumNumber(a[2])) == 1)
        lines.Take();
    if (int16Of(AlbumNumber(a[3])) == 1)
        lines.Take();
    // The text records, record 0 included, take (count + 1) * 3 lines: a count of 2 skips 9. If
    // fewer remain, the result is empty, where ParseAlbumFile would read what it can.
    const qint64 textLines = (qint64(std::max(0, int16Of(AlbumNumber(a[8])))) + 1) * 3;
    if (textLines > lines.Left())
        return info;
    lines.next += textLines;
    const int count = std::max(0, int16Of(AlbumNumber(a[9])));
    // Stops when fewer than three lines are left for a record.
    for (int k = 0; k < count && lines.Left() >= 3; ++k) {
        lines.Take();
        const QString dir = AlbumOneField(lines.Take()).trimmed();
        QString decoded;
        const QByteArray raw = lines.TakeRaw(&decoded);
        QString name = bareName(AlbumOneField(decoded).trimmed());
        // Only for non-UTF-8 bytes. The native reading replaces the decoded name only when the
        // folder line is non-empty, no entry exists under the decoded name and one exists under
        // the native name.
        if (!IsValidUtf8(raw)) {
            // A name made on another system may be stored under its own bytes.
            QByteArray r = raw.trimmed();
            if (r.startsWith('"'))
                r.remove(0, 1);
            if (r.endsWith('"'))
                r.chop(1);
            const QString native = bareName(NameFromNative(r));
            const QString folder = dir.isEmpty() ? QString() : dir;
            if (!folder.isEmpty() && !existsNoFollow(JoinPath(folder, name)) && existsNoFollow(JoinPath(folder, native)))
                name = native;
        }
        // An empty name adds nothing to either list, so BC always equals both list sizes.
        if (name.isEmpty())
            continue;
        info.BDir.append(dir);
        info.Bfn.append(name);
    }
    info.BC = int(info.Bfn.size());
    return info;
}

AlbumBmpInfo FileBmpInfo(const QString& fullPathName)
{
    QByteArray bytes;
    // An unreadable or oversized file gives a default-constructed info.
    if (!readAll(fullPathName, &bytes))
        return {};
    return FileBmpInfoOfBytes(bytes);
}

// The paper, caption and AlbumFolder are left as they are; ReadAlbumFile sets the paper
// afterwards.
void AlbumDocument::Clear()
{
    model.Clear();
    carried = AlbumCarried();
    AlbumFileName.clear();
}

// With a frame, only items whose top-left lies inside it are written, moved by the frame's
// top-left. pictures receives the model indices of the written pictures in order; the n-th one is
// named P(n), which WriteAlbumFile relies on when it pairs bitmaps with names.
QByteArray AlbumFileBytes(const AlbumDocument& doc, const QString& path, const QRect* frame, std::vector<int>* pictures)
{
    const AlbumModel& m = doc.model;
    const AlbumCarried& c = doc.carried;
    const QPoint origin = frame ? frame->topLeft() : QPoint();
    auto inside = [&](int left, int top) { return !frame || AlbumModel::InsideFrame(*frame, QPoint(left, top)); };

    std::vector<int> texts;
    // Slot 0 is written separately. A deleted text, or an empty one without a border, is left out.
    for (int i = 1; i <= m.TextSlotCount(); ++i) {
        const AlbumText& t = m.Text(i);
        if (!t.deleted && (!t.text.isEmpty() || t.border == 1) && inside(t.left, t.top))
            texts.push_back(i);
    }
    std::vector<int> pics;
    for (int i = 1; i <= m.PictureSlotCount(); ++i) {
        const AlbumPicture& p = m.Picture(i);
        if (!p.deleted && inside(p.left, p.top))
            pics.push_back(i);
    }

    QStringList out;
    out << quoted(QString::fromUtf8(kAlbumHeader));
    // Fields 2 and 3 are always "1", so a frame line and a paper line always follow. The counts go
    // out with a leading space, for example " 3".
    const QStringList album { AlbumNumberText(c.albumNumber1), QString::number(doc.paper.index), QStringLiteral("1"),
        QStringLiteral("1"), QStringLiteral("0"), EncodeAlbumText(doc.printWaku), c.albumString7, c.albumString8,
        QLatin1Char(' ') + QString::number(texts.size()), QLatin1Char(' ') + QString::number(pics.size()),
        AlbumNumberText(c.albumNumbers11[0]), AlbumNumberText(c.albumNumbers11[1]), AlbumNumberText(c.albumNumbers11[2]),
        AlbumNumberText(c.albumNumbers11[3]) };
    QStringList q;
    for (const QString& s : album)
        q << quoted(s);
    out << q.join(QLatin1Char(','));

    // A frame with a side of zero is written as 0 by 0, which ReadAlbumFile treats as no frame.
    // The divisor is undone by the same factor at 1482.
    const bool hasFrame = m.FrameExists() && m.SelectionFrame().width() > 0 && m.SelectionFrame().height() > 0;
    const QRect sf = hasFrame ? m.SelectionFrame() : QRect();
    out << QStringList { AlbumNumberText(c.frameNumber1), QString::number(hasFrame ? RoundEven(sf.width() / 5.67) : 0),
               QString::number(hasFrame ? RoundEven(sf.height() / 5.67) : 0), AlbumNumberText(c.frameNumber4),
               QString::number(c.frameColour == 0 ? 16777215 : c.frameColour) }
               .join(QLatin1Char(','));
    // Width and height go out in tenths, which ReadAlbumFile divides by 10.
    out << QStringList { quoted(doc.paper.name), AlbumNumberText(std::round(doc.paper.width * 10)),
               AlbumNumberText(std::round(doc.paper.height * 10)), AlbumNumberText(c.paperNumbers[0]),
               AlbumNumberText(c.paperNumbers[1]), AlbumNumberText(c.paperNumbers[2]), AlbumNumberText(c.paperNumber7) }
               .join(QLatin1Char(','));

    // Writes 24 fields, of which the reader takes 21. Flags go out as "-1" or "0", and the reader
    // takes any non-zero value as true.
    auto textRecord = [&](const AlbumText& t, QPoint at) {
        const auto b = [](bool v) { return v ? QStringLiteral("-1") : QStringLiteral("0"); };
        QStringList f { QString::number(t.alignment), AlbumNumberText(t.fontSize), AlbumNumberText(mmOf(at.x())),
            AlbumNumberText(mmOf(at.y())), b(t.bold), b(t.italic), b(t.strikethrough), b(t.underline),
            QString::number(t.colour), QString::number(t.tag), AlbumNumberText(mmOf(t.width)),
            AlbumNumberText(mmOf(t.height)), QString::number(t.border), AlbumNumberText(t.carried[0]),
            AlbumNumberText(t.carried[1]), QStringLiteral("0"), b(t.wordWrap), b(t.autoSize),
            AlbumNumberText(t.carried[2]), AlbumNumberText(t.carried[3]), AlbumNumberText(t.carried[4]),
            QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0") };
        out << f.join(QLatin1Char(','));
        out << quoted(t.fontName);
        // Not passed through quoted(): EncodeAlbumText has already replaced the quotes.
        out << QLatin1Char('"') + EncodeAlbumText(t.text) + QLatin1Char('"');
    };
    // Text 0 is always written, at its own position and not moved by the frame. That matches the
    // reader taking textCount + 1 records.
    const AlbumText& mark = m.Text(0);
    textRecord(mark, QPoint(mark.left, mark.top));
    for (int i : texts) {
        const AlbumText& t = m.Text(i);
        textRecord(t, QPoint(t.left, t.top) - origin);
    }

    const QString albumName = FileNamePart(path);
    const QString folder = DirectoryPart(path);
    // Trailing slashes are dropped, except a lone "/", and the names are compared ignoring case:
    // "/a/B/" equals "/a/b".
    auto sameFolder = [](QString a, QString b) {
        while (a.size() > 1 && a.endsWith(QLatin1Char('/')))
            a.chop(1);
        while (b.size() > 1 && b.endsWith(QLatin1Char('/')))
            b.chop(1);
        return a.compare(b, Qt::CaseInsensitive) == 0;
    };
    // Empty when the album is saved into doc.albumDir, otherwise the save folder.
    const QString folderLine = sameFolder(folder, doc.albumDir) ? QString() : folder;
    int n = 0;
    for (int i : pics) {
        const AlbumPicture& p = m.Picture(i);
        const QPoint at = QPoint(p.left, p.top) - origin;
        // The written picture has the item's size on the screen: its scale is 1 again.
        out << QStringList { QStringLiteral("0"), QStringLiteral("1"), AlbumNumberText(mmOf(at.x())),
                   AlbumNumberText(mmOf(at.y())), QString::number(p.border), AlbumNumberText(mmOf(p.width)),
                   AlbumNumberText(mmOf(p.height)), QStringLiteral("0"), QStringLiteral("0") }
                   .join(QLatin1Char(','));
        out << quoted(folderLine);
        // Numbered by position among the written pictures, as WriteAlbumFile numbers the bitmaps
        // it writes.
        out << quoted(AlbumPictureFileName(albumName, ++n));
    }
    // A closing line of one record; the readers never take it as a picture record.
    out << QStringLiteral("0,0,0,0");
    if (pictures)
        *pictures = pics;

    // Shift-JIS for label files, otherwise UTF-8 or the name's own bytes, with CR LF after each
    // line.
    const bool sjis = isLabelFile(path);
    QByteArray bytes;
    for (const QString& line : std::as_const(out))
        bytes += encodeLine(line, sjis) + "\r\n";
    return bytes;
}

// The pixel size comes from the millimetre-rounded size over the twips per pixel, rounded and held
// to 1..20000 on each side. A picture without an image becomes white at that size. The result is
// stretched to exactly that size, ignoring aspect, and written as BMP. Empty bytes mean the writer
// failed, which stage reports as a device error.
QByteArray AlbumPictureBytes(const AlbumPicture& p, double tppX, double tppY)
{
    const double w = mmOf(p.width) * kTwipsPerMm / tppX, h = mmOf(p.height) * kTwipsPerMm / tppY;
    const QSize px(std::clamp(RoundEven(w), 1, 20000), std::clamp(RoundEven(h), 1, 20000));
    QImage img = p.image.isNull() ? QImage(px, QImage::Format_RGB888) : p.image;
    if (p.image.isNull())
        img.fill(Qt::white);
    if (img.hasAlphaChannel()) {
        // Transparent parts are drawn on white, as the sheet shows them.
        QImage flat(img.size(), QImage::Format_RGB888);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, img);
        painter.end();
        img = flat;
    }
    img = img.scaled(px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(img))
        return QByteArray();
    return bytes;
}

namespace {

// A temporary file and the file it will replace. temp is cleared once renamed, so dropTemps skips
// it.
struct Pending {
    QString temp, target;
};

// A hidden name in the target's own folder, so the later rename stays inside one folder.
// "/x/a.P01" gives "/x/.a.P01.nubo-<pid>-<n>", and the static counter goes up on each call.
QString tempBeside(const QString& target)
{
    static int counter = 0;
    return JoinPath(DirectoryPart(target),
        QStringLiteral(".") + FileNamePart(target) + QStringLiteral(".nubo-") + QString::number(::getpid()) + QLatin1Char('-')
            + QString::number(++counter));
}

// Shows the error number and the file, then a dialog with ErrorDescription(err) that names
// helpFile.
void saveError(Prompter& prompter, int err, const QString& path, const QString& helpFile)
{
    prompter.Message(QStringLiteral("SAVEFILE ERR  err=") + QString::number(err) + QStringLiteral(" FileName=") + DisplayName(path));
    prompter.Ask(QStringLiteral("このエラーに関する項目を ") + helpFile + QStringLiteral(" で参照するには F1 キーを押してください。"),
        Buttons::Ok, Icon::None, QStringLiteral("エラー: ") + ErrorDescription(err));
}

} // namespace

bool WriteAlbumFile(AlbumDocument& doc, const QString& path, Prompter& prompter, const QString& helpFile)
{
    AlbumModel& m = doc.model;
    // Asks only when something, even a dangling link, is at the path; any answer but Yes stops
    // before anything is written.
    if (existsNoFollow(path)
        && prompter.Ask(QStringLiteral("ファイルがすでに存在しています．上書きしますか？"), Buttons::YesNo, Icon::Question, QString())
            != Answer::Yes)
        return false;
    // The old picture count is read before writing, so the leftover numbered pictures can be
    // removed afterwards.
    const AlbumBmpInfo old = FileBmpInfo(path);
    QRect frame;
    bool selection = false;
    // Offered only in frame mode with a frame of positive size. Cancel stops; No saves the whole
    // sheet.
    if (m.FrameMode() && m.FrameExists() && m.SelectionFrame().width() > 0 && m.SelectionFrame().height() > 0) {
        const Answer a = prompter.Ask(QStringLiteral("選択枠が指定されています。選択枠部分を保存しますか？"),
            Buttons::YesNoCancel, Icon::Question, QString());
        if (a == Answer::Cancel)
            return false;
        selection = a == Answer::Yes;
        frame = m.SelectionFrame();
    }
    // The scope guard below calls busy(false) on every return path.
    if (doc.busy)
        doc.busy(true);
    auto normal = qScopeGuard([&] {
        if (doc.busy)
            doc.busy(false);
    });

    std::vector<int> pics;
    const QByteArray albumBytes = AlbumFileBytes(doc, path, selection ? &frame : nullptr, &pics);
    const QString folder = DirectoryPart(path);
    const QString name = FileNamePart(path);

    // Every new file is complete on disk before any old one is touched.
    QList<Pending> pending;
    // On any early return, removes every staged temporary still in pending. After success pending
    // is empty, so nothing is removed.
    auto dropTemps = qScopeGuard([&] {
        for (const Pending& p : std::as_const(pending))
            (void)RemoveFileForGood(p.temp);
    });
    // Empty bytes give ErrDeviceIO without touching the disk. Otherwise the bytes go to a
    // temporary file through ReplaceFileContents, and it is tracked only when that returns 0.
    auto stage = [&](const QString& target, const QByteArray& bytes) {
        if (bytes.isEmpty())
            return int(ErrDeviceIO);
        Pending p { tempBeside(target), target };
        const int rc = ReplaceFileContents(p.temp, bytes, doc.writer);
        if (rc == 0)
            pending.append(p);
        return rc;
    };
    int n = 0;
    // Pictures are staged first and the album last, so the album is renamed last.
    for (int i : pics) {
        const QString target = JoinPath(folder, AlbumPictureFileName(name, ++n));
        if (const int rc = stage(target, AlbumPictureBytes(m.Picture(i), m.TwipsPerPixelX(), m.TwipsPerPixelY()))) {
            saveError(prompter, rc, path, helpFile);
            return false;
        }
    }
    if (const int rc = stage(path, albumBytes)) {
        saveError(prompter, rc, path, helpFile);
        return false;
    }
    // The replaced files go to the trash; the album itself is put in place last.
    for (qsizetype k = 0; k < pending.size(); ++k) {
        const Pending& p = pending[k];
        // The temporary file takes the permission bits of the file it replaces.
        struct stat st;
        if (::stat(NativeName(p.target).constData(), &st) == 0)
            ::chmod(NativeName(p.temp).constData(), st.st_mode & 07777);
        // The existing target goes to the trash before the rename. On a failure the loop stops,
        // and files renamed earlier in it stay in place.
        int rc = existsNoFollow(p.target) ? DeleteToTrash(p.target) : 0;
        if (rc == 0 && ::rename(NativeName(p.temp).constData(), NativeName(p.target).constData()) != 0)
            rc = ErrorFromErrno(errno);
        if (rc != 0) {
            saveError(prompter, rc, path, helpFile);
            return false;
        }
        // Marked done, so dropTemps skips this entry.
        pending[k].temp.clear();
    }
    pending.clear();
    // Old pictures numbered above the new count, only by this album's own names in its folder.
    for (int j = int(pics.size()) + 1; j <= old.BC; ++j) {
        // With 5 old pictures and 3 new ones, P04 and P05 go to the trash, and only if they are
        // regular files.
        const QString f = JoinPath(folder, AlbumPictureFileName(name, j));
        if (isRegularFile(f))
            (void)DeleteToTrash(f);
    }
    // The caption changes only when it starts with this prefix.
    if (doc.caption.startsWith(QStringLiteral("アルバム")))
        doc.caption = QStringLiteral("アルバムの作成:") + DisplayName(path);
    doc.AlbumFolder = folder;
    doc.AlbumFileName = name;
    // The modified flag is cleared only after every step has succeeded.
    m.SetModified(false);
    return true;
}

bool ReadAlbumFile(AlbumDocument& doc, const QString& path, Prompter& prompter, AlbumFileData* data)
{
    // The document is cleared first, so a failed read leaves it empty. A file that cannot be read
    // or is too large fails without a message.
    doc.Clear();
    QByteArray bytes;
    if (!readAll(path, &bytes))
        return false;
    const AlbumReadStatus st = ParseAlbumFile(bytes, data);
    if (st == AlbumReadStatus::Empty) {
        prompter.Message(QStringLiteral("ファイルが読めませんでした。"));
        return false;
    }
    if (st == AlbumReadStatus::WrongFormat) {
        prompter.Message(QStringLiteral("ファイルの形式が異なります．"));
        return false;
    }
    doc.carried = data->carried;
    doc.printWaku = data->printWaku;

    // Paper: the file's index when the table knows it; a label file's own size; else A4.
    const int idx = data->sheetIndexField;
    // Asked only when a table exists and the index is not zero.
    const auto fromTable = doc.paperLookup && idx != 0 ? doc.paperLookup(idx) : std::nullopt;
    // The file stores tenths; after dividing, the size is held to 0..kMaxTwips.
    const double w = std::clamp(data->carried.paperWidth10 / 10, 0.0, double(kMaxTwips));
    const double h = std::clamp(data->carried.paperHeight10 / 10, 0.0, double(kMaxTwips));
    const bool ownSize = data->hasPaperLine && w > 0 && h > 0;
    // Chosen in order. Without a table, the file's own size is used. A table entry is used unless
    // the index is user-defined and the file has its own size. The file's size is used as
    // user-defined when the index is 0, user-defined or unknown to the table. Otherwise the
    // table's default sheet is used, or only the default index is set.
    if (!doc.paperLookup && ownSize) {
        // Without the paper table the file's own paper line is the best word on the sheet.
        doc.paper.index = idx >= 1 && idx <= kUserDefinedSheetIndex ? idx : kUserDefinedSheetIndex;
        doc.paper.name = data->carried.paperName;
        doc.paper.width = w;
        doc.paper.height = h;
    } else if (fromTable && !(idx == kUserDefinedSheetIndex && ownSize)) {
        doc.paper = *fromTable;
    } else if (ownSize && (idx == 0 || idx == kUserDefinedSheetIndex || !fromTable)) {
        const auto user = doc.paperLookup ? doc.paperLookup(kUserDefinedSheetIndex) : std::nullopt;
        doc.paper.index = kUserDefinedSheetIndex;
        doc.paper.name = user ? user->name : data->carried.paperName;
        doc.paper.width = w;
        doc.paper.height = h;
    } else if (const auto a4 = doc.paperLookup ? doc.paperLookup(kDefaultSheetIndex) : std::nullopt) {
        doc.paper = *a4;
    } else {
        doc.paper.index = kDefaultSheetIndex;
    }
    // The sheet takes the chosen paper's size, rounded.
    doc.model.SetSheet(QSize(RoundEven(doc.paper.width), RoundEven(doc.paper.height)));

    // A frame is set only from a frame line with both sides positive, placed at 0,0 and scaled
    // back by the factor AlbumFileBytes divided by.
    if (data->hasFrameLine && data->frameWidth10mm > 0 && data->frameHeight10mm > 0) {
        doc.model.SetFrameMode(true);
        doc.model.SetSelectionFrame(
            QRect(0, 0, ClampTwips(data->frameWidth10mm * 5.67), ClampTwips(data->frameHeight10mm * 5.67)), true);
    } else {
        doc.model.SetFrameMode(false);
    }
    return true;
}

// Needs ReadAlbumFile first, which clears the model and sets the paper. Record 0 gives text 0 only
// its carried values, and every other record becomes a new text item. A picture is loaded from the
// album's own folder under its decoded name, else its native name, and a missing one is reported
// and skipped.
void BuildAlbumSheet(AlbumDocument& doc, const QString& path, const AlbumFileData& data, Prompter& prompter)
{
    AlbumModel& m = doc.model;
    if (doc.busy)
        doc.busy(true);
    auto normal = qScopeGuard([&] {
        if (doc.busy)
            doc.busy(false);
    });
    // The album's own folder holds its pictures, whatever folder the file names.
    doc.AlbumFolder = DirectoryPart(path);
    if (!data.texts.empty())
        m.Text(0).carried = data.texts[0].carried;
    for (size_t r = 1; r < data.texts.size(); ++r) {
        const AlbumText& rec = data.texts[r];
        const int i = m.NewTextItem();
        AlbumText& t = m.Text(i);
        t = rec;
        if (!AlbumFontAvailable(rec.fontName)) {
            prompter.Message(QStringLiteral("フォントが登録されていません。") + QLatin1Char('\r') + QStringLiteral("内容:") + rec.text
                + QLatin1Char('\r') + QStringLiteral("フォント名:") + rec.fontName + QLatin1Char('\r')
                + QStringLiteral("フォントサイズ:") + AlbumNumberText(rec.fontSize) + kCrLf
                + QStringLiteral("フォントを「ＭＳ 明朝」に変更します。"));
            t.fontName = FallbackAlbumFont();
        }
        // Auto-size is turned on for every loaded text, whatever the file said, and AutoSize(i)
        // recomputes its size.
        t.autoSize = true;
        m.AutoSize(i);
    }
    for (size_t r = 0; r < data.pictures.size(); ++r) {
        const AlbumPictureRecord& rec = data.pictures[r];
        // The decoded name is tried first; the native name is used when the first is not a regular
        // file.
        QString file = rec.fileName.isEmpty() ? QString() : JoinPath(doc.AlbumFolder, rec.fileName);
        if ((file.isEmpty() || !isRegularFile(file)) && !rec.nativeFileName.isEmpty()
            && isRegularFile(JoinPath(doc.AlbumFolder, rec.nativeFileName)))
            file = JoinPath(doc.AlbumFolder, rec.nativeFileName);
        if (file.isEmpty() || !isRegularFile(file)) {
            // The number shown counts picture records from 1.
            prompter.Message(QStringLiteral("図形ファイルが存在しません PathName=") + DisplayName(doc.AlbumFolder)
                + QStringLiteral(" BMPfile=") + DisplayName(rec.fileName) + QStringLiteral(" i=") + QString::number(r + 1));
            continue;
        }
        const LoadedPicture pic = LoadPicture(file);
        const int i = m.AddPictureItem(pic.image, QPoint(rec.left, rec.top), file);
        AlbumPicture& p = m.Picture(i);
        p.border = rec.border;
        p.folder = rec.folder;
        p.fileName = FileNamePart(file);
        p.scale = rec.scale;
        if (!pic.image.isNull()) {
            // The size comes from the decoded pixels times the scale: 640 pixels at scale 0.5
            // gives 320 pixels times TwipsPerPixelX. A picture that did not decode keeps the size
            // stored in the file.
            p.width = std::max(1, ClampTwips(RoundEven(pic.image.width() * rec.scale) * m.TwipsPerPixelX()));
            p.height = std::max(1, ClampTwips(RoundEven(pic.image.height() * rec.scale) * m.TwipsPerPixelY()));
        } else {
            p.width = rec.width, p.height = rec.height;
        }
    }
    // In the album role the caption names the album now shown (the print role's stays).
    if (doc.caption.startsWith(QStringLiteral("アルバム")))
        doc.caption = QStringLiteral("アルバム:") + DisplayName(path);
    doc.AlbumFileName = FileNamePart(path);
    m.SetModified(false);
}

bool LoadAlbum(AlbumDocument& doc, const QString& path, Prompter& prompter)
{
    AlbumFileData data;
    // Fails only when reading fails; BuildAlbumSheet reports missing fonts and pictures but always
    // finishes.
    if (!ReadAlbumFile(doc, path, prompter, &data))
        return false;
    BuildAlbumSheet(doc, path, data, prompter);
    return true;
}

} // namespace nubo::album
