/*
 * Reads and edits a page through its dictionary: boxes, rotation, contents, annotations, resources
 * and private entries. The object keeps its state in the m_page handle, so getters look values up
 * on demand and setters write straight into the dictionary. Some lookups go through the inheriting
 * helper and others see just the page's own entry, a difference that callers must keep in mind.
 * Copying a page clears the target, writes boxes and other attributes, then resources and
 * contents, and ends with the tool entries, which need the new resources to be in place.
 */
#include "CPDF/CPDF_Page.h"

#include "CPDF/CPDF_Annot.h"
#include "CPDF/iCPDF_ContentStreamData.h"

#include "CPDF/CPDF_NameConstants.h"
#include "CPDF/iCPDF_Util.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_GeometryArrays.h"
#include "GLOB/GLOB_SharedCopies.h"

namespace NC = CPDF_NameConstants;

namespace {

// Accepts the four normalised angles alone, so callers reduce values such as -90 or 450
// beforehand.
bool IsValidRotation(int r) { return r == 0 || r == 90 || r == 180 || r == 270; }

// The annotation's name: its "Name" entry read as a name; false without one.
bool AnnotName(const GLOB_Object& annot, std::string& name) {
    if (annot.GetType() != GLOB_TypeDict) return false;
    GLOB_Object n = annot.Get(NC::Annot::Name);
    if (n.GetType() != GLOB_TypeName) return false;
    name = n.GetName();
    return true;
}

}  // namespace

CPDF_Page::CPDF_Page(const GLOB_Object& page) {
    if (page.GetType() != GLOB_TypeDict)
        GLIB_THROW(CPDF_Exception, 1128005,
                   "Page object must be a dictionary, found " << GLOB_Object::TypeName(page.GetType()));
    m_page = page;
}

// ---------------------------------------------------------------------------
// Boxes.

bool CPDF_Page::GetBox(const std::string& key, GRPH_Rect* out) const {
    // Inherited values count as well as the page's own. On failure out is left untouched, and it
    // may be null when just the presence of a valid rectangle matters.
    GLOB_Object value;
    if (!iCPDF_LookupInherited(m_page, key, value)) return false;
    GRPH_Rect r;
    if (!GLOB_GetRect(value, r)) return false;
    if (out) *out = r;
    return true;
}

// Reads the page's own entry without inheritance, as PDF does not let the art, bleed and trim
// boxes be inherited.
bool CPDF_Page::GetOwnBox(const std::string& key, GRPH_Rect& out) const {
    if (m_page.GetType() != GLOB_TypeDict) return false;
    GLOB_Object value;
    if (!m_page.Lookup(key, value)) return false;
    return GLOB_GetRect(value, out);
}

// The media box is the end of the fallback chain and has no default, so the other box getters
// throw from here too when nothing is found.
GRPH_Rect CPDF_Page::GetMediaBox() const {
    GRPH_Rect r;
    if (!GetBox(NC::Page::MediaBox, &r)) GLIB_THROW(CPDF_Exception, 1128005, "Page missing media box");
    return r;
}

GRPH_Rect CPDF_Page::GetCropBox() const {
    GRPH_Rect r;
    if (GetBox(NC::Page::CropBox, &r)) return r;
    return GetMediaBox();
}

// Falls back from the art box to the crop box and from there to the media box. A page with just a
// MediaBox of 0 0 612 792 gives that rectangle from this and the other box getters.
GRPH_Rect CPDF_Page::GetArtBox() const {
    GRPH_Rect r;
    if (GetOwnBox(NC::Page::ArtBox, r)) return r;
    return GetCropBox();
}

GRPH_Rect CPDF_Page::GetBleedBox() const {
    GRPH_Rect r;
    if (GetOwnBox(NC::Page::BleedBox, r)) return r;
    return GetCropBox();
}

GRPH_Rect CPDF_Page::GetTrimBox() const {
    GRPH_Rect r;
    if (GetOwnBox(NC::Page::TrimBox, r)) return r;
    return GetCropBox();
}

