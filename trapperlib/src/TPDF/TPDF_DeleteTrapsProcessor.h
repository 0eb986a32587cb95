#pragma once
// Removes trap elements from page content: all of them, those whose border
// is in a sorted list of boundaries, or those whose border touches one of a
// list of objects. Without lists and with delete-all false only trap paths
// painted with "n" go. A removed object trap of kind 2 drawn as a masked
// image had changed its object; that object is restored when it follows.
#include <cstdint>
#include <memory>
#include <vector>

#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDF/CPDF_PathList.h"
#include "CPDF/CPDF_ImageParams.h"
#include "GLOB/GLOB_Object.h"
#include "TPDF/TPDF_BoundaryID.h"

class TPDF_DeleteTrapsProcessor : public CPDE_ElementProcessorBase {
public:
    using BoundaryList = std::shared_ptr<const std::vector<TPDF_BoundaryID>>;
    using ObjectList = std::shared_ptr<const std::vector<std::int32_t>>;

    explicit TPDF_DeleteTrapsProcessor(bool deleteAll);
    TPDF_DeleteTrapsProcessor(const BoundaryList& boundaries, const ObjectList& objects);
    ~TPDF_DeleteTrapsProcessor() override;

    void ProcessElement(CPDE_Element& element) override;
    CPDE_ElementProcessorBase* Clone() const override;

    void DeleteTrap(CPDE_Element& trap);
    void RestoreTrappedImage(CPDE_Element& element);

private:
    bool Selected(const CPDE_Element& trap) const;

    bool m_deleteAll = false;
    BoundaryList m_boundaries;
    ObjectList m_objects;
    std::int32_t m_pendingId = 0;
    CPDF_PathList m_pendingClip;
    GLOB_Object m_pendingMask;
};
