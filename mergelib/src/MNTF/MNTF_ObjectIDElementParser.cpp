#include "MNTF/MNTF_ObjectIDElementParser.h"

#include <vector>

#include "CPDE/CPDE_BlendDetectorProcessor.h"
#include "CPDE/CPDE_DeleteInvisibleProcessor.h"
#include "CPDE/CPDE_DontFlattenEmbeddingForms.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDE/CPDE_TextStringElement.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Form.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_UserMessageCallback.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"
#include "MERG/MERG_ObjectIDProcessor.h"
#include "MERG/MERG_RemoveMarksProcessor.h"
#include "MNTF/MNTF_Utils.h"
#include "TPDF/TPDF_MarkUtils.h"

// The identifiers handed out and the page writer of the identified content.
struct MNTF_ObjectIDElementParser::MarkerState {
    std::unique_ptr<CPDE_ElementWriter> writer;
    std::int32_t next = 1;
    // A blend being numbered: its identifier, 0 between blends.
    std::int32_t blend = 0;
    // Identifier an object had in the input (from its object mark) -> its new one.
    std::map<std::int32_t, std::int32_t> renumbered;
};

namespace {

// Numbers every object and writes every element into the target page.
class ObjectIDMarker : public CPDE_ElementProcessorBase {
public:
    explicit ObjectIDMarker(std::shared_ptr<MNTF_ObjectIDElementParser::MarkerState> state)
        : m_state(std::move(state)) {}
    CPDE_ElementProcessorBase* Clone() const override { return new ObjectIDMarker(*this); }

    void ProcessElement(CPDE_Element& element) override {
        switch (element.Type()) {
            case CPDE_MarkPointType:
            case CPDE_RawType:
                break;
            case CPDE_PathType:
                if (TPDF_IsTrapElement(element)) break;
                Mark(element, element.AsPath()->RawBlendCode());
                break;
            case CPDE_TextStringType:
                if (!IsClipOnly(element)) Mark(element, 0);
                break;
            default:
                if (!TPDF_IsTrapElement(element)) Mark(element, 0);
                break;
        }
        Write(element);
        PassToNext(element);
    }

    void TextObject(CPDE_Element& element) override {
        for (const CPDE_Element& sub : element.AsTextObject()->SubElements()) {
            if (sub.Type() != CPDE_TextStringType || IsClipOnly(sub)) continue;
            CPDE_Element s = sub;
            Mark(s, 0);
        }
        Write(element);
        PassToNext(element);
    }

    void Finish() override {
        if (m_state->writer) m_state->writer->Close();
    }

private:
    static bool IsClipOnly(const CPDE_Element& e) {
        return e.GraphicsState().TextState().GetRenderMode() == 7;
    }

    void Mark(CPDE_Element& element, int blendCode) {
        int oldKind = 0;
        std::int32_t old = TPDF_GetObjectID(element, &oldKind);
        std::int32_t id;
        int kind = 0;
        if (blendCode > 0) {
            if (m_state->blend == 0) m_state->blend = m_state->next++;
            id = m_state->blend;
            kind = 1;
        } else if (blendCode < 0 && m_state->blend != 0) {
            id = m_state->blend;
            kind = 2;
            m_state->blend = 0;
        } else {
            // A lone blend end counts as an object of its own.
            if (m_state->blend != 0) m_state->blend = 0;
            id = m_state->next++;
        }
        if (old > 0 && !m_state->renumbered.count(old)) m_state->renumbered[old] = id;
        TPDF_SetObjectMark(TPDF_MakeObjectMarkName(id, kind), element);
    }

    void Write(const CPDE_Element& element) {
        if (m_state->writer && !m_state->writer->IsClosed()) m_state->writer->Write(element);
    }

