/*
 * Keeps the picked objects of a page as a map from id to record and turns that map into a small
 * content stream that paints their highlight. Copies of a selection share one map: the changing
 * methods go through Own, which separates them first, while the reading methods use the shared map
 * directly. The operation toggles its hits, then filters by draw type, then draws, so the
 * highlight shows the selection as it finally stands.
 */
#include "MNTF/MNTF_SelectionList.h"

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_Path.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "GLOB/GLOB_NameConstants.h"
#include "GLOB/GLOB_ObjectFactory.h"

MNTF_SelectionList::MNTF_SelectionList() : m_map(std::make_shared<Map>()) {}

// A use count above 1 means another selection holds the same map, so it is copied before the
// caller writes. The reference belongs to the map held now; fetch it again after anything that may
// replace m_map.
MNTF_SelectionList::Map& MNTF_SelectionList::Own() {
    if (m_map.use_count() > 1) m_map = std::make_shared<Map>(*m_map);
    return *m_map;
}

bool MNTF_SelectionList::Add(std::int32_t id, const MNTF_ObjectEntry& entry) {
    Map& map = Own();
    auto it = map.find(id);
    if (it == map.end()) {
        map.emplace(id, entry);
        return true;
    }
    // A stored default record counts as not yet filled in: the pick overwrites it and the id stays
    // selected. Adding the default record again and again therefore never toggles the id out.
    if (it->second == MNTF_ObjectEntry()) {
        it->second = entry;
        return true;
    }
    map.erase(it);
    return false;
}

std::vector<std::int32_t> MNTF_SelectionList::GetObjectIds(bool) const {
    std::vector<std::int32_t> ids;
    ids.reserve(m_map->size());
    for (const auto& pair : *m_map) ids.push_back(pair.first);
    return ids;
}

MNTF_ObjectEntry MNTF_SelectionList::GetEntry(std::int32_t id) const {
    auto it = m_map->find(id);
    // An unknown id gives the default record, which may also be stored for a selected id; use
    // Contains to tell the two apart.
    return it == m_map->end() ? MNTF_ObjectEntry() : it->second;
}

void MNTF_SelectionList::KeepDrawTypes(std::int32_t drawTypeMask) {
    // Unsigned, so the shift below brings in zeros even when bit 31 is set. Mask 5 (binary 101)
    // keeps draw types 0 and 2 and removes type 1; a draw type must lie in 0 to 31 for the shift
    // to be defined.
    const auto mask = static_cast<std::uint32_t>(drawTypeMask);
    Map& map = Own();
    for (auto it = map.begin(); it != map.end();) {
        if ((mask >> it->second.GetDrawType()) & 1u)
            ++it;
        else
            it = map.erase(it);
    }
}

void MNTF_DrawSelectionHighlight(const MNTF_DisplayList& list, const MNTF_SelectionList& selection, double strokeLevel,
                                 double fillLevel, GLOB_StreamData& stream) {
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    // Assigned before the selection is looked at, so the caller's old stream is replaced on the
    // empty path too.
    stream = GLOB_StreamData(scratch.NewName(GLOB_KeyFlateDecode()), GLOB_Object(), 1);
    CPDF_Path path;
    bool any = false;
    if (selection.Size() > 0) {
        std::vector<int> ids;
        for (std::int32_t id : selection.GetObjectIds(true)) ids.push_back(id);
        any = list.AppendObjectsOutline(ids, path);
    }
    if (!any) {
        // Nothing to draw: an empty stream (a writer would still write its
        // closing state).
        stream.FinishWriting();
        return;
    }
    CPDE_ElementWriter writer(stream, scratch.NewDict(0, false));
    CPDF_GraphicsState state;
    state.MakeUnique();
    // In PDF, width 0 is the thinnest line the device can draw, whatever the zoom.
    state.SetLineWidth(0);
    state.SetStrokeColorSpace(CPDF_ColorSpace::DeviceGray());
    state.SetFillColorSpace(CPDF_ColorSpace::DeviceGray());
    state.SetStrokeColor(CPDF_Color(std::vector<double>{strokeLevel}));
    state.SetFillColor(CPDF_Color(std::vector<double>{fillLevel}));
    CPDE_Element element = CPDE_Element::MakePath(CPDF_Op_B, -1, path, state, CPDF_MarksList(), CPDF_ResourcesDict());
    writer.Write(element);
    writer.Close();
}

// The display list and the hits are held by value, but selection and target stay the caller's and
// must live until Run is done. The target may be null, which skips the drawing; the selection may
// not.
MNTF_SelectObjectsOp::MNTF_SelectObjectsOp(const std::wstring& title, const std::wstring& cancelLabel,
                                           const std::vector<int>& hits, const MNTF_DisplayList& list,
                                           std::int32_t drawTypeMask, double strokeLevel, double fillLevel,
                                           MNTF_SelectionList* selection, GLOB_StreamData* target)
    : GNRC_OperationCore(title, cancelLabel, nullptr, 0.5),
      m_list(list),
      m_drawTypeMask(drawTypeMask),
      m_hits(hits),
      m_strokeLevel(strokeLevel),
      m_fillLevel(fillLevel),
      m_selection(selection),
      m_target(target) {}

bool MNTF_SelectObjectsOp::Run(void*) {
    for (int id : m_hits) m_selection->Add(id, m_list.GetEntry(id));
    // Filters the whole selection, earlier picks included, not just the hits added above.
    m_selection->KeepDrawTypes(m_drawTypeMask);
    if (m_target) MNTF_DrawSelectionHighlight(m_list, *m_selection, m_strokeLevel, m_fillLevel, *m_target);
    return true;
}
