#pragma once
// Parses an input page for the merge: strips the "HDAG" marks, finds blends,
// flattens patterns the way the inputs were trapped, drops invisible
// elements, gives every object an identifier 1, 2, 3, ... in the order the
// objects are delivered and writes the page, so identified, into a target
// page. It delivers one element per object (a blend becomes one form
// element). When the page carries traps, their boundaries are relabelled at
// the end to name the new identifiers.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "CPDE/CPDE_ElementWriter.h"
#include "GRPH/GRPH_Rect.h"
#include "MERG/MERG_ElementParserBase.h"

class MNTF_ObjectIDElementParser : public MERG_ElementParserBase {
public:
    // The other page may be null (a page present in one input only).
    MNTF_ObjectIDElementParser(const CPDF_Page& page, const std::string& pageText, const FONT_ResourceContext& context,
                               const CPDF_Page& otherPage, const GLOB_Object& filter, const GLOB_Object& filterParms,
                               const GLOB_Object& streamDict, const CPDF_Page& target);
    ~MNTF_ObjectIDElementParser() override;

    bool PageHasTraps() const { return m_hasTraps; }
    bool FlattenPatterns() const { return m_flattenPatterns; }
    std::int32_t TextGroupingLevel() const { return m_textGrouping; }

protected:
    void Begin(CPDE_ElementParser& parser) override;
    void End(CPDE_ElementParser& parser) override;
    bool Filter(CPDE_Element& element) override;
    void Drain(std::deque<CPDE_Element>& out) override;

private:
    CPDE_Element CloseBlend(const CPDE_Element& last);

    CPDF_Page m_page;
    CPDF_Page m_target;
    GLOB_Object m_filter, m_filterParms, m_streamDict;
    bool m_hasTraps = false;
    bool m_flattenPatterns = false;
    std::int32_t m_textGrouping = 2;
    // Position of the verify pass in the parser's chain (trapped pages).
    int m_verifyIndex = -1;
    std::unique_ptr<CPDE_ElementWriter> m_blendWriter;
    GRPH_Rect m_blendBox;
    CPDE_Element m_blendFirst;
    CPDE_Element m_blendLast;
    std::int32_t m_blendId = 0;
};
