/*
 * Reads a Cos stream's body through an iCOSF_PDFL_StmRdStCore that OpenRead() makes. OpenRead()
 * chooses the host mode and stores it in the state, along with the filters when the decoding is
 * left to the object layer. Read() then fills from the host stream, Rewind() opens a fresh host
 * stream in the stored mode, and CloseRead() resets the state. Reading only moves forward, so
 * going back means starting again.
 */
#include "COSF/iCOSF_PDFL_StreamImpl.h"

#include <memory>

#include "COSF/iCOSF_PDFL_StmRdStCore.h"
#include "FILT/FILT_Filter.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Filter.h"
#include "PDFL/PDFL_CosCalls7.h"

iCOSF_PDFL_StreamImpl::~iCOSF_PDFL_StreamImpl() = default;

bool iCOSF_PDFL_StreamImpl::IsSameData(const iGLOB_StreamData_Impl& other) const {
    auto* o = dynamic_cast<const iCOSF_PDFL_StreamImpl*>(&other);
    return o && PDFL_CosObjEqual(m_stream, o->m_stream) != 0;
}

// A GLIB_Exception from the host becomes offset 0, so a caller cannot tell it from a real position
// 0.
std::int64_t iCOSF_PDFL_StreamImpl::GetRawOffset() const {
    try {
        return PDFL_CosStreamPos(m_stream);
    } catch (const GLIB_Exception&) {
        return 0;
    }
}

std::int64_t iCOSF_PDFL_StreamImpl::GetRawLength() const { return PDFL_CosStreamLength(m_stream); }

namespace {

bool IsNullValue(const GLOB_Object& o) { return o.IsNullHandle() || o.GetType() == GLOB_TypeNull; }

}  // namespace

iGLOB_StreamReadStateCore* iCOSF_PDFL_StreamImpl::OpenRead(int mode, const GLOB_Object& filter,
                                                           const GLOB_Object& decodeParms) {
    auto state = std::make_unique<iCOSF_PDFL_StmRdStCore>();
    ASInt32 hostMode = CosStreamUnfiltered;
    state->m_decodeMode = mode == 0;
    if (mode == 0) {
        if (!IsNullValue(filter)) {
            // A trial build of the decoder chain tells whether the object
            // layer knows every filter.
            bool known = true;
            try {
                std::unique_ptr<FILT_Filter> chain(GLOB_Filter::BuildChain(filter, decodeParms, 1));
            } catch (const GLIB_Exception& e) {
                // Only code 1151006 counts as an unknown filter; any other failure of the trial
                // build goes on to the caller.
                if (e.GetCode() != 1151006) throw;
                known = false;
            }
            if (known) {
                state->m_filter = filter;
                state->m_decodeParms = decodeParms;
            } else {
                // The host now decodes, so the state gets no filter; with both, the data would be
                // decoded twice.
                hostMode = CosStreamDecoded;
            }
        }
    } else if (mode == 2) {
        hostMode = CosStreamRaw;
    }
    if (IsNullValue(filter)) SetDecodedLength(PDFL_CosStreamLength(m_stream));
    state->SetStream(PDFL_CosStreamOpenStm(m_stream, hostMode), hostMode);
    // The caller takes over the state; until here the unique_ptr frees it if opening the host
    // stream throws.
    return state.release();
}

void iCOSF_PDFL_StreamImpl::Rewind(iGLOB_StreamReadStateCore& base) {
    auto& state = static_cast<iCOSF_PDFL_StmRdStCore&>(base);
    state.Reset();
    // The mode is read after Reset(), which must therefore leave it unchanged.
    state.SetStream(PDFL_CosStreamOpenStm(m_stream, state.GetMode()), state.GetMode());
}

void iCOSF_PDFL_StreamImpl::Read(iGLOB_StreamReadStateCore& base) { static_cast<iCOSF_PDFL_StmRdStCore&>(base).Fill(); }

void iCOSF_PDFL_StreamImpl::Seek(iGLOB_StreamReadStateCore&, std::int64_t) {
    GLIB_FATAL("Logic error; iCOSF_PDFL_StreamImpl::SeekRaw() isn't supported.");
}

void iCOSF_PDFL_StreamImpl::CloseRead(iGLOB_StreamReadStateCore& base) {
    static_cast<iCOSF_PDFL_StmRdStCore&>(base).Reset();
}
