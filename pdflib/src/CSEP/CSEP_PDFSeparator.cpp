/*
 * Splits a page into one page per ink of the job. Page contents, forms and tiling patterns go
 * through SeparateContent, which writes a stream per ink while noting the resources used, and then
 * has those resources made per ink. Type 3 fonts do the same with one shared pass over their
 * glyphs. Separating resources can lead back to forms, patterns and fonts, so the nesting depth
 * and the set of objects in progress are kept per thread, across separator objects. Streams,
 * resources and pages are matched by ink index throughout.
 */
#include "CSEP/CSEP_PDFSeparator.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "CPDF/CPDF_ColorUtils.h"
#include "CPDF/CPDF_Colorant.h"
#include "CPDF/CPDF_DeviceNColorSpace.h"
#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_OptContentCopy.h"
#include "CPDF/CPDF_SeparationColorSpace.h"
#include "CSEP/CSEP_ContentSeparator.h"
#include "CPDF/iCPDF_Util.h"
#include "CSEP/CSEP_ResourceSeparator.h"
#include "GLIB/GLIB_Exception.h"

namespace {
// Depth of forms, patterns and glyphs being separated inside one another.
thread_local int g_separationDepth = 0;

// Construct it before calling CheckNesting, so that the new level is counted. If the check throws,
// the destructor still takes the level off again.
struct NestingGuard {
    NestingGuard() { ++g_separationDepth; }
    ~NestingGuard() { --g_separationDepth; }
};

// Forms, patterns and Type 3 fonts being separated, outermost first: one
// met again inside itself is a cycle.
thread_local iCPDF_VisitedObjects g_inProgress;

// Content streams separated on this thread (CountContentsSeparated).
thread_local std::size_t g_contentsSeparated = 0;

// Holds an object in the set for as long as it is being separated, also when an exception ends the
// work. If the object is already there, the constructor throws and this destructor does not run,
// so the entry of the outer holder stays in place.
struct InProgress {
    explicit InProgress(const GLOB_Object& object, const char* what) : m_object(object) {
        if (!g_inProgress.Insert(object))
            GLIB_THROW(GLIB_Exception, 1129002, what << " is drawn inside itself and cannot be separated");
    }
    ~InProgress() { g_inProgress.Erase(m_object); }
    InProgress(const InProgress&) = delete;
    InProgress& operator=(const InProgress&) = delete;

private:
    GLOB_Object m_object;
};

// Differences up to 0.015 units per coordinate count as equal: corners at 0 and 0.01 do not
// differ, 0 and 0.02 do.
bool CornersDiffer(const GRPH_Rect& a, const GRPH_Rect& b) {
    const double t = 0.015;
    return std::fabs(a.x0 - b.x0) > t || std::fabs(a.y0 - b.y0) > t || std::fabs(a.x1 - b.x1) > t ||
           std::fabs(a.y1 - b.y1) > t;
}

// Keys the source lacks are not touched in the target, so a value put there earlier survives as a
// default.
void CopyKnown(const GLOB_Object& from, GLOB_Object to, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (from.Known(k)) GLOB_Object::CopyKey(k, from, to);
}
}  // namespace

// The current level is already counted, so a depth of exactly kMaxNesting still passes.
void CSEP_PDFSeparator::CheckNesting() const {
    if (g_separationDepth > kMaxNesting)
        GLIB_THROW(GLIB_Exception, 1129002, "Forms, patterns and glyphs nested deeper than " << kMaxNesting
                                                                                            << " cannot be separated");
}

// Registers the page contents and up to kMaxMonitoredForms forms from the page's own resources for
// progress before any work starts. Images and other XObjects do not use up that limit.
void CSEP_PDFSeparator::Separate(const CPDF_Page& page, int index, std::vector<CPDF_Page>& output) {
    m_job.SetProgressRange(0.0, 1.0);
    m_job.MonitorObject(page.GetContents());
    GLOB_Object xobjects = page.GetResourcesOrEmpty().GetXObjectDict();
    if (xobjects.GetType() == GLOB_TypeDict) {
        GLOB_KeyValueList entries;
        xobjects.GetKeyValues(entries);
        int forms = 0;
        for (const auto& kv : entries) {
            if (forms >= kMaxMonitoredForms) break;
            if (kv.second.GetType() == GLOB_TypeStream && kv.second.IsSubtype("Form")) {
                m_job.MonitorObject(kv.second);
                ++forms;
            }
        }
    }
    SeparatePage(page, index, output);
    m_job.SetProgressRange(0.0, 1.0);
}

