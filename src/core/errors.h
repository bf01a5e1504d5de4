#pragma once
#include <QString>

namespace nubo {

// Run-time error numbers the program compares and shows; errno values map onto them.
enum VbError : int {
    ErrNone = 0,
    ErrFileNotFound = 53,
    ErrDeviceIO = 57,
    ErrFileExists = 58,
    ErrDiskFull = 61,
    ErrDeviceUnavailable = 68,
    ErrPermissionDenied = 70,
    ErrDiskNotReady = 71,
    ErrPathFileAccess = 75,
    ErrPathNotFound = 76,
    ErrCancelled = 32755,
};

// The one table from errno to the program's error numbers.
int ErrorFromErrno(int err);

// The description shown for an error number (as a message box would word it).
QString ErrorDescription(int number);

} // namespace nubo
