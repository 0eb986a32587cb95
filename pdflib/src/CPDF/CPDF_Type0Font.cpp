/*
 * Implements a composite font: the CMap cuts a string into codes and maps them to CIDs, and the
 * first descendant font supplies the metrics and outlines for them. The CMap and the descendants
 * are loaded on first need, and the writing direction found in the CMap must reach the descendants
 * before displacements or outlines are taken from them. Results of code lookups are cached per
 * font and hold only for the CMap now loaded.
 */
#include "CPDF/CPDF_Type0Font.h"

#include "CPDF/CPDF_FontDescriptor.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "FONT/FONT_CMapParser.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectType.h"

// Sets only the base font name here. Encoding and DescendantFonts must be in the dictionary before
// text is decoded, since LoadCMap throws without a usable Encoding.
CPDF_Type0Font::CPDF_Type0Font(const std::string& baseFont, const GLOB_Doc* doc) : CPDF_FontCore("Type0", doc) {
    GLOB_Object dict = GetDictionary();
    dict.PutName("BaseFont", baseFont);
}

CPDF_Type0Font::~CPDF_Type0Font() { ClearDescendants(); }

// Anything but an array counts as no descendants, so callers need no type check of their own.
int CPDF_Type0Font::GetDescendantCount() const {
    GLOB_Object array = GetDescendantFontsArray();
    return array.GetType() == GLOB_TypeArray ? array.Length() : 0;
}

// A bad index or a missing array gives a default object instead of an error; callers test the type
// of what they get.
GLOB_Object CPDF_Type0Font::GetDescendantFontDict(int index) const {
    GLOB_Object array = GetDescendantFontsArray();
    if (array.GetType() != GLOB_TypeArray || index < 0 || index >= array.Length()) return GLOB_Object();
    return array.GetAt(index);
}

// Fills m_cmap from the Encoding entry: a name is looked up in the shared context or parsed by
// name, a stream is parsed as an embedded CMap, and anything else throws 1128007. The code caches
// are emptied first because their answers belong to the previous CMap.
void CPDF_Type0Font::LoadCMap() {
    ForgetCodes();
    const FONT_ResourceContext& context = GetResourceContext();
    FONT_CMapParser parser(context);
    GLOB_Object encoding = GetEncoding();
    if (encoding.GetType() == GLOB_TypeName) {
        // The fonts sharing a context read a named CMap once.
        const std::string name = encoding.GetName();
        if (std::shared_ptr<const FONT_CMap> kept = context.FindNamedCMap(name)) {
            m_cmap = *kept;
            return;
        }
        if (!parser.ParseNamed(name, m_cmap)) {
            // The message is fetched and the CMap cleared before throwing, so a partly read CMap
            // is not left behind for later decoding.
            std::string message = parser.GetErrorMessage();
            m_cmap.Clear();
            GLIB_THROW(CPDF_Exception, 1128007,
                       "Failed to load the required CMap " << name << " for CID font " << GetFontName() << ": "
                                                           << message);
        }
        // Reached only after a successful parse, so a failed CMap is never offered to other fonts
        // sharing the context.
        context.KeepNamedCMap(name, m_cmap);
    } else if (encoding.GetType() == GLOB_TypeStream) {
        if (!parser.Parse(encoding.GetStreamData(), m_cmap)) {
            std::string message = parser.GetErrorMessage();
            m_cmap.Clear();
            GLIB_THROW(CPDF_Exception, 1128007,
                       "Failed to parse the embedded CMAP for CID font " << GetFontName() << ": " << message);
        }
    } else {
        GLIB_THROW(CPDF_Exception, 1128007,
                   "The " << GetFontName() << " " << "Font" << " dictionary's " << "Encoding"
                          << " key specifies an illegal CMAP value: " << CPDF_DumpText(encoding));
    }
}

// The three members change together: newly built descendants have not been told the writing
// direction, so that flag must fall with them.
void CPDF_Type0Font::ClearDescendants() {
    m_descendants.clear();
    m_loaded = false;
    m_writingModePassedOn = false;
}

