/*
 * Implements a handle that keeps one colour-space core, of whichever family, inside its own
 * storage. TypeOf picks the type code from a PDF object, Build or CopyCore constructs the matching
 * core in place, and the other methods forward to it through GetCore. When m_type is CPDF_CST_Null
 * the storage holds no core and must not be read as one, so the forwarding methods test it first.
 * Adding a family means extending the name table, both construction switches, Validate and the
 * lookup order.
 */
#include "CPDF/CPDF_ColorSpace.h"

#include <new>
#include <typeinfo>

#include "CPDF/CPDF_CalGrayColorSpace.h"
#include "CPDF/CPDF_CalRGBColorSpace.h"
#include "CPDF/CPDF_DeviceCMYKColorSpace.h"
#include "CPDF/CPDF_DeviceGrayColorSpace.h"
#include "CPDF/CPDF_DeviceNColorSpace.h"
#include "CPDF/CPDF_DeviceRGBColorSpace.h"
#include "CPDF/CPDF_ICCBasedColorSpace.h"
#include "CPDF/CPDF_IndexedColorSpace.h"
#include "CPDF/CPDF_LabColorSpace.h"
#include "CPDF/CPDF_PatternColorSpace.h"
#include "CPDF/CPDF_SeparationColorSpace.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectFactory.h"

namespace {
// Cores are constructed in m_storage by placement new, so size and alignment must both fit. A core
// that outgrows kCoreSize stops the build here.
template <class T>
constexpr bool Fits = sizeof(T) <= CPDF_ColorSpace::kCoreSize && alignof(T) <= alignof(std::max_align_t);
static_assert(Fits<CPDF_DeviceCMYKColorSpace> && Fits<CPDF_DeviceGrayColorSpace> && Fits<CPDF_DeviceRGBColorSpace> &&
                  Fits<CPDF_SeparationColorSpace> && Fits<CPDF_DeviceNColorSpace> && Fits<CPDF_ICCBasedColorSpace> &&
                  Fits<CPDF_IndexedColorSpace> && Fits<CPDF_CalGrayColorSpace> && Fits<CPDF_CalRGBColorSpace> &&
                  Fits<CPDF_LabColorSpace> && Fits<CPDF_PatternColorSpace>,
              "every colour-space core fits the handle");

// The family names in the order of the type codes 0 to 10.
const char* const kNames[11] = {"DeviceCMYK", "DeviceGray", "DeviceRGB", "Separation", "DeviceN", "ICCBased",
                                "Indexed",    "CalGray",    "CalRGB",    "Lab",        "Pattern"};
}  // namespace

// The object must name a known family, or Build throws 1128003. Validate reports the same case
// with a message instead.
CPDF_ColorSpace::CPDF_ColorSpace(const GLOB_Object& obj) { Build(TypeOf(obj), obj); }

// The type comes from the core's Name(), which must be one of the names in kNames; another name
// yields CPDF_CST_Null and ends in the GLIB_FATAL of CopyCore.
CPDF_ColorSpace::CPDF_ColorSpace(const CPDF_ColorSpaceCore& core) { CopyCore(TypeFromName(core.Name()), core); }

CPDF_ColorSpace::CPDF_ColorSpace(const CPDF_ColorSpace& other) {
    if (other.m_type != CPDF_CST_Null) CopyCore(other.m_type, *other.GetCore());
}

CPDF_ColorSpace& CPDF_ColorSpace::operator=(const CPDF_ColorSpace& other) {
    if (this == &other) return *this;
    if (other.m_type == CPDF_CST_Null)
        Clear();
    else
        CopyCore(other.m_type, *other.GetCore());
    return *this;
}

CPDF_ColorSpace::~CPDF_ColorSpace() { Clear(); }