void CPDF_Page::SetBox(const std::string& key, const GRPH_Rect& rect) {
    GLOB_Doc doc = m_page.GetDoc();
    m_page.PutKey(key, GLOB_MakeRectArray(rect, &doc));
}

// ---------------------------------------------------------------------------
// Rotation and private attributes.

bool CPDF_Page::HasRotate(int* out) const {
    // Tells whether the page itself carries a rotation; an inherited one gives false here although
    // GetRotate returns it. With out given, an invalid value throws from GetRotate.
    if (m_page.GetType() != GLOB_TypeDict) return false;
    GLOB_Object value;
    if (!m_page.Lookup(NC::Page::Rotate, value) || value.GetType() == GLOB_TypeNull) return false;
    if (out) *out = GetRotate();
    return true;
}

int CPDF_Page::GetRotate() const {
    GLOB_Object value;
    if (!iCPDF_LookupInherited(m_page, NC::Page::Rotate, value)) return 0;
    if (value.GetType() != GLOB_TypeInteger)
        GLIB_THROW(CPDF_Exception, 1128005, "Page rotation must be an integer, found " << iCPDF_DumpText(value));
    // The remainder keeps the sign of the value, so negative angles need the added turn: -90 stays
    // -90 and becomes 270, while 450 becomes 90. An angle of 45 passes through unchanged and is
    // refused below.
    int r = value.GetInteger() % 360;
    if (r < 0) r += 360;
    if (!IsValidRotation(r)) GLIB_THROW(CPDF_Exception, 1128005, "Invalid page rotation found: " << r);
    return r;
}

void CPDF_Page::SetRotate(int rotate) {
    // No reduction is done here: 360 and -90 are fatal errors, though GetRotate would accept them
    // when read from a file.
    if (!IsValidRotation(rotate)) GLIB_FATAL("Invalid page rotation " << rotate);
    m_page.PutInteger(NC::Page::Rotate, rotate, false);
}

// A missing entry reads as 0. The integer is narrowed to 16 bits, so values outside that range do
// not survive.
int16_t CPDF_Page::GetOrientation() const {
    GLOB_Object value;
    if (m_page.GetType() != GLOB_TypeDict || !m_page.Lookup(NC::PrivateKey2::VORN_Orientation, value)) return 0;
    if (value.GetType() != GLOB_TypeInteger)
        GLIB_THROW(CPDF_Exception, 1128005, "Page orientation must be an integer, found " << iCPDF_DumpText(value));
    return static_cast<int16_t>(value.GetInteger());
}

bool CPDF_Page::HasOrientation(int16_t* out) const {
    GLOB_Object value;
    // An explicit null counts as absent. A value of the wrong type still counts as present, and
    // throws only when out asks for it.
    if (m_page.GetType() != GLOB_TypeDict || !m_page.Lookup(NC::PrivateKey2::VORN_Orientation, value) ||
        value.GetType() == GLOB_TypeNull)
        return false;
    if (out) *out = GetOrientation();
    return true;
}

void CPDF_Page::SetOrientation(int16_t orientation) {
    m_page.PutInteger(NC::PrivateKey2::VORN_Orientation, orientation, false);
}

GRPH_Point CPDF_Page::GetScaleFactor() const {
    // Never throws for a malformed entry: anything but an array of exactly two numbers reads as
    // the neutral scale 1, 1. An array of 2 and 0.5 gives x = 2 and y = 0.5.
    GLOB_Object value;
    if (m_page.GetType() == GLOB_TypeDict && m_page.Lookup(NC::PrivateKey2::VORN_ScaleFactor, value) &&
        value.GetType() == GLOB_TypeArray && value.Length() == 2) {
        GLOB_Object x = value.GetAt(0), y = value.GetAt(1);
        // The system writes reals; a pair of numbers of either kind is read.
        auto isNumber = [](const GLOB_Object& o) {
            return o.GetType() == GLOB_TypeReal || o.GetType() == GLOB_TypeInteger;
        };
        auto number = [](const GLOB_Object& o) {
            return o.GetType() == GLOB_TypeReal ? o.GetReal() : static_cast<double>(o.GetInteger());
        };
        if (isNumber(x) && isNumber(y)) return GRPH_Point(number(x), number(y));
    }
    return GRPH_Point(1, 1);
}

