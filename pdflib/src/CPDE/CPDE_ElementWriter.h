#pragma once
// Writes elements back as PDF content: each element travels down the
// writer's chain (processors of the caller, then the writer's own: the
// keeping of optional-content links, the rewriting of forms and tiling
// patterns that use optional content, and the writing itself) and writes
// itself after the state differences and marked-content transitions. A
// writer fills a given stream, or makes a new content stream of a page that
// goes before, after or in place of the page's content when it is closed.
#include <cstdint>
#include <memory>

#include "CPDE/CPDE_ProcessorChain.h"
#include "CPDF/CPDF_ContentWriter.h"
#include "CPDF/CPDF_MarksList.h"
#include "CPDF/CPDF_Page.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CPDF/CPDF_WrittenStateStack.h"

class CPDE_Element;

class CPDE_ElementWriter {
public:
    // Resource flags: the low 11 bits index resource categories for reuse;
    // kNewResources gives a page writer a resource dictionary of its own.
    enum ResourceFlags : int32_t { kIndexAll = 2047, kNewResources = 2048, kNewIndexedResources = 4095 };
    enum ProcSetFlags : uint32_t { kPDF = 1, kText = 2, kImageB = 4, kImageC = 8, kImageI = 0x10 };

    // A stream writer: fills the stream, files resources in the given dictionary.
    CPDE_ElementWriter(const GLOB_StreamData& stream, const GLOB_Object& resources, int32_t resourceFlags = kIndexAll);
    // A page writer: the new stream goes before (1), after (2) or in place
    // of (other values) the page's content when the writer is closed.
    CPDE_ElementWriter(const CPDF_Page& page, int32_t placement, const GLOB_Object& streamDict,
                       const GLOB_Object& filter, const GLOB_Object& filterParms, int32_t resourceFlags = kIndexAll);
    CPDE_ElementWriter(const CPDF_Page& page, const GFIL_FileSpec& file, int32_t placement,
                       const GLOB_Object& streamDict, const GLOB_Object& filter, const GLOB_Object& filterParms,
                       int32_t resourceFlags = kIndexAll);
    CPDE_ElementWriter(const CPDE_ElementWriter&) = delete;
    CPDE_ElementWriter& operator=(const CPDE_ElementWriter&) = delete;
    ~CPDE_ElementWriter();

    void Write(CPDE_Element& element);
    void Write(const CPDE_Element& element);
    // Finishes the stream (and for a page attaches it); a second call does nothing.
    void Close();
    bool IsClosed() const { return m_closed; }

    GLOB_StreamData GetStreamData() const;
    CPDF_ResourcesDict GetElementContext() const { return m_resources; }
    const CPDF_GraphicsState& CurrentGraphicsState() const { return m_stack.Top(); }
    uint32_t GetProcSetFlags() const { return m_procSets; }
    CPDE_ProcessorChain& Chain() { return m_chain; }
    int BuiltInCount() const { return m_builtIn; }

private:
    void Init();
    void BuildChain();

    CPDF_Page m_page;
    CPDF_MarksList m_openMarks;
    CPDF_WrittenStateStack m_stack;
    CPDF_ResourcesDict m_resources;
    std::unique_ptr<CPDF_ContentWriter> m_writer;
    uint32_t m_procSets = kPDF;
    CPDE_ProcessorChain m_chain;
    int m_builtIn = 0;
    bool m_closed = false;
};

// Inserts a clone of the processor in front of the writer's own processors;
// returns its index.
int CPDE_InsertWriterProcessor(CPDE_ElementWriter& writer, const CPDE_ElementProcessorBase& processor);
