/*
 * Carries the entries of an ExtGState dictionary into a graphics state, and makes such a
 * dictionary from a state. ApplyExtGState looks up each key in one sorted table and calls the
 * reader found there, which checks the value before it touches the state and warns about a bad
 * one. Readers also return bits that tell which overprint keys were met, so that the tie between
 * OP and op is settled after the loop, whatever the order of the keys. MakeExtGState works the
 * other way and can limit itself to what differs from a second state.
 */
#include "CPDF/iCPDF_ExtGStateEntryTable.h"

#include <algorithm>
#include <cstring>

#include "CPDF/CPDF_DashPattern.h"
#include "CPDF/CPDF_Font.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"
#include "GLOB/GLOB_SharedCopies.h"

namespace {

using Context = iCPDF_ExtGStateEntryTable::Context;

// Begins with the quote that closes the key, so the text put before a key has to end with the
// opening quote.
const char kEntrySuffix[] = "' extended graphics state entry";

// A bad value is traced as a warning and not thrown, so the entries after it are still read.
void Warn(const std::string& text) { GLIB_Trace(GLIB_TRACE_WARNING, text.c_str(), __FILE__, __LINE__); }

// "<prefix><key>' extended graphics state entry"
void WrongType(const char* prefix, const char* key, const char* suffix = kEntrySuffix) {
    GLIB_OStringStream os;
    os << prefix << key << suffix;
    Warn(os.str());
}

// "<prefix><value>' found for '<key>' extended graphics state entry"
template <class V>
void BadValue(const char* prefix, const V& value, const char* key, const char* suffix = kEntrySuffix) {
    GLIB_OStringStream os;
    os << prefix << value << "' found for '" << key << suffix;
    Warn(os.str());
}

// The flag closest picks the wording only: true for a range with two bounds, false for a lower
// bound. The clamping itself is done by the caller.
void Clamped(double value, const char* key, bool closest, double used) {
    GLIB_OStringStream os;
    os << "Illegal value '" << value << "' for '" << key
       << (closest ? "' extended graphics state entry, set to closest supported value '"
                   : "' extended graphics state entry, set to minimum value '")
       << used << "'";
    Warn(os.str());
}

bool IsNumberType(int t) { return t == GLOB_TypeInteger || t == GLOB_TypeReal; }
// The value must have passed IsNumberType, because whatever is not an integer is read as a real.
double EntryNumber(const GLOB_Object& v) {
    return v.GetType() == GLOB_TypeInteger ? static_cast<double>(v.GetInteger()) : v.GetReal();
}
bool IsDictOrStreamType(int t) { return t == GLOB_TypeDict || t == GLOB_TypeStream; }

// A number within [lo, hi]; outside it, the closest bound with a warning.
bool ReadRange(const GLOB_Object& v, const char* key, double lo, double hi, double& out) {
    if (!IsNumberType(v.GetType())) {
        WrongType("Non numeric value found for '", key);
        return false;
    }
    double x = EntryNumber(v);
    if (x >= lo && x <= hi) {
        out = x;
        return true;
    }
    // With the bounds 0 and 100 of FL, 150 gives 100 and -5 gives 0. The result is still true, so
    // the caller sets the clamped value.
    out = x > hi ? hi : lo;
    Clamped(x, key, true, out);
    return true;
}

// A number of at least lo; below it, lo with a warning.
bool ReadMinimum(const GLOB_Object& v, const char* key, double lo, double& out) {
    if (!IsNumberType(v.GetType())) {
        WrongType("Non numeric value found for '", key);
        return false;
    }
    double x = EntryNumber(v);
    if (x >= lo) {
        out = x;
        return true;
    }
    // An ML of 0.5 becomes 1 here and is then set like a valid value.
    out = lo;
    Clamped(x, key, false, lo);
    return true;
}

// On a wrong type out stays untouched, and the false result keeps the caller from setting the
// state.
bool ReadBoolean(const GLOB_Object& v, const char* key, bool& out) {
    if (v.GetType() != GLOB_TypeBoolean) {
        WrongType("Non boolean value found for '", key);
        return false;
    }
    out = v.GetBoolean();
    return true;
}

// An integer among 0 .. last.
bool ReadChoice(const GLOB_Object& v, const char* key, int32_t last, int32_t& out) {
    if (v.GetType() != GLOB_TypeInteger) {
        WrongType("Non integer value found for '", key);
        return false;
    }
    int32_t x = v.GetInteger();
    // A choice out of range is refused and not clamped as the numeric ranges are: LC 3 leaves the
    // line cap as it was, since a neighbouring number would mean a different style.
    if (x < 0 || x > last) {
        BadValue("Illegal value '", x, key);
        return false;
    }
    out = x;
    return true;
}

// An array of exactly n elements.
bool ReadPair(const GLOB_Object& v, const char* key) {
    if (v.GetType() != GLOB_TypeArray) {
        WrongType("Non array value found for '", key);
        return false;
    }
    // The length is fixed at two, the shape that HTP, D and Font share. After a true result the
    // callers may take elements 0 and 1 without asking for the length again.
    if (v.Length() != 2) {
        BadValue("Invalid array length '", v.Length(), key);
        return false;
    }
    return true;
}

// A wrong Type leads to a warning only. It sets nothing and does not keep the other entries from
// being applied.
int ReadType(const GLOB_Object& v, CPDF_GraphicsState&, const Context&) {
    if (v.GetType() != GLOB_TypeName)
        WrongType("Non name value found for '", "Type");
    else if (v.GetName() != "ExtGState")
        BadValue("Unexpected value '", v.GetName(), "Type");
    return 0;
}

// BG, UCR: Default or Identity, or a function dictionary or stream.
template <void (CPDF_GraphicsState::*Set)(const GLOB_Object&), const GLOB_Object& (*Default)()>
int ReadFunction(const GLOB_Object& v, CPDF_GraphicsState& gs, const char* key) {
    int t = v.GetType();
    if (t == GLOB_TypeName) {
        std::string n = v.GetName();
        // Both names select the same default object. Another name leaves the current function in
        // place.
        if (n == "Default" || n == "Identity")
            (gs.*Set)(Default());
        else
            BadValue("Invalid name value '", n, key);
    } else if (IsDictOrStreamType(t)) {
        (gs.*Set)(v);
    } else {
        WrongType("Non dictionary/stream found for '", key);
    }
    return 0;
}

// Registered for BG2 as well as BG. If a dictionary holds valid values for both, the one read
// later stays.
int ReadBG(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context&) {
    return ReadFunction<&CPDF_GraphicsState::SetBlackGeneration, &CPDF_GraphicsState::DefaultBlackGeneration>(v, gs,
                                                                                                               "BG");
}

int ReadUCR(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context&) {
    return ReadFunction<&CPDF_GraphicsState::SetUndercolorRemoval, &CPDF_GraphicsState::DefaultUndercolorRemoval>(
        v, gs, "UCR");
}

// A bad value does not keep the current transfer, as it does for BG or HT: an unknown name or a
// wrong type sets the default, just as the warning says. An array is taken here too, which BG and
// UCR refuse.
int ReadTR(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context&) {
    static const char kDefault[] = "' extended graphics state entry. Using /Default instead.";
    int t = v.GetType();
    if (t == GLOB_TypeName) {
        std::string n = v.GetName();
        if (n != "Default" && n != "Identity") BadValue("Invalid name value '", n, "TR", kDefault);
        gs.SetTransfer(CPDF_GraphicsState::DefaultTransfer());
    } else if (IsDictOrStreamType(t) || t == GLOB_TypeArray) {
        gs.SetTransfer(v);
    } else {
        WrongType("Non dictionary/array/stream found for '", "TR", kDefault);
        gs.SetTransfer(CPDF_GraphicsState::DefaultTransfer());
    }
    return 0;
}

int ReadHT(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context&) {
    int t = v.GetType();
    if (t == GLOB_TypeName) {
        std::string n = v.GetName();
        // Identity is no halftone, so Default is the only name accepted. A refused value leaves
        // the halftone unchanged.
        if (n == "Default")
            gs.SetHalftone(CPDF_GraphicsState::DefaultHalftone());
        else
            BadValue("Invalid name value '", n, "HT");
    } else if (IsDictOrStreamType(t)) {
        gs.SetHalftone(v);
    } else {
        WrongType("Non dictionary or stream found for '", "HT");
    }
    return 0;
}

int ReadHTP(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context&) {
    if (!ReadPair(v, "HTP")) return 0;
    GLOB_Object x = v.GetAt(0);
    GLOB_Object y = v.GetAt(1);
    // Reals are refused even when whole, such as 2.0. Both elements are checked before the setter,
    // so the phase changes as a pair or not at all.
    if (x.GetType() != GLOB_TypeInteger || y.GetType() != GLOB_TypeInteger) {
        WrongType("Non integer array values found for '", "HTP");
        return 0;
    }
    gs.SetHalftonePhase(x.GetInteger(), y.GetInteger());
    return 0;
}

int ReadD(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context&) {
    if (!ReadPair(v, "D")) return 0;
    GLOB_Object array = v.GetAt(0);
    if (array.GetType() != GLOB_TypeArray) {
        WrongType("Non array array value found for '", "D");
        return 0;
    }
    if (!IsNumberType(v.GetAt(1).GetType())) {
        WrongType("Non numeric phase value found for '", "D");
        return 0;
    }
    // Every dash value must be a number too, or the pattern cannot be built.
    for (int i = 0, n = array.Length(); i < n; ++i) {
        if (!IsNumberType(array.GetAt(i).GetType())) {
            WrongType("Non numeric value found for '", "D");
            return 0;
        }
    }
    // The pair goes in whole, dash array and phase together. An empty dash array has nothing for
    // the loop to check and gets here as well.
    gs.SetDashPattern(CPDF_DashPattern(v));
    return 0;
}

// Declared ahead because the table's constructor needs its address. The body stands in a later
// unnamed namespace block, which is the same namespace within one source file.
int ReadFont(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context& context);

int ReadFL(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context&) {
    // This start value never reaches the state: the setter runs only after a true result, and then
    // x holds the number read or the bound it was clamped to.
    double x = 0;
    if (ReadRange(v, "FL", 0, 100, x)) gs.SetFlatness(x);
    return 0;
}

int ReadLW(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context&) {
    double x = 0;
    if (ReadMinimum(v, "LW", 0, x)) gs.SetLineWidth(x);
    return 0;
}

int ReadML(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context&) {
    double x = 0;
    if (ReadMinimum(v, "ML", 1, x)) gs.SetMiterLimit(x);
    return 0;
}

int ReadLC(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context&) {
    int32_t x = 0;
    if (ReadChoice(v, "LC", 2, x)) gs.SetLineCap(x);
    return 0;
}

int ReadLJ(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context&) {
    int32_t x = 0;
    if (ReadChoice(v, "LJ", 2, x)) gs.SetLineJoin(x);
    return 0;
}

int ReadOPM(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context&) {
    int32_t x = 0;
    if (ReadChoice(v, "OPM", 1, x)) gs.SetOverprintMode(x);
    return 0;
}

// The bit says that the key was present, not that its value was valid, so it is returned after a
// warning too.
int ReadOP(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context&) {
    bool b = false;
    if (ReadBoolean(v, "OP", b)) gs.SetStrokeOverprint(b);
    return iCPDF_ExtGStateEntryTable::kHandledOP;
}

// Because the bit is returned for a bad value as well, a dictionary with OP true and a non-boolean
// op leaves the fill overprint as it was; it does not follow OP.
int Readop(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context&) {
    bool b = false;
    if (ReadBoolean(v, "op", b)) gs.SetFillOverprint(b);
    return iCPDF_ExtGStateEntryTable::kHandledop;
}

int ReadSA(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context&) {
    bool b = false;
    if (ReadBoolean(v, "SA", b)) gs.SetStrokeAdjustment(b);
    return 0;
}

int ReadAIS(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context&) {
    bool b = false;
    if (ReadBoolean(v, "AIS", b)) gs.SetAlphaIsShape(b);
    return 0;
}

int ReadTK(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context&) {
    bool b = false;
    if (ReadBoolean(v, "TK", b)) gs.SetTextKnockout(b);
    return 0;
}

int ReadSM(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context&) {
    double x = 0;
    if (ReadRange(v, "SM", 0, 1, x)) gs.SetSmoothness(x);
    return 0;
}

int ReadCA(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context&) {
    double x = 0;
    if (ReadRange(v, "CA", 0, 1, x)) gs.SetStrokeAlpha(x);
    return 0;
}

int Readca(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context&) {
    double x = 0;
    if (ReadRange(v, "ca", 0, 1, x)) gs.SetFillAlpha(x);
    return 0;
}

int ReadRI(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context&) {
    if (v.GetType() != GLOB_TypeName)
        WrongType("Non name value found for '", "RI");
    else
        gs.SetRenderingIntent(v.GetName());
    return 0;
}

int ReadBM(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context&) {
    static const char* const kModes[] = {"Normal",    "Multiply",   "Screen",    "Overlay",    "Darken", "Lighten",
                                         "ColorDodge", "ColorBurn", "HardLight", "SoftLight", "Difference",
                                         "Exclusion", "Hue",        "Saturation", "Color",    "Luminosity",
                                         "Compatible"};
    int t = v.GetType();
    if (t == GLOB_TypeName) {
        std::string n = v.GetName();
        // A single name has to be in the list, compared with case. The name object itself is what
        // the state receives.
        for (const char* m : kModes) {
            if (n == m) {
                gs.SetBlendMode(v);
                return 0;
            }
        }
        BadValue("Invalid name value '", n, "BM");
    } else if (t == GLOB_TypeArray) {
        // An array needs only names as elements, and an empty one passes. The names are not looked
        // up in the list, so an array with a mode unknown here is still stored.
        for (int i = 0, n = v.Length(); i < n; ++i) {
            if (v.GetAt(i).GetType() != GLOB_TypeName) {
                WrongType("Non name value found for '", "BM");
                return 0;
            }
        }
        gs.SetBlendMode(v);
    } else {
        WrongType("Non name/array found for '", "BM");
    }
    return 0;
}

int ReadSMask(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context&) {
    int t = v.GetType();
    // None is the only name accepted and is stored as it stands, which is how a mask set earlier
    // gets replaced. A stream is refused.
    if (t == GLOB_TypeDict || (t == GLOB_TypeName && v.GetName() == "None"))
        gs.SetSoftMask(v);
    else
        WrongType("Non dictionary/name found for '", "SMask");
    return 0;
}

// Compares bytes, so case counts: CA and ca, like OP and op, are different keys with different
// readers. The sort in the constructor and the search in Find must both use this order, or the
// binary search would miss entries.
bool KeyLess(const char* a, const char* b) { return std::strcmp(a, b) < 0; }

}  // namespace

