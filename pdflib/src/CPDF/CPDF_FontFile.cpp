/*
 * Recognises a font program by its first bytes and pairs its stream with the type found. Both
 * Validate overloads decode the start of a stream and pass it to ValidateHead, which combines
 * DetectType with the entries of the stream dictionary. They differ in how much they decode: one
 * reads just the head, the other keeps the program for the caller. The constructor goes the other
 * way and turns a font file on disk into a new stream.
 */
#include "CPDF/CPDF_FontFile.h"

#include <algorithm>

#include "CPDF/iCPDF_DecodedPrefix.h"
#include "FONT/FONT_Utils.h"
#include "FONT/iFONT_OpenFile.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"

// Only types that were recognised have a name; kNotRecognised ends in the fatal branch.
std::string CPDF_FontFile::GetTypeName(int type) {
    switch (type) {
        case kType1: return "Type1";
        case kTrueType: return "TrueType";
        case kType1C: return "Type1C";
        case kCIDFontType0C: return "CIDFontType0C";
        case kOpenType: return "OpenType";
        default: GLIB_FATAL("Unsupported font file stream type: " << type);
    }
}

// Needs two bytes for a Type 1 program and four for the others, so the "%!" test stands before the
// length check. On false, type is kNotRecognised.
bool CPDF_FontFile::DetectType(const unsigned char* b, std::size_t length, int& type) {
    type = kNotRecognised;
    if (length >= 2 && b[0] == '%' && b[1] == '!') {
        type = kType1;
        return true;
    }
    if (length < 4) return false;
    // The sfnt versions 1.0 and 2.0 and the tags 'OTTO' and 'true' all give kTrueType.
    if ((b[0] == 0 && b[1] == 1 && b[2] == 0 && b[3] == 0) || (b[0] == 0 && b[1] == 2 && b[2] == 0 && b[3] == 0) ||
        (b[0] == 'O' && b[1] == 'T' && b[2] == 'T' && b[3] == 'O') ||
        (b[0] == 't' && b[1] == 'r' && b[2] == 'u' && b[3] == 'e')) {
        type = kTrueType;
        return true;
    }
    signed char b3 = static_cast<signed char>(b[3]);
    // A CFF header: major version 1, minor version 0, then the header size, which is not tested,
    // and an offset size of 1 to 4. So 01 00 04 02 matches and 01 00 04 05 does not. The bytes
    // cannot tell the kinds of CFF apart; ValidateHead does that from /Subtype.
    if (b[0] == 1 && b[1] == 0 && b3 >= 1 && b3 <= 4) {
        type = kType1C;
        return true;
    }
    return false;
}

namespace {

// The checks of Validate on the decoded head of a font program.
bool ValidateHead(const GLOB_Object& object, const std::string& head, int* type, std::string* message) {
    using T = CPDF_FontFile;
    int found = T::kNotRecognised;
    if (!T::DetectType(reinterpret_cast<const unsigned char*>(head.data()), head.size(), found)) {
        if (message) *message = "The font file stream contains an unsupported font format.";
        return false;
    }
    GLOB_Object dict = object.GetStreamDict();
    std::string missing;
    auto add = [&missing](const char* key) {
        if (!missing.empty()) missing += ",";
        missing += key;
    };
    if (found == T::kType1) {
        // Only the presence of the three lengths is checked, not their values. If the last two are
        // absent, the message ends in "Length2,Length3".
        for (const char* key : {"Length1", "Length2", "Length3"})
            if (!dict.Known(key)) add(key);
    } else if (found == T::kType1C) {
        GLOB_Object subtype = dict.Get("Subtype");
        // A /Subtype that is absent or not a name becomes an empty string and so ends up listed as
        // missing.
        std::string name = subtype.GetType() == GLOB_TypeName ? subtype.GetName() : std::string();
        if (name == "CIDFontType0C")
            found = T::kCIDFontType0C;
        else if (name == "OpenType")
            found = T::kOpenType;
        else if (name != "Type1C")
            add("Subtype");
    }
    // Set before the missing keys are judged, so a caller can learn the type of a program even
    // when the result is false.
    if (type) *type = found;
    if (!missing.empty()) {
        if (message) *message = "The following required font file fields are missing or invalid: " + missing;
        return false;
    }
    return true;
}

}  // namespace

