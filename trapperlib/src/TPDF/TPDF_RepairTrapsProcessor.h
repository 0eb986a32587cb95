#pragma once
// Relabels the trap marks of a renumbered page after the old-to-new object
// identifier map of the verify pass; a trap that names an object without a
// new identifier is removed. In pass-through mode it only relabels and
// removes; in write mode it also writes every surviving element through its
// own element writer and, at the end, sets the page's trap flag: true while
// the page still holds traps.
#include <memory>

#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDF/CPDF_Page.h"
#include "GLOB/GLOB_Object.h"
#include "TPDF/TPDF_ObjectIDMap.h"
#include "TPDF/TPDF_VerifyObjectsProcessor.h"

class TPDF_RepairTrapsProcessor : public CPDE_ElementProcessorBase,
                                  public TPDF_VerifyObjectsProcessor::ObjectIDMapConsumerBase {
public:
    TPDF_RepairTrapsProcessor();
    TPDF_RepairTrapsProcessor(const GLOB_Object& output1, const GLOB_Object& output2, const GLOB_Object& output3,
                              const CPDF_Page& page);
    ~TPDF_RepairTrapsProcessor() override;

    void SetObjectIDMap(const TPDF_ObjectIDMap& map) override;
    bool NeedsRepair() const { return !m_map.IsIdentity(); }

    void ProcessElement(CPDE_Element& element) override;
    void Finish() override;
    CPDE_ElementProcessorBase* Clone() const override;

    bool TrapsChanged() const { return m_trapsChanged; }

private:
    TPDF_ObjectIDMap m_map;
    bool m_trapsChanged = false;
    bool m_writeMode = false;
    CPDF_Page m_page;
    GLOB_Object m_output1, m_output2, m_output3;
    std::unique_ptr<CPDE_ElementWriter> m_writer;
    // A trap element was written: the page still holds traps.
    bool m_trapsKept = false;
};
