#pragma once
// Internal helpers of the GFIL module: wide message assembly and errno
// classification onto the module's codes.
#include <cerrno>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OsText.h"
#include "GLIB/GLIB_WOStringStream.h"

#define iGFIL_THROW(code, msgexpr)                                               \
    do {                                                                         \
        GLIB_WOStringStream igfil_os_;                                           \
        igfil_os_ << msgexpr;                                                    \
        throw GFIL_Exception((code), igfil_os_.str().c_str(), __FILE__, __LINE__); \
    } while (0)

enum : int {
    GFIL_ErrBadPath = 1158001,
    GFIL_ErrNotFound = 1158002,
    GFIL_ErrBusy = 1158003,
    GFIL_ErrDiskFull = 1158004,
    GFIL_ErrExists = 1158005,
    GFIL_ErrCreateFolder = 1158006,
    GFIL_ErrOther = 1158007,
};

// File or path not found (the missing file, or a path through something that
// is not a folder).
inline bool iGFIL_IsNotFound(int e) { return e == ENOENT || e == ENOTDIR; }

// Access refused, file busy or locked (a folder opened as a file included).
inline bool iGFIL_IsBusy(int e) {
    return e == EACCES || e == EPERM || e == EBUSY || e == ETXTBSY || e == EISDIR || e == EWOULDBLOCK ||
           e == EAGAIN || e == EROFS;
}

inline bool iGFIL_IsDiskFull(int e) { return e == ENOSPC || e == EDQUOT || e == EFBIG; }
