/*
 * Wraps a four-element Indexed array and turns an index into a colour of its base space. The base,
 * the highest index and the lookup are read from the array on demand, while the decoded colours
 * are cached in m_palette. LookupColor fills that cache through BuildPalette when it is empty; the
 * setters and assignment drop it, because it is derived from the array they change.
 * CreateLookupFilter does not use the cache and makes its own byte table, and ValidateSpace checks
 * a raw object without needing an instance.
 */
#include "CPDF/CPDF_IndexedColorSpace.h"

#include <algorithm>
#include <cmath>

#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_ColorSpaceNesting.h"
#include "CPDF/iCPDF_DecodedPrefix.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "FILT/FILT_TableMapper.h"
#include "GLOB/GLOB_ObjectFactory.h"

namespace {
// The most entries a palette holds; hival is at most 255.
constexpr int kMaxEntries = 256;
}  // namespace

// The array stores the highest index, not the count, so 256 entries become 255. The positions
// matter: the getters read base, highest index and lookup at 1, 2 and 3.
CPDF_IndexedColorSpace::CPDF_IndexedColorSpace(const CPDF_ColorSpace& base, int entries, const GLOB_Object& lookup) {
    GLOB_Doc doc = GLOB_ObjectFactory::GetScratchDoc();
    GLOB_Object array = doc.NewArray(4);
    array.Insert(0, doc.NewName("Indexed"));
    array.Insert(1, iCPDF_OwnedBy(doc, base.GetObject(&doc)));
    array.Insert(2, doc.NewInteger(entries - 1));
    array.Insert(3, iCPDF_OwnedBy(doc, lookup));
    m_object = array;
}

CPDF_IndexedColorSpace::CPDF_IndexedColorSpace(const GLOB_Doc& doc, const CPDF_ColorSpace& base, int entries,
                                               const GLOB_StreamData& data) {
    // A non-const copy of doc, through which the array and its lookup stream are created in the
    // caller's document instead of the scratch one.
    GLOB_Doc target = doc;
    GLOB_Object array = target.NewArray(4, true);
    array.Insert(0, target.NewName("Indexed"));
    array.Insert(1, iCPDF_OwnedBy(target, base.GetObject(&target)));
    array.Insert(2, target.NewInteger(entries - 1));
    array.Insert(3, target.NewStream(data, GLOB_Object()));
    m_object = array;
}

CPDF_IndexedColorSpace& CPDF_IndexedColorSpace::operator=(const CPDF_IndexedColorSpace& other) {
    m_object = other.m_object;
    // The old palette belonged to the object just replaced. The next lookup builds a new one, even
    // if other already has its own.
    m_palette.reset();
    return *this;
}

CPDF_Color CPDF_IndexedColorSpace::DefaultColor() const { return CPDF_Color(1); }

// Makes the base space anew from element 1 at each call. A null out is allowed and still gives
// true.
bool CPDF_IndexedColorSpace::GetBaseSpace(CPDF_ColorSpace* out) const {
    if (out) *out = CPDF_ColorSpace(iCPDF_PartAt(m_object, 1, "Indexed"));
    return true;
}

std::ostream& CPDF_IndexedColorSpace::Dump(std::ostream& os) const {
    iCPDF_ColorSpaceNesting guard;
    os << "ColorSpace: " << Name() << " [ BaseColorSpace ";
    GetBaseSpace().Dump(os);
    return os << " NumSamples " << NumEntries() << " ]";
}

bool CPDF_IndexedColorSpace::HasColorantConversion() const {
    iCPDF_ColorSpaceNesting guard;
    return GetBaseSpace().HasColorantConversion();
}

std::vector<std::string> CPDF_IndexedColorSpace::ConversionColorants() const {
    iCPDF_ColorSpaceNesting guard;
    return GetBaseSpace().ConversionColorants();
}

CPDF_Color CPDF_IndexedColorSpace::ConvertToColorants(const CPDF_Color& color) const {
    iCPDF_ColorSpaceNesting guard;
    return GetBaseSpace().ConvertToColorants(color);
}

