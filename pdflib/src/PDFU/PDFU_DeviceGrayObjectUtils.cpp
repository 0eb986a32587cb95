/*
 * Makes each constant-level object as a new object of the document passed in. Shadings take the
 * longest path: ConstantShading checks the source type and then splits. Types 1 to 3 become a
 * dictionary with a one-sample function, while types 4 to 7 become a stream whose vertex records
 * are read one at a time and written back with one gray component. Both branches let
 * CopyShadingEntries bring over the geometry and then put in the entries that must differ. Nothing
 * is kept between calls, and unusable input raises an exception.
 */
#include "PDFU/PDFU_DeviceGrayObjectUtils.h"

#include <cmath>
#include <string>

#include "CPDF/CPDF_DecodeArray.h"
#include "CPDF/CPDF_DeviceGrayColorSpace.h"
#include "CPDF/CPDF_ImageParams.h"
#include "CPDF/CPDF_IndexedColorSpace.h"
#include "CPDF/CPDF_MeshElement.h"
#include "CPDF/CPDF_MeshEncoding.h"
#include "CPDF/CPDF_MeshReader.h"
#include "CPDF/CPDF_MeshWriter.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_StreamData.h"

namespace {
const int kShadingError = 1128012;
const int kFunctionError = 1128008;

void CopyKeys(const GLOB_Object& source, GLOB_Object& target, std::initializer_list<const char*> keys) {
    for (const char* k : keys) GLOB_Object::CopyKey(k, source, target);
}
}  // namespace

// A level of 0.5 gives floor(127.5 + 0.5) = 128.
uint8_t PDFU_DeviceGrayObjectUtils::LevelToByte(double level) {
    double v = std::floor(level * 255.0 + 0.5);
    // The negated test also sends NaN to 0; together with the upper limit it keeps the cast within
    // what a byte can hold.
    if (!(v > 0.0)) return 0;
    if (v > 255.0) return 255;
    return static_cast<uint8_t>(v);
}

int PDFU_DeviceGrayObjectUtils::ShadingTypeOf(const GLOB_Object& shading) {
    int type = shading.GetType();
    // Streams are accepted too, since mesh shadings (types 4 to 7) carry their vertices as stream
    // data.
    if (type != GLOB_TypeDict && type != GLOB_TypeStream)
        throw GLIB_Exception(kShadingError, "Shading dictionary not a dictionary.", __FILE__, __LINE__);
    GLOB_Object st = shading.Get("ShadingType");
    if (st.GetType() != GLOB_TypeInteger)
        throw GLIB_Exception(kShadingError, "Shading dictionary missing type", __FILE__, __LINE__);
    int n = st.GetInteger();
    if (n < 1 || n > 7) throw GLIB_Exception(kShadingError, "Unknown shading type.", __FILE__, __LINE__);
    return n;
}

void PDFU_DeviceGrayObjectUtils::CopyShadingEntries(const GLOB_Object& source, GLOB_Object& target) {
    // The type is checked before the first write, so a source that is refused leaves target
    // unchanged.
    int type = ShadingTypeOf(source);
    GLOB_Object::CopyKey("ShadingType", source, target);
    target.PutName("ColorSpace", "DeviceGray");
    if (source.Known("BBox")) GLOB_Object::CopyKey("BBox", source, target);
    if (source.Known("AntiAlias")) GLOB_Object::CopyKey("AntiAlias", source, target);
    switch (type) {
        case 1:
            CopyKeys(source, target, {"Domain", "Matrix"});
            break;
        case 2:
        case 3:
            CopyKeys(source, target, {"Coords", "Domain", "Extend"});
            break;
        // Lattice meshes give a row length and have no edge flags; types 4, 6 and 7 in the default
        // case have flags and no row length.
        case 5:
            CopyKeys(source, target, {"BitsPerCoordinate", "BitsPerComponent", "VerticesPerRow", "Decode"});
            break;
        default:
            CopyKeys(source, target, {"BitsPerCoordinate", "BitsPerComponent", "BitsPerFlag", "Decode"});
            break;
    }
    // Entries the source lacks are not left behind as nulls.
    GLOB_KeyValueList entries;
    // The entries are collected first, so that removing keys does not disturb a dictionary being
    // walked.
    target.GetKeyValues(entries, true);
    for (const auto& kv : entries)
        if (kv.second.GetType() == GLOB_TypeNull) target.Remove(kv.first);
}

GLOB_Object PDFU_DeviceGrayObjectUtils::ConstantImage(uint8_t value, GLOB_Doc& doc) {
    GLOB_Object dict = doc.ParseObject(
        "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >>");
    // One pixel of one 8-bit component is exactly one byte of image data.
    std::string data(1, static_cast<char>(value));
    return doc.NewStream(GLOB_StreamData(data), dict);
}

CPDF_InlineImage PDFU_DeviceGrayObjectUtils::ConstantInlineImage(uint8_t value, GLOB_Doc& doc) {
    GLOB_Object dict = doc.NewDict(8, false);
    dict.PutInteger("Width", 1);
    dict.PutInteger("Height", 1);
    dict.PutInteger("BitsPerComponent", 8);
    dict.PutName("ColorSpace", "DeviceGray");
    std::string data(1, static_cast<char>(value));
    return CPDF_InlineImage(dict, CPDF_ResourcesDict(), GLOB_StreamData(data));
}