bool CPDF_Page::HasScaleFactor(GRPH_Point* out) const {
    GLOB_Object value;
    if (m_page.GetType() != GLOB_TypeDict || !m_page.Lookup(NC::PrivateKey2::VORN_ScaleFactor, value) ||
        value.GetType() == GLOB_TypeNull)
        return false;
    // An entry that is present but malformed gives true together with the scale 1, 1.
    if (out) *out = GetScaleFactor();
    return true;
}

void CPDF_Page::SetScaleFactor(const GRPH_Point& scale) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(scale.x > 0) || !(scale.y > 0)) GLIB_FATAL("Invalid page scale factor " << scale);
    GLOB_Doc doc = m_page.GetDoc();
    GLOB_Object array = doc.NewArray(2, false);
    array.PutAt(0, doc.NewReal(scale.x, false));
    array.PutAt(1, doc.NewReal(scale.y, false));
    m_page.PutKey(NC::PrivateKey2::VORN_ScaleFactor, array);
}

// ---------------------------------------------------------------------------
// Contents.

GLOB_Object CPDF_Page::GetContents() const {
    if (m_page.GetType() != GLOB_TypeDict) return GLOB_Object();
    return m_page.Get(NC::Page::Contents);
}

GLOB_StreamData CPDF_Page::GetContentStream() const {
    GLOB_Object contents = GetContents();
    int type = contents.GetType();
    // The streams one after the other, a blank between two, read as they
    // are asked for.
    if (type == GLOB_TypeStream || type == GLOB_TypeArray) return iCPDF_ContentStreamData(contents);
    // A page without usable contents gives a single blank, so callers can parse the result without
    // a special case.
    return GLOB_StreamData(std::string(" "));
}

void CPDF_Page::SetContents(const GLOB_Object& contents) { m_page.PutKey(NC::Page::Contents, contents); }

void CPDF_Page::ContentArray(GLOB_Object& array) {
    // Hands back the page's own array when there is one, and otherwise a new array that is not yet
    // part of the page. Callers therefore finish with SetContents, without which a new array would
    // be lost.
    GLOB_Object current = GetContents();
    if (current.GetType() == GLOB_TypeArray) {
        array = current;
        return;
    }
    array = m_page.GetDoc().NewArray(1, false);
    // A page without contents starts from an empty array rather than from
    // an array holding a null object.
    if (current.GetType() != GLOB_TypeNull) array.PutAt(0, current);
}

void CPDF_Page::AppendContentStream(const GLOB_Object& stream) {
    GLOB_Object array;
    ContentArray(array);
    // Writing at index Length() extends the array by one.
    array.PutAt(array.Length(), stream);
    SetContents(array);
}

void CPDF_Page::PrependContentStream(const GLOB_Object& stream) {
    GLOB_Object array;
    ContentArray(array);
    // Moves the elements up from the end, so that none is overwritten before it has been moved.
    // With A B, B goes to slot 2 and A to slot 1, which frees slot 0 for the new stream.
    for (int i = array.Length() - 1; i >= 0; --i) array.PutAt(i + 1, array.GetAt(i));
    array.PutAt(0, stream);
    SetContents(array);
}

// ---------------------------------------------------------------------------
// Annotations.

bool CPDF_Page::GetAnnots(GLOB_Object& out) const {
    // A missing entry is an ordinary false, while an entry of another type is an error and throws.
    GLOB_Object value;
    if (m_page.GetType() != GLOB_TypeDict || !m_page.Lookup(NC::Page::Annots, value)) return false;
    if (value.GetType() != GLOB_TypeArray)
        GLIB_THROW(CPDF_Exception, 1128005, "Annotations must be in an array, found " << iCPDF_DumpText(value));
    out = value;
    return true;
}

bool CPDF_Page::FindAnnotByName(const std::string& name, GLOB_Object& out) const {
    GLOB_Object annots;
    if (!GetAnnots(annots)) return false;
    for (int i = 0, n = annots.Length(); i < n; ++i) {
        GLOB_Object annot = annots.GetAt(i);
        CPDF_Annot view(annot);  // throws "Invalid annotation" for anything else
        std::string found;
        // Annotations without a name are passed over, so an empty search name does not match them.
        // The first match wins.
        if (AnnotName(annot, found) && found == name) {
            out = annot;
            return true;
        }
    }
    return false;
}