    std::shared_ptr<MNTF_ObjectIDElementParser::MarkerState> m_state;
};

// Rewrites the trap boundaries of the identified page to the new
// identifiers. An identifier the page does not have (a damaged or foreign
// trap mark) is dropped rather than looked up past the map.
class TrapRelabeler : public CPDE_ElementProcessorBase {
public:
    TrapRelabeler(const std::map<std::int32_t, std::int32_t>* map, CPDE_ElementWriter* writer)
        : m_map(map), m_writer(writer) {}
    CPDE_ElementProcessorBase* Clone() const override { return new TrapRelabeler(*this); }
    void ProcessElement(CPDE_Element& element) override {
        if (TPDF_IsTrapElement(element)) {
            TPDF_TrapRecord record = TPDF_GetTrapRecord(element);
            std::vector<std::int32_t> first, second;
            record.boundary.ToObjects(&first, &second);
            record.boundary.FromObjects(Mapped(first), Mapped(second));
            auto anchor = m_map->find(record.paintAfter);
            record.paintAfter = anchor == m_map->end() ? 0 : anchor->second;
            TPDF_WriteTrapMark(record, element);
        }
        m_writer->Write(element);
    }

private:
    std::vector<std::int32_t> Mapped(const std::vector<std::int32_t>& ids) const {
        std::vector<std::int32_t> out;
        for (std::int32_t id : ids) {
            auto it = m_map->find(id);
            if (it != m_map->end()) out.push_back(it->second);
        }
        return out;
    }
    const std::map<std::int32_t, std::int32_t>* m_map;
    CPDE_ElementWriter* m_writer;
};

bool UsesTilingPattern(const CPDF_Page& page) {
    GLOB_Object patterns = page.GetResources().GetObject().Get("Pattern");
    if (patterns.IsNullHandle() || patterns.GetType() != GLOB_TypeDict) return false;
    GLOB_KeyValueList entries;
    patterns.GetKeyValues(entries, true);
    for (const auto& entry : entries) {
        const GLOB_Object& p = entry.second;
        if ((p.GetType() == GLOB_TypeDict || p.GetType() == GLOB_TypeStream) && p.GetInteger("PatternType", 0) == 1)
            return true;
    }
    return false;
}

bool UsesFonts(const CPDF_Page& page) {
    GLOB_Object fonts = page.GetResources().GetObject().Get("Font");
    return !fonts.IsNullHandle() && fonts.GetType() == GLOB_TypeDict && fonts.CountKeys() > 0;
}

void Warn(int code, const std::string& pageText) {
    GLIB_SendUserMessage(__FILE__, __LINE__, GLIB_USER_MESSAGE_WARNING, code, {GLIB_ToWide(pageText)});
}

}  // namespace

MNTF_ObjectIDElementParser::MNTF_ObjectIDElementParser(const CPDF_Page& page, const std::string& pageText,
                                                       const FONT_ResourceContext& context,
                                                       const CPDF_Page& otherPage, const GLOB_Object& filter,
                                                       const GLOB_Object& filterParms, const GLOB_Object& streamDict,
                                                       const CPDF_Page& target)
    : MERG_ElementParserBase(page, context),
      m_page(page),
      m_target(target),
      m_filter(filter),
      m_filterParms(filterParms),
      m_streamDict(streamDict),
      m_marker(std::make_shared<MarkerState>()) {
    bool flatten = false;
    std::int32_t level = 2;
    MNTF_GetPageTrapSettings(page, m_hasTraps, flatten, level);
    m_flattenPatterns = flatten;
    if (otherPage.IsNull()) {
        m_textGrouping = level;
        return;
    }
    bool otherTraps = false, otherFlatten = false;
    std::int32_t otherLevel = 2;
    MNTF_GetPageTrapSettings(otherPage, otherTraps, otherFlatten, otherLevel);
    if (otherFlatten && !flatten) {
        m_flattenPatterns = true;
        if (m_hasTraps && UsesTilingPattern(page)) Warn(1566021, pageText);
    }
    if (!m_hasTraps) {
        m_textGrouping = otherTraps ? otherLevel : 2;
        return;
    }
    m_textGrouping = level;
    if (otherTraps && otherLevel < level && UsesFonts(page)) Warn(1566022, pageText);
}

MNTF_ObjectIDElementParser::~MNTF_ObjectIDElementParser() = default;

