#include "imaging/formatnames.h"

namespace nubo {

QString FormatName(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("ZSoft PCX");
    case 2:
        return QStringLiteral("CompuServe GIF");
    case 3:
        return QStringLiteral("TIFF (TIFF, TIFLZW, CCITT)");
    case 4:
        return QStringLiteral("TARGA");
    case 5:
        return QStringLiteral("LEAD 圧縮フォーマット");
    case 6:
        return QStringLiteral("Windows BMP");
    case 10:
        return QStringLiteral("JPEG 互換フォーマット");
    case 11:
        return QStringLiteral("TIFF (JPEG圧縮)");
    case 14:
        return QStringLiteral("OS/2 BMP version 1.x");
    case 15:
        return QStringLiteral("Windows メタファイル");
    case 16:
        return QStringLiteral("Encapsulated PostScript");
    case 30:
        return QStringLiteral("LEAD フォーマット");
    case 50:
        return QStringLiteral("CALS Raster");
    case 51:
        return QStringLiteral("MacPaint");
    case 52:
        return QStringLiteral("GEM Image");
    case 53:
        return QStringLiteral("Microsoft Paint");
    case 54:
        return QStringLiteral("WordPerfect");
    case 55:
        return QStringLiteral("Sun Raster");
    case 56:
        return QStringLiteral("Macintosh Pict");
    case 57:
        return QStringLiteral("Kodak PhotoCD");
    case 63:
        return QStringLiteral("Encapsulated PostScript (embedded TIFF file)");
    case 66:
        return QStringLiteral("Raw FAX, CCITT group 3 圧縮, 1 次元");
    case 67:
        return QStringLiteral("Raw FAX, CCITT group 3 圧縮, 2 次元");
    case 68:
        return QStringLiteral("Raw FAX, CCITT group 4 圧縮");
    case 69:
        return QStringLiteral("WinFax, CCITT group 3 圧縮, 1 次元");
    case 70:
        return QStringLiteral("WinFax, CCITT group 4 圧縮");
    case 71:
        return QStringLiteral("IOCA, CCITT group 3 圧縮, 1 次元");
    case 72:
        return QStringLiteral("IOCA, CCITT group 3 圧縮, 2 次元");
    case 73:
        return QStringLiteral("IOCA, CCITT group 4 圧縮");
    case 74:
        return QStringLiteral("OS/2 BMP version 2.x");
    case 75:
        return QStringLiteral("Portable Network Graphics");
    case 76:
        return QStringLiteral("Adobe Photoshop 3.0");
    case 80:
        return QStringLiteral("Windows アイコン");
    case 81:
        return QStringLiteral("MAG FILE");
    case 82:
        return QStringLiteral("ﾎｰﾑﾍﾟｰｼﾞｿｰｽ");
    case 90:
        return QStringLiteral("圧縮ﾌｧｲﾙ(lzh)");
    default:
        return QString();
    }
}

QString ColourName(int bits)
{
    switch (bits) {
    case 1:
        return QStringLiteral("ﾓﾉｸﾛ");
    case 4:
        return QStringLiteral("16");
    case 8:
        return QStringLiteral("256");
    case 16:
        return QStringLiteral("64K");
    case 24:
        return QStringLiteral("16M");
    default:
        return QString();
    }
}

} // namespace nubo
