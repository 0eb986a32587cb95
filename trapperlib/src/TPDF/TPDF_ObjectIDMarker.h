#pragma once
// Gives every painted element of a page a fresh object identifier in paint
// order and writes the labelled content through its own element writer
// (with resources of its own). It keeps no record of old identifiers, and it
// removes traps: an element carrying a trap mark cannot take an object mark
// and is dropped from the page.
#include <cstdint>
#include <memory>

#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDF/CPDF_Page.h"
#include "GLOB/GLOB_Object.h"

class TPDF_ObjectIDMarker : public CPDE_ElementProcessorBase {
public:
    TPDF_ObjectIDMarker(const GLOB_Object& output1, const GLOB_Object& output2, const GLOB_Object& output3,
                        const CPDF_Page& page);
    explicit TPDF_ObjectIDMarker(const CPDF_Page& page);
    ~TPDF_ObjectIDMarker() override;

    void Path(CPDE_Element& element) override;
    void PSXObject(CPDE_Element& element) override;
    void MarkPoint(CPDE_Element& element) override;
    void Raw(CPDE_Element& element) override;
    void TextObject(CPDE_Element& element) override;
    void ProcessElement(CPDE_Element& element) override;
    void Finish() override;
    CPDE_ElementProcessorBase* Clone() const override;

    std::int32_t NextId() const { return m_nextId; }

private:
    CPDE_ElementWriter& Writer();
    void WriteAndPass(CPDE_Element& element);
    void StripAndPass(CPDE_Element& element);

    std::int32_t m_nextId = 1;
    bool m_blendPending = false;
    CPDF_Page m_page;
    GLOB_Object m_output1, m_output2, m_output3;
    std::unique_ptr<CPDE_ElementWriter> m_writer;
};