void MNTF_ObjectIDElementParser::Begin(CPDE_ElementParser& parser) {
    parser.SetPredicate1(CPDE_ElementParser::FlattenAll());
    parser.SetFlattenPredicate(CPDE_DontFlattenEmbeddingForms(false, 0));
    if (m_flattenPatterns)
        parser.SetPredicate3(CPDE_ElementParser::FlattenAll());
    else
        parser.SetPredicate3(CPDE_ElementParser::FlattenNone());
    parser.AddProcessor(MERG_RemoveMarksProcessor("HDAG"));
    parser.AddProcessor(CPDE_BlendDetectorProcessor(2));
    parser.AddProcessor(CPDE_DeleteInvisibleProcessor(m_target.GetMediaBox(), 7));
    m_marker->writer = std::make_unique<CPDE_ElementWriter>(m_target, 0, m_streamDict, m_filter, m_filterParms,
                                                            CPDE_ElementWriter::kIndexAll);
    parser.AddProcessor(ObjectIDMarker(m_marker));
    parser.AddProcessor(MERG_ObjectIDProcessor());
}

bool MNTF_ObjectIDElementParser::Filter(CPDE_Element& element) {
    if (element.Type() != CPDE_PathType) return true;
    int code = element.AsPath()->RawBlendCode();
    if (code == 0) return true;
    if (code > 0) {
        if (!m_blendWriter) {
            GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
            GLOB_StreamData stream(scratch.NewName("FlateDecode"), GLOB_Object(), 1);
            GLOB_Object resources = scratch.NewDict(4, true);
            m_blendWriter = std::make_unique<CPDE_ElementWriter>(stream, resources, CPDE_ElementWriter::kIndexAll);
            m_blendBox = element.BoundingBox(true);
            m_blendFirst = element;
            m_blendId = TPDF_GetObjectID(element);
        }
        m_blendWriter->Write(element);
        m_blendLast = element;
        return false;
    }
    if (!m_blendWriter) return true;
    m_blendWriter->Write(element);
    element = CloseBlend(element);
    return true;
}

CPDE_Element MNTF_ObjectIDElementParser::CloseBlend(const CPDE_Element& last) {
    m_blendWriter->Close();
    GRPH_Rect lastBox = last.BoundingBox(true);
    GRPH_Rect box = m_blendBox;
    box.x0 = std::min(box.x0, lastBox.x0);
    box.y0 = std::min(box.y0, lastBox.y0);
    box.x1 = std::max(box.x1, lastBox.x1);
    box.y1 = std::max(box.y1, lastBox.y1);
    CPDF_ResourcesDict resources = m_blendWriter->GetElementContext();
    GLOB_Doc doc = resources.GetObject().GetDoc();
    GLOB_Object stream = doc.NewStream(m_blendWriter->GetStreamData(), GLOB_Object());
    CPDF_Form form(box, GRPH_Matrix(), stream);
    form.SetResources(resources);
    m_blendWriter.reset();
    CPDE_Element e =
        CPDE_Element::MakeFormXObject("", stream, CPDF_GraphicsState(), last.Marks(), CPDF_ResourcesDict());
    std::int32_t id = m_blendId ? m_blendId : TPDF_GetObjectID(last);
    TPDF_SetObjectMark(TPDF_MakeObjectMarkName(id, 0), e);
    m_blendFirst = CPDE_Element();
    m_blendLast = CPDE_Element();
    m_blendId = 0;
    return e;
}

void MNTF_ObjectIDElementParser::Drain(std::deque<CPDE_Element>& out) {
    // A blend the page ends inside keeps its paths: they are delivered as
    // the one object they were numbered as.
    if (m_blendWriter) out.push_back(CloseBlend(m_blendLast));
}

void MNTF_ObjectIDElementParser::End(CPDE_ElementParser&) {
    if (m_marker->writer && !m_marker->writer->IsClosed()) m_marker->writer->Close();
    if (!m_hasTraps) return;
    // The traps of the identified page name the new identifiers.
    GLOB_StreamData content = m_target.GetContentStream();
    CPDE_ElementParser reread(m_target, CPDF_ContentParser::kAll, &ResourceContext(), &FontCache());
    CPDE_ElementWriter writer(m_target, 0, m_streamDict, m_filter, m_filterParms, CPDE_ElementWriter::kIndexAll);
    reread.AddProcessor(TrapRelabeler(&m_marker->renumbered, &writer));
    try {
        reread.ParseAll();
        writer.Close();
    } catch (const GLIB_Exception&) {
        throw MNTF_Exception(1566504, "Error relabeling page traps\n", __FILE__, __LINE__);
    }
    if (reread.HasFailed()) throw MNTF_Exception(1566504, "Error relabeling page traps\n", __FILE__, __LINE__);
}