// The rows may be listed in any order, as the body sorts them. A new key needs a row here, and
// kEntries has to count it, because m_count bounds both the sort and the search.
iCPDF_ExtGStateEntryTable::iCPDF_ExtGStateEntryTable()
    : m_entries{{"Type", ReadType}, {"BG", ReadBG},    {"BG2", ReadBG}, {"D", ReadD},     {"Font", ReadFont},
                {"FL", ReadFL},     {"HT", ReadHT},    {"HT2", ReadHT}, {"HTP", ReadHTP}, {"LC", ReadLC},
                {"LJ", ReadLJ},     {"LW", ReadLW},    {"ML", ReadML},  {"RI", ReadRI},   {"SA", ReadSA},
                {"SM", ReadSM},     {"TR", ReadTR},    {"TR2", ReadTR}, {"UCR", ReadUCR}, {"UCR2", ReadUCR},
                {"OP", ReadOP},     {"OPM", ReadOPM},  {"op", Readop},  {"BM", ReadBM},   {"SMask", ReadSMask},
                {"CA", ReadCA},     {"ca", Readca},    {"AIS", ReadAIS}, {"TK", ReadTK}},
      m_count(kEntries) {
    // Capitals come before small letters in this order, so FL stands before Font, and ca and op
    // end up last.
    std::sort(m_entries, m_entries + m_count, [](const Entry& a, const Entry& b) { return KeyLess(a.key, b.key); });
}