// Placement new needs an explicit destructor call; the destructor is virtual, so the base pointer
// destroys the real family. Setting m_type to null prevents a second destruction, so a repeated
// call does nothing.
void CPDF_ColorSpace::Clear() {
    if (m_type != CPDF_CST_Null) {
        GetCore()->~CPDF_ColorSpaceCore();
        m_type = CPDF_CST_Null;
    }
}

// Takes the start of the storage as the address of the base part, so a core must have
// CPDF_ColorSpaceCore at offset 0. The result may be dereferenced only while m_type is not null;
// CopyCore's first test compares just the address.
CPDF_ColorSpaceCore* CPDF_ColorSpace::GetCore() const {
    return std::launder(reinterpret_cast<CPDF_ColorSpaceCore*>(const_cast<unsigned char*>(m_storage)));
}

namespace {
template <class T>
CPDF_ColorSpaceCore* Place(void* storage, const GLOB_Object& obj) {
    return ::new (storage) T(obj);
}
template <class T>
CPDF_ColorSpaceCore* PlaceCopy(void* storage, const CPDF_ColorSpaceCore& core) {
    // Throws std::bad_cast, before constructing anything, if the core is not really a T.
    return ::new (storage) T(dynamic_cast<const T&>(core));
}
}  // namespace

// The old core is destroyed first and m_type is set last, so if a constructor or the
// unknown-family case throws, the handle is left null rather than marked as holding a core.
void CPDF_ColorSpace::Build(CPDF_ColorSpaceType type, const GLOB_Object& obj) {
    Clear();
    switch (type) {
        case CPDF_CST_DeviceCMYK: Place<CPDF_DeviceCMYKColorSpace>(m_storage, obj); break;
        case CPDF_CST_DeviceGray: Place<CPDF_DeviceGrayColorSpace>(m_storage, obj); break;
        case CPDF_CST_DeviceRGB: Place<CPDF_DeviceRGBColorSpace>(m_storage, obj); break;
        case CPDF_CST_Separation: Place<CPDF_SeparationColorSpace>(m_storage, obj); break;
        case CPDF_CST_DeviceN: Place<CPDF_DeviceNColorSpace>(m_storage, obj); break;
        case CPDF_CST_ICCBased: Place<CPDF_ICCBasedColorSpace>(m_storage, obj); break;
        case CPDF_CST_Indexed: Place<CPDF_IndexedColorSpace>(m_storage, obj); break;
        case CPDF_CST_CalGray: Place<CPDF_CalGrayColorSpace>(m_storage, obj); break;
        case CPDF_CST_CalRGB: Place<CPDF_CalRGBColorSpace>(m_storage, obj); break;
        case CPDF_CST_Lab: Place<CPDF_LabColorSpace>(m_storage, obj); break;
        case CPDF_CST_Pattern: Place<CPDF_PatternColorSpace>(m_storage, obj); break;
        // Also reached for CPDF_CST_Null. The exception carries the family name as its parameter:
        // Foo for /Foo or [/Foo 1], and an empty string when there is no leading name.
        default: {
            std::string found;
            int t = iCPDF_TypeOf(obj);
            if (t == GLOB_TypeName) {
                found = obj.GetName();
            } else if (t == GLOB_TypeArray && obj.Length() > 0) {
                GLOB_Object e0 = obj.GetAt(0);
                if (iCPDF_TypeOf(e0) == GLOB_TypeName) found = e0.GetName();
            }
            GLIB_OStringStream os;
            os << "Unknown ColorSpace: " << iCPDF_DumpOf{obj};
            std::vector<std::wstring> params{GLIB_ToWide(found)};
            throw CPDF_Exception(1128003, params, GLIB_ToWide(os.str()).c_str(), __FILE__, __LINE__);
        }
    }
    m_type = type;
}

