/*
 * Builds, once, the table that ties each format code to its signature probe, header reader,
 * decoder, encoder, writable depths and optional page appender. Build appends the records in an
 * order that ReadPictureHeader relies on: strong-signature formats first, then formats known by
 * suffix or weak signature, then family members and save-only codes with no probe. Table keeps the
 * vector in a function-local static built on first use, and FindFormat, WritableFormats and
 * FormatDisplayName search it linearly. Each record is filled through the reference add returns
 * before the next add.
 */
#include "imaging/formattable.h"

#include "imaging/bytes.h"
#include "imaging/formatnames.h"
#include "imaging/formatparts.h"
#include "imaging/tiffio.h"

#include <QIODevice>

#include <algorithm>
#include <array>

namespace nubo {

namespace {

using namespace bytes;
using S = Signature;

// Depth lists the records point to; a record is writable only with an encoder and a non-empty
// list.
constexpr int kJpegDepths[] = { 8, 24 };
constexpr int k24[] = { 24 };
constexpr int k1[] = { 1 };
constexpr int k8[] = { 8 };
constexpr int kPalette[] = { 1, 4, 8 };
constexpr int kPaletteAndTrue[] = { 1, 4, 8, 24 };
constexpr int kPsdDepths[] = { 1, 8, 24 };
constexpr int kSunDepths[] = { 1, 4, 8, 24, 32 };
constexpr int kTgaDepths[] = { 8, 16, 24, 32 };
constexpr int kTiffDepths[] = { 1, 4, 8, 16, 24 };
constexpr int kWmfDepths[] = { 8, 24 };

// Strong and Weak turn a test into a signature level, None when it fails.
S Strong(bool b)
{
    return b ? S::Strong : S::None;
}
S Weak(bool b)
{
    return b ? S::Weak : S::None;
}

FormatRecord Rec(int code, const char* name)
{
    FormatRecord r;
    r.code = code;
    r.name = name;
    return r;
}

std::vector<FormatRecord> Build()
{
    using namespace parts;
    std::vector<FormatRecord> t;
    // emplace_back may move the elements, so each returned reference is used only until the next
    // add.
    auto add = [&](FormatRecord r) -> FormatRecord& { return t.emplace_back(r); };

    // Strong signatures first, in the order they are tried.
    {
        FormatRecord& r = add(Rec(fmt::kJpeg, "JPEG 互換フォーマット"));
        r.probe = [](const ProbeInput& in) {
            // A signature at 0 is strong; one found later in the first 256 bytes is only weak, so
            // the suffix pass and stronger formats come first.
            if (StartsAt(in.head, 0, "\xFF\xD8\xFF", 3))
                return S::Strong;
            return Weak(JpegJunkOffset(in.head) > 0);
        };
        r.readHeader = [](QIODevice* d, const QByteArray& h, const QString& s, PictureInfo* i) {
            return StartsAt(h, 0, "\xFF\xD8\xFF", 3) ? JpegHeaderAt0(d, h, s, i) : JpegHeaderAfterJunk(d, h, s, i);
        };
        r.decode = DecodeJpegData;
        r.encode = EncodeJpeg444;
        r.depths = kJpegDepths;
        r.defaultDepth = 24;
    }
    {
        FormatRecord& r = add(Rec(fmt::kPng, "Portable Network Graphics"));
        r.probe = [](const ProbeInput& in) { return Strong(StartsAt(in.head, 0, "\x89PNG\r\n\x1a\n", 8)); };
        r.readHeader = PngHeader;
        r.decode = DecodePngData;
        r.encode = EncodePng;
        r.depths = kPaletteAndTrue;
        r.defaultDepth = 8;
        r.pixelBitsPerByte = 1032 * 8; // deflate's largest ratio
    }
    {
        FormatRecord& r = add(Rec(fmt::kGif, "CompuServe GIF"));
        r.probe = [](const ProbeInput& in) {
            return Strong(StartsAt(in.head, 0, "GIF87a", 6) || StartsAt(in.head, 0, "GIF89a", 6));
        };
        r.readHeader = GifHeader;
        r.decode = DecodeGifData;
        r.encode = EncodeGif;
        r.depths = k8;
        r.defaultDepth = 8;
        r.pixelBitsPerByte = 4096 * 8; // one 12-bit code stands for at most 4096 pixels
    }
    {
        FormatRecord& r = add(Rec(fmt::kBmp, "Windows BMP"));
        // The 18 bytes cover the info header size that BmpHeader reads at 14.
        r.probe = [](const ProbeInput& in) { return Strong(StartsAt(in.head, 0, "BM", 2) && Has(in.head, 0, 18)); };
        r.readHeader = BmpHeader;
        r.decode = DecodeBmpData;
        r.encode = EncodeBmp;
        r.depths = kPaletteAndTrue;
        r.defaultDepth = 8;
    }
    {
        FormatRecord& r = add(Rec(fmt::kTiff, "TIFF (TIFF, TIFLZW, CCITT)"));
        r.probe = [](const ProbeInput& in) {
            const QByteArray& h = in.head;
            // Both byte orders of the classic version 42 and of the BigTIFF version 43.
            return Strong(StartsAt(h, 0, "II*\0", 4) || StartsAt(h, 0, "MM\0*", 4) || StartsAt(h, 0, "II+\0", 4)
                || StartsAt(h, 0, "MM\0+", 4));
        };
        r.readHeader = TiffHeader;
        r.decode = DecodeTiffData;
        r.encode = EncodeTiffNone;
        r.depths = kTiffDepths;
        r.defaultDepth = 24;
        // Adds an uncompressed page; the quality argument is ignored.
        r.appendPage = [](const QByteArray& f, const QImage& i, int b, int, QByteArray* o) {
            return AppendTiffPage(f, i, b, TiffCompression::None, 0, o);
        };
    }
    {
        FormatRecord& r = add(Rec(fmt::kPcx, "ZSoft PCX"));
        r.probe = [](const ProbeInput& in) {
            const QByteArray& h = in.head;
            if (Le32(h, 0) == 0x3ADE68B1u)
                return S::Strong; // DCX, a folder of PCX pages
            // DCX is told apart first so it reaches DcxHeader. Otherwise PCX needs the 0x0A
            // marker, version up to 5, encoding up to 1, a full 128-byte header and 1, 2, 4 or 8
            // bits a plane.
            return Strong(U8(h, 0) == 0x0A && U8(h, 1) <= 5 && U8(h, 2) <= 1 && Has(h, 0, 128)
                && (U8(h, 3) == 1 || U8(h, 3) == 2 || U8(h, 3) == 4 || U8(h, 3) == 8));
        };
        r.readHeader = [](QIODevice* d, const QByteArray& h, const QString& s, PictureInfo* i) {
            return Le32(h, 0) == 0x3ADE68B1u ? DcxHeader(d, h, s, i) : PcxHeader(d, h, s, i);
        };
        r.decode = DecodePcx;
        r.encode = EncodePcx;
        r.depths = kPaletteAndTrue;
        r.defaultDepth = 8;
    }
    {
        FormatRecord& r = add(Rec(fmt::kSun, "Sun Raster"));
        r.probe = [](const ProbeInput& in) { return Strong(StartsAt(in.head, 0, "\x59\xA6\x6A\x95", 4)); };
        r.readHeader = SunHeader;
        r.decode = DecodeSun;
        r.encode = EncodeSun;
        r.depths = kSunDepths;
        r.defaultDepth = 24;
        r.keepsAlpha = true;
        // 256 × 8 × 8 / 3 is 5461 in integer arithmetic.
        r.pixelBitsPerByte = 256 * 8 * 8 / 3; // a run of 256 bytes in three
    }
    {
        FormatRecord& r = add(Rec(fmt::kPsd, "Adobe Photoshop 3.0"));
        r.probe = [](const ProbeInput& in) { return Strong(Looks(fmt::kPsd, in.head)); };
        r.readHeader = PsdHeader;
        r.decode = DecodePsd;
        r.encode = EncodePsd;
        r.depths = kPsdDepths;
        r.defaultDepth = 8;
    }
    {
        FormatRecord& r = add(Rec(fmt::kMag, "MAG FILE"));
        // With no encoder and no depths it is never listed as writable.
        r.suffixes = "mag";
        r.probe = [](const ProbeInput& in) { return Strong(Looks(fmt::kMag, in.head)); };
        r.readHeader = MagHeader;
        r.decode = DecodeMag;
    }
    {
        FormatRecord& r = add(Rec(fmt::kMsp, "Microsoft Paint"));
        r.probe = [](const ProbeInput& in) { return Strong(Looks(fmt::kMsp, in.head)); };
        r.readHeader = MspHeader;
        r.decode = DecodeMsp;
        r.encode = EncodeMsp;
        r.depths = k1;
        r.defaultDepth = 1;
    }
    {
        FormatRecord& r = add(Rec(fmt::kWpg, "WordPerfect"));
        r.probe = [](const ProbeInput& in) { return Strong(StartsAt(in.head, 0, "\xFFWPC", 4)); };
        r.readHeader = WpgHeader;
        r.decode = DecodeWpg;
        r.encode = EncodeWpg;
        r.depths = kPalette;
        r.defaultDepth = 8;
    }
    {
        FormatRecord& r = add(Rec(fmt::kEps, "Encapsulated PostScript"));
        r.probe = [](const ProbeInput& in) {
            return Strong(StartsAt(in.head, 0, "%!PS-Adobe", 10) || Le32(in.head, 0) == 0xC6D3D0C5u);
        };
        r.readHeader = EpsHeader; // names 63 for a binary EPS with a TIFF preview
        r.decode = DecodeEps;
        r.encode = EncodeEps;
        r.depths = k8;
        r.defaultDepth = 8;
    }
    {
        // No probe or reader: reached only through the code EpsHeader writes, so FindFormat can
        // find its decoder.
        FormatRecord& r = add(Rec(fmt::kEpsTiff, "Encapsulated PostScript (embedded TIFF file)"));
        r.decode = DecodeEps;
    }
    {
        FormatRecord& r = add(Rec(fmt::kWmf, "Windows メタファイル"));
        r.probe = [](const ProbeInput& in) {
            const QByteArray& h = in.head;
            // A placeable key, or a plain metafile header whose first word is 1 or 2 and whose
            // second word is 9.
            return Strong(Le32(h, 0) == 0x9AC6CDD7u || ((Le16(h, 0) == 1 || Le16(h, 0) == 2) && Le16(h, 2) == 9));
        };
        r.readHeader = WmfHeader;
        r.decode = DecodeWmf;
        r.encode = EncodeWmf;
        r.depths = kWmfDepths;
        r.defaultDepth = 24;
    }
    {
        FormatRecord& r = add(Rec(fmt::kPhotoCd, "Kodak PhotoCD"));
        r.probe = [](const ProbeInput& in) {
            // The 2048 offset lies inside the 4096-byte head that ReadPictureHeader reads.
            return Strong(StartsAt(in.head, 2048, "PCD_IPI", 7) || StartsAt(in.head, 0, "PCD_OPA", 7));
        };
        r.readHeader = PhotoCdHeader;
        r.decode = DecodePhotoCd;
    }
    {
        FormatRecord& r = add(Rec(fmt::kCals, "CALS Raster"));
        r.probe = [](const ProbeInput& in) {
            return Strong(StartsAt(in.head, 0, "srcdocid:", 9) || StartsAt(in.head, 0, "rtype:", 6));
        };
        r.readHeader = CalsHeader;
        r.decode = DecodeCals;
        r.encode = EncodeCals;
        r.depths = k1;
        r.defaultDepth = 1;
    }

    // Formats known by their name (and weak signatures).
    {
        FormatRecord& r = add(Rec(fmt::kTga, "TARGA"));
        r.suffixes = "tga vda icb vst";
        r.probe = [](const ProbeInput& in) {
            // A TGA without its usual name still carries its footer.
            if (in.size < 26 || !in.dev->seek(in.size - 18))
                return S::None;
            return Weak(in.dev->read(18).startsWith("TRUEVISION-XFILE"));
        };
        r.readHeader = TgaHeader;
        r.decode = DecodeTgaData;
        r.encode = EncodeTga;
        r.depths = kTgaDepths;
        r.defaultDepth = 24;
        r.keepsAlpha = true;
        r.pixelBitsPerByte = 1024; // a run packet: 128 pixels in two to five bytes
    }
    {
        FormatRecord& r = add(Rec(fmt::kMacPaint, "MacPaint"));
        r.suffixes = "mac pnt";
        // No probe, so this record is reached only through the "mac" or "pnt" suffix, where
        // MacPaintHeader's own test decides.
        r.readHeader = MacPaintHeader;
        r.decode = DecodeMacPaint;
        r.encode = EncodeMacPaint;
        r.depths = k1;
        r.defaultDepth = 1;
    }
    {
        FormatRecord& r = add(Rec(fmt::kPict, "Macintosh Pict"));
        r.suffixes = "pct pict";
        // Weak only at 512; a picture at offset 0 is found only through the suffix, since
        // PictHeader tries both places.
        r.probe = [](const ProbeInput& in) { return Weak(PictAt(in.head, 512)); };
        r.readHeader = PictHeader;
        r.decode = DecodePict;
        r.encode = EncodePict;
        r.depths = kPaletteAndTrue;
        r.defaultDepth = 8;
    }
    {
        FormatRecord& r = add(Rec(fmt::kFaxG31d, "Raw FAX, CCITT group 3 圧縮, 1 次元"));
        r.suffixes = "fax g3";
        // The reader always succeeds, so a "fax" or "g3" file without a strong signature is taken
        // as raw fax.
        r.readHeader = RawFaxHeader;
        r.decode = DecodeFax;
        r.encode = EncodeFaxG31d;
        r.depths = k1;
        r.defaultDepth = 1;
    }
    {
        FormatRecord& r = add(Rec(fmt::kFaxG32d, "Raw FAX, CCITT group 3 圧縮, 2 次元"));
        r.decode = DecodeFax;
        r.encode = EncodeFaxG32d;
        r.depths = k1;
        r.defaultDepth = 1;
    }
    {
        FormatRecord& r = add(Rec(fmt::kFaxG4, "Raw FAX, CCITT group 4 圧縮"));
        r.decode = DecodeFax;
        r.encode = EncodeFaxG4;
        r.depths = k1;
        r.defaultDepth = 1;
    }
    {
        FormatRecord& r = add(Rec(fmt::kCmp, "LEAD 圧縮フォーマット"));
        r.suffixes = "cmp";
        // Unavailable ends the suffix pass with kUnavailable for this extension and the two that
        // follow.
        r.readHeader = Unavailable;
    }
    {
        FormatRecord& r = add(Rec(fmt::kIocaG31d, "IOCA, CCITT group 3 圧縮, 1 次元"));
        r.suffixes = "ica";
        r.readHeader = Unavailable;
    }
    {
        FormatRecord& r = add(Rec(fmt::kWinfaxG31d, "WinFax, CCITT group 3 圧縮, 1 次元"));
        r.suffixes = "fxs";
        r.readHeader = Unavailable;
    }
    {
        // Weak: two zero bytes and a small count; a MacPaint file can start the same way.
        FormatRecord& r = add(Rec(fmt::kIcon, "Windows アイコン"));
        r.suffixes = "ico";
        r.probe = [](const ProbeInput& in) {
            // The "mac" exclusion keeps a MacPaint file rejected by its own reader from being
            // taken as an icon in the weak pass.
            return Weak(LooksLikeIcon(in.head) && in.suffix != QLatin1String("mac"));
        };
        r.readHeader = IconHeader;
        r.decode = DecodeIcon;
    }
    {
        FormatRecord& r = add(Rec(fmt::kGemImg, "GEM Image"));
        r.probe = [](const ProbeInput& in) { return Weak(Looks(fmt::kGemImg, in.head)); };
        r.readHeader = GemImgHeader;
        r.decode = DecodeGemImg;
        r.encode = EncodeGemImg;
        r.depths = k1;
        r.defaultDepth = 1;
    }

    // Family members the header readers name, and codes that are only written.
    {
        // These codes have no probe or reader; BmpHeader and TiffHeader name them, and FindFormat
        // reaches their decoders.
        FormatRecord& r = add(Rec(fmt::kOs2Bmp, "OS/2 BMP version 1.x"));
        r.decode = DecodeOs2Bmp;
        r.encode = EncodeOs2Bmp;
        r.depths = kPaletteAndTrue;
        r.defaultDepth = 8;
    }
    add(Rec(fmt::kOs2Bmp2, "OS/2 BMP version 2.x")).decode = DecodeOs2Bmp2;
    {
        FormatRecord& r = add(Rec(fmt::kTiffJpeg, "TIFF (JPEG圧縮)"));
        r.decode = DecodeTiffData;
        r.encode = EncodeTiffJpeg444;
        r.depths = k24;
        r.defaultDepth = 24;
    }
    auto saveOnly = [&](int code, const char* saveName, EncodeFn* enc, std::span<const int> depths,
                        int preset) -> FormatRecord& {
        // An empty name makes FormatName return empty, and FormatDisplayName falls back to
        // saveName.
        FormatRecord& r = add(Rec(code, ""));
        r.saveName = saveName;
        r.encode = enc;
        r.depths = depths;
        r.defaultDepth = preset;
        return r;
    };
    saveOnly(fmt::kTiffLzw, "TIF LZW", EncodeTiffLzw, kTiffDepths, 24).appendPage
        = [](const QByteArray& f, const QImage& i, int b, int, QByteArray* o) {
              return AppendTiffPage(f, i, b, TiffCompression::Lzw, 0, o);
          };
    saveOnly(fmt::kJpeg411, "JFIF 4:1:1", EncodeJpeg411, kJpegDepths, 24);
    saveOnly(fmt::kTiffJpeg411, "JTIF 4:1:1", EncodeTiffJpeg411, k24, 24);
    saveOnly(fmt::kJpeg422, "JFIF 4:2:2", EncodeJpeg422, kJpegDepths, 24);
    saveOnly(fmt::kTiffJpeg422, "JTIF 4:2:2", EncodeTiffJpeg422, k24, 24);
    saveOnly(fmt::kTiffCcitt, "CCITT", EncodeTiffCcitt, k1, 1).appendPage
        = [](const QByteArray& f, const QImage& i, int, int, QByteArray* o) {
              // The CCITT appenders always write 1-bit pages, whatever depth is asked for.
              return AppendTiffPage(f, i, 1, TiffCompression::CcittRle, 0, o);
          };
    saveOnly(fmt::kTiffG31d, "CCITT G3 1D", EncodeTiffG31d, k1, 1).appendPage
        = [](const QByteArray& f, const QImage& i, int, int, QByteArray* o) {
              return AppendTiffPage(f, i, 1, TiffCompression::G31d, 0, o);
          };
    saveOnly(fmt::kTiffG32d, "CCITT G3 2D", EncodeTiffG32d, k1, 1).appendPage
        = [](const QByteArray& f, const QImage& i, int, int, QByteArray* o) {
              return AppendTiffPage(f, i, 1, TiffCompression::G32d, 0, o);
          };
    saveOnly(fmt::kTiffG4, "CCITT G4", EncodeTiffG4, k1, 1).appendPage
        = [](const QByteArray& f, const QImage& i, int, int, QByteArray* o) {
              return AppendTiffPage(f, i, 1, TiffCompression::G4, 0, o);
          };
    // Written by the program this one replaces; no encoder here.
    add(Rec(fmt::kCmpSave, "")).saveName = "LEAD";
    add(Rec(fmt::kCmpSave1, "")).saveName = "LEAD 1 bit";
    add(Rec(fmt::kWinfaxG4, "WinFax, CCITT group 4 圧縮"));
    add(Rec(fmt::kIocaG32d, "IOCA, CCITT group 3 圧縮, 2 次元"));
    add(Rec(fmt::kIocaG4, "IOCA, CCITT group 4 圧縮"));
    // Name-only records: no decoder or encoder, so they serve only to name a code.
    add(Rec(30, "LEAD フォーマット"));
    add(Rec(fmt::kHtml, "ﾎｰﾑﾍﾟｰｼﾞｿｰｽ"));
    add(Rec(fmt::kLzh, "圧縮ﾌｧｲﾙ(lzh)"));
    return t;
}

const std::vector<FormatRecord>& Table()
{
    // Built once on first use; C++ makes the initialisation of a local static thread-safe.
    static const std::vector<FormatRecord> table = Build();
    return table;
}

} // namespace

std::span<const FormatRecord> FormatTable()
{
    // The span stays valid for the program's life because the vector is never changed after Build.
    return Table();
}

const FormatRecord* FindFormat(int code)
{
    // Returns the first record with the code, or nullptr for an unknown one.
    for (const FormatRecord& r : Table())
        if (r.code == code)
            return &r;
    return nullptr;
}

QList<int> WritableFormats()
{
    QList<int> out;
    for (const FormatRecord& r : Table())
        if (r.encode && !r.depths.empty())
            out << r.code;
    // Sorted by code, so the order differs from the table's probe order.
    std::sort(out.begin(), out.end());
    return out;
}

QString FormatDisplayName(int code)
{
    const FormatRecord* r = FindFormat(code);
    if (!r)
        return QString();
    // For example, kJpeg411 has an empty name and shows its save name "JFIF 4:1:1".
    return QString::fromUtf8(*r->name ? r->name : r->saveName);
}

} // namespace nubo
