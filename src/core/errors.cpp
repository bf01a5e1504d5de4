/*
 * Translates errno values into the program's error numbers and gives each number the Japanese text
 * a message box shows. Numbers from ErrorFromErrno are meant to be passed on to ErrorDescription.
 */
#include "core/errors.h"

#include <cerrno>

namespace nubo {

// Several errno values collapse onto one number: every path lookup failure (missing entry, a
// component that is not a folder, too long a name, a symlink loop) reads as path not found, and
// any errno not listed falls to ErrPathFileAccess.
int ErrorFromErrno(int err)
{
    switch (err) {
    case 0: return ErrNone;
    case ENOENT: return ErrPathNotFound;
    case ENOTDIR: return ErrPathNotFound;
    case ENAMETOOLONG: return ErrPathNotFound;
    case ELOOP: return ErrPathNotFound;
    case EIO: return ErrDeviceIO;
    case EEXIST: return ErrFileExists;
    case ENOTEMPTY: return ErrPathFileAccess;
    case ENOSPC: return ErrDiskFull;
    case EDQUOT: return ErrDiskFull;
    case EFBIG: return ErrDiskFull;
    case ENODEV: return ErrDeviceUnavailable;
    case ENXIO: return ErrDeviceUnavailable;
    case ENOMEDIUM: return ErrDiskNotReady;
    case EACCES: return ErrPermissionDenied;
    case EPERM: return ErrPermissionDenied;
    case EROFS: return ErrPermissionDenied;
    case ETXTBSY: return ErrPermissionDenied;
    case EBUSY: return ErrPathFileAccess;
    case EXDEV: return ErrPathFileAccess;
    case EISDIR: return ErrPathFileAccess;
    default: return ErrPathFileAccess;
    }
}

// ErrFileNotFound still has a text although ErrorFromErrno never produces it, since ENOENT maps to
// path not found. Numbers without a case, ErrNone included, get the generic application-defined
// error text.
QString ErrorDescription(int number)
{
    switch (number) {
    case ErrFileNotFound: return QStringLiteral("ファイルが見つかりません");
    case ErrDeviceIO: return QStringLiteral("デバイス I/O エラーです");
    case ErrFileExists: return QStringLiteral("既に同名のファイルが存在しています");
    case ErrDiskFull: return QStringLiteral("ディスクの空き容量が不足しています");
    case ErrDeviceUnavailable: return QStringLiteral("デバイスが準備されていません");
    case ErrPermissionDenied: return QStringLiteral("書き込みできません");
    case ErrDiskNotReady: return QStringLiteral("ディスクが準備されていません");
    case ErrPathFileAccess: return QStringLiteral("パス名が無効です");
    case ErrPathNotFound: return QStringLiteral("パスが見つかりません");
    case ErrCancelled: return QStringLiteral("キャンセルが選択されました");
    default: return QStringLiteral("アプリケーション定義またはオブジェクト定義のエラーです");
    }
}

} // namespace nubo
