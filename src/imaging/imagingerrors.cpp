/*
 * Turns imaging error codes into the Japanese texts shown to the user, and wraps a code with its
 * text into a full message. ImagingErrorText checks two shared ranges before its switch, so every
 * code inside them gets one common text. ImagingErrorMessage builds on it and keeps no state of
 * its own.
 */
#include "imaging/imagingerrors.h"

namespace nubo {

// Returns an empty QString for any code with no text, including 0 and the codes the switch skips,
// such as 20020 and 20066 to 20069; callers can tell those apart with isEmpty().
QString ImagingErrorText(int code)
{
    // Both bounds are inclusive, and the range tests run before the switch, so a code such as
    // 20045 gets the shared text without needing its own case.
    if (code >= 20030 && code <= 20062)
        return QStringLiteral("内部ｴﾗｰ");
    // 20074, 20075, 20076 and 20077 all share this one message.
    if (code >= 20074 && code <= 20077)
        return QStringLiteral("終端ｺｰﾄﾞが早すぎます。");
    switch (code) {
    case 20000:
        return QStringLiteral("処理に失敗しました。");
    case 20001:
        return QStringLiteral("ﾒﾓﾘが足りません。");
    case 20002:
        return QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟのﾊﾝﾄﾞﾙがありません。");
    case 20003:
        return QStringLiteral("ﾒﾓﾘが足りません。");
    case 20004:
        return QStringLiteral("ﾌｧｲﾙのﾎﾟｼﾞｼｮﾝ取得ｴﾗｰ。");
    case 20005:
        return QStringLiteral("ﾌｧｲﾙの書込みｴﾗｰ。");
    case 20006:
        return QStringLiteral("ﾌｧｲﾙを提供できません - 中止");
    case 20007:
        return QStringLiteral("ﾌｧｲﾙの読込みｴﾗｰ");
    case 20008:
        return QStringLiteral("無効なﾌｧｲﾙ名です。");
    case 20009:
        return QStringLiteral("無効なﾌｧｲﾙﾌｫｰﾏｯﾄです。");
    case 20010:
        return QStringLiteral("ﾌｧｲﾙが見つかりません。");
    case 20011:
        return QStringLiteral("無効な幅と高さです。");
    case 20012:
        return QStringLiteral("ｲﾒｰｼﾞﾌｫｰﾏｯﾄは認識されましたが、ｻﾌﾞﾀｲﾌﾟはｻﾎﾟｰﾄされていません。");
    case 20013:
        return QStringLiteral("無効なﾊﾟﾗﾒｰﾀです。");
    case 20014:
        return QStringLiteral("ﾌｧｲﾙを開くことができません。");
    case 20015:
        return QStringLiteral("認識できない圧縮ﾌｫｰﾏｯﾄです。");
    case 20016:
        return QStringLiteral("要求されたﾌｧｲﾙﾌｫｰﾏｯﾄは利用できません。");
    case 20017:
        return QStringLiteral("VGA ｶｰﾄﾞだけが 256色(8ﾋﾞｯﾄ)をｻﾎﾟｰﾄします。");
    case 20018:
        return QStringLiteral("ﾌﾟﾘﾝﾀｰ ｴﾗｰ");
    case 20019:
        return QStringLiteral("CRC ﾃﾞｰﾀﾁｪｯｸ ｴﾗｰ");
    case 20021:
        return QStringLiteral("無効な QFactor です。");
    case 20022:
        return QStringLiteral("TARGA がｲﾝｽﾄｰﾙされていません。");
    case 20023:
        return QStringLiteral("無効な圧縮ﾌｫｰﾏｯﾄです。");
    case 20024:
        return QStringLiteral("無効な X ｵﾘｼﾞﾝです。");
    case 20025:
        return QStringLiteral("無効な Y ｵﾘｼﾞﾝは無効です。");
    case 20026:
        return QStringLiteral("無効なﾋﾞﾃﾞｵﾓｰﾄﾞです。");
    case 20027:
        return QStringLiteral("無効な ﾋﾞｯﾄ数/ﾋﾟｸｾﾙ です。");
    case 20028:
        return QStringLiteral("無効なｳｨﾝﾄﾞｳｻｲｽﾞです。");
    case 20029:
        return QStringLiteral("[ESC]ｷｰが押されました。");
    // Two codes fall through to the same text.
    case 20063:
    case 20064:
        return QStringLiteral("固定ﾊﾟﾚｯﾄﾃﾞｰﾀが見つかりません。");
    case 20065:
        return QStringLiteral("ｽﾀﾝﾌﾟｲﾒｰｼﾞが見つかりません。");
    case 20070:
        return QStringLiteral("Group3 無効なｺｰﾄﾞです。");
    case 20071:
        return QStringLiteral("Group3 EOFｺｰﾄﾞです。");
    case 20072:
        return QStringLiteral("Group3 ｺｰﾄﾞの終端です。");
    case 20073:
        return QStringLiteral("ｽｷｬﾝﾗｲﾝのEOFが早すぎます。");
    case 20078:
        return QStringLiteral("誤ったﾊﾞｰｼﾞｮﾝ番号です。");
    case 20079:
        return QStringLiteral("Twain - ｿｰｽﾏﾈｰｼﾞｬが見つかりません。");
    case 20080:
        return QStringLiteral("Twain - 原因不明で失敗しました。");
    case 20081:
        return QStringLiteral("Twain - ｵﾍﾟﾚｰｼｮﾝ実行にﾒﾓﾘが足りません。");
    case 20082:
        return QStringLiteral("Twain - ﾃﾞｰﾀｿｰｽがありません。");
    case 20083:
        return QStringLiteral("Twain - DS はｱﾌﾟﾘｹｰｼｮﾝ接続再数に達しました。");
    case 20084:
        return QStringLiteral("Twain - DS 又は DSM にｴﾗｰ, ｱﾌﾟﾘｹｰｼｮﾝ継続不能。");
    case 20085:
        return QStringLiteral("Twain - 機能が見つかりません。");
    case 20086:
        return QStringLiteral("Twain - MSG DG DAT の連結を認識できません。");
    case 20087:
        return QStringLiteral("Twain - ﾃﾞｰﾀﾊﾟﾗﾒｰﾀが範囲外です。");
    case 20088:
        return QStringLiteral("Twain - DG DAT MSG が順不同です。");
    case 20089:
        return QStringLiteral("Twain - DSM_Entry 内に ｱﾌﾟﾘｹｰｼｮﾝ/ｿｰｽの配置先が見つからない。");
    case 20090:
        return QStringLiteral("Twain - ｵﾍﾟﾚｰｼｮﾝがｷｬﾝｾﾙされました。");
    // Negative codes and anything above 20090 also land here.
    default:
        return QString();
    }
}

QString ImagingErrorMessage(int code)
{
    // The text part may be empty: for an unknown code 12345 the result is "エラー '12345, '", with
    // the comma and space still in place.
    return QStringLiteral("エラー '") + QString::number(code) + QStringLiteral(", ") + ImagingErrorText(code)
        + QStringLiteral("'");
}

} // namespace nubo