// Builds one font object per array element, all or nothing. If the second of two elements is not a
// CID font, the first is dropped again and the error passed on. A missing or empty array is no
// error here; it loads as zero descendants, and GetDescendant throws later.
void CPDF_Type0Font::LoadDescendants() {
    ClearDescendants();
    try {
        const int n = GetDescendantCount();
        const FONT_ResourceContext& context = GetResourceContext();
        for (int i = 0; i < n; ++i) {
            GLOB_Object element = GetDescendantFontDict(i);
            if (element.IsTypeAndSubtype("Font", "CIDFontType0")) {
                m_descendants.push_back(std::make_unique<CPDF_CIDType0Font>(element, &context));
            } else if (element.IsTypeAndSubtype("Font", "CIDFontType2")) {
                m_descendants.push_back(std::make_unique<CPDF_CIDType2Font>(element, &context));
            } else {
                GLIB_THROW(CPDF_Exception, 1128007,
                           "The " << GetFontName() << " Font dictionary's DescendantFonts[" << i
                                  << " ] is not a valid CID font dictionary: " << CPDF_DumpText(element));
            }
        }
    } catch (...) {
        ClearDescendants();
        throw;
    }
    // Set last, so a failed load does not count as done.
    m_loaded = true;
}

// IsHorizontal may load the CMap and throw, so the flag is set only once every descendant has the
// direction.
void CPDF_Type0Font::PassOnWritingMode() {
    EnsureDescendants();
    bool horizontal = IsHorizontal();
    for (auto& d : m_descendants) d->SetHorizontal(horizontal);
    m_writingModePassedOn = true;
}

// Glyph queries go to the first descendant alone. Further ones count only in combined answers such
// as the font box or stem widths.
CPDF_CIDBaseFont& CPDF_Type0Font::GetDescendant() {
    EnsureDescendants();
    if (m_descendants.empty())
        GLIB_THROW(CPDF_Exception, 1128032, "Type 0 font " << GetFontName() << " has no descendant fonts");
    return *m_descendants.front();
}

bool CPDF_Type0Font::IsEmbedded() {
    EnsureDescendants();
    // Without this test the loop below would find nothing wrong and report an empty font as
    // embedded.
    if (m_descendants.empty()) return false;
    for (auto& d : m_descendants)
        if (!d->IsEmbedded()) return false;
    return true;
}

bool CPDF_Type0Font::IsHorizontal() {
    if (!m_cmap.HasCodeSpace()) LoadCMap();
    GLOB_Object mode = m_cmap.GetDictionary().Get("WMode");
    // A missing or non-integer WMode means horizontal; WMode 1, like any other nonzero integer,
    // means vertical.
    return mode.GetType() != GLOB_TypeInteger || mode.GetInteger() == 0;
}

// Looks at the raw dictionary without building descendants, so an invalid CID font does not throw
// here.
bool CPDF_Type0Font::HasFontDescriptor() {
    GLOB_Object first = GetDescendantFontDict(0);
    return first.GetType() == GLOB_TypeDict && first.Get("FontDescriptor").GetType() == GLOB_TypeDict;
}

GLOB_Object CPDF_Type0Font::GetFontDescriptor() {
    GLOB_Object first = GetDescendantFontDict(0);
    return first.GetType() == GLOB_TypeDict ? first.Get("FontDescriptor") : GLOB_Object();
}

// Writes the descriptor to the first descendant, if there is one, then drops the descendant
// objects so that they are rebuilt from the changed dictionaries. The base font name follows the
// descriptor: font name Foo with a named encoding Identity-H becomes Foo-Identity-H, while an
// embedded CMap adds no suffix.
void CPDF_Type0Font::SetFontDescriptor(const GLOB_Object& descriptor) {
    if (GetDescendantCount() > 0) GetDescendant().SetFontDescriptor(descriptor);
    ClearDescendants();
    std::string name = CPDF_FontDescriptor(descriptor).GetFontName();
    GLOB_Object encoding = GetEncoding();
    if (encoding.GetType() == GLOB_TypeName) name += "-" + encoding.GetName();
    SetBaseFont(name);
}

// Takes the maximum of each width separately, so (50, 80) and (60, 70) give (60, 80), a pair
// neither descendant has. Without descendants the result is (0, 0).
CPDF_StemWidths CPDF_Type0Font::GetStemWidths() {
    EnsureDescendants();
    CPDF_StemWidths result{0, 0};
    for (auto& d : m_descendants) {
        CPDF_StemWidths s = d->GetStemWidths();
        result.first = std::max(result.first, s.first);
        result.second = std::max(result.second, s.second);
    }
    return result;
}