int CPDF_IndexedColorSpace::NumEntries() const {
    // The sum is done in 64 bits, so a highest index of 2147483647 is capped there and does not
    // wrap. A negative one gives zero or less, which is why the code that sizes tables clamps to
    // at least 1.
    long long hival = iCPDF_IntegerAt(m_object, 2, "Indexed");
    return static_cast<int>(std::min<long long>(hival + 1, 0x7FFFFFFF));
}

void CPDF_IndexedColorSpace::SetBaseSpace(const CPDF_ColorSpace& space) {
    GLOB_Doc doc = iCPDF_DocOf(m_object);
    m_object.PutAt(1, iCPDF_OwnedBy(doc, space.GetObject()));
    // The cached colours were split up by the old base's component count and mean nothing in the
    // new base.
    m_palette.reset();
}

void CPDF_IndexedColorSpace::SetLookup(const GLOB_Object& lookup) {
    GLOB_Doc doc = iCPDF_DocOf(m_object);
    m_object.PutAt(3, iCPDF_OwnedBy(doc, lookup));
    m_palette.reset();
}

GLOB_Object CPDF_IndexedColorSpace::GetLookup() const { return iCPDF_PartAt(m_object, 3, "Indexed"); }

std::string CPDF_IndexedColorSpace::GetLookupBytes() const { return GetLookupBytes(std::string::npos); }

// A lookup that is neither string nor stream gives an empty string, which the callers handle like
// a table too short for its first entry.
std::string CPDF_IndexedColorSpace::GetLookupBytes(std::size_t limit) const {
    GLOB_Object lookup = GetLookup();
    int t = iCPDF_TypeOf(lookup);
    if (t == GLOB_TypeString) return lookup.GetString().substr(0, limit);
    if (t == GLOB_TypeStream) return iCPDF_ReadDecodedPrefix(lookup.GetStreamData(), limit);
    return std::string();
}

void CPDF_IndexedColorSpace::GetLookupData(GLOB_StreamData& out) const { out = GLOB_StreamData(GetLookupBytes()); }

// Fills the cache with one byte per component, scaled from 0..255 to 0..1. The member is assigned
// last, so an exception on the way leaves it as it was.
void CPDF_IndexedColorSpace::BuildPalette() const {
    iCPDF_ColorSpaceNesting guard;
    // hival comes from the file: the palette never holds more than 256
    // entries, and an index beyond it reads the last one.
    int n = std::clamp(NumEntries(), 1, kMaxEntries);
    auto palette = std::make_shared<std::vector<CPDF_Color>>(static_cast<size_t>(n), CPDF_Color(8));
    int m = GetBaseSpace().NumComponents();
    std::string bytes = GetLookupBytes(static_cast<size_t>(n) * static_cast<size_t>(std::max(m, 0)));
    if (m > 0) {
        for (int i = 0; i < n; ++i) {
            size_t start = static_cast<size_t>(i) * static_cast<size_t>(m);
            // An entry that is only partly there is not used: with 5 bytes and 3 components, entry
            // 0 is filled, and entry 1, which needs bytes 3 to 5, keeps its initial colour.
            if (start + static_cast<size_t>(m) > bytes.size()) break;
            CPDF_Color c(m);
            for (int j = 0; j < m; ++j)
                c.SetComponent(j, static_cast<unsigned char>(bytes[start + static_cast<size_t>(j)]) / 255.0);
            (*palette)[static_cast<size_t>(i)] = c;
        }
    }
    m_palette = palette;
}

// Const because the palette is a mutable cache; the next LookupColor builds it again.
void CPDF_IndexedColorSpace::ClearPalette() const { m_palette.reset(); }

CPDF_Color CPDF_IndexedColorSpace::LookupColor(int index) const {
    if (!m_palette) BuildPalette();
    // An index outside the palette takes its nearest entry, as renderers
    // draw it: a negative one the first.
    const std::size_t last = m_palette->size() - 1;
    // The sign is tested before the cast, because -1 as size_t would be huge and pick the last
    // entry. With 4 entries, index 9 gives entry 3 and index -1 gives entry 0.
    const std::size_t i = index < 0 ? 0 : std::min(static_cast<std::size_t>(index), last);
    return (*m_palette)[i];
}

