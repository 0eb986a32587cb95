/*
 * Reads, builds and checks ICCBased colour spaces, arrays of the name ICCBased and a profile
 * stream whose dictionary carries N, Alternate and Range. The readers fetch that dictionary afresh
 * through StreamDict on each call, so nothing is cached beside the array. NumComponents is the
 * gate for N: the default colour, Dump and the choice of a device alternate all depend on its
 * limit. An alternate can itself be a colour space with an alternate, so Dump and ValidateSpace
 * hold a nesting guard while they descend. ValidateSpace is the strict check and is not run by the
 * constructors here.
 */
#include "CPDF/CPDF_ICCBasedColorSpace.h"

#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_ColorSpaceNesting.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "GLIB/GLIB_Trace.h"

namespace {
// The most components a colour space of a PDF file can have.
constexpr int kMaxComponents = 32;
}  // namespace

// Builds from the inside out: the dictionary with N, the stream over the profile, then the array.
// N is stored unchecked, so a bad value shows up only when NumComponents or ValidateSpace reads
// it.
CPDF_ICCBasedColorSpace::CPDF_ICCBasedColorSpace(const GLOB_Doc& doc, const GLOB_StreamData& profile, int n) {
    GLOB_Doc target = doc;
    GLOB_Object dict = target.NewDict(1);
    dict.PutInteger("N", n);
    GLOB_Object stream = target.NewStream(profile, dict);
    GLOB_Object array = target.NewArray(2);
    array.Insert(0, target.NewName("ICCBased"));
    array.Insert(1, stream);
    m_object = array;
}

GLOB_Object CPDF_ICCBasedColorSpace::StreamDict() const {
    return iCPDF_PartAt(m_object, 1, "ICCBased", GLOB_TypeStream).GetStreamDict();
}

int CPDF_ICCBasedColorSpace::NumComponents() const {
    // A profile without a whole-number N has no components.
    GLOB_Object n;
    if (!StreamDict().Lookup("N", n) || iCPDF_TypeOf(n) != GLOB_TypeInteger) return 0;
    // N comes from the file: a count no colour could have is refused here,
    // before anything is sized by it.
    int count = n.GetInteger();
    // The limit is wider than the 1, 3 or 4 that ValidateSpace accepts: an N of 2 is returned
    // here, while 33 throws. ValidateSpace relies on this exception code to turn a bad nested
    // alternate into a message.
    if (count < 0 || count > kMaxComponents)
        GLIB_THROW(CPDF_Exception, 1128003, "ICCBased colorspace invalid dimension: " << count);
    return count;
}

std::ostream& CPDF_ICCBasedColorSpace::Dump(std::ostream& os) const {
    iCPDF_ColorSpaceNesting guard;
    // Read before any output, so that a refused N throws before part of a line is written.
    int n = NumComponents();
    os << "ColorSpace: " << Name() << " [ Dimension " << n << " Alternate: ";
    GetAlternateSpace().Dump(os);
    os << " Range [ ";
    for (int i = 0; i < n; ++i) {
        std::pair<double, double> r = GetRange(i);
        os << "[ " << r.first << ", " << r.second << " ]" << " ";
    }
    return os << " ] ]";
}

bool CPDF_ICCBasedColorSpace::GetAlternate(CPDF_ColorSpace& out) const {
    GLOB_Object alternate;
    // Without an Alternate entry out is left untouched, and the caller must go by the result.
    if (!StreamDict().Lookup("Alternate", alternate)) return false;
    out = CPDF_ColorSpace(alternate);
    return true;
}

CPDF_ColorSpace CPDF_ICCBasedColorSpace::GetAlternateSpace() const {
    CPDF_ColorSpace alternate;
    // An explicit alternate wins over the device spaces and is not compared with N here;
    // ValidateSpace does that comparison.
    if (GetAlternate(alternate)) return alternate;
    int n = NumComponents();
    switch (n) {
        case 1:
            return CPDF_ColorSpace::DeviceGray();
        case 3:
            return CPDF_ColorSpace::DeviceRGB();
        case 4:
            return CPDF_ColorSpace::DeviceCMYK();
        default:
            // Reached when there is no Alternate and N has no device space to match, for example
            // 2, or the 0 that stands for an absent N.
            GLIB_FATAL("Invalid ICCBased colorspace dimension: " << n);
    }
}

GLOB_StreamData CPDF_ICCBasedColorSpace::GetStreamData() const {
    return iCPDF_PartAt(m_object, 1, "ICCBased", GLOB_TypeStream).GetStreamData();
}

