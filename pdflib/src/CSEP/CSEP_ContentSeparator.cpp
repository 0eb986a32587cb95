/*
 * Splits one content stream into one gray stream per ink. Run opens the outputs and starts the
 * walk, whose handlers write each operator to a single ink, to the inks it paints, or to all of
 * them. Each ink has a stack of paint flags and text render mode, with one entry per q level:
 * changes of colour, overprint and pattern update the flags, and the painting handlers read them.
 * Resources met on the way are entered in the caller's cache, some under new names. Methods that
 * select single inks finish with SelectAll, because other writes count on reaching all streams.
 */
#include "CSEP/CSEP_ContentSeparator.h"

#include <cmath>

#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_FontCore.h"
#include "CPDF/CPDF_Image.h"
#include "CPDF/CPDF_ImageParams.h"
#include "CPDF/CPDF_Pattern.h"
#include "CPDF/CPDF_SeparationColorSpace.h"
#include "CPDF/CPDF_Shading.h"
#include "CPDF/CPDF_ShadingPattern.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Operand.h"

namespace {
// Columns: b B b* B* f F f* n s S.
const char* const kPaintOps[4][10] = {
    {"n", "n", "n", "n", "n", "n", "n", "n", "n", "n"},
    {"s", "S", "s", "S", "n", "n", "n", "n", "s", "S"},
    {"f", "f", "f*", "f*", "f", "F", "f*", "n", "n", "n"},
    {"b", "B", "b*", "B*", "f", "F", "f*", "n", "s", "S"},
};
// The row is the ink's paint flags and the column the mode in the content. Row 0 paints nothing,
// row 1 keeps the stroke, row 2 the fill and row 3 both. Mode 6 (fill, stroke and clip) becomes 7,
// 5, 4 or 6 in these rows: modes from 4 up stay there, so the text still adds to the clipping path
// in an ink that does not paint it.
const int kTextModes[4][8] = {
    {3, 3, 3, 3, 7, 7, 7, 7},
    {3, 1, 1, 3, 7, 5, 5, 7},
    {0, 3, 0, 3, 4, 7, 4, 7},
    {0, 1, 2, 3, 4, 5, 6, 7},
};

// Gives the column of kPaintOps. With the fill alone, b becomes f, as filling closes open subpaths
// by itself; with the stroke alone it becomes s, which still closes the path. The -1 for other
// operators must be caught before the table is indexed.
int PaintColumn(int op) {
    switch (op) {
        case CPDF_Op_b: return 0;
        case CPDF_Op_B: return 1;
        case CPDF_Op_bStar: return 2;
        case CPDF_Op_BStar: return 3;
        case CPDF_Op_f: return 4;
        case CPDF_Op_F: return 5;
        case CPDF_Op_fStar: return 6;
        case CPDF_Op_n: return 7;
        case CPDF_Op_s: return 8;
        case CPDF_Op_S: return 9;
        default: return -1;
    }
}

// Two null handles count as equal and a null handle differs from any object, so IsEqual is called
// with real objects only.
bool SameFunctionObject(const GLOB_Object& a, const GLOB_Object& b) {
    if (a.IsNullHandle() || b.IsNullHandle()) return a.IsNullHandle() == b.IsNullHandle();
    return GLOB_Object::IsEqual(a, b);
}

// Other spaces give an empty name, which matches neither All nor None in the callers' comparisons.
std::string SeparationColorant(const CPDF_ColorSpace& space) {
    return space.GetType() == CPDF_CST_Separation ? space.GetSeparation().GetColorantName() : std::string();
}
}  // namespace

void CSEP_ContentSeparator::SetJob(const CSEP_SepJob& job) { m_job = job; }

