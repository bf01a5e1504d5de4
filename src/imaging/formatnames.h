#pragma once
#include <QString>

namespace nubo {

// Format codes shared by the file information, loading and saving.
namespace fmt {
inline constexpr int kPcx = 1;
inline constexpr int kGif = 2;
inline constexpr int kTiff = 3;
inline constexpr int kTga = 4;
inline constexpr int kCmp = 5;
inline constexpr int kBmp = 6;
inline constexpr int kJpeg = 10;
inline constexpr int kTiffJpeg = 11;
inline constexpr int kOs2Bmp = 14;
inline constexpr int kWmf = 15;
inline constexpr int kEps = 16;
inline constexpr int kTiffLzw = 17;
inline constexpr int kCmpSave = 20;
inline constexpr int kJpeg411 = 21;
inline constexpr int kTiffJpeg411 = 22;
inline constexpr int kJpeg422 = 23;
inline constexpr int kTiffJpeg422 = 24;
inline constexpr int kTiffCcitt = 25;
inline constexpr int kCmpSave1 = 26;
inline constexpr int kTiffG31d = 27;
inline constexpr int kTiffG32d = 28;
inline constexpr int kTiffG4 = 29;
inline constexpr int kCals = 50;
inline constexpr int kMacPaint = 51;
inline constexpr int kGemImg = 52;
inline constexpr int kMsp = 53;
inline constexpr int kWpg = 54;
inline constexpr int kSun = 55;
inline constexpr int kPict = 56;
inline constexpr int kPhotoCd = 57;
inline constexpr int kEpsTiff = 63;
inline constexpr int kFaxG31d = 66;
inline constexpr int kFaxG32d = 67;
inline constexpr int kFaxG4 = 68;
inline constexpr int kWinfaxG31d = 69;
inline constexpr int kWinfaxG4 = 70;
inline constexpr int kIocaG31d = 71;
inline constexpr int kIocaG32d = 72;
inline constexpr int kIocaG4 = 73;
inline constexpr int kOs2Bmp2 = 74;
inline constexpr int kPng = 75;
inline constexpr int kPsd = 76;
inline constexpr int kIcon = 80;
inline constexpr int kMag = 81;
inline constexpr int kHtml = 82;
inline constexpr int kLzh = 90;
} // namespace fmt

// The name the file information shows for a format code (from the format table); empty for a
// code without one. FormatDisplayName (formattable.h) also names the codes that are only written.
QString FormatName(int code);
// The colour count of a depth: 1 "ﾓﾉｸﾛ", 4 "16", 8 "256", 16 "64K", 24 "16M"; empty otherwise.
QString ColourName(int bits);

} // namespace nubo
