/*
 * Turns images, inline images and Indexed colour tables into gray ones, in two ways. SliceImage
 * and SliceInlineImage keep the samples of the source, change only its dictionary, and use a blank
 * for inks of another name. SliceImageComponents and SliceInlineImageComponents send interleaved
 * samples through SplitImageSamples, which complements them and writes one stream per component,
 * and then describe each stream with ComponentImageDict.
 */
#include <cstdint>
#include <limits>

#include "CPDF/CPDF_DecodeArray.h"
#include "CPDF/CPDF_Image.h"
#include "CPDF/CPDF_ImageParams.h"
#include "CPDF/CPDF_IndexedColorSpace.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CSEP/CSEP_SliceConverter.h"
#include "FILT/FILT_From8BitFilter.h"
#include "FILT/FILT_To8BitFilter.h"
#include "GLIB/GLIB_Exception.h"
#include "PDFU/PDFU_DeviceGrayObjectUtils.h"

namespace {
// Largest width or height of an image taken apart here.
const int kMaxImageSide = 1 << 20;

void CheckImageSize(int width, int height, int components, int bits) {
    // These limits also bound the samples in a row, which SplitImageSamples computes as an int:
    // 2^20 pixels of 64 components make 2^26.
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide || components < 1 ||
        components > CSEP_SliceConverter::kMaxComponents)
        GLIB_THROW(GLIB_Exception, 1129002, "Image of " << width << " x " << height << " pixels of " << components
                                                        << " components cannot be separated");
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 12 && bits != 16)
        GLIB_THROW(GLIB_Exception, 1129002, "Image of " << bits << " bits per component cannot be separated");
}

// The image dictionary of component i of an image taken apart: DeviceGray,
// its Decode pair complemented (gray = 1 - tint), outBits bits a sample.
GLOB_Object ComponentImageDict(CPDF_Doc& doc, CPDF_ImageParams& params, int i, int outBits) {
    GLOB_Object dict = doc.NewDict(8, false);
    params.CopyTo(dict);
    CPDF_ImageParams p(dict);
    if (!params.IsImageMask()) {
        CPDF_DecodeArray decode = params.GetDecodeArray();
        if (params.Lookup("Decode") && i < decode.NumPairs()) {
            CPDF_DecodeArray d(1);
            // The samples are complemented too, so the ends change places as well. A Decode of [0
            // 0.8] becomes [0.2 1]: the 8-bit sample 255 stood for tint 0.8, is stored as 0 and
            // now gives gray 0.2.
            d.SetPair(0, 1.0 - decode.GetMax(i), 1.0 - decode.GetMin(i));
            p.SetColorSpaceAndDecode(CPDF_ColorSpace::DeviceGray(), d);
        } else {
            // Without a Decode entry the default range 0 to 1 applies, and the complemented sample
            // is already one minus the tint.
            p.SetColorSpace(CPDF_ColorSpace::DeviceGray());
            p.RemoveDecode();
        }
    }
    p.SetBitsPerComponent(outBits);
    GLOB_Object out = doc.NewDict(8, false);
    p.CopyTo(out);
    return out;
}

// The Decode pair complemented: [d0 d1] becomes [1 - d0, 1 - d1].
void ComplementDecode(CPDF_ImageParams& params) {
    // Here the samples stay as they are, so the ends keep their places: [0 1] becomes [1 0].
    // ComponentImageDict swaps them because its samples are complemented; the two forms cannot
    // stand in for each other.
    CPDF_DecodeArray decode = params.GetDecodeArray();
    if (decode.NumPairs() < 1) decode = CPDF_DecodeArray(1);
    CPDF_DecodeArray out(1);
    out.SetPair(0, 1.0 - decode.GetMin(0), 1.0 - decode.GetMax(0));
    params.SetDecode(out);
}
}  // namespace

GLOB_Object CSEP_SliceConverter::BlankImage() {
    // The sample 255 is gray 1, no ink. An image fills the unit square whatever its pixel size, so
    // the blank needs no dimensions from the image it replaces.
    CPDF_Doc doc = Document();
    return PDFU_DeviceGrayObjectUtils::ConstantImage(static_cast<uint8_t>(255), doc);
}

