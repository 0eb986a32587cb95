#pragma once
// Renumbers the painted elements of a marked page in paint order (1, 2,
// 3, ...), writes the renumbered content through its own element writer
// (which replaces the page content when the parse finishes), and records how
// old identifiers map to new ones. Trap elements keep their marks; the
// highest identifier a trap names is noted so that traps naming vanished
// objects can be removed by the repair pass that receives the map.
#include <cstdint>
#include <memory>

#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDF/CPDF_Page.h"
#include "GLOB/GLOB_Object.h"
#include "TPDF/TPDF_ObjectIDMap.h"

class TPDF_VerifyObjectsProcessor : public CPDE_ElementProcessorBase {
public:
    // Receives the map of a pass that changed identifiers.
    class ObjectIDMapConsumerBase : public CPDE_ElementProcessorBase::ResultBase {
    public:
        ~ObjectIDMapConsumerBase() override = default;
        virtual void SetObjectIDMap(const TPDF_ObjectIDMap& map) = 0;
    };

    TPDF_VerifyObjectsProcessor(const GLOB_Object& output1, const GLOB_Object& output2, const GLOB_Object& output3,
                                const CPDF_Page& page);
    ~TPDF_VerifyObjectsProcessor() override;

    void Path(CPDE_Element& element) override;
    void PSXObject(CPDE_Element& element) override;
    void MarkPoint(CPDE_Element& element) override;
    void Raw(CPDE_Element& element) override;
    void TextObject(CPDE_Element& element) override;
    void ProcessElement(CPDE_Element& element) override;
    void Finish() override;
    CPDE_ElementProcessorBase* Clone() const override;
    void GetResult(ResultBase* result) override;

    // Labels the element with an object mark of the kind (0 whole object,
    // 1 a part of a blend, 2 its last part).
    void LabelElement(CPDE_Element& element, int kind);

    const TPDF_ObjectIDMap& GetObjectIDMap() const { return m_map; }
    std::int32_t GetMaxTrapObjectId() const { return m_maxTrapId; }

private:
    CPDE_ElementWriter& Writer();
    void WriteAndPass(CPDE_Element& element);

    std::int32_t m_nextId = 1;
    bool m_prevBlendPart = false;
    TPDF_ObjectIDMap m_map;
    std::int32_t m_maxTrapId = 0;
    bool m_completed = false;
    CPDF_Page m_page;
    GLOB_Object m_output1, m_output2, m_output3;
    std::unique_ptr<CPDE_ElementWriter> m_writer;
};

// The object kind of a path from its blend code: 1 on a step of a blend but
// the last, 2 on the last step, 0 outside blends.
int TPDF_PathObjectKind(const CPDE_Element& path);
