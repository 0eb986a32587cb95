/*
 * Answers questions about private form XObjects, marked-content tags and the resources a page
 * uses, and also edits shading patterns and resolves transfer-function names. Most whole-page
 * questions gather the page's resource dictionaries into one list, then test the entries of one
 * category until the first match. The font question recurses by itself instead, so that its caller
 * can choose which kinds of nested content are entered. Each font search starts with its own set
 * of visited dictionaries.
 */
#include "CPDF/CPDF_PagePredicates.h"

#include "CPDF/CPDF_Page.h"
#include "CPDF/iCPDF_IdentityFunction.h"
#include "CPDF/iCPDF_OCUtil.h"
#include "CPDF/iCPDF_Util.h"

namespace {

GLOB_Object StreamDict(const GLOB_Object& o) { return o.GetType() == GLOB_TypeStream ? o.GetStreamDict() : o; }

bool IsFormStream(const GLOB_Object& o) { return o.GetType() == GLOB_TypeStream && o.IsSubtype("Form"); }

// A missing or non-integer type gives 0, which is neither 1 (tiling) nor 2 (shading), so the
// callers here pass over such a pattern.
int PatternType(const GLOB_Object& pattern) {
    GLOB_Object t = iCPDF_Get(StreamDict(pattern), "PatternType");
    return t.GetType() == GLOB_TypeInteger ? t.GetInteger() : 0;
}

bool IsType3(const GLOB_Object& font) {
    GLOB_Object s = iCPDF_Get(font, "Subtype");
    return iCPDF_IsName(s) && s.GetName() == "Type3";
}

// The page's own dictionary goes in before the nested ones. A page without resources contributes
// an empty dictionary, so callers need no special case.
std::vector<CPDF_ResourcesDict> PageResources(const GLOB_Object& pageObj) {
    CPDF_Page page(pageObj);
    CPDF_ResourcesDict res = page.GetResourcesOrEmpty();
    std::vector<CPDF_ResourcesDict> list;
    list.push_back(res);
    if (iCPDF_IsDict(res.GetObject())) res.CollectNested(list, 15);
    return list;
}

// The values of one category of the collected resource dictionaries.
template <class F>
bool AnyValue(const std::vector<CPDF_ResourcesDict>& list, const char* category, F&& f) {
    // The walk stops at the first entry that f accepts. A callback that returns false throughout
    // therefore sees every entry, which CPDF_RemoveShadingPatternExtGStates relies on.
    GLOB_KeyValueList entries;
    for (const CPDF_ResourcesDict& r : list) {
        GLOB_Object dict = iCPDF_Get(r.GetObject(), category);
        if (!iCPDF_IsDict(dict)) continue;
        dict.GetKeyValues(entries, true);
        for (const auto& e : entries)
            if (f(e.second)) return true;
    }
    return false;
}

// Depth-first search. An ordinary font answers yes at once; a Type 3 font is not enough by itself,
// but with bit 8 set its own resources are searched. def is the answer for a form or Type 3 font
// without a Resources entry, and matters only when the bit for that kind is set. seen is shared by
// the whole recursion, so a dictionary used by two forms is searched once.
bool HaveFonts(const GLOB_Object& res, int nesting, bool def, iCPDF_VisitedObjects& seen, int depth) {
    // A resource dictionary met again answers nothing new.
    if (!iCPDF_IsDict(res) || depth > iCPDF_MaxDepth || !seen.Insert(res)) return false;
    GLOB_KeyValueList entries;
    GLOB_Object fonts = iCPDF_Get(res, "Font");
    if (iCPDF_IsDict(fonts)) {
        fonts.GetKeyValues(entries, true);
        for (const auto& e : entries) {
            // A font without a readable Subtype is not Type 3 here, so it counts as an ordinary
            // font.
            if (!IsType3(e.second)) return true;
            if (!(nesting & 8)) continue;
            GLOB_Object r;
            if (!e.second.Lookup("Resources", r)) {
                if (def) return true;
            } else if (HaveFonts(r, nesting, def, seen, depth + 1)) {
                return true;
            }
        }
    }
    GLOB_Object xobjects = iCPDF_Get(res, "XObject");
    if ((nesting & 1) && iCPDF_IsDict(xobjects)) {
        xobjects.GetKeyValues(entries, true);
        for (const auto& e : entries) {
            if (!IsFormStream(e.second)) continue;
            GLOB_Object r;
            if (!e.second.GetStreamDict().Lookup("Resources", r)) {
                if (def) return true;
            } else if (HaveFonts(r, nesting, def, seen, depth + 1)) {
                return true;
            }
        }
    }
    GLOB_Object patterns = iCPDF_Get(res, "Pattern");
    if ((nesting & 4) && iCPDF_IsDict(patterns)) {
        patterns.GetKeyValues(entries, true);
        for (const auto& e : entries) {
            // A tiling pattern without Resources is simply no match; def is not consulted for it.
            if (PatternType(e.second) != 1) continue;
            if (HaveFonts(iCPDF_Get(StreamDict(e.second), "Resources"), nesting, def, seen, depth + 1)) return true;
        }
    }
    return false;
}

}  // namespace

