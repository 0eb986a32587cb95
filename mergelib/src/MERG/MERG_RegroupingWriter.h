#pragma once
// Writes page content element by element and puts consecutive text strings
// back into one text object while they share their transformation and
// clipping, so that text objects taken apart for matching come out whole
// again, and text that clips still clips as one object.
#include <memory>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDF/CPDF_GraphicsState.h"

class CPDE_ElementProcessorBase;

class MERG_RegroupingWriter {
public:
    // A page writer: with `append` set the new stream goes after the page's
    // contents, else it replaces them. The three encoding objects are the
    // filter, its parameters and the stream dictionary's further entries.
    MERG_RegroupingWriter(const CPDF_Page& page, bool append, const GLOB_Object& filter, const GLOB_Object& filterParms,
                          const GLOB_Object& streamDict, int32_t resourceFlags);
    // A stream writer.
    MERG_RegroupingWriter(const GLOB_StreamData& stream, const GLOB_Object& resources, int32_t resourceFlags);
    MERG_RegroupingWriter(const MERG_RegroupingWriter&) = delete;
    MERG_RegroupingWriter& operator=(const MERG_RegroupingWriter&) = delete;
    ~MERG_RegroupingWriter();

    void Write(const CPDE_Element& element);
    // Writes a held run and finishes the stream; nothing once closed.
    void Close();
    int InsertProcessor(const CPDE_ElementProcessorBase& processor);
    CPDF_ResourcesDict GetElementContext() const { return m_writer->GetElementContext(); }
    // Writes the held text strings as one text object.
    void Flush();
    std::size_t RunLength() const { return m_run.size(); }

private:
    std::unique_ptr<CPDE_ElementWriter> m_writer;
    std::vector<CPDE_Element> m_run;
    CPDF_GraphicsState m_runState;
    CPDF_TextState m_runTextState;
};
