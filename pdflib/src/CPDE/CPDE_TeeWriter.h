#pragma once
// A processor that writes every element it receives into a new content
// stream of a page and passes the element on unchanged. The stream is begun
// with the first element, so a page from which every element was filtered
// out keeps its content; it is closed and attached when the chain finishes.
#include <cstdint>
#include <memory>

#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDF/CPDF_Page.h"
#include "GLOB/GLOB_Object.h"

class CPDE_TeeWriter : public CPDE_ElementProcessorBase {
public:
    // New resources with every category indexed: what callers pass.
    static constexpr int32_t kNewIndexedResources = CPDE_ElementWriter::kNewIndexedResources;

    CPDE_TeeWriter(const CPDF_Page& page, int32_t placement, const GLOB_Object& streamDict, const GLOB_Object& filter,
                   const GLOB_Object& filterParms, int32_t resourceFlags);
    // A copy has no writer of its own yet.
    CPDE_TeeWriter(const CPDE_TeeWriter& other);
    // The writer of this tee is closed first, so that what it wrote reaches
    // the page; then the arguments are copied and no writer remains.
    CPDE_TeeWriter& operator=(const CPDE_TeeWriter& other);
    ~CPDE_TeeWriter() override;

    void ProcessElement(CPDE_Element& element) override;
    void Finish() override;
    CPDE_ElementProcessorBase* Clone() const override { return new CPDE_TeeWriter(*this); }
    bool HasWriter() const { return m_writer != nullptr; }

private:
    CPDF_Page m_page;
    int32_t m_placement;
    GLOB_Object m_streamDict;
    GLOB_Object m_filter;
    GLOB_Object m_filterParms;
    int32_t m_resourceFlags;
    std::unique_ptr<CPDE_ElementWriter> m_writer;
};
