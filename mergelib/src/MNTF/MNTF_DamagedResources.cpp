#include "MNTF/MNTF_DamagedResources.h"

#include <set>

#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_ObjectID.h"
#include "GLOB/GLOB_ObjectType.h"

namespace {

// Nesting of resources deeper than this is not followed.
constexpr int kMaxResourceDepth = 16;
// At most this many objects are looked at on one page.
constexpr std::size_t kMaxVisited = 20000;

class DamageSearch {
public:
    explicit DamageSearch(std::size_t limit) : m_limit(limit) {}

    void Resources(const GLOB_Object& resources, int depth) {
        if (Done() || depth > kMaxResourceDepth || !IsDict(resources) || !First(resources)) return;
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

private:
    bool Done() const { return found.size() >= m_limit || m_visited.size() >= kMaxVisited; }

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
        if (!o.IsIndirect()) return true;
        const GLOB_ObjectID id = o.GetObjectID();
        return m_visited.insert({id.GetNumber(), id.GetGeneration()}).second;
    }

    template <class Visit>
    void Each(const GLOB_Object& dict, Visit&& visit) {
        if (Done() || dict.IsNullHandle() || dict.GetType() != GLOB_TypeDict) return;
        GLOB_KeyValueList entries;
        dict.GetKeyValues(entries);
        for (const auto& entry : entries) {
            if (Done()) return;
            visit(entry.first, entry.second);
        }
    }

    void Add(const std::string& text) {
        if (found.size() < m_limit) found.push_back(text);
    }

    void ColorSpace(const std::string& what, const GLOB_Object& space) {
        if (Done() || space.IsNullHandle() || space.GetType() == GLOB_TypeNull || !First(space)) return;
        const std::string problem = SpaceProblem(space, 0);
        if (!problem.empty()) Add(what + ": " + problem);
    }

    // What is wrong with a colour space, empty when it is valid. A damaged
    // alternate or base space is named itself.
    static std::string SpaceProblem(const GLOB_Object& space, int depth) {
        if (space.GetType() == GLOB_TypeName) {
            std::string message;
            if (CPDF_ColorSpace::Validate(space, message)) return std::string();
            return "unknown colour space /" + space.GetName();
        }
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
                if (!problem.empty()) return family + " space over a damaged one: " + problem;
            }
        }
        std::string message;
        try {
            if (CPDF_ColorSpace::Validate(space, message)) return std::string();
        } catch (const GLIB_Exception& e) {
            message = e.GetDeveloperMessageNarrow();
        }
        // The first finding, without what the validation adds for developers.
        const std::size_t end = message.find_first_of("\r\n;");
        if (end != std::string::npos) message.erase(end);
        return message.empty() ? std::string("not a valid colour space") : message;
    }

    void Font(const std::string& name, const GLOB_Object& font, int depth) {
        if (Done() || !IsDict(font) || !First(font)) return;
        const GLOB_Object dict = Dict(font);
        const GLOB_Object subtype = dict.Get("Subtype");
        if (subtype.IsNullHandle() || subtype.GetType() != GLOB_TypeName || subtype.GetName() == "Type0") return;
        const GLOB_Object first = dict.Get("FirstChar");
        if (!first.IsNullHandle() && first.GetType() == GLOB_TypeInteger &&
            (first.GetInteger() < 0 || first.GetInteger() > 255))
            Add("font " + name + ": the first character code " + std::to_string(first.GetInteger()) +
                " lies outside 0 to 255");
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
            const bool mask = dict.Known("ImageMask") && dict.Get("ImageMask").GetType() == GLOB_TypeBoolean &&
                              dict.Get("ImageMask").GetBoolean();
            if (!mask) ColorSpace("image " + name, dict.Get("ColorSpace"));
        }
    }

    void Pattern(const std::string& name, const GLOB_Object& pattern, int depth) {
        if (Done() || !IsDict(pattern) || !First(pattern)) return;
        const GLOB_Object dict = Dict(pattern);
        const GLOB_Object type = dict.Get("PatternType");
        if (type.IsNullHandle() || type.GetType() != GLOB_TypeInteger) return;
        if (type.GetInteger() == 1) {
            Resources(dict.Get("Resources"), depth + 1);
        } else if (type.GetInteger() == 2) {
            const GLOB_Object shading = dict.Get("Shading");
            if (IsDict(shading)) ColorSpace("pattern " + name, Dict(shading).Get("ColorSpace"));
        }
    }

    std::size_t m_limit;
    std::set<std::pair<std::int32_t, std::int32_t>> m_visited;
};

}  // namespace

std::vector<std::string> MNTF_DamagedResources(const CPDF_Page& page, std::size_t limit) {
    DamageSearch search(limit);
    try {
        search.Resources(page.GetResourcesOrEmpty().GetObject(), 0);
    } catch (const GLIB_Exception&) {
        // What cannot be read at all is refused where it is used.
    }
    return search.found;
}
