#pragma once
// Device-independent paths of the host and paths of the platform, and the
// names of documents and windows.
//
// On this system the host's device-independent paths are POSIX paths and
// the platform's paths are the same paths: the conversion leaves them as
// they are (no drive letters, no server names).
#include <string>

#include "UI/UI_Types.h"

std::string XCHG_DIPathToPlatformPath(const std::string& diPath);
std::string XCHG_GetDocDIPath(AVDoc doc);
std::string XCHG_GetDocPath(AVDoc doc);
std::string XCHG_GetDocFileName(AVDoc doc);
std::string XCHG_GetWindowTitle(AVWindow window);
