/*
 * Walks the resource dictionaries of a page, and those nested in its forms, tiling patterns and
 * Type 3 fonts, and gathers two results in one pass: texts about damaged resources, and inks whose
 * tint transform does not fit. A DamageSearch object does the walk; its methods call each other
 * recursively and share the set of visited objects, the text limit and the two result lists.
 * Colour spaces met anywhere on the way pass through one check, which feeds both lists. The free
 * functions at the end start a search at depth 0 and hand out one of the lists, or turn texts into
 * one line for a report.
 */
#include "MNTF/MNTF_DamagedResources.h"

#include <algorithm>
#include <limits>
#include <set>

#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_PSFunction.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_ObjectID.h"
#include "GLOB/GLOB_ObjectType.h"

namespace {

// Nesting of resources deeper than this is not followed.
constexpr int kMaxResourceDepth = 16;
// At most this many objects are looked at on one page.
constexpr std::size_t kMaxVisited = 20000;

// The names of the inks of a Separation or DeviceN colour space array.
std::vector<std::string> InkNames(const GLOB_Object& space) {
    // A Separation space has a single name at index 1, a DeviceN space an array of names. Entries
    // of another type are skipped, and a name listed twice comes back twice; the caller drops
    // repeats.
    std::vector<std::string> names;
    const GLOB_Object given = space.GetAt(1);
    if (given.GetType() == GLOB_TypeName) names.push_back(given.GetName());
    if (given.GetType() == GLOB_TypeArray)
        for (int i = 0, n = given.Length(); i < n; ++i)
            if (given.GetAt(i).GetType() == GLOB_TypeName) names.push_back(given.GetAt(i).GetName());
    return names;
}

// MNTF_TintTransformProblem; unreadable tells a function that cannot be
// made from one that gives the wrong number of values.
std::string TintProblem(const GLOB_Object& space, bool& unreadable) {
    unreadable = false;
    // An empty result means there is nothing to report, so a space of another shape or family
    // passes here. The length test comes before the reads of elements 2 and 3.
    if (space.IsNullHandle() || space.GetType() != GLOB_TypeArray || space.Length() < 4 ||
        space.GetAt(0).GetType() != GLOB_TypeName)
        return std::string();
    const std::string family = space.GetAt(0).GetName();
    if (family != "Separation" && family != "DeviceN") return std::string();
    try {
        const CPDF_ColorSpace alternate(space.GetAt(2));
        const int components = alternate.NumComponents();
        const CPDF_Function function(space.GetAt(3));
        int given = function.GetNumOutputs();
        if (given == components && function.GetFunctionType() == 4) {
            // A calculator program may leave another number of values than
            // its /Range says: what it leaves at full tint counts.
            const std::vector<double> full(static_cast<std::size_t>(std::max(function.GetNumInputs(), 1)), 1.0);
            // The program is run with 1.0 for every input. If its /Range declares four values for
            // DeviceCMYK but the run leaves three, given becomes 3 and the text reads "gives 3
            // values for DeviceCMYK". The vector has at least one element, so data() points at a
            // real value even when the function states no inputs.
            given = function.GetPSFunction().CountResults(full.data());
        }
        if (given == components) return std::string();
        return "its tint transform gives " + std::to_string(given) + (given == 1 ? " value" : " values") + " for " +
               alternate.GetFamilyName();
    } catch (const GLIB_Exception& e) {
        unreadable = true;
        std::string message = e.GetDeveloperMessageNarrow();
        const std::size_t end = message.find_first_of("\r\n");
        // Keeps the first line of the message, since the result becomes part of a one-line report.
        if (end != std::string::npos) message.erase(end);
        return "its tint transform cannot be read: " + message;
    }
}

// One object serves one search. The lists are filled as the walk proceeds, so what was found
// before an exception is still there for the caller that catches it.
class DamageSearch {
public:
    explicit DamageSearch(std::size_t limit) : m_limit(limit) {}

    void Resources(const GLOB_Object& resources, int depth) {
        // First stands last because it marks the object as visited. A dictionary refused for its
        // depth is therefore not marked and can still be searched when a shorter path leads to it.
        if (Done() || depth > kMaxResourceDepth || !IsDict(resources) || !First(resources)) return;
        // The categories are taken in this fixed order, which decides the order of the findings.
        // It also decides the name in a text: a colour space used here and by an image is reported
        // under its resource name, as the image meets it second.
        Each(resources.Get("ColorSpace"), [&](const std::string& name, const GLOB_Object& space) {
            ColorSpace("colour space " + name, space);
        });
        Each(resources.Get("Font"), [&](const std::string& name, const GLOB_Object& font) { Font(name, font, depth); });
        Each(resources.Get("XObject"), [&](const std::string& name, const GLOB_Object& x) { XObject(name, x, depth); });
        Each(resources.Get("Pattern"), [&](const std::string& name, const GLOB_Object& p) { Pattern(name, p, depth); });
        Each(resources.Get("Shading"), [&](const std::string& name, const GLOB_Object& shading) {
            if (IsDict(shading)) ColorSpace("shading " + name, Dict(shading).Get("ColorSpace"));
        });
    }

