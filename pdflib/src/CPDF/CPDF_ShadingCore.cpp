/*
 * Reads, writes and checks the entries common to the shading types directly on the wrapped PDF
 * object, m_object. A derived core can take its object through Attach, which runs the type's own
 * Validate and stores the object only if that succeeds; ValidateCommonEntries covers the shared
 * part of such a check. Several getters return whether an entry is there and take a null out
 * pointer when the value itself is not wanted. Most setters build their value for the shading's
 * own document and hand it to PutValue, while SetFunction copies with GLOB_CopyShared.
 */
#include "CPDF/CPDF_ShadingCore.h"

#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_Utils.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_GeometryArrays.h"
#include "GLOB/GLOB_SharedCopies.h"

CPDF_ShadingCore::~CPDF_ShadingCore() = default;

// A PDF number may be written as 1 or 1.0, and both must give the same double. Whatever is not an
// integer goes to GetReal without a type test here, so callers pass numbers only.
double CPDF_ShadingCore::ReadNumber(const GLOB_Object& obj) {
    if (obj.GetType() == GLOB_TypeInteger) return static_cast<double>(obj.GetInteger());
    return obj.GetReal();
}

void CPDF_ShadingCore::Attach(const GLOB_Object& obj) {
    std::string message;
    // Validate is virtual and pure in this class, so Attach must run from a derived constructor or
    // later. The assignment comes after the check, so a rejected object leaves m_object as it was.
    if (!Validate(obj, message)) GLIB_THROW(CPDF_Exception, 1128012, message);
    m_object = obj;
}

void CPDF_ShadingCore::PutValue(const std::string& key, const GLOB_Object& value) {
    // PutKey copies a value of another back end into the shading's document.
    m_object.PutKey(key, value);
}

void CPDF_ShadingCore::SetFunction(const CPDF_Function& function) {
    m_object.Remove("Function");
    GLOB_Doc doc = Doc();
    m_object.PutKey("Function", GLOB_CopyShared(doc, function.GetObject(), 1));
}

void CPDF_ShadingCore::Dump(std::ostream& os) const { os << "Shading: " << GetTypeName(); }

int CPDF_ShadingCore::GetShadingType() const { return m_object.GetInteger(std::string("ShadingType")); }

CPDF_ColorSpace CPDF_ShadingCore::GetColorSpace() const { return CPDF_ColorSpace(m_object.Get("ColorSpace")); }

void CPDF_ShadingCore::SetColorSpace(const CPDF_ColorSpace& cs) {
    // Doc() returns by value, so a named local is needed to have an address to pass on.
    GLOB_Doc doc = Doc();
    PutValue("ColorSpace", cs.GetObject(&doc));
}

bool CPDF_ShadingCore::GetBackground(CPDF_Color* out) const {
    GLOB_Object bg;
    if (!m_object.Lookup("Background", bg)) return false;
    if (out) *out = CPDF_Color(bg);
    return true;
}

void CPDF_ShadingCore::SetBackground(const CPDF_Color& color) {
    GLOB_Doc doc = Doc();
    PutValue("Background", color.GetObject(&doc));
}

bool CPDF_ShadingCore::GetBBoxEntry(GRPH_Rect* out) const {
    GLOB_Object box;
    if (!m_object.Lookup("BBox", box)) return false;
    // Without an out pointer only the form of the array is tested, so a malformed BBox gives false
    // just as a missing one does.
    if (!out) return GLOB_IsRectArray(box);
    return GLOB_GetRect(box, *out);
}

void CPDF_ShadingCore::SetBBox(const GRPH_Rect& rect) {
    GLOB_Doc doc = Doc();
    PutValue("BBox", GLOB_MakeRectArray(rect, &doc));
}

GRPH_Rect CPDF_ShadingCore::GetBBox() const {
    GRPH_Rect bounds = ComputeBounds();
    GRPH_Rect box;
    // If the entry is missing or unreadable the computed bounds go back unclipped. With bounds
    // from 0 to 100 and a BBox from 50 to 200 on an axis, the result runs from 50 to 100.
    if (GetBBoxEntry(&box)) bounds.Intersect(box);
    return bounds;
}

