#include "COSF/iCOSF_PDFL_StreamData.h"

#include "COSF/iCOSF_PDFL_StreamImpl.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/iGLOB_StreamDataCore.h"

namespace {

iGLOB_StreamDataCore* MakeCore(const GLOB_Object& filter, const GLOB_Object& decodeParms) {
    auto* core = GLIB_NEW iGLOB_StreamDataCore;
    try {
        if (!filter.IsNullHandle() && filter.GetType() != GLOB_TypeNull) core->m_filter = filter.CopyToScratchDoc();
        if (!decodeParms.IsNullHandle() && decodeParms.GetType() != GLOB_TypeNull)
            core->m_decodeParms = decodeParms.CopyToScratchDoc();
    } catch (...) {
        delete core;
        throw;
    }
    return core;
}

}  // namespace

iCOSF_PDFL_StreamData::iCOSF_PDFL_StreamData(CosObj stream, const GLOB_Object& filter, const GLOB_Object& decodeParms,
                                             const GLIB_MessageDispatcher* dispatcher)
    : GLOB_StreamData(MakeCore(filter, decodeParms), GLIB_NEW iCOSF_PDFL_StreamImpl(stream)) {
    if (dispatcher) SetStorageDispatcher(dispatcher);
}

iCOSF_PDFL_StreamData::~iCOSF_PDFL_StreamData() = default;