    std::vector<std::string> found;
    std::vector<std::pair<std::string, std::string>> inks;

private:
    // A full list of texts ends the whole walk, the gathering of inks included. Whoever needs the
    // complete ink list must therefore give a limit that is not reached.
    bool Done() const { return found.size() >= m_limit || m_visited.size() >= kMaxVisited; }

    // Streams count as dictionaries because forms, tiling patterns and some shadings keep their
    // entries in a stream's dictionary. Dict then yields the part to read and expects an object
    // that passed this test.
    static bool IsDict(const GLOB_Object& o) {
        if (o.IsNullHandle()) return false;
        const int type = o.GetType();
        return type == GLOB_TypeDict || type == GLOB_TypeStream;
    }
    static GLOB_Object Dict(const GLOB_Object& o) {
        return o.GetType() == GLOB_TypeStream ? o.GetStreamDict() : o;
    }

    // Whether an object is met for the first time (direct objects always are).
    bool First(const GLOB_Object& o) {
        // Direct objects are not recorded and so do not count towards kMaxVisited. A cycle has to
        // pass through an indirect reference, so the recorded ids are enough to end it.
        if (!o.IsIndirect()) return true;
        const GLOB_ObjectID id = o.GetObjectID();
        return m_visited.insert({id.GetNumber(), id.GetGeneration()}).second;
    }

    template <class Visit>
    void Each(const GLOB_Object& dict, Visit&& visit) {
        // A missing category, or one that is no dictionary, is passed over without a finding.
        if (Done() || dict.IsNullHandle() || dict.GetType() != GLOB_TypeDict) return;
        GLOB_KeyValueList entries;
        dict.GetKeyValues(entries);
        for (const auto& entry : entries) {
            // Tested again before each entry, because the visit just made may have filled the list
            // or reached the object cap.
            if (Done()) return;
            visit(entry.first, entry.second);
        }
    }

    void Add(const std::string& text) {
        // The limit is tested here too, since one font can give two findings after a single Done
        // test: with one place left, the text about its program is kept and the one about its
        // first character is dropped.
        if (found.size() < m_limit) found.push_back(text);
    }

    void ColorSpace(const std::string& what, const GLOB_Object& space) {
        if (Done() || space.IsNullHandle() || space.GetType() == GLOB_TypeNull || !First(space)) return;
        const std::string problem = SpaceProblem(space, 0);
        // A space that is itself damaged gives a text and stops here, so its inks do not enter the
        // ink list.
        if (!problem.empty()) {
            Add(what + ": " + problem);
            return;
        }
        // A tint transform that is no function cannot be read; one that
        // gives the wrong number of values is read, and its inks cannot be
        // separated.
        GLOB_Object inked = space;
        // An Indexed space has no tint transform of its own; the one that matters belongs to its
        // base space at index 1. "I" is the short form of the family name.
        if (space.GetType() == GLOB_TypeArray && space.Length() > 1 && space.GetAt(0).GetType() == GLOB_TypeName &&
            (space.GetAt(0).GetName() == "Indexed" || space.GetAt(0).GetName() == "I"))
            inked = space.GetAt(1);
        bool unreadable = false;
        const std::string tint = TintProblem(inked, unreadable);
        if (tint.empty()) return;
        // For a DeviceN space with two inks whose function gives three values over DeviceCMYK, no
        // text is added, but both inks are listed with that reason. If the function cannot be
        // read, the text is added and the inks are listed as well.
        if (unreadable) Add(what + ": " + tint);
        // An ink already listed keeps its first reason, even if another space gives a different
        // one.
        for (const std::string& ink : InkNames(inked))
            if (std::none_of(inks.begin(), inks.end(), [&](const auto& known) { return known.first == ink; }))
                inks.emplace_back(ink, tint);
    }

