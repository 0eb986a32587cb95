/*
 * Holds one shading of any kind behind a common handle and picks the concrete class from the
 * ShadingType number. Construction reads the number from the object, or asks an existing core for
 * it, and a switch then makes the matching core. Most accessors go through Core(), which turns the
 * null shading into an exception, while the typed getters add a dynamic_cast and return a copy.
 * Validate follows the same path by number but calls the static Check of the class, so it makes no
 * core. A new shading type needs a case in CreateCore, CopyCore and CheckType, and a wider range
 * in ShadingTypeFromInteger.
 */
#include "CPDF/CPDF_Shading.h"

#include "CPDF/CPDF_AxialShading.h"
#include "CPDF/CPDF_CoonsPatchShading.h"
#include "CPDF/CPDF_FunctionBasedShading.h"
#include "CPDF/CPDF_GouraudLatticeShading.h"
#include "CPDF/CPDF_GouraudShading.h"
#include "CPDF/CPDF_RadialShading.h"
#include "CPDF/CPDF_TensorPatchShading.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

// The number is read and checked before a core is made, so an object without a usable ShadingType
// throws 1128012 and no shading class sees it.
CPDF_Shading::CPDF_Shading(const GLOB_Object& obj) { m_core.Reset(CreateCore(ReadShadingType(obj), obj)); }

CPDF_Shading::CPDF_Shading(const CPDF_ShadingCore& core) {
    // The number that the core reports selects the class to copy, because the static type of core
    // is only the base. Copying through the base would lose the part that belongs to the kind of
    // shading.
    m_core.Reset(CopyCore(ShadingTypeFromInteger(core.GetShadingType()), core));
}

// The one place where a missing core becomes an error. GetShadingType, Dump and IsMeshShading do
// not use it, as they have an answer for the null shading.
CPDF_ShadingCore& CPDF_Shading::Core() const {
    if (m_core.IsNull()) GLIB_THROW(CPDF_Exception, 1128012, "The null shading has no core");
    return *m_core;
}

// The null shading answers 0, a number for which CreateCore and CopyCore make no core.
CPDF_ShadingType CPDF_Shading::GetShadingType() const { return m_core.IsNull() ? 0 : m_core->GetShadingType(); }
GLOB_Object CPDF_Shading::GetObject() const { return Core().GetObject(); }
CPDF_ColorSpace CPDF_Shading::GetColorSpace() const { return Core().GetColorSpace(); }
GRPH_Rect CPDF_Shading::GetBBox() const { return Core().GetBBox(); }

// The cast is to a reference, so a shading of another kind throws std::bad_cast, and the null
// shading throws 1128012 from Core() before that. Test GetShadingType first. The result is a copy,
// as it is for the other typed getters below.
CPDF_FunctionBasedShading CPDF_Shading::GetFunctionBasedShading() const {
    return dynamic_cast<const CPDF_FunctionBasedShading&>(Core());
}
CPDF_AxialShading CPDF_Shading::GetAxialShading() const { return dynamic_cast<const CPDF_AxialShading&>(Core()); }
CPDF_RadialShading CPDF_Shading::GetRadialShading() const { return dynamic_cast<const CPDF_RadialShading&>(Core()); }
CPDF_GouraudShading CPDF_Shading::GetGouraudShading() const { return dynamic_cast<const CPDF_GouraudShading&>(Core()); }
CPDF_GouraudLatticeShading CPDF_Shading::GetGouraudLatticeShading() const {
    return dynamic_cast<const CPDF_GouraudLatticeShading&>(Core());
}
CPDF_CoonsPatchShading CPDF_Shading::GetCoonsPatchShading() const {
    return dynamic_cast<const CPDF_CoonsPatchShading&>(Core());
}
CPDF_TensorPatchShading CPDF_Shading::GetTensorPatchShading() const {
    return dynamic_cast<const CPDF_TensorPatchShading&>(Core());
}
// CreateCore makes no plain CPDF_MeshShading, so a match is a derived class and the value returned
// is built from its mesh part alone. Use the getter of the exact type when the rest is needed.
CPDF_MeshShading CPDF_Shading::GetMeshShading() const { return dynamic_cast<const CPDF_MeshShading&>(Core()); }
// The cast is to a pointer here, so a shading of another kind gives false instead of an exception.
// This is the test to make before GetMeshShading.
bool CPDF_Shading::IsMeshShading() const { return dynamic_cast<const CPDF_MeshShading*>(m_core.Get()) != nullptr; }

// The entry is removed from the shading's own object. On the null shading this throws 1128012.
void CPDF_Shading::RemoveBBox() { Core().GetObject().Remove("BBox"); }
void CPDF_Shading::RemoveBackground() { Core().GetObject().Remove("Background"); }

void CPDF_Shading::Dump(std::ostream& os) const {
    if (m_core.IsNull()) os << "Shading: Null";
    else m_core->Dump(os);
}

std::ostream& operator<<(std::ostream& os, const CPDF_Shading& shading) {
    shading.Dump(os);
    return os;
}

CPDF_ShadingType CPDF_Shading::ShadingTypeFromInteger(int n) {
    // The accepted range is 0 to 7: 8 and -1 are refused here, while 0 passes and is turned down
    // later by the default case of the switches.
    if (n < 0 || n > 7) GLIB_THROW(CPDF_Exception, 1128012, "Unknown Shading type: " << n);
    return n;
}

