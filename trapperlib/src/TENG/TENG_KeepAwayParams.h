#pragma once
// The record is defined with the trap information, which fills it.
#include "TPDF/TPDF_EngineRecords.h"