bool CPDF_FontFile::Validate(const GLOB_Object& object, int* type, std::string* message) {
    if (type) *type = kNotRecognised;
    if (object.GetType() != GLOB_TypeStream) {
        if (message) *message = "The font file object must be a stream.";
        return false;
    }
    // Sixteen bytes are more than DetectType looks at, and they spare decoding the whole program.
    return ValidateHead(object, iCPDF_ReadDecodedPrefix(object.GetStreamData(), 16), type, message);
}

// Replaces the content of program on each call. It is empty for an object that is not a stream,
// but a stream that is rejected leaves its decoded bytes behind, so the caller clears them if they
// are unwanted.
bool CPDF_FontFile::Validate(const GLOB_Object& object, int* type, std::string* message, std::string& program,
                             std::size_t limit) {
    if (type) *type = kNotRecognised;
    program.clear();
    if (object.GetType() != GLOB_TypeStream) {
        if (message) *message = "The font file object must be a stream.";
        return false;
    }
    // A limit below 16 is raised, so the head test sees as much as in the other overload; with a
    // limit of 4, program can hold up to 16 bytes.
    program = iCPDF_ReadDecodedPrefix(object.GetStreamData(), std::max<std::size_t>(limit, 16));
    return ValidateHead(object, program.substr(0, 16), type, message);
}


CPDF_FontFile::CPDF_FontFile(const GFIL_FileSpec& file, const GLOB_Doc* doc) {
    GLOB_Doc target = doc ? *doc : GLOB_ObjectFactory::GetScratchDoc();
    // Used only in the error messages.
    const std::string path = GLIB_ToNarrow(GFIL_GetPath(file));
    iFONT_OpenFile open(file);
    FONT_FontFileType format{};
    if (!FONT_Utils::SniffFontFile(open.File(), format))
        GLIB_THROW(CPDF_Exception, 1128034, "Failed to determine type of font file '" << path << "'");
    if (format == FONT_FontFileType::PFA || format == FONT_FontFileType::PFB) {
        m_type = kType1;
    } else if (format == FONT_FontFileType::Type42) {
        m_type = kTrueType;
    } else {
        // A bare CFF file cannot be embedded as a /FontFile or /FontFile2.
        GLIB_THROW(CPDF_Exception, 1128034,
                   "Unexpected type " << static_cast<int>(format) << " for font file '" << path << "'");
    }
    // Reached only once the format is accepted, so a refused file adds no dictionary or stream to
    // the document. The loader is given the dictionary first, and the same dictionary then goes
    // into the stream with the data.
    GLOB_Object dict = target.NewDict(4, true);
    GLOB_StreamData data = FONT_Utils::LoadFontProgram(open.File(), dict);
    m_stream = target.NewStream(data, dict);
}

std::ostream& operator<<(std::ostream& os, const CPDF_FontFile& file) {
    os << "***Embedded Font Stream****\n" << "Type     : " << CPDF_FontFile::GetTypeName(file.GetType());
    // The lengths are printed only for Type 1, the one type for which ValidateHead demands them.
    // No line end is written after the last line; CPDF_FontDescriptor::Write adds its own.
    if (file.GetType() == CPDF_FontFile::kType1) {
        GLOB_Object dict = file.GetStream().GetStreamDict();
        os << "\n" << "Length 1 : " << dict.GetInteger(std::string("Length1")) << "\n"
           << "Length 2 : " << dict.GetInteger(std::string("Length2")) << "\n"
           << "Length 3 : " << dict.GetInteger(std::string("Length3"));
    }
    return os;
}
