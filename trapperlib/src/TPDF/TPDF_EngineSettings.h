#pragma once
// The bridge from a page's trapping information to the trap engine's plain
// parameter records, and the plain-text reports of those records.
#include <ostream>
#include <string>
#include <vector>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "TPDF/TPDF_EngineRecords.h"

class TPDF_ColorantDetails;
class TPDF_TrappingParameters;

// Every field from the parameters (missing keys give their defaults) and the
// colorant details. The black width, and a small-font trap width ratio that
// is not 0, are limited to [0.03 / min(TW, TWY), 15 / max(TW, TWY)];
// keep-away is always off.
void TPDF_FillEngineTrapParams(const TPDF_ColorantDetails& details, const TPDF_TrappingParameters& parameters,
                               TENG_TrapParams& record);
// The record made to fit the details: every field of the record, with the
// colorant names of the details and, per name, the record's settings of that
// colorant (the settings of a parameter set without keys when the record
// does not name it); keep-away off and the width factors limited as
// TPDF_FillEngineTrapParams limits them. The record and out may be one
// object.
void TPDF_ConvertEngineTrapRecord(const TPDF_ColorantDetails& details, const TENG_TrapParams& record,
                                  TENG_TrapParams& out);
// The inks of the details in name order, each with its recipe, its density
// factor 1 - 10^(-0.6 ND), its colorant type and its trapping order.
void TPDF_FillEngineInkSetup(const TPDF_ColorantDetails& details, int bitmapTrapping, double bitmapTimeout,
                             TENG_InkSetup& record);
// Copies the values; the ink entries' densityFactor holds neutral densities
// on the way in and density factors on the way out.
void TPDF_FillEngineInkSetupFromArrays(int bitmapTrapping, double bitmapTimeout, const std::vector<std::string>& names,
                                       const std::vector<CPDF_ColorSpace>& spaces,
                                       const std::vector<CPDF_Color>& colors, const std::vector<TENG_InkEntry>& inks,
                                       double imageResolution, TENG_InkSetup& record);
void TPDF_FillKeepAwayParams(const TPDF_TrappingParameters& parameters, TENG_KeepAwayParams& record);
// Whether two records treat black alike (reals compared exactly).
bool TPDF_SameBlackSettings(const TENG_TrapParams& a, const TENG_TrapParams& b);

std::ostream& TPDF_WriteEngineTrapParams(std::ostream& os, const TENG_TrapParams& record);
std::ostream& TPDF_WriteEngineInkSetup(std::ostream& os, const TENG_InkSetup& record);
std::ostream& TPDF_WriteKeepAwayParams(std::ostream& os, const TENG_KeepAwayParams& record);