bool CSEP_ContentSeparator::Run(const GLOB_StreamData& content, const CPDF_ResourcesDict& resources,
                                const CPDF_GraphicsState& initialState, std::vector<GLOB_Object>& outputs,
                                CSEP_ResourceCache& cache) {
    outputs.clear();
    CPDF_Doc doc = m_job.Document();
    GLOB_Object filter = m_job.StreamEncoding() != 1 ? doc.NewName("FlateDecode") : GLOB_Object();
    m_inks = m_job.InkCount();
    std::vector<GLOB_StreamData> streams;
    // The position in this vector is the ink's index, and m_stacks, m_tints and the outputs use
    // the same numbering.
    for (unsigned i = 0; i < m_inks; ++i) streams.push_back(m_job.NewOutputStream(filter, GLOB_Object()));
    m_writer.reset(new GLOB_ObjectMultiWriter(streams));
    m_tints.Resize(static_cast<int>(m_inks));
    m_fill.SetJob(m_job);
    m_stroke.SetJob(m_job);
    m_resources = resources;
    // Only the address is kept, so the cache has to live until the walk is over.
    m_cache = &cache;
    // Each ink starts with one entry: no paint flags and render mode 0, which is also the PDF
    // default, so no Tr is needed until another mode is wanted.
    m_stacks.assign(m_inks, std::vector<std::pair<int32_t, int32_t>>(1, {0, 0}));
    bool ok = Walk(content, resources, initialState);
    if (ok) {
        // The writer is finished before the streams are made into objects, so that the outputs are
        // built from completed data.
        m_writer->Finish();
        GLOB_KeyValueList entries;
        GLOB_Object ext = resources.GetExtGStateDict();
        // Graphics state dictionaries and fonts are entered under their own names, without a new
        // one, because the gs and Tf operators are copied to the outputs with their operands
        // unchanged.
        if (ext.GetType() == GLOB_TypeDict) {
            ext.GetKeyValues(entries);
            for (const auto& kv : entries) cache.Put(CSEP_ResourceCache::kExtGState, kv.first, {kv.first, kv.second, {}, {}});
        }
        GLOB_Object fonts = resources.GetFontDict();
        if (fonts.GetType() == GLOB_TypeDict) {
            entries.clear();
            fonts.GetKeyValues(entries);
            for (const auto& kv : entries) cache.Put(CSEP_ResourceCache::kFont, kv.first, {kv.first, kv.second, {}, {}});
        }
        for (auto& s : streams) outputs.push_back(doc.NewStream(s, GLOB_Object()));
    }
    m_writer.reset();
    return ok;
}

// ---------------------------------------------------------------------------
// Paint flags.

void CSEP_ContentSeparator::SetFlag(unsigned ink, int bit, bool on) {
    // Only the entry of the current q level changes, so the matching Q brings the old flags back.
    int32_t& flags = m_stacks[ink].back().first;
    flags = on ? (flags | bit) : (flags & ~bit);
}

void CSEP_ContentSeparator::SetPaintFlags(const CPDF_ColorSpace& space, int kind, const CPDF_GraphicsState& state,
                                          bool fromObject) {
    SetPaintFlagsAt(space, kind, state, fromObject, 0);
}