CPDF_InlineImage CSEP_SliceConverter::BlankInlineImage() {
    CPDF_Doc doc = Document();
    return PDFU_DeviceGrayObjectUtils::ConstantInlineImage(static_cast<uint8_t>(255), doc);
}

GLOB_Object CSEP_SliceConverter::BlankIndexedSpace(int entries) {
    CPDF_Doc doc = Document();
    return PDFU_DeviceGrayObjectUtils::ConstantIndexedSpace(entries, static_cast<uint8_t>(255), doc, Encodes());
}

void CSEP_SliceConverter::ChooseImageFilter(const GLOB_Object& image, GLOB_Object& filter, GLOB_Object& decodeParms) {
    filter = GLOB_Object();
    decodeParms = GLOB_Object();
    // Both handles stay null when the job does not encode its streams, which leaves the data
    // without a filter.
    if (!Encodes()) return;
    CPDF_Doc doc = Document();
    CPDF_ImageParams params(image);
    // One-bit images get fax encoding, where K -1 selects the purely two-dimensional scheme and
    // Columns must match the row width for the data to decode. Masks and deeper images get Flate,
    // which needs no parameters here.
    if (params.GetBitsPerComponent() == 1 && !params.IsImageMask()) {
        filter = doc.NewName("CCITTFaxDecode");
        decodeParms = doc.NewDict(3, true);
        decodeParms.PutInteger("K", -1);
        decodeParms.PutInteger("Columns", params.GetWidth());
        decodeParms.PutInteger("Rows", params.GetHeight());
    } else {
        filter = doc.NewName("FlateDecode");
    }
}

GLOB_Object CSEP_SliceConverter::GrayImageCopy(const GLOB_Object& image, bool gray) {
    CPDF_Doc doc = Document();
    GLOB_Object copy;
    if (JobRef().UseTempFiles()) {
        GLOB_StreamData source = image.GetStreamData();
        GLOB_Object filter, parms;
        source.GetFilters(filter, parms);
        // The file keeps the data as the image's own filters encode it.
        GLOB_StreamData target = JobRef().NewOutputStream(filter, parms, false);
        GLOB_StreamReadState state = source.OpenRead(1);
        try {
            for (;;) {
                FILT_FilterBuffer& block = source.Read(state);
                if (block.DataAvailable()) target.Write(block);
                // A last block may still hold data, so the loop ends only when a block is both
                // empty and marked as the end.
                if (block.DataAvailable() == 0 && block.IsEndOfData()) break;
            }
        } catch (...) {
            source.CloseRead(state);
            throw;
        }
        source.CloseRead(state);
        target.FinishWriting();
        copy = doc.NewStream(target, image);
    } else {
        copy = doc.Copy(image, 0);
    }
    CPDF_Image img(copy);
    CPDF_ImageParams params = img.GetParams();
    if (!params.IsImageMask()) params.SetColorSpace(CPDF_ColorSpace::DeviceGray());
    // With gray set, the samples are gray levels already and Decode stays. Otherwise they are
    // tints, and changing Decode complements them without encoding the data again.
    if (!gray) ComplementDecode(params);
    img.SetParams(params, false);
    return copy;
}

void CSEP_SliceConverter::SliceImage(const GLOB_Object& image, const std::string& colorant,
                                     std::vector<GLOB_Object>& result, bool gray) {
    unsigned inks = JobRef().InkCount();
    result.assign(inks, GLOB_Object());
    GLOB_Object blank;
    for (unsigned i = 0; i < inks; ++i) {
        if (JobRef().InkName(i) == colorant) {
            result[i] = GrayImageCopy(image, gray);
        } else {
            // The blank is made when first needed and then shared by all inks of another name. If
            // no ink matches the colorant, every ink gets it.
            if (blank.IsNullHandle()) blank = BlankImage();
            result[i] = blank;
        }
    }
}