bool CPDF_ShadingCore::HasAntiAlias(bool* out) const {
    if (!m_object.Known("AntiAlias")) return false;
    if (out) *out = m_object.GetBoolean(std::string("AntiAlias"));
    return true;
}

// A missing entry and an explicit false both give false; HasAntiAlias tells them apart.
bool CPDF_ShadingCore::GetAntiAlias() const {
    bool value = false;
    return HasAntiAlias(&value) && value;
}

void CPDF_ShadingCore::SetAntiAlias(bool value) { PutValue("AntiAlias", Doc().NewBoolean(value, false)); }

bool CPDF_ShadingCore::GetFunction(GLOB_Object* out) const {
    GLOB_Object f;
    if (!m_object.Lookup("Function", f)) return false;
    if (out) *out = f;
    return true;
}

bool CPDF_ShadingCore::operator==(const CPDF_ShadingCore& other) const { return m_object == other.m_object; }

bool CPDF_ShadingCore::CheckColorSpace(const CPDF_ColorSpace& cs, std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (cs.GetType() == CPDF_CST_Pattern) vs << "Shadings cannot be in a Pattern colorspace.";
    return vs.IsEmpty();
}

bool CPDF_ShadingCore::CheckColorDimension(const CPDF_Color& color, const CPDF_ColorSpace& cs,
                                           std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (color.NumComponents() != cs.NumComponents())
        vs << "Color dimension should match colorspace dimension"
           << "Expecting " << cs.NumComponents() << " found " << color.NumComponents();
    return vs.IsEmpty();
}

bool CPDF_ShadingCore::ValidateCommonEntries(const GLOB_Object& obj, int expectedType, std::string& message) {
    CPDF_ValidationStream vs(&message);
    // Nothing can be looked up in other object types, so this check ends the validation at once.
    // Most later findings are only collected, and one call can report several of them.
    int type = obj.GetType();
    if (type != GLOB_TypeDict && type != GLOB_TypeStream) {
        vs << "Shadings must be a Stream or Dictionary, found " << GLOB_Object::TypeName(type);
        return false;
    }
    GLOB_Object v;
    if (!obj.Lookup("ShadingType", v)) {
        vs << "Shading missing ShadingType entry.";
    } else if (v.GetType() == GLOB_TypeInteger) {
        if (v.GetInteger() != expectedType)
            vs << "Shading ShadingType mismatch, expecting " << expectedType << ", found" << v.GetInteger();
    } else {
        vs << "Shading ShadingType entry should be an Itnteger, found " << GLOB_Object::TypeName(v.GetType());
    }
    if (obj.Lookup("AntiAlias", v) && v.GetType() != GLOB_TypeBoolean)
        vs << "Shading AntiAlias flag must be a Boolean, found " << GLOB_Object::TypeName(v.GetType());
    std::string reason;
    if (obj.Lookup("BBox", v) && !CPDF_ReadNumberArray(v, 4, reason)) vs << "Shading has invalid BBox: " << reason;
    CPDF_ColorSpace cs;
    bool haveSpace = false;
    if (obj.Lookup("ColorSpace", v)) {
        try {
            cs = CPDF_ColorSpace(v);
        } catch (const CPDF_Exception& e) {
            // Only this code means that the colour space is bad and becomes message text; other
            // exceptions pass on to the caller.
            if (e.GetCode() != 1128003) throw;
            GLIB_OStringStream printed;
            printed << e;
            vs << "Shading has invalid colorspace: " << printed.str();
            return false;
        }
        // The string may still hold the text of a failed BBox check, which must not turn up in the
        // colour space message.
        reason.clear();
        if (!CheckColorSpace(cs, reason)) {
            vs << "Shading has invalid colorspace: " << reason;
            return false;
        }
        haveSpace = true;
    } else {
        vs << "Shading missing ColorSpace.";
    }
    if (obj.Lookup("Background", v)) {
        reason.clear();
        // Without a colour space only the form of the array can be tested.
        if (!CPDF_ReadNumberArray(v, haveSpace ? cs.NumComponents() : -1, reason))
            vs << "Shading has invalid background color: " << reason;
    }
    return vs.IsEmpty();
}