// Decides for each ink whether painting in the space touches it, and stores that as the fill or
// stroke flag. fromObject tells that the colours come from an image or shading, so the current
// colour in the state says nothing about them. The depth stops the recursion through base spaces.
void CSEP_ContentSeparator::SetPaintFlagsAt(const CPDF_ColorSpace& space, int kind, const CPDF_GraphicsState& state,
                                            bool fromObject, int depth) {
    int bit = kind == 0 ? kFills : kStrokes;
    bool overprint = kind == 0 ? state.GetFillOverprint() : state.GetStrokeOverprint();
    auto setAll = [&](bool on) {
        for (unsigned i = 0; i < m_inks; ++i) SetFlag(i, bit, on);
    };
    // Without overprint an object also clears the inks it does not use, so they all paint, with
    // tint 0 where needed. The colorant None is the exception, as it leaves no marks.
    if (!overprint) {
        setAll(SeparationColorant(space) != "None");
        return;
    }
    switch (space.GetType()) {
        case CPDF_CST_DeviceCMYK: {
            const CPDF_Color& color = kind == 0 ? state.GetFillColor() : state.GetStrokeColor();
            for (unsigned i = 0; i < m_inks; ++i) {
                bool on = false;
                if (i < 4) {
                    // In overprint mode 1 a tint of zero leaves the ink below untouched. For 0 1 0
                    // 0 k only ink 1 gets the flag, while in mode 0 inks 0 to 3 get it. Inks from
                    // 4 on stay off in both cases.
                    if (state.GetOverprintMode() != 1 || fromObject) {
                        on = true;
                    } else {
                        double c = static_cast<int>(i) < color.NumComponents() ? color.GetComponent(static_cast<int>(i)) : 0.0;
                        // Tints within 1/65535 (about 0.000015) of zero count as zero: 0.00001
                        // does not paint, 0.00002 does.
                        on = c < -1.0 / 65535.0 || c > 1.0 / 65535.0;
                    }
                }
                SetFlag(i, bit, on);
            }
            break;
        }
        case CPDF_CST_DeviceGray:
            // Gray overprints the further inks but still replaces all four process inks.
            for (unsigned i = 0; i < m_inks; ++i) SetFlag(i, bit, i < 4);
            break;
        case CPDF_CST_Separation: {
            std::string name = SeparationColorant(space);
            if (name == "All")
                setAll(true);
            else if (name == "None")
                setAll(false);
            else
                for (unsigned i = 0; i < m_inks; ++i) SetFlag(i, bit, m_job.InkName(i) == name);
            break;
        }
        case CPDF_CST_DeviceN: {
            // The flags left by the previous colour are cleared first, as the loop below only
            // turns inks on. A colorant that matches no ink of the job has no effect.
            setAll(false);
            for (const auto& name : space.GetColorants()) {
                if (name == "None") continue;
                for (unsigned i = 0; i < m_inks; ++i)
                    if (m_job.InkName(i) == name) SetFlag(i, bit, true);
            }
            break;
        }
        case CPDF_CST_Indexed:
            // The base space decides. fromObject is true here because the current colour is an
            // index, which must not be read as a cyan tint under overprint mode 1.
            if (depth < 3) SetPaintFlagsAt(space.GetBaseSpace(), kind, state, true, depth + 1);
            break;
        case CPDF_CST_Pattern: {
            CPDF_ColorSpace base = space.GetBaseSpace();
            if (!base.IsNull() && depth < 3) {
                // The base describes the colour an uncoloured pattern is painted with, and that is
                // the current colour, so its zero tints do count.
                SetPaintFlagsAt(base, kind, state, false, depth + 1);
                break;
            }
            const CPDF_Pattern& pattern = kind == 0 ? state.GetFillPattern() : state.GetStrokePattern();
            // Pattern type 2 is a shading pattern, whose colours come from its own shading and so
            // from that shading's space. Any other pattern without a base space may paint in all
            // inks.
            if (!pattern.IsNull() && pattern.GetPatternType() == 2 && depth < 3) {
                CPDF_Shading shading = pattern.GetShadingPattern().GetShading();
                SetPaintFlagsAt(shading.GetColorSpace(), kind, state, true, depth + 1);
            } else {
                setAll(true);
            }
            break;
        }
        default:
            // DeviceRGB and the CIE-based spaces end here: under overprint they paint in all inks,
            // those after the first four included.
            setAll(true);
            break;
    }
}

void CSEP_ContentSeparator::UpdatePaintFlags(int kind) {
    CPDF_GraphicsState state = Parser().GraphicsState();
    const CPDF_ColorSpace& space = kind == 0 ? state.GetFillColorSpace() : state.GetStrokeColorSpace();
    if (space.GetType() == CPDF_CST_Pattern) {
        const CPDF_Pattern& pattern = kind == 0 ? state.GetFillPattern() : state.GetStrokePattern();
        if (!pattern.IsNull() && pattern.GetPatternType() == 2) {
            GLOB_Object ext = pattern.GetShadingPattern().GetExtGState();
            if (ext.GetType() == GLOB_TypeDict) {
                // A shading pattern's ExtGState applies on top of the state at the start of the
                // content and not the current one. An overprint setting made by gs in the content
                // therefore does not reach the flags of such a pattern.
                CPDF_GraphicsState patternState = Parser().InitialGraphicsState();
                patternState.MakeUnique();
                patternState.ApplyExtGState(ext);
                // The pattern's own colour stays the current one.
                patternState.SetFillColorSpace(state.GetFillColorSpace());
                // SetPaintFlagsAt fetches the pattern again from the state it is given, so the
                // current one has to be put into this copy, or the initial state's pattern would
                // be examined.
                patternState.SetFillPattern(state.GetFillPattern());
                patternState.SetStrokeColorSpace(state.GetStrokeColorSpace());
                patternState.SetStrokePattern(state.GetStrokePattern());
                SetPaintFlags(space, kind, patternState, false);
                return;
            }
        }
    }
    SetPaintFlags(space, kind, state, false);
}