GRPH_Rect CPDF_Type0Font::GetFontBBox() {
    EnsureDescendants();
    if (m_descendants.empty())
        GLIB_THROW(CPDF_Exception, 1128032, "Type 0 font " << GetFontName() << " has no descendant fonts");
    // Starts from a real box rather than a zero one, which would pull the origin into the union.
    GRPH_Rect box = m_descendants.front()->GetFontBBox();
    for (std::size_t i = 1; i < m_descendants.size(); ++i) box.Union(m_descendants[i]->GetFontBBox());
    return box;
}

// Calls f with each code and its CID, growing a code byte by byte until it lies in the code space.
// With ranges 00-80 and 8140-9FFC, the bytes 41 81 40 give the codes 41 and 8140. A string ending
// in a lone 81 throws 1128005, but f has by then already received the codes before it.
template <class F>
void CPDF_Type0Font::SplitString(const std::string& bytes, F f) {
    if (!m_cmap.HasCodeSpace()) LoadCMap();
    const std::size_t longest = m_cmap.GetMaxCodeLength();
    std::size_t i = 0;
    while (i < bytes.size()) {
        // The cast keeps bytes from 80 up positive where char is signed.
        FONT_CMap::Code code(static_cast<unsigned char>(bytes[i++]));
        while (!InCodeSpace(code)) {
            // A code longer than every code-space range can never be one:
            // the rest of the string is the incomplete code.
            if (i < bytes.size() && code.GetLength() >= longest) {
                while (i < bytes.size()) code.AppendByte(static_cast<unsigned char>(bytes[i++]));
            }
            if (i >= bytes.size()) {
                GLIB_OStringStream hex;
                code.WriteHex(hex);
                GLIB_THROW(CPDF_Exception, 1128005,
                           "Failed to decode the following string for CID font " << GetFontName() << ": " << hex.str());
            }
            code.AppendByte(static_cast<unsigned char>(bytes[i++]));
        }
        f(code, LookUp(code));
    }
}

// Remembers the answer for one- and two-byte codes: 0 is not yet asked, 1 inside, 2 outside.
// Longer codes go to the CMap every time.
bool CPDF_Type0Font::InCodeSpace(const FONT_CMap::Code& code) {
    std::uint8_t* known = nullptr;
    if (code.GetLength() == 1) {
        known = &m_inSpace1[code[0]];
    } else if (code.GetLength() == 2) {
        // The two-byte table is allocated at the first such code, so fonts with one-byte codes
        // never pay for it. Code 8140 uses entry 0x81 * 256 + 0x40 = 33088.
        if (m_inSpace2.empty()) m_inSpace2.assign(65536, 0);
        known = &m_inSpace2[static_cast<std::size_t>(code[0]) << 8 | code[1]];
    } else {
        return m_cmap.IsInCodeSpace(code);
    }
    if (*known == 0) *known = m_cmap.IsInCodeSpace(code) ? 1 : 2;
    return *known == 1;
}

FONT_CMap::CIDValue CPDF_Type0Font::LookUp(const FONT_CMap::Code& code) {
    if (code.GetLength() > 2) return m_cmap.Lookup(code);
    // The length is part of the key because 41 and 0041 have the same value but are different
    // codes: they become 0x10041 and 0x20041.
    const std::uint32_t key = static_cast<std::uint32_t>(code.GetLength()) << 16 | code.ToDWord();
    auto it = m_values.find(key);
    if (it == m_values.end()) it = m_values.emplace(key, m_cmap.Lookup(code)).first;
    return it->second;
}

// Must run whenever m_cmap is replaced. Emptying the two-byte table makes InCodeSpace allocate it
// again with zeros.
void CPDF_Type0Font::ForgetCodes() {
    m_inSpace1.fill(0);
    m_inSpace2.clear();
    m_values.clear();
}

void CPDF_Type0Font::DecodeString(const std::string& bytes, CPDF_GlyphList& glyphs) {
    // Both loads come before the list is touched, so a failure in them leaves the caller's glyphs
    // as they were. An undecodable code found later leaves the glyphs decoded up to that point.
    if (!m_cmap.HasCodeSpace()) LoadCMap();
    EnsureDescendants();
    glyphs.MakeUnique();
    glyphs.Clear();
    // An estimate for two-byte codes: 10 bytes reserve 5 glyphs, though one-byte codes would give
    // 10.
    glyphs.Reserve(bytes.size() / 2);
    SplitString(bytes, [&](const FONT_CMap::Code& code, const FONT_CMap::CIDValue& cid) {
        glyphs.Append(CPDF_Glyph(code, cid));
    });
}

