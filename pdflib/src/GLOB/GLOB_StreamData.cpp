#include "GLOB/GLOB_StreamData.h"

#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

struct GLOB_StreamData::Core {
    bool writing = false;
    std::string raw;
    GLOB_Object filter;
    GLOB_Object decodeParms;
};

GLOB_StreamData::GLOB_StreamData() : m_core(std::make_shared<Core>()) { m_core->writing = true; }

bool GLOB_StreamData::IsWriting() const { return m_core->writing; }

void GLOB_StreamData::Write(FILT_FilterBuffer& buffer) {
    unsigned n = buffer.DataAvailable();
    Write(buffer.GetReadPosition(), static_cast<int>(n));
    buffer.Consume(n);
}

void GLOB_StreamData::Write(const void* bytes, int count) {
    if (!m_core->writing) GLIB_FATAL("GLOB_StreamData: writing of the stream has been finished");
    if (count > 0) m_core->raw.append(static_cast<const char*>(bytes), static_cast<size_t>(count));
}

void GLOB_StreamData::FinishWriting() { m_core->writing = false; }

GLOB_StreamData::GLOB_StreamData(const std::string& raw, const GLOB_Object& filter,
                                 const GLOB_Object& decodeParms)
    : m_core(std::make_shared<Core>()) {
    m_core->raw = raw;
    if (!filter.IsNullHandle() && filter.GetType() != GLOB_TypeNull) m_core->filter = filter.CopyToScratchDoc();
    if (!decodeParms.IsNullHandle() && decodeParms.GetType() != GLOB_TypeNull)
        m_core->decodeParms = decodeParms.CopyToScratchDoc();
}

GLOB_StreamData::~GLOB_StreamData() = default;

GLOB_Object GLOB_StreamData::GetFilter() const { return m_core->filter; }
GLOB_Object GLOB_StreamData::GetDecodeParms() const { return m_core->decodeParms; }
int GLOB_StreamData::GetRawLength() const { return static_cast<int>(m_core->raw.size()); }
bool GLOB_StreamData::IsDecodedLengthKnown() const { return m_core->filter.IsNullHandle(); }
int GLOB_StreamData::GetDecodedLength() const { return static_cast<int>(m_core->raw.size()); }
std::string GLOB_StreamData::ReadRaw() const { return m_core->raw; }

std::string GLOB_StreamData::ReadDecoded() const {
    if (!m_core->filter.IsNullHandle())
        GLIB_FATAL("GLOB_StreamData: decoding through a filter chain is not available");
    return m_core->raw;
}

GLOB_StreamData GLOB_StreamData::Clone() const {
    GLOB_StreamData copy;
    *copy.m_core = *m_core;
    return copy;
}