void CSEP_ContentSeparator::UpdateAllPaintFlags() {
    UpdatePaintFlags(0);
    UpdatePaintFlags(1);
}

void CSEP_ContentSeparator::WriteTextRenderModes(int mode) {
    // The mode comes from the content and is used as a table index, so values outside 0 to 7 are
    // replaced by 0.
    if (mode < 0 || mode > 7) mode = 0;
    for (unsigned i = 0; i < m_inks; ++i) {
        auto& top = m_stacks[i].back();
        int wanted = kTextModes[top.first & 3][mode];
        // Tr is written only to inks whose recorded mode differs. With mode 2 in an ink that only
        // fills, the table gives 0; if 0 is already recorded, nothing is written. The record sits
        // on the q stack, so it follows the mode in the output through q and Q.
        if (wanted != top.second) {
            top.second = wanted;
            SelectInk(i);
            m_writer->WriteInteger(wanted);
            m_writer->WriteOperator("Tr");
        }
    }
    SelectAll();
}

// ---------------------------------------------------------------------------
// Writing.

void CSEP_ContentSeparator::WriteOperandsAndOperator() {
    SelectAll();
    m_writer->WriteOperands(Parser().Operands());
    m_writer->WriteOperator(Parser().OperatorText());
}

void CSEP_ContentSeparator::WriteGrayLevels(const char* op) {
    for (unsigned i = 0; i < m_inks; ++i) {
        SelectInk(i);
        // Gray runs opposite to ink: tint 1 is gray 0 (black) and tint 0.3 is gray 0.7. The
        // operand differs per ink, while the operator is written once to all.
        m_writer->WriteReal(1.0 - m_tints.GetComponent(static_cast<int>(i)));
    }
    SelectAll();
    m_writer->WriteOperator(op);
}

GLOB_Object CSEP_ContentSeparator::ViewAlternate(const GLOB_Object& xobject) const {
    // The alternate replaces the XObject only when the job asks for it and the entry is a stream;
    // otherwise the original is used.
    if (m_job.UseViewAlternates() == 1 && xobject.Known("VORN_ViewAlternate")) {
        GLOB_Object alt = xobject.Get("VORN_ViewAlternate");
        if (alt.GetType() == GLOB_TypeStream) return alt;
    }
    return xobject;
}

// Compares the settings that decide whether a resource can be used again under the same new name.
// The current colours are not among them, so a change of colour alone gives no new name.
bool CSEP_ContentSeparator::SameSeparationState(const CPDF_GraphicsState& a, const CPDF_GraphicsState& b) {
    return SameFunctionObject(a.GetUndercolorRemoval(), b.GetUndercolorRemoval()) &&
           SameFunctionObject(a.GetBlackGeneration(), b.GetBlackGeneration()) &&
           a.GetRenderingIntent() == b.GetRenderingIntent() && a.GetStrokeOverprint() == b.GetStrokeOverprint() &&
           a.GetFillOverprint() == b.GetFillOverprint() && a.GetOverprintMode() == b.GetOverprintMode() &&
           a.TextState().GetRenderMode() == b.TextState().GetRenderMode();
}

