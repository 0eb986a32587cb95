#pragma once
// New files with the permissions wanted, made without touching the
// process's file mode mask (umask): changing the mask for a moment gives
// the wrong mode to whatever another thread creates meanwhile.
#include <sys/types.h>

#include <string>

class HOST_NewFile {
public:
    // Creates a file that did not exist, for writing, from a path that ends
    // in "XXXXXX" (replaced by letters and digits until the name is new, as
    // mkstemp does) with the permission bits mode, less the mask as the
    // system applies it to every new file. The descriptor (close-on-exec), or
    // -1 with errno set.
    static int CreateUnique(std::string& path, mode_t mode);
    // The permission bits a file gets that is created with 0666 (read and
    // write for everyone, less the mask), read without changing the mask;
    // 0600 when the mask cannot be read.
    static mode_t DefaultMode();
};