void CPDF_ColorSpace::CopyCore(CPDF_ColorSpaceType type, const CPDF_ColorSpaceCore& core) {
    // Clear would destroy the source if it were the core already held here.
    if (&core == GetCore() && type == m_type) return;
    Clear();
    switch (type) {
        case CPDF_CST_DeviceCMYK: PlaceCopy<CPDF_DeviceCMYKColorSpace>(m_storage, core); break;
        case CPDF_CST_DeviceGray: PlaceCopy<CPDF_DeviceGrayColorSpace>(m_storage, core); break;
        case CPDF_CST_DeviceRGB: PlaceCopy<CPDF_DeviceRGBColorSpace>(m_storage, core); break;
        case CPDF_CST_Separation: PlaceCopy<CPDF_SeparationColorSpace>(m_storage, core); break;
        case CPDF_CST_DeviceN: PlaceCopy<CPDF_DeviceNColorSpace>(m_storage, core); break;
        case CPDF_CST_ICCBased: PlaceCopy<CPDF_ICCBasedColorSpace>(m_storage, core); break;
        case CPDF_CST_Indexed: PlaceCopy<CPDF_IndexedColorSpace>(m_storage, core); break;
        case CPDF_CST_CalGray: PlaceCopy<CPDF_CalGrayColorSpace>(m_storage, core); break;
        case CPDF_CST_CalRGB: PlaceCopy<CPDF_CalRGBColorSpace>(m_storage, core); break;
        case CPDF_CST_Lab: PlaceCopy<CPDF_LabColorSpace>(m_storage, core); break;
        case CPDF_CST_Pattern: PlaceCopy<CPDF_PatternColorSpace>(m_storage, core); break;
        default: GLIB_FATAL("Invalid enumeration value (CPDF_ColorSpaceType) " << static_cast<int>(type));
    }
    m_type = type;
}

CPDF_ColorSpace CPDF_ColorSpace::DeviceGray() { return CPDF_ColorSpace(CPDF_DeviceGrayColorSpace()); }
CPDF_ColorSpace CPDF_ColorSpace::DeviceRGB() { return CPDF_ColorSpace(CPDF_DeviceRGBColorSpace()); }
CPDF_ColorSpace CPDF_ColorSpace::DeviceCMYK() { return CPDF_ColorSpace(CPDF_DeviceCMYKColorSpace()); }
CPDF_ColorSpace CPDF_ColorSpace::Pattern() { return CPDF_ColorSpace(CPDF_PatternColorSpace()); }

// Returns a copy of the core, not a reference into the storage. A null handle and a wrong family
// fail alike with std::bad_cast: GetLab on a DeviceRGB handle throws.
template <class T>
T CPDF_ColorSpace::Typed() const {
    if (m_type == CPDF_CST_Null) throw std::bad_cast();
    return dynamic_cast<const T&>(*GetCore());
}

CPDF_CalGrayColorSpace CPDF_ColorSpace::GetCalGray() const { return Typed<CPDF_CalGrayColorSpace>(); }
CPDF_CalRGBColorSpace CPDF_ColorSpace::GetCalRGB() const { return Typed<CPDF_CalRGBColorSpace>(); }
CPDF_DeviceCMYKColorSpace CPDF_ColorSpace::GetDeviceCMYK() const { return Typed<CPDF_DeviceCMYKColorSpace>(); }
CPDF_DeviceGrayColorSpace CPDF_ColorSpace::GetDeviceGray() const { return Typed<CPDF_DeviceGrayColorSpace>(); }
CPDF_DeviceNColorSpace CPDF_ColorSpace::GetDeviceN() const { return Typed<CPDF_DeviceNColorSpace>(); }
CPDF_DeviceRGBColorSpace CPDF_ColorSpace::GetDeviceRGB() const { return Typed<CPDF_DeviceRGBColorSpace>(); }
CPDF_ICCBasedColorSpace CPDF_ColorSpace::GetICCBased() const { return Typed<CPDF_ICCBasedColorSpace>(); }
CPDF_IndexedColorSpace CPDF_ColorSpace::GetIndexed() const { return Typed<CPDF_IndexedColorSpace>(); }
CPDF_LabColorSpace CPDF_ColorSpace::GetLab() const { return Typed<CPDF_LabColorSpace>(); }
CPDF_PatternColorSpace CPDF_ColorSpace::GetPattern() const { return Typed<CPDF_PatternColorSpace>(); }
CPDF_SeparationColorSpace CPDF_ColorSpace::GetSeparation() const { return Typed<CPDF_SeparationColorSpace>(); }