std::string CSEP_ContentSeparator::NameForResource(int kind, const std::string& name, const GLOB_Object& object,
                                                   const CPDF_GraphicsState& state) {
    CSEP_ResourceCacheEntry* entry = m_cache->Find(kind, name);
    // Gives one new name for each distinct separation state a resource is used in. An image drawn
    // with overprint mode 0, then 1, then 0 again gets two names, and the third use finds the
    // first.
    if (!entry) {
        std::string newName = m_cache->NewName(kind);
        m_cache->Put(kind, name, {name, object, {state}, {newName}});
        return newName;
    }
    for (size_t i = 0; i < entry->uses.size(); ++i)
        if (SameSeparationState(entry->uses[i], state)) return entry->newNames[i];
    std::string newName = m_cache->NewName(kind);
    // uses and newNames run in parallel, so the two lines belong together: the search above
    // returns newNames[i] for uses[i].
    entry->uses.push_back(state);
    entry->newNames.push_back(newName);
    return newName;
}

// ---------------------------------------------------------------------------
// The operations of the walk.

void CSEP_ContentSeparator::PaintPath(int op) {
    int column = PaintColumn(op);
    if (column < 0) GLIB_THROW(GLIB_Exception, 1129002, "Invalid paint operator " << CPDF_ContentParser_OperatorName(op));
    for (unsigned i = 0; i < m_inks; ++i) {
        SelectInk(i);
        // An ink that paints nothing still gets n, which ends the path and lets a pending clip
        // take effect there too.
        m_writer->WriteOperator(kPaintOps[m_stacks[i].back().first & 3][column]);
    }
    SelectAll();
}

void CSEP_ContentSeparator::DoForm(const std::string& name, const GLOB_Object& form) {
    GLOB_Object object = ViewAlternate(form);
    std::string newName = NameForResource(CSEP_ResourceCache::kForm, name, object, Parser().GraphicsState());
    // A form is called in all inks whatever the current flags are, since its own content may set
    // other colours.
    SelectAll();
    m_writer->WriteName(newName);
    m_writer->WriteOperator("Do");
}

void CSEP_ContentSeparator::DoImage(const std::string& name, const GLOB_Object& image) {
    GLOB_Object object = ViewAlternate(image);
    CPDF_GraphicsState state = Parser().GraphicsState();
    std::string newName = NameForResource(CSEP_ResourceCache::kImage, name, object, state);
    CPDF_ImageParams params(object);
    // An image mask is painted in the current fill colour, so that colour sets the flags. Any
    // other image brings its own space, and the fill flags are borrowed for it.
    if (params.IsImageMask())
        UpdatePaintFlags(0);
    else
        SetPaintFlags(params.GetColorSpace(), 0, state, true);
    for (unsigned i = 0; i < m_inks; ++i) {
        if (!Paints(i, kFills)) continue;
        SelectInk(i);
        m_writer->WriteName(newName);
        m_writer->WriteOperator("Do");
    }
    SelectAll();
    // The flags go back to the current fill colour, or the next path or text would paint by the
    // image's space.
    UpdatePaintFlags(0);
}