// The table is built on the first call. The language runs that constructor once even if several
// threads arrive together, and the table is const afterwards.
const iCPDF_ExtGStateEntryTable& iCPDF_ExtGStateEntryTable::Instance() {
    static const iCPDF_ExtGStateEntryTable table;
    return table;
}

iCPDF_ExtGStateEntryTable::Reader iCPDF_ExtGStateEntryTable::Find(const std::string& key) const {
    const Entry* end = m_entries + m_count;
    const Entry* it = std::lower_bound(m_entries, end, key.c_str(),
                                       [](const Entry& e, const char* k) { return KeyLess(e.key, k); });
    // The search gives the first key that is not below the wanted one, which may be a neighbour:
    // BG3 lands on BM and must yield null. The end is tested first, since a key above op, such as
    // zz, leaves no entry to look at.
    if (it == end || std::strcmp(it->key, key.c_str()) != 0) return nullptr;
    return it->reader;
}

// ------------------------------------------------------------------ the Font entry

namespace {
int ReadFont(const GLOB_Object& v, CPDF_GraphicsState& gs, const Context& context) {
    if (!ReadPair(v, "Font")) return 0;
    GLOB_Object font = v.GetAt(0);
    GLOB_Object size = v.GetAt(1);
    // An ExtGState holds the font object itself and not a resource name as the Tf operator does,
    // so a name is refused here.
    if (font.GetType() != GLOB_TypeDict) {
        WrongType("Non Dict font object found for '", "Font");
        return 0;
    }
    if (!IsNumberType(size.GetType())) {
        WrongType("Non numeric font size found for '", "Font");
        return 0;
    }
    // Reached only when both elements have passed, so a bad size cannot leave the new font paired
    // with the old size. No range is put on the size: zero and negative numbers are set as given.
    gs.TextState().SetFont(CPDF_Font(font, context.fontCache, context.resourceContext));
    gs.TextState().SetFontSize(EntryNumber(size));
    return 0;
}
}  // namespace