void CSEP_PDFSeparator::SeparatePage(const CPDF_Page& page, int index, std::vector<CPDF_Page>& output) {
    GRPH_Rect media = page.GetMediaBox();
    CPDF_ResourcesDict resources = page.GetResourcesOrEmpty();
    std::vector<GLOB_Object> streams;
    std::vector<CPDF_ResourcesDict> inkResources;
    // Runs before output is cleared and before this method creates a page, so a failure here
    // leaves the caller's list as it was.
    SeparateContent(page.GetContentStream(), resources, CPDF_GraphicsState(), streams, inkResources);
    CPDF_Doc doc = Document();
    unsigned inks = m_job.InkCount();
    // The SeparationInfo of each new page refers to this one array, which fills as the loop runs:
    // the first page's entry is made while only element 0 is set.
    GLOB_Object pages = doc.NewArray(static_cast<int>(inks), true);
    output.clear();
    GRPH_Rect crop = page.GetCropBox();
    GLOB_Doc source = page.GetObject().GetDoc();
    for (unsigned i = 0; i < inks; ++i) {
        // The pages of one source page are consecutive: index 5 with four inks gives pages 5 to 8.
        CPDF_Page newPage = doc.CreatePage(index + static_cast<int>(i), media);
        if (CornersDiffer(crop, media)) newPage.SetBox("CropBox", crop);
        newPage.SetRotate(page.GetRotate());
        CopyKnown(page.GetObject(), newPage.GetObject(), {"ArtBox", "BleedBox", "TrimBox"});
        newPage.SetContents(streams.at(i));
        newPage.SetResources(inkResources.at(i).GetObject());
        pages.PutAt(static_cast<int>(i), newPage.GetObject());
        // This needs the source page's resources, because the alternate colours of spot inks are
        // looked up in their colour spaces.
        newPage.GetObject().PutKey("SeparationInfo", MakeSeparationInfo(m_job.InkName(i), resources, pages));
        CPDF_CopyResourcesOCReferences(source, newPage.GetResources());
        output.push_back(newPage);
    }
}

// The order is fixed: Run fills the cache with the names its streams use, and SeparateResources
// then makes an object per ink for them. The guard stays alive through both steps, so content
// separated from within the resources counts as a deeper level.
void CSEP_PDFSeparator::SeparateContent(const GLOB_StreamData& content, const CPDF_ResourcesDict& resources,
                                        const CPDF_GraphicsState& state, std::vector<GLOB_Object>& streams,
                                        std::vector<CPDF_ResourcesDict>& inkResources) {
    streams.clear();
    NestingGuard guard;
    CheckNesting();
    ++g_contentsSeparated;
    CSEP_ContentSeparator separator;
    separator.SetJob(m_job);
    CSEP_ResourceCache cache;
    try {
        separator.Run(content, resources, state, streams, cache);
        SeparateResources(cache, resources, inkResources);
    } catch (const GLIB_Exception&) {
        // Once the job is cancelled, whatever library exception stopped the work is reported as a
        // cancel. Otherwise the exception goes on unchanged.
        if (m_job.IsCancelled()) throw GLIB_Exception(1206003, "Cancel Requested", "CSEP_PDFSeparator", 211);
        throw;
    }
}

void CSEP_PDFSeparator::SeparateResources(CSEP_ResourceCache& cache, const CPDF_ResourcesDict& resources,
                                          std::vector<CPDF_ResourcesDict>& inkResources) {
    CSEP_ResourceSeparator separator;
    // Begin gets inkResources before Run, and the loops below rely on it holding one dictionary
    // per ink by then.
    separator.Begin(m_job, inkResources, resources);
    separator.Run(cache);
    CPDF_Doc doc = Document();
    GLOB_Object procSet = resources.GetProcSet();
    if (procSet.GetType() == GLOB_TypeArray)
        for (auto& r : inkResources) r.GetObject().PutKey("ProcSet", doc.Copy(procSet, 0));
    // Marked content operators refer to this dictionary by name, so each ink gets its own copy for
    // those names to resolve.
    GLOB_Object properties = resources.GetPropertiesDict();
    if (properties.GetType() == GLOB_TypeDict)
        for (auto& r : inkResources) r.GetObject().PutKey("Properties", doc.Copy(properties, 0));
}

bool CSEP_PDFSeparator::IsBeingSeparated(const GLOB_Object& object) { return g_inProgress.Contains(object); }

// The count is per thread and nothing here resets it, so the work of one operation is the
// difference between two readings.
std::size_t CSEP_PDFSeparator::CountContentsSeparated() { return g_contentsSeparated; }

