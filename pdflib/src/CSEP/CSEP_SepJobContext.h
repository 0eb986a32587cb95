#pragma once
// What one run of colour separation shares: the document the separated
// objects are made in, the inks in output order, the switches of the
// separators, the temporary files of the run, its progress monitor and the
// warnings about objects it could not separate.
#include <cstdint>
#include <string>
#include <vector>

#include "CPDF/CPDF_Doc.h"
#include "GFIL/GFIL_FileSpec.h"
#include "GLOB/GLOB_DocProgressMonitor.h"

class CSEP_SepJobContext {
public:
    CSEP_SepJobContext() : monitor(nullptr, 0.5, 0.0, 1.0) {}
    CSEP_SepJobContext(const CSEP_SepJobContext&) = delete;
    CSEP_SepJobContext& operator=(const CSEP_SepJobContext&) = delete;

    std::vector<std::string> inks;
    CPDF_Doc document;
    std::vector<GFIL_FileSpec> temporaryFiles;
    int32_t useTempFiles = 0;
    int32_t dropMarkedContent = 0;
    int32_t useViewAlternates = 0;
    GLOB_DocProgressMonitor monitor;
    int32_t streamEncoding = 0;
    uint32_t bufferSize = 4096;
    std::vector<std::string> warnings;
};