// ------------------------------------------------------- application and making

void CPDF_GraphicsState::ApplyExtGState(const GLOB_Object& dict, CPDF_FontCache* fontCache,
                                        const FONT_ResourceContext* resourceContext) {
    // A null handle or another type is no error here and leaves the state as it is.
    if (dict.IsNullHandle() || dict.GetType() != GLOB_TypeDict) return;
    const iCPDF_ExtGStateEntryTable& table = iCPDF_ExtGStateEntryTable::Instance();
    GLOB_KeyValueList entries;
    dict.GetKeyValues(entries, true);
    iCPDF_ExtGStateEntryTable::Context context{fontCache, resourceContext};
    int handled = 0;
    for (const auto& kv : entries) {
        iCPDF_ExtGStateEntryTable::Reader reader = table.Find(kv.first);
        // A key without a reader is passed over with no warning. Where two keys set the same
        // value, as TR and TR2 do, the later one in the list overrides the earlier.
        if (reader) handled |= reader(kv.second, *this, context);
    }
    // In PDF an OP without op governs filling as well as stroking. This has to wait for the end of
    // the loop, since op may come after OP. With OP true alone the fill overprint becomes true;
    // with OP true and op false it stays false.
    if ((handled & iCPDF_ExtGStateEntryTable::kHandledOP) && !(handled & iCPDF_ExtGStateEntryTable::kHandledop))
        SetFillOverprint(GetStrokeOverprint());
}