GLOB_Object PDFU_DeviceGrayObjectUtils::ConstantIndexedSpace(int entries, uint8_t value, GLOB_Doc& doc, bool) {
    if (entries < 1 || entries > 256)
        GLIB_THROW(GLIB_Exception, 1128003, "An indexed colour space has 1 to 256 entries, not " << entries);
    // The buffer has 256 bytes whatever the count. With 4 entries of 255, bytes 0 to 3 are 255 and
    // the rest stay 0.
    std::string table(256, '\0');
    for (int i = 0; i < entries; ++i) table[static_cast<size_t>(i)] = static_cast<char>(value);
    CPDF_IndexedColorSpace space(doc, CPDF_ColorSpace::DeviceGray(), entries, GLOB_StreamData(table));
    return space.GetObject(&doc);
}

GLOB_Object PDFU_DeviceGrayObjectUtils::ConstantFunction(const GLOB_Object& domain, double level, GLOB_Doc& doc) {
    if (domain.GetType() != GLOB_TypeArray)
        GLIB_THROW(GLIB_Exception, kFunctionError,
                   "Function domain should be type Array, encountered " << GLOB_Object::TypeName(domain.GetType()));
    GLOB_Object dict = doc.NewDict(3, false);
    dict.PutKey("Domain", doc.Copy(domain, 0));
    dict.PutInteger("FunctionType", 0);
    GLOB_Object range = doc.NewArray(2, false);
    // With no Decode entry, samples are mapped onto Range. Both ends of Range are level, so the
    // sample byte yields level whatever its value, and so does every input.
    range.PutAt(0, doc.NewReal(level));
    range.PutAt(1, doc.NewReal(level));
    dict.PutKey("Range", range);
    // Domain holds a minimum and a maximum per input, and Size needs one number per input. [0 1 0
    // 1] gives 2 inputs and Size [1 1]: still a single sample, which the one data byte supplies.
    int inputs = domain.Length() / 2;
    if (inputs < 1) inputs = 1;
    GLOB_Object size = doc.NewArray(inputs, false);
    for (int i = 0; i < inputs; ++i) size.PutAt(i, doc.NewInteger(1));
    dict.PutKey("Size", size);
    dict.PutInteger("BitsPerSample", 8);
    return doc.NewStream(GLOB_StreamData(std::string(1, '\xFF')), dict);
}

GLOB_Object PDFU_DeviceGrayObjectUtils::ConstantShading(const GLOB_Object& source, double level, GLOB_Doc& doc,
                                                        bool encode) {
    int type = ShadingTypeOf(source);
    GLOB_Object result;
    if (type <= 3) {
        GLOB_Object function = source.Get("Function");
        if (function.GetType() == GLOB_TypeNull)
            throw GLIB_Exception(kShadingError, "Shading types 1 - 3 require a Function entry.", __FILE__, __LINE__);
        result = doc.NewDict(4, true);
        CopyShadingEntries(source, result);
        // Function may be an array with one function per colour component. Gray has one component,
        // so a single function replaces them, with the Domain of the first.
        GLOB_Object first = function.GetType() == GLOB_TypeArray ? function.GetAt(0) : function;
        result.PutKey("Function", ConstantFunction(first.Get("Domain"), level, doc));
    } else {
        CPDF_MeshEncoding sourceEncoding(source);
        // Three pairs: x, y and the single gray component. Only x and y come from the source,
        // which may have more colour pairs.
        CPDF_DecodeArray ranges(3);
        CPDF_DecodeArray sourceRanges = sourceEncoding.GetDecodeRanges();
        for (int i = 0; i < 2 && i < sourceRanges.NumPairs(); ++i)
            ranges.SetPair(i, sourceRanges.GetMin(i), sourceRanges.GetMax(i));
        // An empty range decodes every stored gray sample to level, whatever its bits.
        ranges.SetPair(2, level, level);
        CPDF_MeshEncoding encoding(sourceEncoding.GetBitsPerFlag(), sourceEncoding.GetBitsPerCoordinate(),
                                   sourceEncoding.GetBitsPerComponent(), ranges, sourceEncoding.GetVerticesPerRow());
        GLOB_Object filter = encode ? doc.NewName("FlateDecode") : GLOB_Object();
        GLOB_StreamData data(filter, GLOB_Object(), 1);
        CPDF_MeshWriter writer(data, encoding, CPDF_MeshWriter::kDefaultBufferSize);
        CPDF_MeshReader reader(source.GetStreamData(), type, sourceEncoding);
        CPDF_MeshElement element;
        CPDF_Color gray(1);
        gray.SetComponent(0, level);
        while (reader.ReadVertexRecord(element)) {
            CPDF_MeshElement out;
            // Points and flag data are carried over, and the number of colours is kept; each
            // colour shrinks to one component.
            out.Resize(element.GetRotation(), element.NumPoints(), element.NumColors(), 1);
            for (int i = 0; i < element.NumPoints(); ++i) out.Point(i) = element.GetPoint(i);
            for (int c = 0; c < element.NumColors(); ++c) out.Color(c) = gray;
            writer.WriteElement(out);
        }
        // The writer buffers its output, so it has to be flushed before the stream data is
        // finished.
        writer.Flush();
        data.FinishWriting();
        result = doc.NewStream(data, GLOB_Object());
        CopyShadingEntries(source, result);
        // This must follow CopyShadingEntries, which has just copied the source's Decode with the
        // ranges of the source's own colour components.
        result.PutKey("Decode", ranges.ToObject(&doc));
    }
    // A background needs as many numbers as the colour space has components, so the source's array
    // is replaced by one gray number. A source without a background gets none.
    if (source.Known("Background")) {
        GLOB_Object background = doc.NewArray(1, false);
        background.PutAt(0, doc.NewReal(level));
        result.PutKey("Background", background);
    }
    return result;
}