void CSEP_ContentSeparator::InlineImage(const CPDF_InlineImage& image) {
    CPDF_GraphicsState state = Parser().GraphicsState();
    CPDF_ImageParams params = image.Dictionary();
    bool mask = params.IsImageMask();
    CPDF_ColorSpace space = mask ? CPDF_ColorSpace() : params.GetColorSpace();
    long long components = mask ? 1 : space.NumComponents();
    long long bits = mask ? 1 : params.GetBitsPerComponent();
    // Each row is rounded up to whole bytes: 10 pixels of 3 components at 1 bit are 30 bits, so 4
    // bytes, and 5 rows make 20. The arithmetic is done in long long, as the product can exceed an
    // int.
    long long size = ((static_cast<long long>(params.GetWidth()) * bits * components + 7) / 8) * params.GetHeight();
    CPDF_ColorSpaceType type = space.GetType();
    // Indexed images, and images whose colours are converted to process
    // colours (DeviceRGB, CIE-based), go the XObject way: the resource
    // separator separates them as images.
    bool asXObject = static_cast<long long>(m_job.BufferSize()) < size || type == CPDF_CST_Indexed ||
                     type == CPDF_CST_DeviceRGB || type == CPDF_CST_ICCBased || type == CPDF_CST_CalGray ||
                     type == CPDF_CST_CalRGB || type == CPDF_CST_Lab;
    if (!mask) SetPaintFlags(space, 0, state, true);
    if (asXObject) {
        CPDF_Doc doc = m_job.Document();
        CPDF_Image xobject(doc, image.StreamData(), params, false);
        // An inline image has no resource name, so the new name also serves as its cache key, and
        // each such image gets its own entry.
        std::string newName = m_cache->NewName(CSEP_ResourceCache::kInlineImage);
        m_cache->Put(CSEP_ResourceCache::kInlineImage, newName, {newName, xobject.GetObject(), {state}, {newName}});
        for (unsigned i = 0; i < m_inks; ++i) {
            if (!Paints(i, kFills)) continue;
            SelectInk(i);
            m_writer->WriteName(newName);
            m_writer->WriteOperator("Do");
        }
    } else {
        // The fill separator is lent to the image's space and must get its old space back, also
        // when the separation throws; otherwise later fill colours would be converted in the wrong
        // space. A mask uses the current fill colour, so nothing is switched for it.
        CPDF_ColorSpace previous = m_fill.GetColorSpace();
        if (!mask) m_fill.SetColorSpace(space);
        std::vector<CPDF_InlineImage> perInk;
        try {
            m_fill.SeparateInlineImage(image, state, perInk);
        } catch (...) {
            if (!mask) m_fill.SetColorSpace(previous);
            throw;
        }
        CPDF_ResourcesDict none;
        // The loop also stops at the end of perInk, as the converter may return fewer images than
        // there are inks.
        for (unsigned i = 0; i < m_inks && i < perInk.size(); ++i) {
            if (!Paints(i, kFills)) continue;
            SelectInk(i);
            perInk[i].Write(*m_writer, none);
        }
        if (!mask) m_fill.SetColorSpace(previous);
    }
    SelectAll();
    if (!mask) UpdatePaintFlags(0);
}

void CSEP_ContentSeparator::PaintShading(const std::string& name, const GLOB_Object& shading) {
    if (shading.GetType() != GLOB_TypeDict && shading.GetType() != GLOB_TypeStream) {
        GLIB_TRACE(GLIB_TRACE_WARNING, "Skipping missing shading " << name);
        return;
    }
    // The first use enters the shading, and it keeps its name, so the sh operators below can use
    // the original one.
    if (!m_cache->Find(CSEP_ResourceCache::kShading, name))
        m_cache->Put(CSEP_ResourceCache::kShading, name, {name, shading, {}, {}});
    // As with images, the fill flags are set for the shading's own space and put back after the
    // loop.
    SetPaintFlags(CPDF_Shading(shading).GetColorSpace(), 0, Parser().GraphicsState(), true);
    for (unsigned i = 0; i < m_inks; ++i) {
        if (!Paints(i, kFills)) continue;
        SelectInk(i);
        m_writer->WriteName(name);
        m_writer->WriteOperator("sh");
    }
    SelectAll();
    UpdatePaintFlags(0);
}

void CSEP_ContentSeparator::ShowText(int) {
    CPDF_GraphicsState state = Parser().GraphicsState();
    // The text render mode has no effect on Type 3 glyphs, so an ink cannot be spared by changing
    // the mode. The operator is left out of inks that do not fill.
    if (state.TextState().FontType() == CPDF_FontType_Type3) {
        for (unsigned i = 0; i < m_inks; ++i) {
            if (!Paints(i, kFills)) continue;
            SelectInk(i);
            m_writer->WriteOperands(Parser().Operands());
            m_writer->WriteOperator(Parser().OperatorText());
        }
        SelectAll();
        return;
    }
    // The flags may have changed since the last Tr, so the modes are brought up to date just
    // before the text. The text itself goes to all inks, where mode 3 or 7 hides it but still
    // moves the text position.
    WriteTextRenderModes(state.TextState().GetRenderMode());
    WriteOperandsAndOperator();
}

