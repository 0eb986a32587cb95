#pragma once
// The font and CMap folders of the installed product, found through the
// registry key of its installation paths.
#include <string>
#include <vector>

#include "GFIL/GFIL_FileSpec.h"

using FONT_FolderList = std::vector<GFIL_FileSpec>;

// The installation folders, newest version first.
FONT_FolderList FONT_GetAcrobatInstallFolders();
// For each installation folder, Resource/Font (Resource/CMap) beside it.
FONT_FolderList FONT_GetAcrobatFontFolders();
FONT_FolderList FONT_GetAcrobatCMapFolders();
// The same of installation folders already found: Resource/<kind> beside
// each ("Font" or "CMap").
FONT_FolderList FONT_GetAcrobatResourceFolders(const FONT_FolderList& installs, const char* kind);
// "AdobeFnt.lst".
std::string FONT_AdobeFontListFileName();
// Orders version names newest first: numbers compare as numbers, so 10.0
// comes before 9.0.
void FONT_SortVersionsNewestFirst(std::vector<std::string>& versions);