// The resources come from the caller and are not read from the form here. SeparateContent creates
// the streams in output, and the loop then turns them into forms by adding the keys that place and
// clip them.
void CSEP_PDFSeparator::SeparateForm(const GLOB_Object& form, const CPDF_ResourcesDict& resources,
                                     const CPDF_GraphicsState& state, std::vector<GLOB_Object>& output) {
    InProgress cycle(form, "A form");
    std::vector<CPDF_ResourcesDict> inkResources;
    SeparateContent(form.GetStreamData(), resources, state, output, inkResources);
    for (size_t i = 0; i < output.size(); ++i) {
        CopyKnown(form, output[i], {"Type", "Subtype", "BBox", "FormType", "Matrix"});
        output[i].PutKey("Resources", inkResources.at(i).GetObject());
    }
}

// Starts from a default graphics state, not from that of the object painted with the pattern, as a
// tiling pattern's content does not inherit the latter. A pattern without a resource dictionary is
// separated with an empty one.
void CSEP_PDFSeparator::SeparatePattern(const GLOB_Object& pattern, std::vector<GLOB_Object>& output) {
    InProgress cycle(pattern, "A tiling pattern");
    GLOB_Object res = pattern.Get("Resources");
    CPDF_ResourcesDict resources = res.GetType() == GLOB_TypeDict ? CPDF_ResourcesDict(res) : CPDF_ResourcesDict();
    if (res.GetType() != GLOB_TypeDict) resources.SetObject(Document().NewDict(1, false));
    std::vector<CPDF_ResourcesDict> inkResources;
    SeparateContent(pattern.GetStreamData(), resources, CPDF_GraphicsState(), output, inkResources);
    for (size_t i = 0; i < output.size(); ++i) {
        // Written first as a default for patterns without a Type; a Type in the source replaces
        // it.
        output[i].PutName("Type", "Pattern");
        CopyKnown(pattern, output[i], {"Type", "PatternType", "PaintType", "TilingType", "Matrix", "BBox", "XStep", "YStep"});
        output[i].PutKey("Resources", inkResources.at(i).GetObject());
    }
}

// One separator and one cache serve all glyphs, because the glyphs of an ink share a single
// resource dictionary. That is why SeparateResources waits until the last glyph has run. The whole
// font counts as one nesting level.
void CSEP_PDFSeparator::SeparateType3Font(const GLOB_Object& font, const CPDF_ResourcesDict& resources,
                                          std::vector<GLOB_Object>& output) {
    InProgress cycle(font, "A Type 3 font");
    NestingGuard guard;
    CheckNesting();
    CPDF_Doc doc = Document();
    unsigned inks = m_job.InkCount();
    GLOB_KeyValueList glyphs;
    GLOB_Object charProcs = font.Get("CharProcs");
    if (charProcs.GetType() == GLOB_TypeDict) charProcs.GetKeyValues(glyphs);
    std::vector<GLOB_Object> inkProcs;
    for (unsigned i = 0; i < inks; ++i) inkProcs.push_back(doc.NewDict(static_cast<int>(glyphs.size()), true));
    CSEP_ContentSeparator separator;
    separator.SetJob(m_job);
    separator.SetWritesInitialColors(false);
    CSEP_ResourceCache cache;
    CPDF_GraphicsState state;
    for (const auto& glyph : glyphs) {
        // An entry that is not a stream is left out of the CharProcs of every ink.
        if (glyph.second.GetType() != GLOB_TypeStream) continue;
        std::vector<GLOB_Object> streams;
        separator.SetJob(m_job);
        ++g_contentsSeparated;
        separator.Run(glyph.second.GetStreamData(), resources, state, streams, cache);
        for (unsigned i = 0; i < inks && i < streams.size(); ++i) inkProcs[i].PutKey(glyph.first, streams[i]);
    }
    std::vector<CPDF_ResourcesDict> inkResources;
    SeparateResources(cache, resources, inkResources);
    output.assign(inks, GLOB_Object());
    for (unsigned i = 0; i < inks; ++i) {
        GLOB_Object f = doc.NewDict(16, true);
        f.PutKey("CharProcs", inkProcs[i]);
        f.PutKey("Resources", inkResources.at(i).GetObject());
        CopyKnown(font, f, {"Type", "Subtype", "BaseFont", "Encoding", "ToUnicode", "FirstChar", "LastChar", "Widths",
                            "FontBBox", "FontMatrix"});
        output[i] = f;
    }
}

// Builds a PostScript calculator function from one tint to four values. With the tint t on the
// stack, each round leaves the product below t, and the final pop removes t. For CMYK 0, 0.5, 1, 0
// and t = 0.5 the results are 0, 0.25, 0.5, 0. Missing components count as 0.
std::string CSEP_PDFSeparator::RecipeProgram(const CPDF_Color& cmyk) {
    std::ostringstream os;
    os << "{ ";
    for (int i = 0; i < 4; ++i) os << " dup " << (i < cmyk.NumComponents() ? cmyk.GetComponent(i) : 0.0) << " mul exch\n";
    os << " pop }";
    return os.str();
}

