#pragma once
// An embedded font program: a /FontFile, /FontFile2 or /FontFile3 stream and
// the kind of program it holds.
#include <cstddef>
#include <ostream>
#include <string>

#include "GFIL/GFIL_FileSpec.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"

class CPDF_FontFile {
public:
    enum Type {
        kNotRecognised = 0,
        kType1 = 1,          // /FontFile
        kTrueType = 2,       // /FontFile2
        kType1C = 3,         // /FontFile3 /Type1C
        kCIDFontType0C = 4,  // /FontFile3 /CIDFontType0C
        kOpenType = 5,       // /FontFile3 /OpenType whose data is CFF
    };

    CPDF_FontFile() = default;
    CPDF_FontFile(int type, const GLOB_Object& stream) : m_type(type), m_stream(stream) {}
    // A new embedded font stream in the document (the scratch document when
    // none is given) made from a Type 1 (PFA, PFB) or Type 42 file on disk.
    CPDF_FontFile(const GFIL_FileSpec& file, const GLOB_Doc* doc);

    int GetType() const { return m_type; }
    const GLOB_Object& GetStream() const { return m_stream; }

    static std::string GetTypeName(int type);
    static bool DetectType(const unsigned char* bytes, std::size_t length, int& type);
    // Whether the object is a usable embedded font stream; the kind found goes
    // to type, the reason it is not usable replaces message.
    static bool Validate(const GLOB_Object& object, int* type, std::string* message);
    // The same check on a stream whose decoded program, up to `limit`
    // bytes, is read once into `program` (the kind is told by its head), so
    // that a font loaded from it does not decode the stream again.
    static bool Validate(const GLOB_Object& object, int* type, std::string* message, std::string& program,
                         std::size_t limit);

private:
    int m_type = kNotRecognised;
    GLOB_Object m_stream;
};

std::ostream& operator<<(std::ostream& os, const CPDF_FontFile& file);
