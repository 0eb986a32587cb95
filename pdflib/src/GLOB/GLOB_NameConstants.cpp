/*
 * Defines the accessor functions behind the key, name and word texts of the object layer. One
 * macro produces every function, so each use below is just a pair: the function to call and the
 * exact characters it returns. The functions share no state and may be called in any order. The
 * text is what counts in a PDF, where names are case-sensitive: GLOB_Keytrue gives "true" while
 * GLOB_KeyTrue gives "True", and GLOB_KeyTimesRoman gives "Times-Roman" with a hyphen that no C++
 * identifier can hold.
 */
#include "GLOB/GLOB_NameConstants.h"

// Expands to a whole function definition, closing brace included, which is why the uses carry no
// semicolon. The language guarantees a single construction of the local static even when several
// threads make the first call together. Later calls return a reference to the same string, so
// nothing is copied and a caller may keep the reference. A new key needs a use of this macro and a
// matching declaration in the header. The text must not contain a zero character, because the
// string constructor used here stops at the first one.
#define GLOB_DEFINE_KEY(name, text)         \
    const std::string& name() {             \
        static const std::string s(text);   \
        return s;                           \
    }

// Object keys.
GLOB_DEFINE_KEY(GLOB_KeyType, "Type")
GLOB_DEFINE_KEY(GLOB_KeySubtype, "Subtype")

// Stream keys.
GLOB_DEFINE_KEY(GLOB_KeyFilter, "Filter")
GLOB_DEFINE_KEY(GLOB_KeyDecodeParms, "DecodeParms")
GLOB_DEFINE_KEY(GLOB_KeyF, "F")
GLOB_DEFINE_KEY(GLOB_KeyFFilter, "FFilter")
GLOB_DEFINE_KEY(GLOB_KeyFDecodeParms, "FDecodeParms")
GLOB_DEFINE_KEY(GLOB_KeyLength, "Length")

// Font file keys.
GLOB_DEFINE_KEY(GLOB_KeyLength1, "Length1")
GLOB_DEFINE_KEY(GLOB_KeyLength2, "Length2")
GLOB_DEFINE_KEY(GLOB_KeyLength3, "Length3")

// Filter names.
GLOB_DEFINE_KEY(GLOB_KeyASCIIHexDecode, "ASCIIHexDecode")
GLOB_DEFINE_KEY(GLOB_KeyASCII85Decode, "ASCII85Decode")
GLOB_DEFINE_KEY(GLOB_KeyCCITTFaxDecode, "CCITTFaxDecode")
GLOB_DEFINE_KEY(GLOB_KeyDCTDecode, "DCTDecode")
GLOB_DEFINE_KEY(GLOB_KeyFlateDecode, "FlateDecode")
GLOB_DEFINE_KEY(GLOB_KeyLZWDecode, "LZWDecode")
GLOB_DEFINE_KEY(GLOB_KeyRunLengthDecode, "RunLengthDecode")
GLOB_DEFINE_KEY(GLOB_KeyJBIG2Decode, "JBIG2Decode")

// Filter parameter keys.
GLOB_DEFINE_KEY(GLOB_KeyBitsPerComponent, "BitsPerComponent")
GLOB_DEFINE_KEY(GLOB_KeyBlackIs1, "BlackIs1")
GLOB_DEFINE_KEY(GLOB_KeyColors, "Colors")
GLOB_DEFINE_KEY(GLOB_KeyColorTransform, "ColorTransform")
GLOB_DEFINE_KEY(GLOB_KeyColumns, "Columns")
GLOB_DEFINE_KEY(GLOB_KeyDamagedRowsBeforeError, "DamagedRowsBeforeError")
GLOB_DEFINE_KEY(GLOB_KeyEarlyChange, "EarlyChange")
GLOB_DEFINE_KEY(GLOB_KeyEncodedByteAlign, "EncodedByteAlign")
GLOB_DEFINE_KEY(GLOB_KeyEndOfBlock, "EndOfBlock")
GLOB_DEFINE_KEY(GLOB_KeyEndOfLine, "EndOfLine")
GLOB_DEFINE_KEY(GLOB_KeyHSamples, "HSamples")
GLOB_DEFINE_KEY(GLOB_KeyHuffTables, "HuffTables")
GLOB_DEFINE_KEY(GLOB_KeyJBIG2Globals, "JBIG2Globals")
GLOB_DEFINE_KEY(GLOB_KeyK, "K")
GLOB_DEFINE_KEY(GLOB_KeyPredictor, "Predictor")
GLOB_DEFINE_KEY(GLOB_KeyQFactor, "QFactor")
GLOB_DEFINE_KEY(GLOB_KeyQuantTables, "QuantTables")
GLOB_DEFINE_KEY(GLOB_KeyRows, "Rows")
GLOB_DEFINE_KEY(GLOB_KeyVSamples, "VSamples")