// With all set, other does not decide what is written; otherwise a value equal to the one in other
// is left out. Type is put in regardless, so the result is never empty.
GLOB_Object CPDF_GraphicsState::MakeExtGState(bool all, const CPDF_GraphicsState& other) const {
    GLOB_Doc doc = GLOB_ObjectFactory::GetScratchDoc();
    GLOB_Object d = GLOB_ObjectFactory::NewDict(8, true);
    const iCPDF_GraphicsStateCore& a = Read();
    const iCPDF_GraphicsStateCore& b = other.Read();
    d.PutKey("Type", doc.NewName("ExtGState"));
    if (all || a.m_strokeAdjustment != b.m_strokeAdjustment) d.PutKey("SA", doc.NewBoolean(a.m_strokeAdjustment));
    bool wroteOP = all || a.m_strokeOverprint != b.m_strokeOverprint;
    if (wroteOP) d.PutKey("OP", doc.NewBoolean(a.m_strokeOverprint));
    // Once OP is written, a reader applies it to filling too, so op is needed only where fill
    // differs from stroke. If this state has both true and other has both false, OP true is
    // written alone and ApplyExtGState restores both. Without OP, the fill value is compared with
    // that of other.
    if (all || (wroteOP ? a.m_fillOverprint != a.m_strokeOverprint : a.m_fillOverprint != b.m_fillOverprint))
        d.PutKey("op", doc.NewBoolean(a.m_fillOverprint));
    if (all || a.m_overprintMode != b.m_overprintMode) d.PutKey("OPM", doc.NewInteger(a.m_overprintMode));
    auto putFunction = [&](const char* key, const GLOB_Object& mine, const GLOB_Object& theirs,
                           const GLOB_Object& def) {
        if (mine.GetType() == GLOB_TypeNull) {
            // Only the default halftone is null: written when everything is.
            if (all && IsDefaultObject(mine, def)) d.PutKey(key, doc.NewName("Default"));
            return;
        }
        if (!all && GLOB_Object::IsEqual(mine, theirs)) return;
        // ReadFunction, ReadTR and ReadHT turn the name Default back into the default object, so a
        // default survives writing and reading.
        d.PutKey(key, IsDefaultObject(mine, def) ? doc.NewName("Default") : GLOB_CopyShared(doc, mine, 1));
    };
    // The keys ending in 2 are used because PDF allows the name Default for them and not for BG,
    // UCR and TR. HT allows it under its own key.
    putFunction("BG2", a.m_blackGeneration, b.m_blackGeneration, DefaultBlackGeneration());
    putFunction("UCR2", a.m_undercolorRemoval, b.m_undercolorRemoval, DefaultUndercolorRemoval());
    putFunction("TR2", a.m_transfer, b.m_transfer, DefaultTransfer());
    putFunction("HT", a.m_halftone, b.m_halftone, DefaultHalftone());
    // The entry is a pair, so a change in one coordinate writes both.
    if (all || a.m_halftonePhaseX != b.m_halftonePhaseX || a.m_halftonePhaseY != b.m_halftonePhaseY) {
        GLOB_Object p = doc.NewArray(2);
        p.PutAt(0, doc.NewInteger(a.m_halftonePhaseX));
        p.PutAt(1, doc.NewInteger(a.m_halftonePhaseY));
        d.PutKey("HTP", p);
    }
    if (all || a.m_smoothness != b.m_smoothness) d.PutKey("SM", doc.NewReal(a.m_smoothness));
    const CPDF_TextState& ta = TextState();
    const CPDF_TextState& tb = other.TextState();
    // A state without a font, or with a size of zero or less, gets no Font entry even when all is
    // set. Otherwise a change of size alone is enough: the same font at 12 against 10 writes the
    // font again with 12.
    if (ta.HasFont() && ta.GetFontSize() > 0 &&
        (all || ta.GetFontSize() != tb.GetFontSize() || !ta.IsFontEqual(tb))) {
        GLOB_Object font = doc.NewArray(2);
        font.PutAt(0, ta.GetFont().GetDictionary());
        font.PutAt(1, doc.NewReal(ta.GetFontSize()));
        d.PutKey("Font", font);
    }
    // The numbers are compared exactly, with no tolerance: a width of 1.001 against 1 writes LW.
    if (all || a.m_lineWidth != b.m_lineWidth) d.PutKey("LW", doc.NewReal(a.m_lineWidth));
    if (all || a.m_lineCap != b.m_lineCap) d.PutKey("LC", doc.NewInteger(a.m_lineCap));
    if (all || a.m_lineJoin != b.m_lineJoin) d.PutKey("LJ", doc.NewInteger(a.m_lineJoin));
    if (all || a.m_miterLimit != b.m_miterLimit) d.PutKey("ML", doc.NewReal(a.m_miterLimit));
    if (all || !a.m_dashPattern.IsEqual(b.m_dashPattern)) d.PutKey("D", a.m_dashPattern.ToObject(&doc));
    if (all || a.m_flatness != b.m_flatness) d.PutKey("FL", doc.NewReal(a.m_flatness));
    if (all || a.m_renderingIntent != b.m_renderingIntent) d.PutKey("RI", doc.NewName(a.m_renderingIntent));
    return d;
}
