// Reads fuzz input as a trap-parameter file through the trap module's
// reader, both as a parameter set ("VORN_Preferences") and as trapping
// details ("VORN_TrappingDetails"); the file is written where the host opens
// it and read as the trap module reads a user's file. A set that is read is
// checked, dumped and turned into the trap engine's records (every getter,
// zone details per colorant, keep-away, black treatment); details that are
// read are checked and, when they pass, turned into the engine's ink set-up, and give the
// colorants for the set's records. Every run ends with answers, false or an
// error exception, never a crash, a hang or a fatal trace.
//
// Seeds: fuzz/seeds/trap_params_fuzz/ (written by
// fuzz/seeds/make_plugin_seeds.py).
#include <cstdint>
#include <sstream>
#include <string>

#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_EngineSettings.h"
#include "TPDF/TPDF_TrapParamsFile.h"
#include "FUZZ_HostDoc.h"

namespace trap_params_fuzz {

constexpr int kMaxColorants = 16;

// False when the details do not pass their check; the reads follow only
// for details that do, as callers check a user's details before use.
bool ReadDetails(const TPDF_ColorantDetails& details) {
    std::string message;
    bool valid = false;
    FUZZ_Ask([&] { valid = TPDF_ColorantDetails::Validate(details.GetObject(), message); });
    if (!valid) return false;
    FUZZ_Ask([&] {
        int n = 0;
        for (const std::string& name : details.GetColorantNames()) {
            if (++n > kMaxColorants) break;
            FUZZ_Ask([&] {
                TPDF_DeviceColorant c = details.GetColorant(name);
                c.GetName();
                c.GetNeutralDensity();
            });
        }
    });
    FUZZ_Ask([&] {
        TENG_InkSetup inks;
        TPDF_FillEngineInkSetup(details, 0, 10.0, inks);
        std::ostringstream os;
        TPDF_WriteEngineInkSetup(os, inks);
    });
    return true;
}

void ReadParameters(const TPDF_TrappingParameters& set, const TPDF_ColorantDetails& details) {
    std::string message;
    bool valid = false;
    FUZZ_Ask([&] { valid = TPDF_TrappingParameters::Validate(set.GetObject(), message); });
    if (!valid) return;
    FUZZ_Ask([&] {
        std::ostringstream os;
        set.Dump(os);
    });
    FUZZ_Ask([&] {
        TENG_TrapParams record;
        TPDF_FillEngineTrapParams(details, set, record);
        std::ostringstream os;
        TPDF_WriteEngineTrapParams(os, record);
        TPDF_ConvertEngineTrapRecord(details, record, record);
    });
    FUZZ_Ask([&] {
        TENG_KeepAwayParams record;
        TPDF_FillKeepAwayParams(set, record);
        std::ostringstream os;
        TPDF_WriteKeepAwayParams(os, record);
    });
    FUZZ_Ask([&] {
        TPDF_TrappingParameters::ZoneDetailList list;
        set.GetColorantZoneDetails(list);
    });
    FUZZ_Ask([&] {
        int n = 0;
        for (const std::string& name : details.GetColorantNames()) {
            if (++n > kMaxColorants) break;
            FUZZ_Ask([&] { set.GetColorantZoneDetail(name); });
            FUZZ_Ask([&] { set.IsTreatedAsBlack(name, details); });
        }
    });
}

int Run(const uint8_t* data, size_t size) {
    FUZZ_HostDoc& host = FUZZ_HostDoc::Get();
    if (!host.Write(data, size)) return 0;
    const GFIL_FileSpec file = GFIL_CreateFileSpec(host.Path());
    TPDF_ColorantDetails details;
    FUZZ_Ask([&] {
        GLOB_Object read;
        std::string error;
        if (!TPDF_ReadTrapDetailsFile(file, read, &error)) return;
        if (!ReadDetails(TPDF_ColorantDetails(read))) return;
        details = TPDF_ColorantDetails(read);
    });
    FUZZ_Ask([&] {
        TPDF_TrappingParameters set;
        std::string error;
        if (TPDF_ReadTrapParamsFile(file, set, &error)) ReadParameters(set, details);
    });
    return 0;
}

}  // namespace trap_params_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return trap_params_fuzz::Run(data, size); }
