/*
 * Computes 32-bit keys that summarise resource objects, one function per resource category. Each
 * function sets word to 0 first and leaves it so when its flag bit is off or the object doesn't
 * qualify, so 0 stands for no key. Apart from the properties key, a key has a category tag in its
 * high bits and a digest of selected content below. The digests are sums, masks and a short
 * checksum, so different objects can share a key: equal keys only suggest equal resources.
 */
#include "CPDF/CPDF_ResourceKeys.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "CPDF/CPDF_AxialShading.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_Pattern.h"
#include "CPDF/CPDF_RadialShading.h"
#include "CPDF/CPDF_Shading.h"
#include "CPDF/CPDF_ShadingPattern.h"
#include "CPDF/CPDF_TilingPattern.h"
#include "GNRC/GNRC_Crc16.h"

namespace {

// Sum of the bytes of the names, each byte a signed 8-bit value.
int32_t NameByteSum(const std::vector<std::string>& names) {
    // The explicit signed cast gives the same sum on platforms where plain char is unsigned. Order
    // has no effect: "AB" and "BA" both give 131.
    int32_t sum = 0;
    for (const std::string& n : names)
        for (char c : n) sum += static_cast<int32_t>(static_cast<signed char>(c));
    return sum;
}

int32_t NameByteSum(const std::string& name) { return NameByteSum(std::vector<std::string>{name}); }

std::vector<std::string> ColorantsOf(const CPDF_ColorSpace& cs) {
    std::vector<std::string> names;
    // A null space has no core to ask; its empty list sums to 0.
    if (!cs.IsNull()) cs.GetCore()->GetColorants(&names);
    return names;
}

uint32_t FloatBits(double value) {
    // Narrowing to float first means values that differ only beyond single precision give the same
    // bits; 1.0 gives 0x3F800000.
    float f = static_cast<float>(value);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

int FontTypeFromName(const std::string& subtype) {
    // CPDF_MakeFontKey switches on the index in this table, so the order must match its cases. 7
    // stands for anything else, including an empty name.
    static const char* const names[] = {"Type1", "TrueType", "MMType1", "Type3", "Type0", "CIDFontType0",
                                        "CIDFontType2"};
    for (int i = 0; i < 7; ++i)
        if (subtype == names[i]) return i;
    return 7;
}

}  // namespace

int32_t CPDF_ColorSpaceHash(const CPDF_ColorSpace& cs) {
    // The byte sum can make this negative, so callers convert to unsigned and mask it before
    // packing.
    return static_cast<int32_t>(cs.GetType()) + cs.NumComponents() + NameByteSum(ColorantsOf(cs));
}

// Packs the type into bits 20 to 22. For types 2 and 3, bits 12 to 19 hold the colour space hash,
// bit 11 tells whether either side is extended, and bits 0 to 10 hold the folded coordinate sum.
// The result fits in 23 bits, which the pattern and shading keys rely on when they put their tags
// above it.
uint32_t CPDF_ShadingHash(const CPDF_Shading& shading) {
    int type = shading.IsNull() ? 0 : shading.GetShadingType();
    uint32_t word = (static_cast<uint32_t>(type) & 7u) << 20;
    if (type == 2 || type == 3) {
        word |= (static_cast<uint32_t>(CPDF_ColorSpaceHash(shading.GetColorSpace())) & 0xFFu) << 12;
        double sum;
        bool extended;
        if (type == 2) {
            CPDF_AxialShading a = shading.GetAxialShading();
            GRPH_Point p0 = a.GetStartPoint(), p1 = a.GetEndPoint();
            // A plain sum, so a shading with its end points swapped gets the same value.
            sum = p0.x + p0.y + p1.x + p1.y;
            CPDF_ShadingExtend e = a.GetExtend();
            extended = e.start || e.end;
        } else {
            CPDF_RadialShading r = shading.GetRadialShading();
            GRPH_Point c0 = r.GetStartCenter(), c1 = r.GetEndCenter();
            sum = c0.x + c0.y + c1.x + c1.y + r.GetStartRadius() + r.GetEndRadius();
            CPDF_ShadingExtend e = r.GetExtend();
            extended = e.start || e.end;
        }
        if (extended) word |= 0x800u;
        uint32_t f = FloatBits(sum);
        // Folds the float's bits into 11. A sum of 300 is 0x43960000, which gives 0x160 + 0 + 0x43
        // = 0x1A3.
        word |= (((f >> 12) & 0x7FFu) + (f & 0x7FFu) + (f >> 24)) & 0x7FFu;
    } else if (type != 0) {
        // For the other types the object number serves as identity, so the hash of an indirect
        // shading depends on its numbering in the document. A direct one has only its colour space
        // to go by.
        GLOB_Object obj = shading.GetObject();
        if (obj.IsIndirect())
            word |= static_cast<uint32_t>(obj.GetObjectID().GetNumber()) & 0xFFFFFu;
        else
            word |= static_cast<uint32_t>(CPDF_ColorSpaceHash(shading.GetColorSpace())) & 0xFFFFFu;
    }
    return word;
}

void CPDF_MakeColorSpaceKeyFromParts(uint32_t& word, int type, int count, const std::vector<std::string>& names,
                                     uint32_t flags) {
    word = 0;
    // Types 0 to 10 take the top bytes 0x41 to 0x4B; a type outside that range gets no key.
    if (!(flags & 0x001) || type < 0 || type > 10) return;
    // Type 3 with one component and the name "Spot" (byte sum 422, or 0x1A6) gives 0x4401A601.
    word = (static_cast<uint32_t>(0x41 + type) << 24) | ((static_cast<uint32_t>(NameByteSum(names)) & 0xFFFFu) << 8) |
           (static_cast<uint32_t>(count) & 0xFFu);
}

void CPDF_MakeColorSpaceKey(uint32_t& word, const GLOB_Object& obj, uint32_t flags) {
    word = 0;
    if (!(flags & 0x001)) return;
    CPDF_ColorSpace cs(obj);
    CPDF_MakeColorSpaceKeyFromParts(word, cs.GetType(), cs.NumComponents(), ColorantsOf(cs), flags);
}

void CPDF_MakeExtGStateKey(uint32_t& word, const GLOB_Object& obj, uint32_t flags) {
    word = 0;
    if (!(flags & 0x008)) return;
    // Only a dictionary has entries to weigh; anything else has no identity.
    if (obj.GetType() != GLOB_TypeDict && obj.GetType() != GLOB_TypeStream) return;
    // The entries are read in one go: every single lookup is a call into the
    // object layer, and a written graphics state has only a few entries.
    enum : uint32_t {
        // These bits only record which keys are present and are not the key's layout; variants
        // such as BG and BG2 are merged further down.
        kBG = 1u << 0, kBG2 = 1u << 1, kD = 1u << 2, kFont = 1u << 3, kFL = 1u << 4, kHT = 1u << 5,
        kHT2 = 1u << 6, kHTP = 1u << 7, kLC = 1u << 8, kLJ = 1u << 9, kLW = 1u << 10, kML = 1u << 11,
        kOP = 1u << 12, kOPM = 1u << 13, kop = 1u << 14, kRI = 1u << 15, kSA = 1u << 16, kSM = 1u << 17,
        kTR = 1u << 18, kTR2 = 1u << 19, kUCR = 1u << 20, kUCR2 = 1u << 21
    };
    static const std::pair<const char*, uint32_t> kKeys[] = {
        {"BG", kBG},   {"BG2", kBG2}, {"D", kD},     {"Font", kFont}, {"FL", kFL},   {"HT", kHT},
        {"HT2", kHT2}, {"HTP", kHTP}, {"LC", kLC},   {"LJ", kLJ},     {"LW", kLW},   {"ML", kML},
        {"OP", kOP},   {"OPM", kOPM}, {"op", kop},   {"RI", kRI},     {"SA", kSA},   {"SM", kSM},
        {"TR", kTR},   {"TR2", kTR2}, {"UCR", kUCR}, {"UCR2", kUCR2},
    };
    GLOB_KeyValueList entries;
    obj.GetKeyValues(entries, true);
    uint32_t present = 0;
    // Only these three entries have their values looked at; the others count by presence alone, so
    // two states that differ just in the LW value share a key.
    GLOB_Object op, opm, opLower;
    for (const auto& e : entries) {
        uint32_t bit = 0;
        for (const auto& k : kKeys)
            if (e.first == k.first) {
                bit = k.second;
                break;
            }
        if (bit == 0) continue;
        // An entry whose value is null may count as absent: the lookup decides.
        if (e.second.GetType() == GLOB_TypeNull && !obj.Known(e.first)) continue;
        present |= bit;
        if (bit == kOP) op = e.second;
        if (bit == kOPM) opm = e.second;
        if (bit == kop) opLower = e.second;
    }
    auto has = [&](uint32_t bits) { return (present & bits) != 0; };
    bool halftone = has(kHT | kHT2);
    bool transfer = has(kBG | kBG2 | kTR | kTR2 | kUCR | kUCR2);
    // Halftone entries need flag 0x002 and the black generation, undercolour removal and transfer
    // entries need 0x004. If one is present without its flag, the whole dictionary gets no key,
    // not a key that ignores the entry.
    if ((halftone && !(flags & 0x002)) || (transfer && !(flags & 0x004))) return;
    // Built in a local, with word assigned last. A dictionary with LW and OP true gives 0x20000000
    // + 0x100 + 0x400 + 0x40000 = 0x20040500.
    uint32_t w = 0x20000000u;
    if (has(kBG | kBG2)) w |= 0x1;
    if (has(kD)) w |= 0x2;
    if (has(kFont)) w |= 0x4;
    if (has(kFL)) w |= 0x8;
    if (halftone) w |= 0x10;
    if (has(kHTP)) w |= 0x20;
    if (has(kLC)) w |= 0x40;
    if (has(kLJ)) w |= 0x80;
    if (has(kLW)) w |= 0x100;
    if (has(kML)) w |= 0x200;
    if (has(kOP)) w |= 0x400;
    if (has(kOPM)) w |= 0x800;
    if (has(kop)) w |= 0x1000;
    if (has(kRI)) w |= 0x2000;
    if (has(kSA)) w |= 0x4000;
    if (has(kSM)) w |= 0x8000;
    if (has(kTR | kTR2)) w |= 0x10000;
    if (has(kUCR | kUCR2)) w |= 0x20000;
    // A value counts only if it has the expected type; an OP that is not a boolean sets just its
    // presence bit.
    if (op.GetType() == GLOB_TypeBoolean && op.GetBoolean()) w |= 0x40000;
    if (opm.GetType() == GLOB_TypeInteger && opm.GetInteger() != 0) w |= 0x80000;
    if (opLower.GetType() == GLOB_TypeBoolean && opLower.GetBoolean()) w |= 0x100000;
    word = w;
}

void CPDF_MakeFontKey(uint32_t& word, const GLOB_Object& obj, uint32_t flags) {
    word = 0;
    if (!(flags & 0x010)) return;
    if (obj.GetType() != GLOB_TypeDict && obj.GetType() != GLOB_TypeStream) return;
    GLOB_Object subtype = obj.Get("Subtype");
    int type = FontTypeFromName(subtype.GetType() == GLOB_TypeName ? subtype.GetName() : std::string());
    // A lambda, so that BaseFont is read only for the types that use it. The mask keeps a negative
    // sum out of the tag byte.
    auto baseFontSum = [&]() {
        GLOB_Object base = obj.Get("BaseFont");
        std::string name = base.GetType() == GLOB_TypeName ? base.GetName() : std::string();
        return static_cast<uint32_t>(NameByteSum(name)) & 0xFFFFFFu;
    };
    switch (type) {
        case 0: word = 0x61000000u | baseFontSum(); break;
        case 1: word = 0x62000000u | baseFontSum(); break;
        case 2: word = 0x64000000u | baseFontSum(); break;
        case 3:
            // Type 3 fonts have no BaseFont in PDF, so the character range stands in for it.
            // FirstChar 32 and LastChar 126 give 0x6802007E.
            word = 0x68000000u | ((static_cast<uint32_t>(obj.GetInteger(std::string("FirstChar"))) & 0xFFFu) << 12) |
                   (static_cast<uint32_t>(obj.GetInteger(std::string("LastChar"))) & 0xFFFu);
            break;
        case 4: word = 0x70000000u | baseFontSum(); break;
        // Both CIDFont subtypes share one tag, so the key can't tell them apart.
        case 5: case 6: word = 0x60000000u | baseFontSum(); break;
        default: word = 0; break;
    }
}

void CPDF_MakeXObjectKey(uint32_t& word, const GLOB_Object& obj, uint32_t flags) {
    word = 0;
    int t = obj.GetType();
    if (t != GLOB_TypeStream && t != GLOB_TypeDict) return;
    GLOB_Object subtype = obj.Get("Subtype");
    if (subtype.GetType() != GLOB_TypeName) return;
    std::string s = subtype.GetName();
    uint32_t base;
    // Each subtype has its own flag; one that is known but not enabled ends up without a key, like
    // an unknown one.
    if (s == "Form" && (flags & 0x100)) base = 0xC8000000u;
    else if (s == "Image" && (flags & 0x200)) base = 0xD0000000u;
    else if (s == "PS" && (flags & 0x400)) base = 0xD8000000u;
    else return;
    // The identity is the object number and not the content: image object 12 gives 0xD000000C. The
    // 27-bit mask keeps the number below the tag bits.
    word = base + (static_cast<uint32_t>(obj.GetObjectID().GetNumber()) & 0x7FFFFFFu);
}

void CPDF_MakePropertiesKey(uint32_t& word, const GLOB_Object& obj, uint32_t flags) {
    word = 0;
    if (!(flags & 0x040)) return;
    int t = obj.GetType();
    if (t != GLOB_TypeDict && t != GLOB_TypeStream) return;
    GLOB_KeyValueList entries;
    obj.GetKeyValues(entries, false);
    // Sorting by key makes the checksum independent of the order in which the dictionary lists its
    // entries.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    uint16_t crc = 0;
    for (const auto& e : entries) {
        crc = GNRC_Crc16(crc, e.first.data(), e.first.size());
        int vt = e.second.GetType();
        std::string bytes;
        // Only name and string values enter the checksum; an entry of another type counts by its
        // key alone.
        if (vt == GLOB_TypeName) bytes = e.second.GetName();
        else if (vt == GLOB_TypeString) bytes = e.second.GetString();
        if (!bytes.empty()) crc = GNRC_Crc16(crc, bytes.data(), bytes.size());
    }
    // The entry count sits in bits 16 to 28, so the key stays below 0x20000000, under the tags of
    // the other categories. An empty dictionary gives 0, the same as no key.
    word = ((static_cast<uint32_t>(entries.size()) & 0x1FFFu) << 16) | crc;
}

void CPDF_MakePatternKey(uint32_t& word, const GLOB_Object& obj, uint32_t flags) {
    word = 0;
    if (!(flags & 0x020)) return;
    // This throws when obj has no known pattern type, with word already 0.
    CPDF_Pattern pattern(obj);
    uint32_t w = 0xA0000000u;
    if (pattern.IsColored()) w += 0x800000u;
    switch (pattern.GetPatternType()) {
        case 1: {
            GRPH_Point s = pattern.GetTilingPattern().GetSpacing();
            // The mask keeps only the float's mantissa, so spacing sums of 5, 10 and 20 look
            // alike. A coloured tiling pattern with spacing 5 and 5 gives 0xA1A00000.
            w += 0x1000000u + (FloatBits(s.x + s.y) & 0x7FFFFFu);
            break;
        }
        // Bit 24 stays clear here, which sets shading patterns apart from tiling ones.
        case 2: w += CPDF_ShadingHash(pattern.GetShadingPattern().GetShading()) & 0x7FFFFFu; break;
        default: return;
    }
    word = w;
}

void CPDF_MakeShadingKey(uint32_t& word, const GLOB_Object& obj, uint32_t flags) {
    word = 0;
    if (!(flags & 0x080)) return;
    // Uses the same hash as a shading pattern's key, but under a different tag, so the two can't
    // be confused.
    word = 0x80000000u + (CPDF_ShadingHash(CPDF_Shading(obj)) & 0x7FFFFFu);
}
