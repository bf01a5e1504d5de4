#pragma once
#include <QString>

namespace nubo {

// Error codes of the imaging layer (20000 and up); 0 is success.
namespace imgerr {
inline constexpr int kFailed = 20000;
inline constexpr int kNoMemory = 20001; // larger than the memory a picture may take
inline constexpr int kNoBitmap = 20002; // the surface holds no picture
inline constexpr int kWrite = 20005;
inline constexpr int kRead = 20007; // damaged or truncated data
inline constexpr int kBadName = 20008;
inline constexpr int kBadFormat = 20009; // content not recognised
inline constexpr int kNotFound = 20010;
inline constexpr int kBadSize = 20011;
inline constexpr int kSubType = 20012; // format known, variant not supported
inline constexpr int kBadParameter = 20013;
inline constexpr int kCannotOpen = 20014;
inline constexpr int kCompression = 20015;
inline constexpr int kUnavailable = 20016; // the format cannot be read or written here
inline constexpr int kBadQFactor = 20021;
inline constexpr int kBadBits = 20027;
inline constexpr int kNoStamp = 20065;
} // namespace imgerr

// The message for an imaging error code, or an empty text for a code without one.
QString ImagingErrorText(int code);
// "エラー '" + code + ", " + text + "'".
QString ImagingErrorMessage(int code);

} // namespace nubo