    // What is wrong with a colour space, empty when it is valid. A damaged
    // alternate or base space is named itself.
    static std::string SpaceProblem(const GLOB_Object& space, int depth) {
        if (space.GetType() == GLOB_TypeName) {
            std::string message;
            if (CPDF_ColorSpace::Validate(space, message)) return std::string();
            return "unknown colour space /" + space.GetName();
        }
        // The inner space is checked before the outer one, so that the text names the space at
        // fault. No visited set is used in this recursion; the depth bound is what ends a space
        // that refers back to itself. Depths 0 to 3 look inside, and a space at depth 4 is only
        // validated as a whole.
        if (depth < 4 && space.GetType() == GLOB_TypeArray && space.Length() > 1 &&
            space.GetAt(0).GetType() == GLOB_TypeName) {
            const std::string family = space.GetAt(0).GetName();
            GLOB_Object inner;
            if ((family == "Separation" || family == "DeviceN") && space.Length() > 2)
                inner = space.GetAt(2);
            else if (family == "Indexed" || family == "I")
                inner = space.GetAt(1);
            else if (family == "ICCBased" && space.GetAt(1).GetType() == GLOB_TypeStream)
                inner = space.GetAt(1).GetStreamDict().Get("Alternate");
            if (!inner.IsNullHandle() && inner.GetType() != GLOB_TypeNull) {
                const std::string problem = SpaceProblem(inner, depth + 1);
                // Each level puts its family in front: an Indexed space over a Separation space
                // with a bad alternate reads "Indexed space over a damaged one: Separation space
                // over a damaged one: ...".
                if (!problem.empty()) return family + " space over a damaged one: " + problem;
            }
        }
        std::string message;
        // Validation can fail by returning false with a message or by throwing; both ways end in
        // the same message handling below.
        try {
            if (CPDF_ColorSpace::Validate(space, message)) return std::string();
        } catch (const GLIB_Exception& e) {
            message = e.GetDeveloperMessageNarrow();
        }
        // The first finding, without what the validation adds for developers.
        const std::size_t end = message.find_first_of("\r\n;");
        if (end != std::string::npos) message.erase(end);
        // Callers take an empty text as valid, so a failure without a message, or with nothing
        // left after the cut, needs words of its own.
        return message.empty() ? std::string("not a valid colour space") : message;
    }

    // A font program named in the font's descriptor that is no stream: a
    // viewer draws the text in another font, the comparison by codes sees
    // no difference.
    void FontProgram(const std::string& name, const GLOB_Object& font) {
        const GLOB_Object descriptor = font.Get("FontDescriptor");
        if (descriptor.IsNullHandle() || descriptor.GetType() != GLOB_TypeDict) return;
        for (const char* key : {"FontFile", "FontFile2", "FontFile3"}) {
            if (!descriptor.Known(key)) continue;
            const GLOB_Object program = descriptor.Get(key);
            // A null entry counts as no program at all, not as a damaged one.
            if (program.IsNullHandle() || program.GetType() == GLOB_TypeStream) continue;
            Add("font " + name + ": its font program /" + key + " is not a stream, so the text cannot be drawn in it");
            // One text per font is enough; the remaining keys are not looked at.
            return;
        }
    }

    void Font(const std::string& name, const GLOB_Object& font, int depth) {
        if (Done() || !IsDict(font) || !First(font)) return;
        const GLOB_Object dict = Dict(font);
        const GLOB_Object subtype = dict.Get("Subtype");
        if (subtype.IsNullHandle() || subtype.GetType() != GLOB_TypeName) return;
        // A composite font keeps its descriptor in the descendant font, and its character codes
        // are not limited to one byte, so the FirstChar test below does not apply to it.
        if (subtype.GetName() == "Type0") {
            const GLOB_Object descendants = dict.Get("DescendantFonts");
            if (!descendants.IsNullHandle() && descendants.GetType() == GLOB_TypeArray && descendants.Length() > 0 &&
                IsDict(descendants.GetAt(0)))
                FontProgram(name, Dict(descendants.GetAt(0)));
            return;
        }
        FontProgram(name, dict);
        // A missing or non-integer FirstChar is not reported. The bounds themselves are valid: 0
        // and 255 pass, -1 and 256 give a text.
        const GLOB_Object first = dict.Get("FirstChar");
        if (!first.IsNullHandle() && first.GetType() == GLOB_TypeInteger &&
            (first.GetInteger() < 0 || first.GetInteger() > 255))
            Add("font " + name + ": the first character code " + std::to_string(first.GetInteger()) +
                " lies outside 0 to 255");
        // The glyph procedures of a Type 3 font draw with resources of their own, which may lead
        // back to this font; First stops the second visit.
        if (subtype.GetName() == "Type3") Resources(dict.Get("Resources"), depth + 1);
    }

