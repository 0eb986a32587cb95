/*
 * Loads the whole list into memory, then walks it one character at a time as a state machine.
 * Position, state and the partly read token, key and record are members, so each NextRecord call
 * resumes just after the record returned by the last one. Text outside records is passed over
 * until a comment opens one. Lines may end in CR, LF or both.
 */
#include "FONT/FONT_AdobeFntLstParser.h"

#include "FONT/iFONT_OpenFile.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_ObjectFactory.h"

// NextRecord does not consult these names: it stores whatever key a line has, so an unknown key
// still lands in the record.
const char* const FONT_AdobeFntLstParser::kAngleClass = "AngleClass";
const char* const FONT_AdobeFntLstParser::kCMapName = "CMapName";
const char* const FONT_AdobeFntLstParser::kDataFormat = "DataFormat";
const char* const FONT_AdobeFntLstParser::kFamilyName = "FamilyName";
const char* const FONT_AdobeFntLstParser::kFileLength = "FileLength";
const char* const FONT_AdobeFntLstParser::kFontName = "FontName";
const char* const FONT_AdobeFntLstParser::kFontType = "FontType";
const char* const FONT_AdobeFntLstParser::kFullName = "FullName";
const char* const FONT_AdobeFntLstParser::kHandler = "Handler";
const char* const FONT_AdobeFntLstParser::kIsCFF = "IsCFF";
const char* const FONT_AdobeFntLstParser::kOrdering = "Ordering";
const char* const FONT_AdobeFntLstParser::kOutlineFileName = "OutlineFileName";
const char* const FONT_AdobeFntLstParser::kRegistry = "Registry";
const char* const FONT_AdobeFntLstParser::kStyleName = "StyleName";
const char* const FONT_AdobeFntLstParser::kUsesStandardEncoding = "UsesStandardEncoding";
const char* const FONT_AdobeFntLstParser::kWeightClass = "WeightClass";
const char* const FONT_AdobeFntLstParser::kWidthClass = "WidthClass";
const char* const FONT_AdobeFntLstParser::kWritingScript = "WritingScript";

namespace {

bool IsWhite(char c) { return c == 9 || c == 10 || c == 13 || c == 32; }

bool IsDelimiter(char c) {
    switch (c) {
        case 0: case '%': case '(': case ')': case '/': case '<': case '>': case '[': case ']': case '{': case '}':
            return true;
        default:
            return false;
    }
}

}  // namespace

FONT_AdobeFntLstParser::FONT_AdobeFntLstParser(const GFIL_FileSpec& listFile) {
    m_path = GLIB_ToNarrow(GFIL_GetPath(listFile));
    iFONT_OpenFile open(listFile);
    GFIL_File& file = open.File();
    std::uint64_t length = file.GetFileSystem()->GetSize();
    // The limit also keeps length + 1, at most 67108865, within the 32-bit count used for the
    // read.
    if (length > kMaxListSize)
        GLIB_THROW(FONT_Exception, 1170004, "The font list '" << m_path << "' is larger than " << kMaxListSize << " bytes");
    if (length > 0) {
        // One byte more than the file's size is requested. An empty file skips this block, leaving
        // m_end at 0, and NextRecord returns null at once.
        m_content.resize(static_cast<std::size_t>(length) + 1);
        std::uint32_t count = static_cast<std::uint32_t>(length + 1);
        file.Read(m_content.data(), count);
        // Taking the smaller of the two keeps the spare byte out of the parsed range.
        m_end = std::min<std::size_t>(count, static_cast<std::size_t>(length));
    }
}

FONT_AdobeFntLstParser::~FONT_AdobeFntLstParser() = default;

GLOB_Object FONT_AdobeFntLstParser::NextRecord() {
    while (m_pos < m_end) {
        char c = m_content[m_pos++];
        bool lineEnd = c == '\r' || c == '\n';
        switch (m_state) {
            case kSeekComment:
                // A percent sign counts anywhere in a line here, not just at its start.
                if (c == '%') {
                    m_token.clear();
                    m_state = kComment;
                }
                break;
            case kComment:
                if (lineEnd) {
                    // The token excludes the percent sign and must match exactly; a space before
                    // or after the word makes it an ordinary comment.
                    if (m_token == "BeginFont") {
                        // A new dictionary replaces whatever an abandoned record left in m_record.
                        m_record = GLOB_ObjectFactory::GetScratchDoc().NewDict(15, false);
                        m_state = kEntry;
                    } else {
                        m_state = kSeekComment;
                    }
                } else {
                    m_token += c;
                }
                break;
            case kEntry:
                if (c == '%') {
                    m_token.clear();
                    // Blank lines, indentation and the LF of a CR LF pair are white space and fall
                    // through without effect.
                    m_state = kRecordComment;
                } else if (!IsWhite(c)) {
                    m_key.assign(1, c);
                    m_state = kKey;
                }
                break;
            case kKey:
                // The first colon ends the key and later ones belong to the value:
                // "OutlineFileName:a:b" gives the value "a:b".
                if (c == ':') {
                    m_token.clear();
                    m_state = kValue;
                } else if (IsWhite(c) || IsDelimiter(c)) {
                    // A line end counts as white space, so a key line without a colon ends up here
                    // too. Once the state is back to seeking, the record's own %EndFont reads as
                    // an ordinary comment, and the half-filled dictionary is never returned.
                    GLIB_TRACE(GLIB_TRACE_ERROR, "Illegally character encountered in key '"
                                                     << m_key << "' found in Adobe list file '" << m_path
                                                     << "', dictionary will be skipped");
                    m_state = kSeekComment;
                } else {
                    m_key += c;
                }
                break;
            case kRecordComment:
                if (lineEnd) {
                    if (m_token == "EndFont") {
                        // Set before returning, because the next call starts from this state.
                        m_state = kSeekComment;
                        GLOB_Object record = m_record;
                        m_record = GLOB_Object();
                        return record;
                    }
                    // Other comments inside a record are ignored and the record goes on, even if
                    // the comment is another %BeginFont.
                    m_state = kEntry;
                } else {
                    m_token += c;
                }
                break;
            case kValue:
                if (lineEnd) {
                    // The value is stored when its line ends, with any spaces after the colon
                    // kept; "Handler:" alone stores an empty string.
                    m_record.PutString(m_key, m_token);
                    m_state = kEntry;
                } else {
                    m_token += c;
                }
                break;
        }
    }
    // A record still open when the data runs out is not returned. Further calls come straight
    // here, since m_pos stays at m_end.
    return GLOB_Object();
}