CPDF_ShadingType CPDF_Shading::ReadShadingType(const GLOB_Object& obj) {
    // The type is tested before Lookup because the entries can be read only from a dictionary or a
    // stream. Both are allowed here, whatever the ShadingType is.
    int t = obj.GetType();
    if (t != GLOB_TypeDict && t != GLOB_TypeStream)
        GLIB_THROW(CPDF_Exception, 1128012, "A Shading must be a Stream or Dictionary, found: " << GLOB_Object::TypeName(t));
    GLOB_Object v;
    if (!obj.Lookup("ShadingType", v)) GLIB_THROW(CPDF_Exception, 1128012, "Shading missing ShadingType entry");
    if (v.GetType() != GLOB_TypeInteger)
        GLIB_THROW(CPDF_Exception, 1128012, "ShadingType must be an Integer, found: " << GLOB_Object::TypeName(v.GetType()));
    return ShadingTypeFromInteger(v.GetInteger());
}

// Returns a new core that the caller must take over; the constructor hands it to m_core at once.
// The type has to be the one read from obj, since nothing here compares them again.
CPDF_ShadingCore* CPDF_Shading::CreateCore(CPDF_ShadingType type, const GLOB_Object& obj) {
    switch (type) {
        case 1: return GLIB_NEW CPDF_FunctionBasedShading(obj);
        case 2: return GLIB_NEW CPDF_AxialShading(obj);
        case 3: return GLIB_NEW CPDF_RadialShading(obj);
        case 4: return GLIB_NEW CPDF_GouraudShading(obj);
        case 5: return GLIB_NEW CPDF_GouraudLatticeShading(obj);
        case 6: return GLIB_NEW CPDF_CoonsPatchShading(obj);
        case 7: return GLIB_NEW CPDF_TensorPatchShading(obj);
        default:
            // No shading can be made of type 0: a refusal, not a fault of the program.
            GLIB_THROW(CPDF_Exception, 1128012, "Invalid shading type encountered: " << type);
    }
}

// Each case casts to the class that belongs to the number. A core whose GetShadingType does not
// match its class fails with std::bad_cast instead of being copied as the wrong kind.
CPDF_ShadingCore* CPDF_Shading::CopyCore(CPDF_ShadingType type, const CPDF_ShadingCore& core) {
    switch (type) {
        case 1: return GLIB_NEW CPDF_FunctionBasedShading(dynamic_cast<const CPDF_FunctionBasedShading&>(core));
        case 2: return GLIB_NEW CPDF_AxialShading(dynamic_cast<const CPDF_AxialShading&>(core));
        case 3: return GLIB_NEW CPDF_RadialShading(dynamic_cast<const CPDF_RadialShading&>(core));
        case 4: return GLIB_NEW CPDF_GouraudShading(dynamic_cast<const CPDF_GouraudShading&>(core));
        case 5: return GLIB_NEW CPDF_GouraudLatticeShading(dynamic_cast<const CPDF_GouraudLatticeShading&>(core));
        case 6: return GLIB_NEW CPDF_CoonsPatchShading(dynamic_cast<const CPDF_CoonsPatchShading&>(core));
        case 7: return GLIB_NEW CPDF_TensorPatchShading(dynamic_cast<const CPDF_TensorPatchShading&>(core));
        default: GLIB_THROW(CPDF_Exception, 1128012, "Invalid shading type encountered: " << type);
    }
}

bool CPDF_Shading::Validate(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    CPDF_ShadingType type;
    try {
        type = ReadShadingType(obj);
    } catch (const CPDF_Exception& e) {
        // Only 1128012, the code that ReadShadingType uses for its own refusals, becomes a
        // message. A ShadingType of 9 thus gives false with "Unknown Shading type: 9", while other
        // errors go on to the caller.
        if (e.GetCode() != 1128012) throw;
        vs << e.GetDeveloperMessageNarrow();
        return false;
    }
    // Kept apart from message so that text left by a check that throws halfway is dropped, and the
    // report holds the exception's text alone.
    std::string reason;
    bool ok;
    try {
        ok = CheckType(type, obj, reason);
    } catch (const GLIB_BadAllocException&) {
        // Handlers are tried in order, so running out of memory is passed on here before the
        // broader handler below could report it as a fault of the shading.
        throw;
    } catch (const GLIB_Exception& e) {
        // A part of the shading that cannot even be read (a colour space or
        // an entry the object layer refuses) is reported like any other fault.
        vs << "Shading could not be read: " << e.GetDeveloperMessageNarrow();
        return false;
    }
    // The reason is passed on only after a failed check; on success the text is ignored.
    if (!ok) vs << reason;
    return ok;
}

// Runs the static check of the class for the number, with the same pairing of numbers and classes
// as CreateCore. The two must stay in step, or an object would be checked as one kind and built as
// another.
bool CPDF_Shading::CheckType(CPDF_ShadingType type, const GLOB_Object& obj, std::string& reason) {
    bool ok;
    switch (type) {
        case 1: ok = CPDF_FunctionBasedShading::Check(obj, reason); break;
        case 2: ok = CPDF_AxialShading::Check(obj, reason); break;
        case 3: ok = CPDF_RadialShading::Check(obj, reason); break;
        case 4: ok = CPDF_GouraudShading::Check(obj, reason); break;
        case 5: ok = CPDF_GouraudLatticeShading::Check(obj, reason); break;
        case 6: ok = CPDF_CoonsPatchShading::Check(obj, reason); break;
        case 7: ok = CPDF_TensorPatchShading::Check(obj, reason); break;
        default: {
            // ShadingType 0 names no shading: reported, never thrown.
            GLIB_OStringStream os;
            os << "Encountered invalid shading type: " << type;
            reason = os.str();
            return false;
        }
    }
    return ok;
}