// A null space gives a PDF null object when a valid document is passed, and an empty handle
// otherwise, so callers need to allow for both.
GLOB_Object CPDF_ColorSpace::GetObject(const GLOB_Doc* doc) const {
    if (m_type == CPDF_CST_Null) {
        if (!doc || !doc->IsValid()) return GLOB_Object();
        GLOB_Doc target = *doc;
        return target.NewNull();
    }
    return GetCore()->GetObject(doc);
}

std::string CPDF_ColorSpace::GetFamilyName() const { return m_type == CPDF_CST_Null ? "null" : GetCore()->Name(); }

int CPDF_ColorSpace::NumComponents() const { return m_type == CPDF_CST_Null ? 0 : GetCore()->NumComponents(); }

CPDF_Color CPDF_ColorSpace::DefaultColor() const {
    return m_type == CPDF_CST_Null ? CPDF_Color(0) : GetCore()->DefaultColor();
}

std::vector<std::string> CPDF_ColorSpace::GetColorants() const {
    return m_type == CPDF_CST_Null ? std::vector<std::string>() : GetCore()->GetColorants();
}

// The match is exact and the first of several duplicates wins: in A, B, B the name B gives 1. A
// null space has no colorants and gives -1.
int CPDF_ColorSpace::ColorantIndex(const std::string& name) const {
    std::vector<std::string> names = GetColorants();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

// False for a null space, where the two conversion methods below throw 1128004 instead of
// returning an empty result; test this before calling them.
bool CPDF_ColorSpace::HasColorantConversion() const {
    return m_type != CPDF_CST_Null && GetCore()->HasColorantConversion();
}

std::vector<std::string> CPDF_ColorSpace::ConversionColorants() const {
    if (m_type == CPDF_CST_Null) GLIB_THROW(CPDF_Exception, 1128004, "No color conversion available");
    return GetCore()->ConversionColorants();
}

CPDF_Color CPDF_ColorSpace::ConvertToColorants(const CPDF_Color& color) const {
    if (m_type == CPDF_CST_Null) GLIB_THROW(CPDF_Exception, 1128004, "No color conversion available");
    return GetCore()->ConvertToColorants(color);
}

CPDF_ColorSpace CPDF_ColorSpace::GetBaseSpace() const {
    return m_type == CPDF_CST_Null ? CPDF_ColorSpace() : GetCore()->GetBaseSpace();
}

// For null and device families the type alone settles it; the other families can differ in their
// parameters, so their PDF objects are compared.
bool CPDF_ColorSpace::IsEqual(const CPDF_ColorSpace& other) const {
    if (m_type != other.m_type) return false;
    if (m_type == CPDF_CST_Null || IsDeviceFamily(m_type)) return true;
    GLOB_Object a = GetObject();
    GLOB_Object b = other.GetObject();
    if (!a.IsNullHandle()) return !b.IsNullHandle() && GLOB_Object::IsEqual(a, b);
    return b.IsNullHandle() || b.GetType() == GLOB_TypeNull;
}

std::ostream& CPDF_ColorSpace::Dump(std::ostream& os) const {
    if (m_type == CPDF_CST_Null) return os << "ColorSpace: CPDF_CST_Null";
    return GetCore()->Dump(os);
}

// Chooses the family's static check from the leading name without constructing a core, so an
// unknown family gives a message and false where the constructor throws.
bool CPDF_ColorSpace::Validate(const GLOB_Object& obj, std::string& message) {
    CPDF_ColorSpaceType type = TypeOf(obj);
    switch (type) {
        case CPDF_CST_Null: {
            CPDF_ValidationStream vs(&message);
            vs << "Invalid color space name";
            return false;
        }
        case CPDF_CST_DeviceCMYK: return CPDF_DeviceCMYKColorSpace::ValidateSpace(obj, message);
        case CPDF_CST_DeviceGray: return CPDF_DeviceGrayColorSpace::ValidateSpace(obj, message);
        case CPDF_CST_DeviceRGB: return CPDF_DeviceRGBColorSpace::ValidateSpace(obj, message);
        case CPDF_CST_Separation: return CPDF_SeparationColorSpace::ValidateSpace(obj, message);
        case CPDF_CST_DeviceN: return CPDF_DeviceNColorSpace::ValidateSpace(obj, message);
        case CPDF_CST_ICCBased: return CPDF_ICCBasedColorSpace::ValidateSpace(obj, message);
        case CPDF_CST_Indexed: return CPDF_IndexedColorSpace::ValidateSpace(obj, message);
        case CPDF_CST_CalGray: return CPDF_CalGrayColorSpace::ValidateSpace(obj, message);
        case CPDF_CST_CalRGB: return CPDF_CalRGBColorSpace::ValidateSpace(obj, message);
        case CPDF_CST_Lab: return CPDF_LabColorSpace::ValidateSpace(obj, message);
        case CPDF_CST_Pattern: return CPDF_PatternColorSpace::ValidateSpace(obj, message);
    }
    // TypeOf returns no other value, so this is reached only if a type is added without a case
    // above.
    GLIB_FATAL("Encountered invalid colorspace type: " << static_cast<int>(type));
}

std::string CPDF_ColorSpace::TypeName(int type) {
    if (type == CPDF_CST_Null) return "null";
    // Guards the table index: only 0 to 10 may reach kNames, and 2 gives DeviceRGB. Null has no
    // table entry and is handled before this.
    if (type < 0 || type > 10) GLIB_FATAL("Unexpected color space type: " << type);
    return kNames[type];
}

CPDF_ColorSpaceType CPDF_ColorSpace::TypeFromName(const std::string& name) {
    // The names are distinct, so this order changes only the number of comparisons, not the
    // result; DeviceRGB is found on the fifth.
    static const CPDF_ColorSpaceType kOrder[11] = {
        CPDF_CST_Separation, CPDF_CST_DeviceN, CPDF_CST_DeviceCMYK, CPDF_CST_DeviceGray, CPDF_CST_DeviceRGB,
        CPDF_CST_ICCBased,   CPDF_CST_Indexed, CPDF_CST_CalGray,    CPDF_CST_CalRGB,     CPDF_CST_Lab,
        CPDF_CST_Pattern};
    for (CPDF_ColorSpaceType t : kOrder)
        if (name == kNames[t]) return t;
    // Matching is exact and case-sensitive, so a short form such as RGB ends here.
    return CPDF_CST_Null;
}

// Accepts a bare name or an array led by one, so /DeviceRGB and [/DeviceRGB] give the same type.
// The rest of the array is not looked at: [/Lab] on its own still counts as Lab.
CPDF_ColorSpaceType CPDF_ColorSpace::TypeOf(const GLOB_Object& obj) {
    int t = iCPDF_TypeOf(obj);
    if (obj.IsNullHandle()) return CPDF_CST_Null;
    if (t == GLOB_TypeName) return TypeFromName(obj.GetName());
    if (t == GLOB_TypeArray && obj.Length() > 0) {
        GLOB_Object e0 = obj.GetAt(0);
        if (iCPDF_TypeOf(e0) == GLOB_TypeName) return TypeFromName(e0.GetName());
    }
    return CPDF_CST_Null;
}

std::ostream& operator<<(std::ostream& os, const CPDF_ColorSpace& cs) { return cs.Dump(os); }