    void XObject(const std::string& name, const GLOB_Object& x, int depth) {
        if (Done() || x.IsNullHandle() || x.GetType() != GLOB_TypeStream || !First(x)) return;
        const GLOB_Object dict = x.GetStreamDict();
        const GLOB_Object subtype = dict.Get("Subtype");
        if (subtype.IsNullHandle() || subtype.GetType() != GLOB_TypeName) return;
        if (subtype.GetName() == "Form") {
            Resources(dict.Get("Resources"), depth + 1);
        } else if (subtype.GetName() == "Image") {
            // An image without samples to draw: a viewer draws nothing.
            for (const char* key : {"Width", "Height"}) {
                const GLOB_Object size = dict.Get(key);
                // Width is tested before Height, and the first one that is missing, not an integer
                // or below 1 ends the check of this image, its colour space included.
                if (!size.IsNullHandle() && size.GetType() == GLOB_TypeInteger && size.GetInteger() >= 1) continue;
                Add("image " + name + ": its /" + key + " is " +
                    (size.IsNullHandle() || size.GetType() == GLOB_TypeNull
                         ? std::string("missing")
                         : size.GetType() == GLOB_TypeInteger ? std::to_string(size.GetInteger())
                                                              : std::string("not a whole number")) +
                    ", so it has no samples to draw");
                return;
            }
            const bool mask = dict.Known("ImageMask") && dict.Get("ImageMask").GetType() == GLOB_TypeBoolean &&
                              dict.Get("ImageMask").GetBoolean();
            // A stencil mask is painted in the current colour and has no colour space to check.
            if (mask) return;
            const GLOB_Object space = dict.Get("ColorSpace");
            if (!space.IsNullHandle() && space.GetType() != GLOB_TypeNull) {
                ColorSpace("image " + name, space);
                return;
            }
            // Only a JPEG 2000 image takes its colours from its data.
            const GLOB_Object filter = dict.Get("Filter");
            // The filter may be a single name or an array of names; in an array JPXDecode counts
            // at any position.
            bool jpx = !filter.IsNullHandle() && filter.GetType() == GLOB_TypeName && filter.GetName() == "JPXDecode";
            if (!filter.IsNullHandle() && filter.GetType() == GLOB_TypeArray)
                for (int i = 0, n = filter.Length(); i < n; ++i)
                    jpx = jpx || (filter.GetAt(i).GetType() == GLOB_TypeName && filter.GetAt(i).GetName() == "JPXDecode");
            if (!jpx) Add("image " + name + ": it has no /ColorSpace, so its samples have no colours");
        }
    }

    void Pattern(const std::string& name, const GLOB_Object& pattern, int depth) {
        if (Done() || !IsDict(pattern) || !First(pattern)) return;
        const GLOB_Object dict = Dict(pattern);
        const GLOB_Object type = dict.Get("PatternType");
        if (type.IsNullHandle() || type.GetType() != GLOB_TypeInteger) return;
        // A tiling pattern (1) is drawn from its own resources, one level deeper, while a shading
        // pattern (2) has just the colour space of its shading to check.
        if (type.GetInteger() == 1) {
            Resources(dict.Get("Resources"), depth + 1);
        } else if (type.GetInteger() == 2) {
            const GLOB_Object shading = dict.Get("Shading");
            if (IsDict(shading)) ColorSpace("pattern " + name, Dict(shading).Get("ColorSpace"));
        }
    }

    std::size_t m_limit;
    // Holds object and generation numbers for all kinds of resources together, so an object met in
    // one role is not looked at again in another.
    std::set<std::pair<std::int32_t, std::int32_t>> m_visited;
};

}  // namespace

std::vector<std::string> MNTF_DamagedResources(const CPDF_Page& page, std::size_t limit) {
    DamageSearch search(limit);
    // An exception ends the walk at that point; the texts gathered until then are still returned.
    try {
        search.Resources(page.GetResourcesOrEmpty().GetObject(), 0);
    } catch (const GLIB_Exception&) {
        // What cannot be read at all is refused where it is used.
    }
    return search.found;
}

std::string MNTF_ProblemsText(const std::vector<std::string>& problems, std::size_t shown) {
    // Repeats are dropped before counting, and the first occurrence sets the order. With seven
    // distinct texts and shown at 5, five are joined and " and 2 more" follows.
    std::vector<std::string> distinct;
    for (const std::string& p : problems)
        if (std::find(distinct.begin(), distinct.end(), p) == distinct.end()) distinct.push_back(p);
    std::string text;
    for (std::size_t i = 0; i < distinct.size() && i < shown; ++i) text += (i ? "; " : "") + distinct[i];
    if (distinct.size() > shown) text += " and " + std::to_string(distinct.size() - shown) + " more";
    return text;
}

std::string MNTF_TintTransformProblem(const GLOB_Object& space) {
    // The flag is not needed here, since either kind of failure already gives a text.
    bool unreadable = false;
    return TintProblem(space, unreadable);
}

std::vector<std::pair<std::string, std::string>> MNTF_InksWithoutTintTransform(const CPDF_Page& page) {
    // The largest possible limit keeps a page with many damaged resources from ending the search
    // before its inks are gathered; kMaxVisited still bounds it.
    DamageSearch search(std::numeric_limits<std::size_t>::max());
    try {
        search.Resources(page.GetResourcesOrEmpty().GetObject(), 0);
    } catch (const GLIB_Exception&) {
        // What cannot be read at all is refused where it is used.
    }
    return search.inks;
}
