#pragma once
// The plug-in's product version and tests of the host's version.
#include <string>

// The "ProductVersion" of the file's first translation; false when the file
// has no version resource, no translation or no (or an empty) text.
bool XCHG_GetFileProductVersion(const std::string& path, std::string& result);
// The product version of the plug-in module, or "(unknown)".
std::string XCHG_GetPluginVersionText();
bool XCHG_IsAcrobat7OrLater();
bool XCHG_IsAcrobat6OrLater();