void CPDF_Page::AddAnnot(const CPDF_AnnotBase& annotation) {
    GLOB_Object annot = annotation.GetObject();
    GLOB_Object annots;
    if (!GetAnnots(annots)) {
        m_page.PutKey(NC::Page::Annots, m_page.GetDoc().NewArray(0, true));
        // Read back from the page so that the append below works on the array the page holds.
        annots = m_page.Get(NC::Page::Annots);
    }
    annots.PutAt(annots.Length(), annot);
}

void CPDF_Page::RemoveAnnotByName(const std::string& name) {
    GLOB_Object annots;
    if (!GetAnnots(annots)) return;
    for (int i = 0, n = annots.Length(); i < n; ++i) {
        std::string found;
        if (AnnotName(annots.GetAt(i), found) && found == name) {
            // Removes the first match and stops. The count n and the index no longer fit the array
            // after a removal, so going on would need both adjusted.
            annots.RemoveAt(i);
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Resources, group, separation information.

namespace {

// The resource dictionary a page's /Resources (own or inherited) names.
CPDF_ResourcesDict CheckedResources(const GLOB_Object& value) {
    if (value.GetType() != GLOB_TypeDict)
        GLIB_THROW(CPDF_Exception, 1128005,
                   "Resource dictionary must be a dictionary, found " << iCPDF_DumpText(value));
    return CPDF_ResourcesDict(value, 0);
}

}  // namespace

// Strict form: a page with neither own nor inherited resources is an error. GetResourcesOrEmpty is
// the lenient form, and both throw when the entry is not a dictionary.
CPDF_ResourcesDict CPDF_Page::GetResources() const {
    GLOB_Object value;
    if (!iCPDF_LookupInherited(m_page, NC::Page::Resources, value))
        GLIB_THROW(CPDF_Exception, 1128005, "Page missing resource dictionary.");
    return CheckedResources(value);
}

bool CPDF_Page::HasResources() const {
    GLOB_Object value;
    // Tests presence alone; an entry of the wrong type gives true here and throws in GetResources.
    return iCPDF_LookupInherited(m_page, NC::Page::Resources, value);
}

CPDF_ResourcesDict CPDF_Page::GetResourcesOrEmpty() const {
    GLOB_Object value;
    // The empty dictionary is not put on the page here, so a caller who wants it kept must pass it
    // to SetResources.
    if (!iCPDF_LookupInherited(m_page, NC::Page::Resources, value))
        return CPDF_ResourcesDict(m_page.GetDoc().NewDict(0, false), 0);
    return CheckedResources(value);
}

void CPDF_Page::SetResources(const GLOB_Object& resources) { m_page.PutKey(NC::Page::Resources, resources); }

GLOB_Object CPDF_Page::GetGroup() const {
    if (m_page.GetType() != GLOB_TypeDict) return GLOB_Object();
    return m_page.Get(NC::Page::Group);
}

void CPDF_Page::SetGroup(const GLOB_Object& group) { m_page.PutKey(NC::Page::Group, group); }

GLOB_Object CPDF_Page::GetSeparationInfo() const {
    if (m_page.GetType() != GLOB_TypeDict) return GLOB_Object();
    return m_page.Get(NC::Page::SeparationInfo);
}

// ---------------------------------------------------------------------------
// Whole page.

void CPDF_Page::Clear() {
    // The keys are collected first, so removing entries does not disturb the walk over them.
    GLOB_KeyList keys;
    m_page.GetKeys(keys, true);
    for (const std::string& key : keys) {
        // Parent keeps the page tied to its page tree, and Type and MediaBox keep it recognisable
        // as a page. Resources is skipped because it is overwritten with null after the loop.
        if (key == NC::Page::Parent || key == NC::Page::Resources || key == NC::Page::MediaBox ||
            key == NC::Common::Type)
            continue;
        m_page.Remove(key);
    }
    m_page.PutKey(NC::Page::Resources, m_page.GetDoc().NewNull());
}

namespace {

// A page's resource dictionary copied from another document. The dictionary
// and its categories are the page's own (what is written on this page later
// goes there, and the page's layers are looked up there), while the resources
// they hold, fonts, images, forms, colour spaces and the rest, are copied once
// per document while the document keeps shared copies (the merge and its
// output): pages that share a font in their document share its copy.
GLOB_Object CopyResourcesFrom(GLOB_Doc& doc, const GLOB_Object& resources) {
    // A null handle, a dictionary already in this document, or a value of another type takes the
    // plain copy; rebuilding the categories serves dictionaries from another document.
    if (resources.IsNullHandle() || resources.GetImpl() == doc.GetImpl() || resources.GetType() != GLOB_TypeDict)
        return doc.Copy(resources, 0);
    GLOB_SharedCopies shared(doc);
    GLOB_KeyValueList categories;
    resources.GetKeyValues(categories, true);
    GLOB_Object copy = doc.NewDict(static_cast<int>(categories.size()), resources.IsIndirect());
    GLOB_KeyValueList entries;
    for (const auto& category : categories) {
        const GLOB_Object& value = category.second;
        // A category need not be a dictionary: ProcSet, for one, is an array of names. Such a
        // value has no named entries to walk and is copied whole.
        if (value.GetType() != GLOB_TypeDict) {
            copy.PutKey(category.first, GLOB_CopyShared(doc, value, 0));
            continue;
        }
        value.GetKeyValues(entries, true);
        GLOB_Object named = doc.NewDict(static_cast<int>(entries.size()), value.IsIndirect());
        for (const auto& entry : entries) named.PutKey(entry.first, GLOB_CopyShared(doc, entry.second, 0));
        copy.PutKey(category.first, named);
    }
    return copy;
}

}  // namespace

GLOB_Object CPDF_Page::CopyAnnotations(const GLOB_Object& annotations, const CPDF_Page& source) const {
    GLOB_Doc doc = m_page.GetDoc();
    const GLOB_Object& src = source.m_page;
    // References to the source page inside the annotations land on this
    // page. A reference to another page (a link's destination, a popup's
    // page) becomes null instead of a copy of that page, which would
    // bring its annotations, the pages they lead to and the source's page
    // tree along, one nesting level per linked page; the page copy of the
    // document points those at the copied pages afterwards.
    GLOB_ObjectMap seed;
    // The seed maps source object ids to the objects that stand in for them in the copy. It starts
    // with the source page, mapped to this page.
    seed[src.GetObjectID()] = m_page;
    auto leaveOut = [&](const GLOB_Object& page) {
        // A page held directly has no object id of its own to be mapped by, so it is left alone,
        // as are page numbers and nulls.
        if (page.GetType() != GLOB_TypeDict || !page.IsIndirect()) return;
        GLOB_ObjectID id = page.GetObjectID();
        // Ids already in the seed keep their entry, so the source page stays mapped to this page
        // and a page linked twice gets one null.
        if (id != src.GetObjectID() && seed.find(id) == seed.end()) seed[id] = doc.NewNull();
    };
    auto destPage = [&](const GLOB_Object& dest) {
        // An explicit destination is an array whose first element is the page. Named destinations
        // are names or strings and hold no page reference, so they are passed over.
        if (dest.GetType() == GLOB_TypeArray && dest.Length() > 0) leaveOut(dest.GetAt(0));
    };
    if (annotations.GetType() == GLOB_TypeArray) {
        for (int i = 0, n = annotations.Length(); i < n; ++i) {
            GLOB_Object annot = annotations.GetAt(i);
            if (annot.GetType() != GLOB_TypeDict) continue;
            leaveOut(annot.Get("P"));
            destPage(annot.Get("Dest"));
            GLOB_Object action = annot.Get("A");
            // A go-to action keeps its destination under D, in the same form as Dest. In a remote
            // go-to the first element is a page number, which leaveOut ignores.
            if (action.GetType() == GLOB_TypeDict) destPage(action.Get("D"));
            // A popup and a parent are annotations or fields of their own, which the copy reaches
            // through this one, so their page references must be seeded too.
            for (const char* key : {"Popup", "Parent"}) {
                GLOB_Object other = annot.Get(key);
                if (other.GetType() == GLOB_TypeDict) leaveOut(other.Get("P"));
            }
        }
    }
    // One copy covers the whole array, so the seed has to be complete by now; a page not in it
    // would be copied along.
    return doc.Copy(annotations, seed, 0);
}

void CPDF_Page::CopyAttributes(const CPDF_Page& source, bool withContents) {
    GLOB_Doc doc = m_page.GetDoc();
    const GLOB_Object& src = source.m_page;
    // The source must be another page, since clearing would otherwise remove the entries about to
    // be read.
    Clear();
    // Writes the effective media box, so one inherited in the source becomes an own entry and no
    // longer depends on the page tree. A source without any media box throws here, when this page
    // has already been cleared.
    SetBox(NC::Page::MediaBox, source.GetMediaBox());
    for (const std::string* key : {&NC::Page::ArtBox, &NC::Page::BleedBox, &NC::Page::CropBox, &NC::Page::TrimBox}) {
        GRPH_Rect r;
        // Boxes the source does not have stay absent, which leaves the fallbacks of the getters
        // working on the copy.
        if (source.GetBox(*key, &r)) SetBox(*key, r);
    }
    int rotate = 0;
    if (source.HasRotate(&rotate)) SetRotate(rotate);
    GLOB_Object value;
    if (src.Lookup(NC::Page::Thumb, value)) m_page.PutKey(NC::Page::Thumb, doc.Copy(value, 0));
    if (src.Lookup(NC::Page::Annots, value)) m_page.PutKey(NC::Page::Annots, CopyAnnotations(value, source));
    if (withContents) {
        // A source page without resources gets an empty dictionary of its
        // own on the copy, where content written on the copy adds its own.
        SetResources(source.HasResources() ? CopyResourcesFrom(doc, source.GetResources().GetObject())
                                           : doc.NewDict(0, true));
        GLOB_Object contents = source.GetContents();
        // The contents refer to resources by name, and the resource copy above keeps those names,
        // so the stream data needs no change.
        if (!contents.IsNullHandle()) SetContents(doc.Copy(contents, 0));
    } else {
        // Without contents nothing on the page uses the source's resources, so the page starts
        // with an empty dictionary.
        SetResources(doc.NewDict(0, true));
    }
    GLOB_Object sepInfo;
    if (src.Lookup(NC::Page::SeparationInfo, sepInfo)) {
        // Rebuilt from selected keys instead of copied whole. The Pages array of a PDF separation
        // dictionary refers to the page objects of the other separations, and copying it would
        // draw those pages in.
        GLOB_Object info = doc.NewDict(3, false);
        bool isDict = sepInfo.GetType() == GLOB_TypeDict;
        GLOB_Object colorant = isDict ? sepInfo.Get(NC::SeparationInfo::DeviceColorant) : GLOB_Object();
        // DeviceColorant is written in any case, as null when the source has none, while the two
        // entries below appear only if the source has them.
        info.PutKey(NC::SeparationInfo::DeviceColorant, colorant.IsNullHandle() ? doc.NewNull() : doc.Copy(colorant, 0));
        if (isDict && sepInfo.Lookup(NC::SeparationInfo::ColorSpace, value))
            info.PutKey(NC::SeparationInfo::ColorSpace, doc.Copy(value, 0));
        if (isDict && sepInfo.Lookup(NC::PrivateKey::VORN_Recipe, value))
            info.PutKey(NC::PrivateKey::VORN_Recipe, doc.Copy(value, 0));
        m_page.PutKey(NC::Page::SeparationInfo, info);
    }
    // Must come after the resources are set, because CopyToolKey compares saved resources with
    // those now on this page.
    CopyToolKey(source, NC::PrivateKey2::HDAG_Tools);
    CopyToolKey(source, NC::PrivateKey::VORN_Tools);
    CopyToolKey(source, NC::PrivateKey::VORN_MissingImages);
    CopyToolKey(source, NC::PrivateKey::VORN_PageMissingFontList);
}

void CPDF_Page::CopyToolKey(const CPDF_Page& source, const std::string& key) {
    GLOB_Doc doc = m_page.GetDoc();
    const GLOB_Object& src = source.m_page;
    GLOB_Object tools;
    if (!src.Lookup(key, tools)) return;
    // A value that is not a dictionary can hold no SaveResource entry, so it is copied as it is.
    if (tools.GetType() != GLOB_TypeDict) {
        m_page.PutKey(key, doc.Copy(tools, 0));
        return;
    }
    GLOB_Object copy = doc.NewDict(tools.CountKeys(), tools.IsIndirect());
    m_page.PutKey(key, copy);
    // Read back after storing, so that the entries added below go to the dictionary held by the
    // page; merged is handled the same way further down.
    copy = m_page.Get(key);
    GLOB_KeyValueList entries;
    tools.GetKeyValues(entries, true);
    for (const auto& e : entries)
        if (e.first != NC::PrivateKey2::SaveResource) copy.PutKey(e.first, doc.Copy(e.second, 0));
    GLOB_Object saved;
    if (!tools.Lookup(NC::PrivateKey2::SaveResource, saved)) return;
    GLOB_Object srcResources;
    // Without own resources on the source page there is nothing to match the saved ones against,
    // so a plain copy does.
    if (!src.Lookup(NC::Page::Resources, srcResources)) {
        copy.PutKey(NC::PrivateKey2::SaveResource, doc.Copy(saved, 0));
        return;
    }
    if (saved.GetType() != GLOB_TypeDict) {
        copy.PutKey(NC::PrivateKey2::SaveResource, doc.Copy(saved, 0));
        return;
    }
    GLOB_Object merged = doc.NewDict(saved.CountKeys(), saved.IsIndirect());
    copy.PutKey(NC::PrivateKey2::SaveResource, merged);
    merged = copy.Get(NC::PrivateKey2::SaveResource);
    GLOB_Object dstResources = m_page.Get(NC::Page::Resources);
    saved.GetKeyValues(entries, true);
    for (const auto& e : entries) {
        // A category missing on either page leaves a value that is not a dictionary, which sends
        // the saved category to the plain copy below.
        GLOB_Object a = srcResources.GetType() == GLOB_TypeDict ? srcResources.Get(e.first) : GLOB_Object();
        GLOB_Object b = dstResources.GetType() == GLOB_TypeDict ? dstResources.Get(e.first) : GLOB_Object();
        const GLOB_Object& s = e.second;
        if (a.GetType() == GLOB_TypeDict && b.GetType() == GLOB_TypeDict && s.GetType() == GLOB_TypeDict)
            merged.PutKey(e.first, MergeSavedCategory(a, b, s));
        else
            merged.PutKey(e.first, doc.Copy(s, 0));
    }
}

// Copies one saved category, where a is the same category on the source page, b the one on this
// page and s the saved one. The result has the names of s; a and b just decide where a value is
// taken from.
GLOB_Object CPDF_Page::MergeSavedCategory(const GLOB_Object& a, const GLOB_Object& b, const GLOB_Object& s) {
    GLOB_Doc doc = m_page.GetDoc();
    GLOB_Object merged = doc.NewDict(s.CountKeys(), s.IsIndirect());
    GLOB_KeyValueList entries;
    s.GetKeyValues(entries, true);
    for (const auto& e : entries) {
        GLOB_Object inPage, copied;
        // If the saved resource is the very object the source page uses under that name, this
        // page's counterpart is taken, which keeps the saved set in step with the page. Say F1 is
        // the same object in both but F2 differs: F1 comes from this page's resources and F2 is
        // copied from the saved entry. A name missing on this page is copied from the saved entry
        // too.
        if (a.Lookup(e.first, inPage) && iCPDF_IsSameObject(inPage, e.second) && b.Lookup(e.first, copied))
            merged.PutKey(e.first, doc.Copy(copied, 0));
        else
            merged.PutKey(e.first, doc.Copy(e.second, 0));
    }
    return merged;
}
