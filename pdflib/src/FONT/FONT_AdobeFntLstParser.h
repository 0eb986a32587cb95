#pragma once
// Reads a font list "AdobeFnt.lst": records between a "%BeginFont" and an
// "%EndFont" comment line, each a dictionary (in the scratch document) of
// its "Key:value" lines, the values as strings byte for byte.
#include <cstddef>
#include <string>
#include <vector>

#include "GFIL/GFIL_FileSpec.h"
#include "GLOB/GLOB_Object.h"

class FONT_AdobeFntLstParser {
public:
    // Keys a record may hold.
    static const char* const kAngleClass;
    static const char* const kCMapName;
    static const char* const kDataFormat;
    static const char* const kFamilyName;
    static const char* const kFileLength;
    static const char* const kFontName;
    static const char* const kFontType;
    static const char* const kFullName;
    static const char* const kHandler;
    static const char* const kIsCFF;
    static const char* const kOrdering;
    static const char* const kOutlineFileName;
    static const char* const kRegistry;
    static const char* const kStyleName;
    static const char* const kUsesStandardEncoding;
    static const char* const kWeightClass;
    static const char* const kWidthClass;
    static const char* const kWritingScript;

    // Reads the whole file (the file layer's exceptions pass on).
    explicit FONT_AdobeFntLstParser(const GFIL_FileSpec& listFile);
    ~FONT_AdobeFntLstParser();
    FONT_AdobeFntLstParser(const FONT_AdobeFntLstParser&) = delete;
    FONT_AdobeFntLstParser& operator=(const FONT_AdobeFntLstParser&) = delete;

    // The next complete record, or the null object when the data ends.
    GLOB_Object NextRecord();

    // Largest list the reader takes.
    static constexpr std::size_t kMaxListSize = 64u << 20;

private:
    enum State { kSeekComment, kComment, kEntry, kKey, kRecordComment, kValue };

    std::string m_path;
    std::vector<char> m_content;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    State m_state = kSeekComment;
    std::string m_token;
    std::string m_key;
    GLOB_Object m_record;
};
