/*
 * Sends a chain of page elements through an element writer on their way to the next processor. The
 * constructor only stores what the writer will need, ProcessElement builds the writer from those
 * values on its first call and then writes and forwards, and Finish closes it. Copying carries the
 * stored settings across but not the writer, so two tees do not share one.
 */
#include "CPDE/CPDE_TeeWriter.h"

#include "CPDE/CPDE_Element.h"

CPDE_TeeWriter::CPDE_TeeWriter(const CPDF_Page& page, int32_t placement, const GLOB_Object& streamDict,
                               const GLOB_Object& filter, const GLOB_Object& filterParms, int32_t resourceFlags)
    : m_page(page),
      m_placement(placement),
      m_streamDict(streamDict),
      m_filter(filter),
      m_filterParms(filterParms),
      m_resourceFlags(resourceFlags) {}

CPDE_TeeWriter::CPDE_TeeWriter(const CPDE_TeeWriter& other)
    : CPDE_ElementProcessorBase(other),
      m_page(other.m_page),
      m_placement(other.m_placement),
      m_streamDict(other.m_streamDict),
      m_filter(other.m_filter),
      m_filterParms(other.m_filterParms),
      m_resourceFlags(other.m_resourceFlags) {}

CPDE_TeeWriter& CPDE_TeeWriter::operator=(const CPDE_TeeWriter& other) {
    if (this == &other) return *this;
    CPDE_ElementProcessorBase::operator=(other);
    if (m_writer) {
        m_writer->Close();
        // Without the reset, the next element would go to the closed writer, which was set up with
        // the old page and settings.
        m_writer.reset();
    }
    m_page = other.m_page;
    m_placement = other.m_placement;
    m_streamDict = other.m_streamDict;
    m_filter = other.m_filter;
    m_filterParms = other.m_filterParms;
    m_resourceFlags = other.m_resourceFlags;
    return *this;
}

CPDE_TeeWriter::~CPDE_TeeWriter() = default;

void CPDE_TeeWriter::ProcessElement(CPDE_Element& element) {
    if (!m_writer)
        m_writer = std::make_unique<CPDE_ElementWriter>(m_page, m_placement, m_streamDict, m_filter, m_filterParms,
                                                        m_resourceFlags);
    CPDE_Element written = element;  // the writer may replace its handle
    m_writer->Write(written);
    PassToNext(element);
}

void CPDE_TeeWriter::Finish() {
    // If no element arrived there is no writer, and nothing to close.
    if (m_writer) m_writer->Close();
}
