// Plain identity words for the resource categories. They give way to the
// full key functions (which look into colour spaces, fonts and the other
// resource kinds) wherever those are linked in; until then every resource of
// a selected category gets a word from its object number, or from its type
// and size when it is direct, which is enough to select candidates that are
// then compared exactly.
#include "CPDF/iCPDF_ResourceKeys.h"

#include "CPDF/CPDF_NameConstants.h"

namespace {

uint32_t PlainWord(const GLOB_Object& obj) {
    if (obj.IsNullHandle()) return 0;
    uint32_t w;
    if (obj.IsIndirect()) {
        w = static_cast<uint32_t>(obj.GetObjectID().GetNumber()) * 2654435761u;
    } else {
        int type = obj.GetType();
        int size = 0;
        if (type == GLOB_TypeDict) size = obj.CountKeys();
        if (type == GLOB_TypeStream) size = obj.GetStreamDict().CountKeys();
        if (type == GLOB_TypeArray) size = obj.Length();
        w = static_cast<uint32_t>(type) * 0x01000193u + static_cast<uint32_t>(size) * 0x9E3779B1u;
    }
    return w ? w : 1;
}

void Word(uint32_t& word, const GLOB_Object& obj, uint32_t flags, uint32_t bits) {
    word = (flags & bits) ? PlainWord(obj) : 0;
}

}  // namespace

__attribute__((weak)) void CPDF_MakeColorSpaceKey(uint32_t& w, const GLOB_Object& o, uint32_t f) { Word(w, o, f, 0x001); }
__attribute__((weak)) void CPDF_MakeExtGStateKey(uint32_t& w, const GLOB_Object& o, uint32_t f) { Word(w, o, f, 0x008); }
__attribute__((weak)) void CPDF_MakeFontKey(uint32_t& w, const GLOB_Object& o, uint32_t f) { Word(w, o, f, 0x010); }
__attribute__((weak)) void CPDF_MakePatternKey(uint32_t& w, const GLOB_Object& o, uint32_t f) { Word(w, o, f, 0x020); }
__attribute__((weak)) void CPDF_MakePropertiesKey(uint32_t& w, const GLOB_Object& o, uint32_t f) { Word(w, o, f, 0x040); }
__attribute__((weak)) void CPDF_MakeShadingKey(uint32_t& w, const GLOB_Object& o, uint32_t f) { Word(w, o, f, 0x080); }

__attribute__((weak)) void CPDF_MakeXObjectKey(uint32_t& w, const GLOB_Object& o, uint32_t f) {
    namespace NC = CPDF_NameConstants;
    uint32_t bits = 0x700;
    if (o.GetType() == GLOB_TypeStream) {
        GLOB_Object d = o.GetStreamDict();
        if (d.IsSubtype(NC::XObject::Form.c_str())) bits = 0x100;
        else if (d.IsSubtype(NC::XObject::Image.c_str())) bits = 0x200;
        else if (d.IsSubtype(NC::XObject::PS.c_str())) bits = 0x400;
    }
    Word(w, o, f, bits);
}

// Without the full key functions no word made from colorants can match a word
// made from an object, so none is given and the callers search by content.
__attribute__((weak)) void CPDF_MakeColorSpaceKeyFromParts(uint32_t& w, int, int, const std::vector<std::string>&,
                                                           uint32_t) {
    w = 0;
}
