#pragma once
// The objects the user has selected on one merged page, each with its
// display-list record as it was when it was picked, and the operation that
// adds the objects of a click or a rectangle to a selection (a second pick
// of the same object takes it out again), keeps only the draw types that
// may be selected and draws the highlight of the whole selection.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GLOB/GLOB_StreamData.h"
#include "GNRC/GNRC_OperationCore.h"
#include "MNTF/MNTF_DisplayList.h"

class MNTF_SelectionList {
public:
    MNTF_SelectionList();
    // Copies share the selection until one of them changes it.
    MNTF_SelectionList(const MNTF_SelectionList& other) = default;
    MNTF_SelectionList& operator=(const MNTF_SelectionList& other) = default;

    // Toggles the id: stored (true) when it was not selected, or selected
    // with the default record; removed (false) otherwise.
    bool Add(std::int32_t id, const MNTF_ObjectEntry& entry);
    // The selected ids in ascending order (the flag cannot change that order).
    std::vector<std::int32_t> GetObjectIds(bool sorted = true) const;
    int Size() const { return static_cast<int>(m_map->size()); }
    bool Contains(std::int32_t id) const { return m_map->count(id) != 0; }
    MNTF_ObjectEntry GetEntry(std::int32_t id) const;
    // Removes every id whose draw type d has no bit (1 << d) in the mask.
    void KeepDrawTypes(std::int32_t drawTypeMask);

private:
    using Map = std::map<std::int32_t, MNTF_ObjectEntry>;
    Map& Own();
    std::shared_ptr<Map> m_map;
};

// Writes a content stream (FlateDecode) into `stream` that draws the
// outlines of the selected objects, filled with the grey fillLevel and
// stroked with the grey strokeLevel at line width 0; empty when nothing is
// selected or the list knows none of the objects.
void MNTF_DrawSelectionHighlight(const MNTF_DisplayList& list, const MNTF_SelectionList& selection, double strokeLevel,
                                 double fillLevel, GLOB_StreamData& stream);

class MNTF_SelectObjectsOp : public GNRC_OperationCore {
public:
    MNTF_SelectObjectsOp(const std::wstring& title, const std::wstring& cancelLabel, const std::vector<int>& hits,
                         const MNTF_DisplayList& list, std::int32_t drawTypeMask, double strokeLevel, double fillLevel,
                         MNTF_SelectionList* selection, GLOB_StreamData* target);
    // Always true.
    bool Run(void* argument) override;

private:
    MNTF_DisplayList m_list;
    std::int32_t m_drawTypeMask;
    std::vector<int> m_hits;
    double m_strokeLevel;
    double m_fillLevel;
    MNTF_SelectionList* m_selection;
    GLOB_StreamData* m_target;
};