std::pair<double, double> CPDF_ICCBasedColorSpace::GetRange(int i) const {
    GLOB_Object range;
    // At most four components are described; a Range too short for i reads as [0 1].
    if (i < 0 || i >= 4 || !StreamDict().Lookup("Range", range) || iCPDF_TypeOf(range) != GLOB_TypeArray ||
        range.Length() < 2 * i + 2)
        return {0.0, 1.0};
    // The bounds of component i lie side by side: for i = 2 the array needs at least 6 entries,
    // and entries 4 and 5 are read.
    GLOB_Object lo = range.GetAt(2 * i), hi = range.GetAt(2 * i + 1);
    // One bound that is not a number discards both, so a pair never mixes a file value with a
    // default.
    if (!iCPDF_IsNumber(lo) || !iCPDF_IsNumber(hi)) return {0.0, 1.0};
    return {iCPDF_NumberOf(lo), iCPDF_NumberOf(hi)};
}

// Works in two stages. Faults in the array, the stream or N return at once, because the later
// checks need those parts; faults in Alternate and Range are gathered, so that one call can report
// several.
bool CPDF_ICCBasedColorSpace::ValidateSpace(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (iCPDF_TypeOf(obj) != GLOB_TypeArray) {
        vs << "ICCBased colorspace must be type Array, found " << iCPDF_TypeNameOf(obj);
        return false;
    }
    int len = obj.Length();
    if (len != 2) {
        vs << "ICCBased colorspace array length must be 2, found " << len;
        return false;
    }
    GLOB_Object e0 = obj.GetAt(0);
    if (!iCPDF_IsName(e0, "ICCBased")) {
        vs << "ICCBased colorspace array 0 entry must be 'ICCBased', found " << iCPDF_DumpOf{e0};
        return false;
    }
    GLOB_Object stream = obj.GetAt(1);
    if (iCPDF_TypeOf(stream) != GLOB_TypeStream) {
        vs << "ICCBased colorspace array 1 entry must be a stream, found " << iCPDF_TypeNameOf(stream);
        return false;
    }
    GLOB_Object dict = stream.GetStreamDict();
    GLOB_Object nObj;
    if (!dict.Lookup("N", nObj)) {
        vs << "ICCBased colorspace missing dimension.";
        return false;
    }
    if (iCPDF_TypeOf(nObj) != GLOB_TypeInteger) {
        vs << "ICCBaseed colorspace dimension should be an integer, found " << iCPDF_TypeNameOf(nObj);
        return false;
    }
    int n = nObj.GetInteger();
    if (n != 1 && n != 3 && n != 4) {
        vs << "ICCBased colorspace invalid dimension: " << "ICCBased colorspace dimension must be 1, 3, or 4; found "
           << n;
        return false;
    }
    GLOB_Object alternateObj;
    if (dict.Lookup("Alternate", alternateObj)) {
        // Making the alternate and counting its components can throw for malformed input, so both
        // happen inside the try.
        try {
            iCPDF_ColorSpaceNesting guard;
            CPDF_ColorSpace alternate(alternateObj);
            // Collects the alternate's own problems, so that they are reported together behind a
            // single prefix.
            std::string local;
            {
                CPDF_ValidationStream inner(&local);
                int count = alternate.NumComponents();
                if (count != n)
                    inner << "ICCBased alternate colorspace dimension must match space dimension. " << "Expected "
                          << n << ", found " << count;
                if (alternate.GetType() == CPDF_CST_Pattern)
                    inner << "ICCBased alternate colorspace cannot be a pattern space. ";
            }
            if (!local.empty()) vs << "ICCBased colorspace has invalid alternate space: " << local;
        } catch (const CPDF_Exception& e) {
            // Only the colour space error becomes a message, such as the one NumComponents throws
            // for a nested ICCBased space with an N of 33. Any other exception is passed on to the
            // caller.
            if (e.GetCode() != 1128003) throw;
            vs << "ICCBased colorspace has invalid alternate space: " << iCPDF_PrintOf{e};
        }
    }
    GLOB_Object range;
    if (dict.Lookup("Range", range)) {
        if (iCPDF_TypeOf(range) != GLOB_TypeArray) {
            vs << "ICCBased Range parameter should be type Array, found " << iCPDF_TypeNameOf(range);
        } else if (range.Length() != 2 * n) {
            // Range holds a minimum and a maximum for each component, so N = 3 needs exactly 6
            // entries. GetRange is more lenient and takes any array long enough for the component
            // asked for.
            vs << "ICCBased Range parameter should have length 2*Dimension = " << 2 * n << ", found " << range.Length();
        } else {
            for (int i = 0; i < 2 * n; ++i) {
                GLOB_Object e = range.GetAt(i);
                if (!iCPDF_IsNumber(e))
                    vs << "ICCBased Range array entries should be numeric, " << "at index " << i << " found "
                       << iCPDF_TypeNameOf(e);
            }
        }
    }
    return vs.IsEmpty();
}
