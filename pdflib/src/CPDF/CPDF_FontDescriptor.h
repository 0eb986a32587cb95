#pragma once
// A view of a font descriptor dictionary: validation, the font box, flags,
// the embedded font program, and new descriptors.
#include <cstdint>
#include <ostream>
#include <string>

#include "CPDF/CPDF_CharSet.h"
#include "CPDF/CPDF_FontFile.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"
#include "GRPH/GRPH_Rect.h"

class FONT_FontFusionFace;

class CPDF_FontDescriptor {
public:
    enum Flag : std::int32_t {
        kFixedPitch = 1,
        kSerif = 2,
        kSymbolic = 4,
        kScript = 8,
        kNonsymbolic = 32,
        kItalic = 64,
        kAllCap = 65536,
        kSmallCap = 131072,
        kForceBold = 262144,
    };

    CPDF_FontDescriptor() = default;
    explicit CPDF_FontDescriptor(const GLOB_Object& object) : m_object(object) {}
    // A new indirect descriptor in the document (the scratch document when none).
    CPDF_FontDescriptor(double ascent, double capHeight, double descent, std::int32_t flags, const GRPH_Rect& bbox,
                        const std::string& fontName, double italicAngle, double stemV, const GLOB_Doc* doc);

    static bool Validate(const GLOB_Object& object, std::string* message);

    const GLOB_Object& GetObject() const { return m_object; }
    GRPH_Rect GetFontBBox() const;
    void SetFontBBox(const GRPH_Rect& box);
    std::string GetFontName() const;
    bool TestFlags(std::int32_t mask) const;
    void SetFlag(std::int32_t mask, bool on);
    void SetFlags(std::int32_t flags);
    void SetStemV(double stemV);
    bool HasEmbeddedFontFile() const;
    CPDF_FontFile GetFontFile() const;
    // As GetFontFile; the decoded program (at most `limit` bytes) goes to
    // `program`, read once for both the check and the caller.
    CPDF_FontFile GetFontFile(std::string& program, std::size_t limit) const;
    // A face over the embedded program (decoded once); the errors of
    // GetFontFile and of the face's creation.
    FONT_FontFusionFace* CreateEmbeddedFace(const std::string& fontName) const;
    void SetFontFile(const CPDF_FontFile& file);
    CPDF_CharSet GetCharSet() const;

    std::ostream& Write(std::ostream& os) const;
    void Trace() const;

private:
    GLOB_Object m_object;
};