void CSEP_ContentSeparator::OtherOperator(int op) {
    switch (op) {
        case CPDF_Op_BDC:
        case CPDF_Op_BMC:
        case CPDF_Op_DP:
        case CPDF_Op_EMC:
        case CPDF_Op_MP:
            if (m_job.DropMarkedContent() == 1) return;
            break;
        case CPDF_Op_gs:
            // The dictionary may change overprint for both fills and strokes, so both flags are
            // worked out again. The operator itself is then copied below.
            UpdateAllPaintFlags();
            break;
        case CPDF_Op_q:
            // The copy of the top entry mirrors the state that q saves in the output, flags and
            // render mode alike.
            for (auto& stack : m_stacks) stack.push_back(stack.back());
            break;
        case CPDF_Op_Q: {
            // The bottom entry stays, so a Q without its q cannot leave a stack empty; other
            // methods call back() without a test.
            for (auto& stack : m_stacks)
                if (stack.size() > 1) stack.pop_back();
            // The popped entries restore the flags, but the separators have no stack of their own
            // and take their spaces from the parser's restored state.
            CPDF_GraphicsState state = Parser().GraphicsState();
            m_fill.SetColorSpace(state.GetFillColorSpace());
            m_stroke.SetColorSpace(state.GetStrokeColorSpace());
            break;
        }
        case CPDF_Op_Tr: {
            GLOB_OperandStack operands = Parser().Operands();
            int mode = 0;
            // A missing or non-numeric operand gives mode 0, and a real is cut toward zero, so 2.9
            // becomes 2.
            if (operands.GetCount() > 0) {
                const GLOB_Operand& top = operands.Top();
                if (top.GetKind() == GLOB_Operand::KindInteger)
                    mode = top.GetInteger();
                else if (top.GetKind() == GLOB_Operand::KindReal)
                    mode = static_cast<int>(std::trunc(top.GetReal()));
            }
            // The operator is not copied, because each ink may need a different mode.
            WriteTextRenderModes(mode);
            return;
        }
        default:
            break;
    }
    WriteOperandsAndOperator();
}

void CSEP_ContentSeparator::BeginContent(const CPDF_GraphicsState& state) {
    for (int kind = 0; kind < 2; ++kind) {
        const CPDF_ColorSpace& space = kind == 0 ? state.GetFillColorSpace() : state.GetStrokeColorSpace();
        Separator(kind).SetColorSpace(space);
        bool patternWithoutBase = space.GetType() == CPDF_CST_Pattern && space.GetBaseSpace().IsNull();
        // An index or a pattern without a base space has no tint that could be written as a gray
        // level.
        if (space.GetType() == CPDF_CST_Indexed || patternWithoutBase) continue;
        Separator(kind).ConvertColor(kind == 0 ? state.GetFillColor() : state.GetStrokeColor(), m_tints);
        if (m_writesInitialColors) WriteGrayLevels(kind == 0 ? "g" : "G");
        SetPaintFlags(space, kind, state, false);
    }
}

void CSEP_ContentSeparator::SetColorSpace(const CPDF_ColorSpace& space, int kind) {
    m_tints.SetZero();
    const char* op = kind == 0 ? "cs" : "CS";
    std::string operand = LastName();
    // Read before the separator gets the new space further down, because leaving Indexed or
    // Pattern needs an operator of its own.
    CPDF_ColorSpaceType previous = Separator(kind).GetColorSpace().GetType();
    if (space.GetType() == CPDF_CST_Indexed) {
        // The outputs keep an Indexed space as such, under a new name that depends on the state,
        // so later colours can stay plain indexes.
        std::string newName = NameForResource(CSEP_ResourceCache::kColorSpace, operand,
                                              m_resources.GetColorSpaceObject(operand), Parser().GraphicsState());
        SelectAll();
        m_writer->WriteName(newName);
        m_writer->WriteOperator(op);
    } else if (space.GetType() == CPDF_CST_Pattern) {
        SelectAll();
        // A Pattern space named in the resources has an entry to rename, while the bare name
        // Pattern is written as it is. The cached name is used again without comparing states.
        if (!operand.empty() && operand != "Pattern") {
            CSEP_ResourceCacheEntry* entry = m_cache->Find(CSEP_ResourceCache::kColorSpace, operand);
            std::string newName;
            if (!entry) {
                newName = m_cache->NewName(CSEP_ResourceCache::kColorSpace);
                m_cache->Put(CSEP_ResourceCache::kColorSpace, operand,
                             {operand, m_resources.GetColorSpaceObject(operand), {CPDF_GraphicsState()}, {newName}});
            } else {
                newName = entry->newNames.empty() ? operand : entry->newNames.front();
            }
            m_writer->WriteName(newName);
        } else {
            m_writer->WriteName("Pattern");
        }
        m_writer->WriteOperator(op);
    } else if (previous == CPDF_CST_Indexed || previous == CPDF_CST_Pattern) {
        // Colours of the remaining spaces are written as gray levels, so the outputs need
        // DeviceGray again. Going from Indexed to Separation writes the operator; going from
        // DeviceRGB to DeviceCMYK writes nothing.
        SelectAll();
        m_writer->WriteName("DeviceGray");
        m_writer->WriteOperator(op);
    }
    Separator(kind).SetColorSpace(space);
    UpdatePaintFlags(kind);
}

