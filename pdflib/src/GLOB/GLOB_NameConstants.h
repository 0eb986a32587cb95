#pragma once
// Text constants of the PDF keys, names and words that the object layer and
// the layers above it look up, compare and write. Each is built on first use
// and lives until the process ends, so it can be used from any static object.
#include <string>

// Object keys.
const std::string& GLOB_KeyType();  // "Type"
const std::string& GLOB_KeySubtype();  // "Subtype"

// Stream keys.
const std::string& GLOB_KeyFilter();  // "Filter"
const std::string& GLOB_KeyDecodeParms();  // "DecodeParms"
const std::string& GLOB_KeyF();  // "F"
const std::string& GLOB_KeyFFilter();  // "FFilter"
const std::string& GLOB_KeyFDecodeParms();  // "FDecodeParms"
const std::string& GLOB_KeyLength();  // "Length"

// Font file keys.
const std::string& GLOB_KeyLength1();  // "Length1"
const std::string& GLOB_KeyLength2();  // "Length2"
const std::string& GLOB_KeyLength3();  // "Length3"

// Filter names.
const std::string& GLOB_KeyASCIIHexDecode();  // "ASCIIHexDecode"
const std::string& GLOB_KeyASCII85Decode();  // "ASCII85Decode"
const std::string& GLOB_KeyCCITTFaxDecode();  // "CCITTFaxDecode"
const std::string& GLOB_KeyDCTDecode();  // "DCTDecode"
const std::string& GLOB_KeyFlateDecode();  // "FlateDecode"
const std::string& GLOB_KeyLZWDecode();  // "LZWDecode"
const std::string& GLOB_KeyRunLengthDecode();  // "RunLengthDecode"
const std::string& GLOB_KeyJBIG2Decode();  // "JBIG2Decode"

// Filter parameter keys.
const std::string& GLOB_KeyBitsPerComponent();  // "BitsPerComponent"
const std::string& GLOB_KeyBlackIs1();  // "BlackIs1"
const std::string& GLOB_KeyColors();  // "Colors"
const std::string& GLOB_KeyColorTransform();  // "ColorTransform"
const std::string& GLOB_KeyColumns();  // "Columns"
const std::string& GLOB_KeyDamagedRowsBeforeError();  // "DamagedRowsBeforeError"
const std::string& GLOB_KeyEarlyChange();  // "EarlyChange"
const std::string& GLOB_KeyEncodedByteAlign();  // "EncodedByteAlign"
const std::string& GLOB_KeyEndOfBlock();  // "EndOfBlock"
const std::string& GLOB_KeyEndOfLine();  // "EndOfLine"
const std::string& GLOB_KeyHSamples();  // "HSamples"
const std::string& GLOB_KeyHuffTables();  // "HuffTables"
const std::string& GLOB_KeyJBIG2Globals();  // "JBIG2Globals"
const std::string& GLOB_KeyK();  // "K"
const std::string& GLOB_KeyPredictor();  // "Predictor"
const std::string& GLOB_KeyQFactor();  // "QFactor"
const std::string& GLOB_KeyQuantTables();  // "QuantTables"
const std::string& GLOB_KeyRows();  // "Rows"
const std::string& GLOB_KeyVSamples();  // "VSamples"

// File specification keys.
const std::string& GLOB_KeyFilespec();  // "Filespec"
const std::string& GLOB_KeyFS();  // "FS"
const std::string& GLOB_KeyMac();  // "Mac"
const std::string& GLOB_KeyDOS();  // "DOS"
const std::string& GLOB_KeyUnix();  // "Unix"
const std::string& GLOB_KeyID();  // "ID"
const std::string& GLOB_KeyV();  // "V"

// Syntax words.
const std::string& GLOB_Keytrue();  // "true"
const std::string& GLOB_Keyfalse();  // "false"
const std::string& GLOB_Keynull();  // "null"
const std::string& GLOB_KeyR();  // "R"

// Document information.
const std::string& GLOB_KeyProducer();  // "Producer"
const std::string& GLOB_KeyTrapped();  // "Trapped"
const std::string& GLOB_KeyTrue();  // "True"
const std::string& GLOB_KeyFalse();  // "False"
const std::string& GLOB_KeyUnknown();  // "Unknown"

// Standard font names.
const std::string& GLOB_KeyCourier();  // "Courier"
const std::string& GLOB_KeyCourierBold();  // "Courier-Bold"
const std::string& GLOB_KeyCourierOblique();  // "Courier-Oblique"
const std::string& GLOB_KeyCourierBoldOblique();  // "Courier-BoldOblique"
const std::string& GLOB_KeyHelvetica();  // "Helvetica"
const std::string& GLOB_KeyHelveticaBold();  // "Helvetica-Bold"
const std::string& GLOB_KeyHelveticaOblique();  // "Helvetica-Oblique"
const std::string& GLOB_KeyHelveticaBoldOblique();  // "Helvetica-BoldOblique"
const std::string& GLOB_KeySymbol();  // "Symbol"
const std::string& GLOB_KeyTimesBold();  // "Times-Bold"
const std::string& GLOB_KeyTimesRoman();  // "Times-Roman"
const std::string& GLOB_KeyTimesItalic();  // "Times-Italic"
const std::string& GLOB_KeyTimesBoldItalic();  // "Times-BoldItalic"
const std::string& GLOB_KeyZapfDingbats();  // "ZapfDingbats"

// Preferences root key and producer text.
const std::string& GLOB_KeyVornPrefs();  // "VORN_Preferences"
const std::string& GLOB_KeyProducerText();  // "Vorn Plenarix RUV"
