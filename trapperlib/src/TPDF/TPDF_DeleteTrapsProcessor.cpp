/*
 * Drops selected traps from page content as elements pass through one at a time, and hands
 * everything else to the next processor. Deleting a masked-image trap of kind 2 records its object
 * ID, mask and clip in the m_pending fields. When an image with that ID arrives, it is rebuilt
 * with the union of both masks and the recorded clip, and the record is cleared. Elements must
 * therefore come in content order, the trap ahead of its image.
 */
#include "TPDF/TPDF_DeleteTrapsProcessor.h"

#include <algorithm>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ImageElementBase.h"
#include "CPDE/CPDE_ImageXObjectElement.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_ObjectType.h"
#include "GLOB/GLOB_StreamData.h"
#include "TPDF/TPDF_MarkUtils.h"
#include "TPDF/TPDF_TrapUtils.h"

namespace {


bool IsImage(const CPDE_Element& e) {
    return e.Type() == CPDE_ImageXObjectType || e.Type() == CPDE_InlineImageType;
}

// New objects must belong to the element's own document, which is reached through its resources.
GLOB_Doc DocOf(const CPDE_Element& e) { return e.Resources().GetObject().GetDoc(); }

}  // namespace

TPDF_DeleteTrapsProcessor::TPDF_DeleteTrapsProcessor(bool deleteAll) : m_deleteAll(deleteAll) {}

TPDF_DeleteTrapsProcessor::TPDF_DeleteTrapsProcessor(const BoundaryList& boundaries, const ObjectList& objects)
    : m_boundaries(boundaries), m_objects(objects) {}

TPDF_DeleteTrapsProcessor::~TPDF_DeleteTrapsProcessor() = default;

CPDE_ElementProcessorBase* TPDF_DeleteTrapsProcessor::Clone() const {
    auto* copy = new TPDF_DeleteTrapsProcessor(m_boundaries, m_objects);
    // The constructor used above leaves delete-all false, so the flag is set afterwards. The
    // pending fields go along too, so that a clone made between a trap and its image can still
    // restore the image.
    copy->m_deleteAll = m_deleteAll;
    copy->m_pendingId = m_pendingId;
    copy->m_pendingClip = m_pendingClip;
    copy->m_pendingMask = m_pendingMask;
    return copy;
}

bool TPDF_DeleteTrapsProcessor::Selected(const CPDE_Element& trap) const {
    if (m_deleteAll) return true;
    // The operator "n" ends a path without painting it, so such a trap leaves no mark and goes
    // whatever the lists say.
    if (trap.Type() == CPDE_PathType && trap.AsPath()->PaintOperator() == CPDF_Op_n) return true;
    const TPDF_BoundaryID boundary = TPDF_GetTrapBoundaryID(trap);
    // Binary search needs the list in ascending order; in an unsorted list a boundary could be
    // missed and its trap kept.
    if (m_boundaries && std::binary_search(m_boundaries->begin(), m_boundaries->end(), boundary)) return true;
    return m_objects && !m_objects->empty() && boundary.ContainsAny(*m_objects);
}

void TPDF_DeleteTrapsProcessor::ProcessElement(CPDE_Element& element) {
    if (TPDF_IsTrapElement(element)) {
        if (!Selected(element)) {
            PassToNext(element);
            return;
        }
        // DeleteTrap only records what a restoration needs. The trap disappears because PassToNext
        // is not called for it.
        DeleteTrap(element);
        return;
    }
    // An ID of 0 means nothing is pending. An element with the right ID that is no image passes
    // unchanged, and the record stays for a later one.
    if (m_pendingId != 0 && TPDF_GetObjectID(element) == m_pendingId && IsImage(element))
        RestoreTrappedImage(element);
    PassToNext(element);
}

void TPDF_DeleteTrapsProcessor::DeleteTrap(CPDE_Element& trap) {
    int kind = 0;
    // Without a mask there is nothing to merge back, so the trap goes and leaves no record.
    if (!IsImage(trap) || !trap.AsImage()->HasMask()) return;
    const std::int32_t object = TPDF_GetTrapObject(trap, &kind);
    if (object == 0 || kind != 2) return;
    GLOB_Doc doc = DocOf(trap);
    m_pendingId = object;
    m_pendingMask = trap.AsImage()->GetShapeImage(doc);
    m_pendingClip = trap.GraphicsState().GetClipPathList();
}

void TPDF_DeleteTrapsProcessor::RestoreTrappedImage(CPDE_Element& element) {
    GLOB_Doc doc = DocOf(element);
    CPDE_ImageElementBase* image = element.AsImage();
    const GLOB_Object own = image->GetShapeImage(doc);
    // Stays the image's own shape unless both masks are streams that can be merged.
    GLOB_Object unionImage = own;
    if (own.GetType() == GLOB_TypeStream && m_pendingMask.GetType() == GLOB_TypeStream) {
        // Size and Decode come from the image's own mask, so a 200 by 100 mask stays 200 by 100
        // whatever the size of the trap's mask.
        const CPDF_ImageParams params(own);
        const GLOB_StreamData data =
            TPDF_UnionImageMasks(params, own.GetStreamData(), m_pendingMask.GetStreamData());
        GLOB_Object dict = doc.NewDict(8, false);
        dict.PutName("Type", "XObject");
        dict.PutName("Subtype", "Image");
        dict.PutInteger("Width", params.GetWidth());
        dict.PutInteger("Height", params.GetHeight());
        dict.PutBoolean("ImageMask", true);
        GLOB_Object decode;
        if (params.Lookup("Decode", &decode)) dict.PutKey("Decode", doc.Copy(decode, 1));
        unionImage = doc.NewStream(data, dict);
    }
    if (element.Type() == CPDE_ImageXObjectType) {
        const CPDE_ImageXObjectElement* x = element.AsImageXObject();
        GLOB_Object replacement;
        // A stencil mask is nothing but its shape, so the union replaces it whole. Another image
        // keeps its samples, and a copy of it gets the union as its "Mask".
        if (x->IsImageMask()) {
            replacement = unionImage;
        } else {
            replacement = doc.Copy(x->XObject().GetObject(), 0);
            GLOB_Object dict = replacement.GetStreamDict();
            // In PDF an "SMask" overrides "Mask", so if it stayed the new mask would have no
            // effect.
            if (dict.Known("SMask")) dict.Remove("SMask");
            dict.PutKey("Mask", unionImage);
        }
        element = CPDE_Element::MakeImageXObject(x->Reference().Name(), replacement, element.GraphicsState(),
                                                 element.Marks(), element.Resources());
    } else {
        element = CPDE_Element::MakeImageXObject(std::string(), unionImage, element.GraphicsState(), element.Marks(),
                                                 element.Resources());
    }
    // Done after both branches, since each builds its new element with the old graphics state. The
    // trap's clip replaces the image's clip; the two are not intersected.
    CPDF_GraphicsState state = element.GraphicsState();
    state.SetClipPathList(m_pendingClip);
    element.SetGraphicsState(state);
    // With the record cleared, later elements with the same ID pass through unchanged.
    m_pendingId = 0;
    m_pendingMask = GLOB_Object();
    m_pendingClip = CPDF_PathList();
}
