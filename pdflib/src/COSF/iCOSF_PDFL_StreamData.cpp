#include "COSF/iCOSF_PDFL_StreamData.h"

#include "COSF/iCOSF_PDFL_StreamImpl.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/iGLOB_StreamDataCore.h"

#include <algorithm>
#include <vector>

namespace {

// Copying the parameters copies any stream they hold (a JBIG2 globals
// stream), which makes that stream's data and copies its parameters in turn.
// In a damaged file the parameters may lead back to a stream whose data is
// being made, or into a long chain of such copies; both end in an error
// instead of recursing without end.
constexpr std::size_t kMaxParameterNesting = 8;
thread_local std::vector<CosObj> t_streamsInProgress;

struct ParameterNesting {
    explicit ParameterNesting(CosObj stream) {
        if (t_streamsInProgress.size() >= kMaxParameterNesting ||
            std::find(t_streamsInProgress.begin(), t_streamsInProgress.end(), stream) != t_streamsInProgress.end())
            GLIB_THROW(GLIB_Exception, 1127007,
                       "The stream's Filter or DecodeParms lead back to a stream; the file is damaged");
        t_streamsInProgress.push_back(stream);
    }
    ~ParameterNesting() { t_streamsInProgress.pop_back(); }
    ParameterNesting(const ParameterNesting&) = delete;
    ParameterNesting& operator=(const ParameterNesting&) = delete;
};

iGLOB_StreamDataCore* MakeCore(CosObj stream, const GLOB_Object& filter, const GLOB_Object& decodeParms) {
    ParameterNesting nesting(stream);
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

// The core first (copying the parameters may fail), then the storage, so
// that a failure leaves nothing behind.
struct iCOSF_PDFL_StreamData::Parts {
    Parts(CosObj stream, const GLOB_Object& filter, const GLOB_Object& decodeParms)
        : core(MakeCore(stream, filter, decodeParms)) {
        try {
            storage = GLIB_NEW iCOSF_PDFL_StreamImpl(stream);
        } catch (...) {
            delete core;
            throw;
        }
    }
    iGLOB_StreamDataCore* core;
    iCOSF_PDFL_StreamImpl* storage = nullptr;
};

iCOSF_PDFL_StreamData::iCOSF_PDFL_StreamData(CosObj stream, const GLOB_Object& filter, const GLOB_Object& decodeParms,
                                             const GLIB_MessageDispatcher* dispatcher)
    : iCOSF_PDFL_StreamData(Parts(stream, filter, decodeParms), dispatcher) {}

iCOSF_PDFL_StreamData::iCOSF_PDFL_StreamData(const Parts& parts, const GLIB_MessageDispatcher* dispatcher)
    : GLOB_StreamData(parts.core, parts.storage) {
    if (dispatcher) SetStorageDispatcher(dispatcher);
}

iCOSF_PDFL_StreamData::~iCOSF_PDFL_StreamData() = default;