CPDF_InlineImage CSEP_SliceConverter::MakeGrayInlineImage(const CPDF_InlineImage& image, bool gray) {
    CPDF_Doc doc = Document();
    CPDF_ImageParams params = image.Dictionary();
    if (!params.IsImageMask()) params.SetColorSpace(CPDF_ColorSpace::DeviceGray());
    if (!gray) ComplementDecode(params);
    GLOB_Object dict = doc.NewDict(8, false);
    params.CopyTo(dict);
    // DeviceGray is not looked up by name, so an empty resources dictionary is enough.
    return CPDF_InlineImage(dict, CPDF_ResourcesDict(), image.StreamData());
}

void CSEP_SliceConverter::CopyInlineImageToInks(const CPDF_InlineImage& image, int count,
                                                std::vector<CPDF_InlineImage>& result, bool gray) {
    result.clear();
    CPDF_InlineImage copy = MakeGrayInlineImage(image, gray);
    // The dictionary is built once and used for all copies, together with the sample data of the
    // source; a count of 0 leaves result empty.
    GLOB_Object dict = Document().NewDict(8, false);
    copy.Dictionary().CopyTo(dict);
    for (int i = 0; i < count; ++i) result.emplace_back(dict, CPDF_ResourcesDict(), image.StreamData());
}

void CSEP_SliceConverter::SliceInlineImage(const CPDF_InlineImage& image, const std::string& colorant,
                                           std::vector<CPDF_InlineImage>& result, bool gray) {
    unsigned inks = JobRef().InkCount();
    result.assign(inks, CPDF_InlineImage());
    CPDF_ImageParams params = image.Dictionary();
    for (unsigned i = 0; i < inks; ++i) {
        // A mask goes to every ink whatever the colorant, since it gives only a shape and takes
        // its colour from the graphics state.
        if (JobRef().InkName(i) == colorant || params.IsImageMask()) {
            result[i] = MakeGrayInlineImage(image, gray);
        } else if (params.GetColorSpace().GetType() == CPDF_CST_Indexed) {
            throw GLIB_Exception(1129001, "no indexed inline images yet.", __FILE__, __LINE__);
        } else {
            result[i] = BlankInlineImage();
        }
    }
}

void CSEP_SliceConverter::SplitImageSamples(const GLOB_StreamData& data, int width, int components, int bits,
                                            std::vector<GLOB_StreamData>& outputs, int& outBits) {
    // 1, 2 and 4 bits are widened to bytes and packed back; 8 and 16 bits are
    // split as they are (a 16-bit sample complemented byte by byte is 65535
    // minus it); 12-bit samples keep their high 8 bits and are written as
    // 8-bit samples.
    std::vector<GLOB_FilteredStreamWriter> writers;
    // The caller must put this depth, not the source's, into the dictionaries it writes.
    outBits = bits == 12 ? 8 : bits;
    bool packed = bits < 8;
    for (auto& out : outputs) {
        FILT_From8BitFilter* pack = nullptr;
        if (packed) {
            // Each output row holds width samples of one component and is packed by itself, as
            // image rows start on a byte boundary. Five pixels of four 1-bit components take 3
            // bytes a row in the source and 1 byte in each output.
            pack = new FILT_From8BitFilter;
            pack->SetFormat(width, 1, bits);
        }
        writers.emplace_back(out, pack);
    }
    FILT_To8BitFilter* widen = nullptr;
    if (packed || bits == 12) {
        widen = new FILT_To8BitFilter;
        widen->SetFormat(width * components, bits, false);
    }
    GLOB_FilteredStreamReader reader(data, widen);
    // The false asks for the complement: an 8-bit pixel of 10 20 30 40 puts 245, 235, 225 and 215
    // into the four outputs.
    SplitByteSamples(reader, writers, bits == 16 ? 2 : 1, false);
    reader.Close();
}