FILT_TableMapper* CPDF_IndexedColorSpace::CreateLookupFilter(const CPDF_DecodeArray* decode) const {
    iCPDF_ColorSpaceNesting guard;
    int m = std::max(GetBaseSpace().NumComponents(), 1);
    int n = std::clamp(NumEntries(), 1, kMaxEntries);
    size_t size = static_cast<size_t>(m) * static_cast<size_t>(n);
    // Entries missing from a short lookup stay 0.
    std::vector<unsigned char> table(size, 0);
    std::string bytes = GetLookupBytes(size);
    std::copy_n(bytes.begin(), std::min(size, bytes.size()), table.begin());
    if (decode && decode->NumPairs() > 0) {
        double dmin = decode->GetMin(0), dmax = decode->GetMax(0);
        const double tol = 1.0 / 65535.0;
        // A decode array of [0 255] leaves the indices alone: with n = 4 the second term is 0 + 3
        // * 255 / 255 - 3 = 0, so the table is used unchanged.
        bool identity = std::fabs(dmin) <= tol && std::fabs(dmin + (n - 1) * (dmax - dmin) / 255.0 - (n - 1)) <= tol;
        if (!identity) {
            std::vector<unsigned char> mapped(size, 0);
            for (int i = 0; i < n; ++i) {
                double h = (i - dmin) / (dmax - dmin);
                int l;
                // The negated test also catches NaN, which 0 / 0 gives when both limits equal i,
                // and sends it to 0.
                if (!(h > 0.0))
                    l = 0;
                else if (h >= 1.0)
                    l = 255;
                else
                    l = static_cast<int>(255.0 * h + 0.5);
                // l can reach 255 while a table of 4 entries ends at row 3, so it is capped before
                // it picks a row.
                int src = std::min(l, n - 1);
                std::copy_n(table.begin() + static_cast<std::ptrdiff_t>(src) * m, m,
                            mapped.begin() + static_cast<std::ptrdiff_t>(i) * m);
            }
            table.swap(mapped);
        }
    }
    return GLIB_NEW FILT_TableMapper(table.data(), n, m, 0, false);
}

// A bad array head ends the check at once. After that, a finding about one element does not keep
// the later ones from being checked, and the result is true only if nothing was reported.
bool CPDF_IndexedColorSpace::ValidateSpace(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (!iCPDF_ValidateArrayHead(obj, "Indexed", 4, 4, vs)) return false;
    try {
        CPDF_ColorSpace base(obj.GetAt(1));
        std::string local;
        {
            CPDF_ValidationStream inner(&local);
            if (base.GetType() == CPDF_CST_Indexed || base.GetType() == CPDF_CST_Pattern)
                inner << "Index colorspaces cannot have a base colorspace of type " << base.GetFamilyName();
        }
        if (!local.empty()) vs << "Indexed colorspace has invalid base colorspace: " << local;
    } catch (const CPDF_Exception& e) {
        // Only this code counts as a finding about the base; other exceptions go on to the caller.
        if (e.GetCode() != 1128003) throw;
        vs << "Indexed colorspace has invalid base colorspace: " << iCPDF_PrintOf{e};
    }
    GLOB_Object hival = obj.GetAt(2);
    if (iCPDF_TypeOf(hival) != GLOB_TypeInteger) {
        vs << "Indexed colorspace maximum index should be an integer, found " << iCPDF_TypeNameOf(hival);
    } else if (hival.GetInteger() < 0) {
        vs << "Indexed colorspace maximum index should be non-negative, found " << hival.GetInteger();
    } else {
        // Widened before adding one, so the largest int cannot overflow. A highest index of 255
        // gives 256 entries and passes; 256 gives 257 and is reported.
        long long entries = static_cast<long long>(hival.GetInteger()) + 1;
        std::string local;
        {
            CPDF_ValidationStream inner(&local);
            if (entries == 0)
                inner << "Indexed colorspaces must have at least one sample, not 0.";
            else if (entries > kMaxEntries)
                inner << "Indexed colorspaces must have at most " << kMaxEntries << " samples, not " << entries;
        }
        if (!local.empty()) vs << local;
    }
    GLOB_Object lookup = obj.GetAt(3);
    int lt = iCPDF_TypeOf(lookup);
    if (lt != GLOB_TypeStream && lt != GLOB_TypeString)
        vs << "Indexed colorspace lookup table must either be a stream or a string, found " << GLOB_Object::TypeName(lt);
    return vs.IsEmpty();
}