GLOB_Object CSEP_PDFSeparator::MakeSeparationInfo(const std::string& ink, const CPDF_ResourcesDict& resources,
                                                  const GLOB_Object& pages) {
    CPDF_Doc doc = Document();
    GLOB_Object info = doc.NewDict(4, false);
    info.PutKey("Pages", pages);
    info.PutKey("DeviceColorant", doc.NewName(ink));
    CPDF_Color cmyk(4);
    // An ink with no known CMYK equivalent gets just Pages and DeviceColorant.
    if (InkCMYK(ink, resources, cmyk)) {
        GLOB_Object recipe = doc.NewArray(4, false);
        for (int i = 0; i < 4; ++i) recipe.PutAt(i, doc.NewReal(cmyk.GetComponent(i)));
        GLOB_Object dict = doc.ParseObject("<< /Domain [ 0 1 ] /Range [ 0 1 0 1 0 1 0 1 ] /FunctionType 4 >> ");
        GLOB_Object function = doc.NewStream(GLOB_StreamData(RecipeProgram(cmyk)), dict);
        // Elements 1 and 3 are placeholders replaced below. Setting the ink as a name object
        // avoids having to escape it in the parsed text.
        GLOB_Object space = doc.ParseObject("[ /Separation /Dummy /DeviceCMYK 0 ]");
        space.PutAt(1, doc.NewName(ink));
        space.PutAt(3, function);
        info.PutKey("VORN_Recipe", recipe);
        info.PutKey("ColorSpace", space);
    }
    return info;
}

// Finds the CMYK colour of an ink at full tint. The four process inks are known by name; others
// are searched for in the Separation and DeviceN spaces of the resources, and the first one that
// can be converted wins. On false, color has been resized but holds no usable result.
bool CSEP_PDFSeparator::InkCMYK(const std::string& ink, const CPDF_ResourcesDict& resources, CPDF_Color& color) {
    color.Resize(4);
    int process = ink == "Cyan" ? 0 : ink == "Magenta" ? 1 : ink == "Yellow" ? 2 : ink == "Black" ? 3 : -1;
    if (process >= 0) {
        color.SetComponent(process, 1.0);
        return true;
    }
    std::vector<CPDF_ColorSpace> spaces;
    resources.CollectColorSpaces(spaces);
    CPDF_Function ucr(CPDF_GraphicsState::NewUndercolorRemoval()), bg(CPDF_GraphicsState::NewBlackGeneration());
    for (CPDF_ColorSpace space : spaces) {
        // An Indexed or Pattern space may wrap the space that defines the ink, so the test below
        // looks at its base.
        if (space.GetType() == CPDF_CST_Indexed || space.GetType() == CPDF_CST_Pattern) space = space.GetBaseSpace();
        if (space.GetType() != CPDF_CST_Separation && space.GetType() != CPDF_CST_DeviceN) continue;
        int index = space.ColorantIndex(ink);
        if (index < 0) continue;
        try {
            CPDF_ColorSpace alternate;
            CPDF_Color alt;
            if (space.GetType() == CPDF_CST_Separation) {
                CPDF_SeparationColorSpace sep = space.GetSeparation();
                alternate = sep.GetAlternateSpace();
                CPDF_Color tint(1);
                tint.SetComponent(0, 1.0);
                alt = sep.GetAlternateColor(tint);
            } else {
                CPDF_DeviceNColorSpace dn = space.GetDeviceN();
                alternate = dn.GetAlternateSpace();
                CPDF_Color tints(space.NumComponents());
                // Only this ink's component is set to full tint; index is its position in the
                // colorant list.
                tints.SetComponent(index, 1.0);
                alt = dn.GetAlternateColor(tints);
            }
            CPDF_Color out = CPDF_ColorUtils::ConvertToAlternate(alt, alternate, ucr, bg);
            color.Resize(4);
            for (int i = 0; i < 4 && i < out.NumComponents(); ++i) color.SetComponent(i, out.GetComponent(i));
            return true;
        } catch (const GLIB_Exception& e) {
            // This code means that the search goes on with the next space, which may define the
            // same ink convertibly. Other errors are passed on.
            if (e.GetCode() != 1128003) throw;
        }
    }
    return false;
}

// Merges two colorant queries, keeping the order of the first and appending names it lacks: A, B
// and B, C give A, B, C.
std::vector<std::string> CSEP_PDFSeparator::PageSpotColorants(const CPDF_Page& page) {
    std::vector<std::string> names;
    CPDF_ResourcesDict resources = page.GetResourcesOrEmpty();
    resources.GetColorants(names, true, true, false);
    std::vector<std::string> nested;
    resources.GetColorants(nested, false, true, false);
    for (const auto& n : nested)
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    return names;
}