void CSEP_SliceConverter::SliceImageComponents(const GLOB_Object& image, std::vector<GLOB_Object>& result) {
    result.clear();
    CPDF_Doc doc = Document();
    CPDF_ImageParams params(image);
    int n = params.IsImageMask() ? 1 : params.GetColorSpace().NumComponents();
    int w = params.GetWidth(), h = params.GetHeight(), b = params.IsImageMask() ? 1 : params.GetBitsPerComponent();
    CheckImageSize(w, h, n, b);
    GLOB_Object filter, parms;
    ChooseImageFilter(image, filter, parms);
    if (b == 12 && Encodes()) filter = doc.NewName("FlateDecode"), parms = GLOB_Object();
    std::vector<GLOB_StreamData> outputs;
    for (int i = 0; i < n; ++i) outputs.push_back(JobRef().NewOutputStream(filter, parms, true));
    int outBits = b;
    // The split must come before the dictionaries are made, as it sets outBits.
    SplitImageSamples(image.GetStreamData(), w, n, b, outputs, outBits);
    for (int i = 0; i < n; ++i) {
        GLOB_Object streamDict = ComponentImageDict(doc, params, i, outBits);
        streamDict.PutName("Type", "XObject");
        streamDict.PutName("Subtype", "Image");
        result.push_back(doc.NewStream(outputs[static_cast<size_t>(i)], streamDict));
    }
}

void CSEP_SliceConverter::SliceInlineImageComponents(const CPDF_InlineImage& image,
                                                     std::vector<CPDF_InlineImage>& result) {
    result.clear();
    CPDF_Doc doc = Document();
    CPDF_ImageParams params = image.Dictionary();
    int n = params.IsImageMask() ? 1 : params.GetColorSpace().NumComponents();
    int w = params.GetWidth(), h = params.GetHeight(), b = params.IsImageMask() ? 1 : params.GetBitsPerComponent();
    CheckImageSize(w, h, n, b);
    // Inline images do not go through ChooseImageFilter, so even 1-bit ones get Flate.
    GLOB_Object filter = Encodes() ? doc.NewName("FlateDecode") : GLOB_Object();
    std::vector<GLOB_StreamData> outputs;
    for (int i = 0; i < n; ++i) outputs.emplace_back(filter, GLOB_Object(), 1);
    int outBits = b;
    SplitImageSamples(image.StreamData(), w, n, b, outputs, outBits);
    for (int i = 0; i < n; ++i) {
        GLOB_Object inlineDict = ComponentImageDict(doc, params, i, outBits);
        result.emplace_back(inlineDict, CPDF_ResourcesDict(), outputs[static_cast<size_t>(i)]);
    }
}

void CSEP_SliceConverter::SliceIndexedSpace(const CPDF_ColorSpace& indexed, std::vector<GLOB_Object>& result,
                                            bool gray) {
    // Only the colour table is sliced, so the index samples of an image that uses the space stay
    // valid. The slices are appended to result, which is not cleared here; component 0 is at the
    // front only if the caller passes an empty vector.
    CPDF_Doc doc = Document();
    CPDF_IndexedColorSpace space = indexed.GetIndexed();
    CPDF_ColorSpace base = indexed.GetBaseSpace();
    int n = base.NumComponents();
    int entries = space.NumEntries();
    // The lookup table must match its declared size: at most 256 entries,
    // and at least entries x components bytes.
    if (entries < 1 || entries > 256 || n < 1 || n > kMaxComponents)
        GLIB_THROW(GLIB_Exception, 1129002, "Indexed colour space of " << entries << " entries over " << n
                                                                      << " components cannot be separated");
    std::string table = space.GetLookupBytes(static_cast<size_t>(entries) * static_cast<size_t>(n));
    if (table.size() < static_cast<size_t>(entries) * static_cast<size_t>(n))
        GLIB_THROW(GLIB_Exception, 1129002, "Indexed colour space lookup table has " << table.size()
                                                                                    << " bytes; it needs "
                                                                                    << entries * n);
    for (int c = 0; c < n; ++c) {
        std::string slice(static_cast<size_t>(entries), '\0');
        for (int e = 0; e < entries; ++e) {
            // The table is stored entry by entry: over four components, component 2 of entry 1 is
            // byte 6. A tint byte of 51 becomes 204, while gray keeps the byte as it is.
            unsigned char v = static_cast<unsigned char>(table[static_cast<size_t>(e * n + c)]);
            slice[static_cast<size_t>(e)] = static_cast<char>(gray ? v : 255 - v);
        }
        CPDF_IndexedColorSpace out(doc, CPDF_ColorSpace::DeviceGray(), entries, GLOB_StreamData(slice));
        result.push_back(out.GetObject(&doc));
    }
}
