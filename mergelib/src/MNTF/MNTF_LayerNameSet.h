#pragma once
// The merge choices handed from the plug-in to the merge: the two input
// files, the display name of each of the twelve layer kinds, where the
// objects unique to the first input go, and the comparison tolerances.
#include <array>
#include <cstdint>
#include <string>

#include "GFIL/GFIL_FileSpec.h"
#include "MERG/MERG_ComparatorSettings.h"

constexpr int MNTF_kLayerKinds = 12;

class MNTF_LayerNameSet {
public:
    MNTF_LayerNameSet() = default;

    GFIL_FileSpec GetInputFileSpec(int input) const { return input == 2 ? input2 : input1; }
    void SetInputFileSpec(int input, const GFIL_FileSpec& spec) { (input == 2 ? input2 : input1) = spec; }
    // The display name of a layer kind 0 to 11 (empty for any other kind).
    const std::string& GetName(int kind) const;
    void SetName(int kind, const std::string& name);
    void SetKeepUniqueA(std::int32_t keep) { keepUniqueA = keep; }
    void SetIgnoreOverprint(bool ignore) { settings.SetIgnoreOverprint(ignore); }
    void SetPositionTolerance(double tolerance) { settings.SetPositionTolerance(tolerance); }
    void SetColorTolerance(double tolerance) { settings.SetColorTolerance(tolerance); }

    GFIL_FileSpec input1;
    GFIL_FileSpec input2;
    std::array<std::string, MNTF_kLayerKinds> names;
    std::int32_t keepUniqueA = 0;
    MERG_ComparatorSettings settings;
};