// With BitsPerSample 1 the answer is yes when IsAMScreened is absent or true, and no when it is
// false. With BitsPerSample 8 it is no whatever the flag says.
bool CPDF_IsRasterImageForm(const CPDF_Form& form) {
    if (!CPDF_Form::IsValidForm(form.GetObject()) || !form.HasPieceInfo()) return false;
    GLOB_Object raster = iCPDF_Get(form.GetPieceInfo(), "VORN_RasterImage");
    if (!iCPDF_IsDict(raster)) return false;
    GLOB_Object priv = iCPDF_Get(raster, "Private");
    if (!iCPDF_IsDict(priv)) return false;
    GLOB_Object attrs = iCPDF_Get(priv, "Attributes");
    if (!iCPDF_IsDict(attrs)) return false;
    // A missing /BitsPerSample answers no instead of failing.
    GLOB_Object bits = iCPDF_Get(attrs, "BitsPerSample");
    if (bits.GetType() != GLOB_TypeInteger || bits.GetInteger() != 1) return false;
    GLOB_Object screened = iCPDF_Get(attrs, "IsAMScreened");
    if (screened.GetType() == GLOB_TypeNull) return true;
    return screened.GetType() == GLOB_TypeBoolean && screened.GetBoolean();
}

bool CPDF_IsCepsDataForm(const CPDF_Form& form) {
    if (!CPDF_Form::IsValidForm(form.GetObject()) || !form.HasPieceInfo()) return false;
    GLOB_Object v = iCPDF_Get(form.GetPieceInfo(), "VORN_CepsData");
    return v.GetType() == GLOB_TypeBoolean && v.GetBoolean();
}

bool CPDF_IsBypassProxy(const CPDF_Form& form) {
    if (!CPDF_Form::IsValidForm(form.GetObject())) return false;
    GLOB_Object d = form.GetObject().GetStreamDict();
    return d.Known("MorvantaBypassProxyVersion") && d.Known("MorvantaBypassProxyName");
}

bool CPDF_IsOPIBypassProxy(const CPDF_Form& form) {
    return CPDF_IsBypassProxy(form) && form.GetObject().GetStreamDict().Known("MorvantaBypassProxyOPIFlag");
}

bool CPDF_IsCepsDataTag(const std::string& tag, const GLOB_Object& properties) {
    if (tag != "VORN_StartCepsData") return false;
    if (properties.GetType() == GLOB_TypeNull) return true;
    // Properties without /CepsDataValidation answer no instead of failing.
    GLOB_Object v = iCPDF_Get(properties, "CepsDataValidation");
    return v.GetType() == GLOB_TypeBoolean && v.GetBoolean();
}

bool CPDF_IsPageletContainer(const std::vector<std::string>& tags) {
    for (const std::string& t : tags)
        if (t == "PageletContainer") return true;
    return false;
}

// With ordinaryOnly set, forms recognised by the private-form tests above do not count, so a page
// whose only forms are bypass proxies answers false.
bool CPDF_PageHasForms(const GLOB_Object& page, bool ordinaryOnly) {
    return AnyValue(PageResources(page), "XObject", [&](const GLOB_Object& v) {
        if (!IsFormStream(v)) return false;
        if (!ordinaryOnly) return true;
        CPDF_Form form(v);
        return !(CPDF_IsRasterImageForm(form) || CPDF_IsCepsDataForm(form) || CPDF_IsBypassProxy(form) ||
                 CPDF_IsOPIBypassProxy(form));
    });
}

bool CPDF_PageHasTilingPatterns(const GLOB_Object& page) {
    return AnyValue(PageResources(page), "Pattern", [](const GLOB_Object& v) { return PatternType(v) == 1; });
}

bool CPDF_PageHasType3Fonts(const GLOB_Object& page) {
    return AnyValue(PageResources(page), "Font", [](const GLOB_Object& v) { return IsType3(v); });
}

// The first pass has bits 1, 4 and 8 clear, so it looks only at the page's own Font category and
// spares the nested walk when that suffices. With nesting 2 a second pass would repeat the first.
bool CPDF_PageHasFonts(const GLOB_Object& pageObj, int nesting) {
    CPDF_ResourcesDict res = CPDF_Page(pageObj).GetResourcesOrEmpty();
    if (CPDF_ResourcesHaveFonts(res, 2, false)) return true;
    return nesting != 2 && CPDF_ResourcesHaveFonts(res, nesting, false);
}

int CPDF_RemoveShadingPatternExtGStates(const GLOB_Object& page) {
    int changed = 0;
    AnyValue(PageResources(page), "Pattern", [&](const GLOB_Object& v) {
        if (PatternType(v) != 2) return false;
        GLOB_Object d = StreamDict(v);
        // Testing for the key first keeps the count to patterns that really lose an entry.
        if (d.Known("ExtGState")) {
            d.Remove("ExtGState");
            ++changed;
        }
        return false;
    });
    return changed;
}

bool CPDF_ResourcesHaveFonts(const CPDF_ResourcesDict& resources, int nesting, bool defaultAnswer) {
    iCPDF_VisitedObjects seen;
    return HaveFonts(resources.GetObject(), nesting, defaultAnswer, seen, 0);
}

// Arrays are resolved element by element: [/Identity f] gives a new array holding the shared
// identity function and f, and the source array keeps its names. An object that is neither a name
// nor an array is returned as it is.
GLOB_Object CPDF_ResolveTransferFunction(const GLOB_Object& obj) {
    if (iCPDF_IsName(obj)) {
        std::string name = obj.GetName();
        if (name == "Identity" || name == "Default") return iCPDF_SharedIdentityFunction();
        GLIB_THROW(CPDF_Exception, 1128008,
                   "Invalid Gray Transfer Function 'Name' (not /Identity or /Default): " << name);
    }
    if (iCPDF_IsArray(obj)) {
        GLOB_Doc doc = obj.GetDoc();
        int n = obj.Length();
        GLOB_Object out = doc.NewArray(n, true);
        for (int i = 0; i < n; ++i) iCPDF_PutAt(out, i, CPDF_ResolveTransferFunction(obj.GetAt(i)));
        return out;
    }
    return obj;
}