void CSEP_ContentSeparator::SetColor(const CPDF_Color& color, int kind) {
    CPDF_ColorSpace space = Separator(kind).GetColorSpace();
    // The index is copied unchanged to all inks, so no tint is computed here: the renamed Indexed
    // space supplies the colour.
    if (space.GetType() == CPDF_CST_Indexed) {
        SelectAll();
        m_writer->WriteReal(color.NumComponents() > 0 ? color.GetComponent(0) : 0.0);
        m_writer->WriteOperator(kind == 0 ? "sc" : "SC");
        return;
    }
    Separator(kind).ConvertColor(color, m_tints);
    WriteGrayLevels(kind == 0 ? "g" : "G");
    // Elsewhere the flags depend on the space and the overprint settings, but here they depend on
    // the colour too. After 0 0 0 1 with fill overprint on, only ink 3 may fill.
    if (space.GetType() == CPDF_CST_DeviceCMYK && Parser().GraphicsState().GetOverprintMode() == 1)
        UpdatePaintFlags(kind);
}

void CSEP_ContentSeparator::SetPattern(const std::string& name, const GLOB_Object& pattern, int kind) {
    // Patterns keep their names, so one entry is enough however often the pattern is used.
    if (!m_cache->Find(CSEP_ResourceCache::kPattern, name))
        m_cache->Put(CSEP_ResourceCache::kPattern, name, {name, pattern, {}, {}});
    const char* op = kind == 0 ? "scn" : "SCN";
    CPDF_GraphicsState state = Parser().GraphicsState();
    // A tiling pattern of PaintType 2 has no colours of its own and takes them from the operands
    // of scn. Coloured and shading patterns are written with the name alone.
    bool uncoloured = pattern.GetType() == GLOB_TypeStream && pattern.Get("PaintType").GetType() == GLOB_TypeInteger &&
                      pattern.GetInteger("PaintType") == 2;
    if (uncoloured) {
        CPDF_ColorSpace base = Separator(kind).GetColorSpace().GetBaseSpace();
        const CPDF_Color& color = kind == 0 ? state.GetFillColor() : state.GetStrokeColor();
        if (base.GetType() == CPDF_CST_Indexed) {
            SelectAll();
            m_writer->WriteReal(color.NumComponents() > 0 ? color.GetComponent(0) : 0.0);
        } else if (!base.IsNull()) {
            Separator(kind).ConvertColor(color, m_tints);
            for (unsigned i = 0; i < m_inks; ++i) {
                SelectInk(i);
                // The components in the content shrink to one gray level per ink, which must come
                // before the pattern name, the order scn expects.
                m_writer->WriteReal(1.0 - m_tints.GetComponent(static_cast<int>(i)));
            }
        }
    }
    SelectAll();
    m_writer->WriteName(name);
    m_writer->WriteOperator(op);
    // The flags wait until here because a shading pattern's space and ExtGState can change which
    // inks are painted, even though the colour space is still Pattern.
    UpdatePaintFlags(kind);
}
