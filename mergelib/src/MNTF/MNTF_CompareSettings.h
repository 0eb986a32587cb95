#pragma once
// What the compare layers read of the compare settings: the four layer names
// (unique to input 1, unique to input 2, common, outlines) and whether the
// outline layer is listed.
#include <array>
#include <string>

struct MNTF_CompareSettings {
    std::array<std::string, 4> layerNames;
    bool useOutlineLayer = false;
};