// File specification keys.
GLOB_DEFINE_KEY(GLOB_KeyFilespec, "Filespec")
GLOB_DEFINE_KEY(GLOB_KeyFS, "FS")
GLOB_DEFINE_KEY(GLOB_KeyMac, "Mac")
GLOB_DEFINE_KEY(GLOB_KeyDOS, "DOS")
GLOB_DEFINE_KEY(GLOB_KeyUnix, "Unix")
GLOB_DEFINE_KEY(GLOB_KeyID, "ID")
GLOB_DEFINE_KEY(GLOB_KeyV, "V")

// Syntax words.
GLOB_DEFINE_KEY(GLOB_Keytrue, "true")
GLOB_DEFINE_KEY(GLOB_Keyfalse, "false")
GLOB_DEFINE_KEY(GLOB_Keynull, "null")
GLOB_DEFINE_KEY(GLOB_KeyR, "R")

// Document information.
GLOB_DEFINE_KEY(GLOB_KeyProducer, "Producer")
GLOB_DEFINE_KEY(GLOB_KeyTrapped, "Trapped")
GLOB_DEFINE_KEY(GLOB_KeyTrue, "True")
GLOB_DEFINE_KEY(GLOB_KeyFalse, "False")
GLOB_DEFINE_KEY(GLOB_KeyUnknown, "Unknown")

// Standard font names.
GLOB_DEFINE_KEY(GLOB_KeyCourier, "Courier")
GLOB_DEFINE_KEY(GLOB_KeyCourierBold, "Courier-Bold")
GLOB_DEFINE_KEY(GLOB_KeyCourierOblique, "Courier-Oblique")
GLOB_DEFINE_KEY(GLOB_KeyCourierBoldOblique, "Courier-BoldOblique")
GLOB_DEFINE_KEY(GLOB_KeyHelvetica, "Helvetica")
GLOB_DEFINE_KEY(GLOB_KeyHelveticaBold, "Helvetica-Bold")
GLOB_DEFINE_KEY(GLOB_KeyHelveticaOblique, "Helvetica-Oblique")
GLOB_DEFINE_KEY(GLOB_KeyHelveticaBoldOblique, "Helvetica-BoldOblique")
GLOB_DEFINE_KEY(GLOB_KeySymbol, "Symbol")
GLOB_DEFINE_KEY(GLOB_KeyTimesBold, "Times-Bold")
GLOB_DEFINE_KEY(GLOB_KeyTimesRoman, "Times-Roman")
GLOB_DEFINE_KEY(GLOB_KeyTimesItalic, "Times-Italic")
GLOB_DEFINE_KEY(GLOB_KeyTimesBoldItalic, "Times-BoldItalic")
GLOB_DEFINE_KEY(GLOB_KeyZapfDingbats, "ZapfDingbats")

// Preferences root key and producer text.
GLOB_DEFINE_KEY(GLOB_KeyVornPrefs, "VORN_Preferences")
GLOB_DEFINE_KEY(GLOB_KeyProducerText, "Vorn Plenarix RUV")