CPDF_Displacement CPDF_Type0Font::GetGlyphDisplacement(const CPDF_Glyph& glyph, double charSpacing,
                                                       double wordSpacing) {
    if (!m_writingModePassedOn) PassOnWritingMode();
    return GetDescendant().GetGlyphDisplacement(glyph, charSpacing, wordSpacing);
}

// Adds up the displacements straight from the CIDs without building a glyph list. An empty string
// gives (0, 0), even when the font has no descendants, but the CMap must still load.
CPDF_Displacement CPDF_Type0Font::GetStringDisplacement(const std::string& bytes, double charSpacing,
                                                        double wordSpacing) {
    if (!m_writingModePassedOn) PassOnWritingMode();
    CPDF_Displacement sum(0, 0);
    SplitString(bytes, [&](const FONT_CMap::Code&, const FONT_CMap::CIDValue& cid) {
        CPDF_Displacement d = GetDescendant().GetCIDDisplacement(cid, charSpacing, wordSpacing);
        sum.x += d.x;
        sum.y += d.y;
    });
    return sum;
}

bool CPDF_Type0Font::IsSpaceGlyph(const CPDF_Glyph& glyph) { return GetDescendant().IsSpaceGlyph(glyph); }

bool CPDF_Type0Font::HasGlyphOutlines() {
    EnsureDescendants();
    if (m_descendants.empty()) return false;
    for (auto& d : m_descendants)
        if (!d->HasGlyphOutlines()) return false;
    return true;
}

void CPDF_Type0Font::AppendGlyphPath(const CPDF_Glyph& glyph, const GRPH_Matrix& matrix, GRPH_Path& path) {
    if (!m_writingModePassedOn) PassOnWritingMode();
    GetDescendant().AppendGlyphPath(glyph, matrix, path);
}

// Collects problems as text instead of stopping at the first, except that a failure of the core
// checks ends it at once. The local string stands in when the caller wants no messages, since the
// result depends on whether any were written.
bool CPDF_Type0Font::Validate(std::string* messages) {
    std::string local;
    CPDF_ValidationStream vs(messages ? messages : &local);
    if (!ValidateCore(vs)) return false;
    const GLOB_Object& dict = GetDictionary();
    ValidateNameKey(dict, "BaseFont", nullptr, vs);
    GLOB_Object descendants;
    if (!dict.Lookup("DescendantFonts", descendants)) {
        vs << "Type0 fonts must have a DescendantFonts key";
    } else if (descendants.GetType() != GLOB_TypeArray) {
        vs << "DescendantFonts must be an array, found " + CPDF_DumpText(descendants) + " of type " +
                  GLOB_Object::TypeName(descendants.GetType());
    } else if (descendants.Length() == 0) {
        vs << "DescendantFonts array must contain 1 or more font dictionaries";
    } else {
        for (int i = 0; i < descendants.Length(); ++i) {
            GLOB_Object element = descendants.GetAt(i);
            if (element.GetType() != GLOB_TypeDict) continue;
            // Checks a temporary font with its own context, leaving m_descendants and its flags
            // alone.
            std::unique_ptr<CPDF_CIDBaseFont> font;
            FONT_ResourceContext fresh;
            if (element.IsTypeAndSubtype("Font", "CIDFontType0"))
                font = std::make_unique<CPDF_CIDType0Font>(element, &fresh);
            else if (element.IsTypeAndSubtype("Font", "CIDFontType2"))
                font = std::make_unique<CPDF_CIDType2Font>(element, &fresh);
            if (!font) {
                vs << "The Font dictionary's DescendantFonts[" + std::to_string(i) +
                          " ] is not a valid CID font dictionary: " + CPDF_DumpText(element);
                continue;
            }
            // The descendant's own messages are gathered apart and quoted in parentheses, so they
            // stay tied to its index.
            std::string text;
            if (!font->Validate(&text))
                vs << "The Font dictionary's DescendantFonts[" + std::to_string(i) + " ] is not a valid font: (" +
                          text + ")";
        }
    }
    GLOB_Object encoding;
    if (!dict.Lookup("Encoding", encoding))
        vs << "Type0 fonts must have an Encoding key";
    else if (encoding.GetType() != GLOB_TypeName && encoding.GetType() != GLOB_TypeStream)
        vs << std::string("Encoding must be a dict or stream, not ") + GLOB_Object::TypeName(encoding.GetType());
    return vs.IsEmpty();
}
