/*
 * Reads an inline image into a set of parameters plus its still encoded bytes, and writes such an
 * image back with abbreviated keys and names. Reading handles the dictionary and the filters first
 * and only then pulls data through a Source, since finding the end of the data depends on both.
 * The end is found by running the filter chain or, failing that, by searching for an EI token;
 * when an EI is found, the source is left standing on its E. The result sits in one Record, which
 * the accessors and Write reach through Rec.
 */
#include "CPDF/CPDF_InlineImage.h"

#include <cstdint>
#include <memory>

#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_DecodeArray.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "FILT/FILT_Filter.h"
#include "FILT/FILT_FilterBuffer.h"
#include "FILT/FILT_SubFileFilter.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_CharClass.h"
#include "GLOB/GLOB_Filter.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"
#include "GLOB/GLOB_ObjectWriterBase.h"

namespace {

// Also lets ReadData tell its own failures from those raised by a filter.
const int kInlineImageError = 1128009;

struct Abbreviation {
    const char* shortName;
    const char* fullName;
};

// Used from short to full when reading and from full to short when writing. A filter not listed
// here keeps its name on reading and makes writing throw.
const Abbreviation kFilters[] = {
    {"AHx", "ASCIIHexDecode"}, {"A85", "ASCII85Decode"}, {"CCF", "CCITTFaxDecode"}, {"DCT", "DCTDecode"},
    {"Fl", "FlateDecode"},     {"LZW", "LZWDecode"},     {"RL", "RunLengthDecode"},
};

// The order matters: DeviceSpaceIndex returns positions in this table, with its length as a fixed
// loop bound, and DeviceSpace switches on them.
const Abbreviation kDeviceSpaces[] = {{"G", "DeviceGray"}, {"RGB", "DeviceRGB"}, {"CMYK", "DeviceCMYK"}};

[[noreturn]] void Fail(const char* text) { throw CPDF_Exception(kInlineImageError, text, __FILE__, __LINE__); }

// Adds a dump of the offending object to the text, so the message shows what was found.
[[noreturn]] void Fail(const char* text, const GLOB_Object& value) {
    GLIB_OStringStream os;
    os << text;
    value.Dump(os);
    throw CPDF_Exception(kInlineImageError, os.str().c_str(), __FILE__, __LINE__);
}

// The value of the abbreviated key, else of the full key.
GLOB_Object Entry(const GLOB_Object& dict, const char* abbreviation, const char* key) {
    GLOB_Object v;
    // The short key wins when a dictionary has both. A missing key gives a null object, so callers
    // test just the type and need no separate check for presence.
    if (abbreviation && dict.Lookup(abbreviation, v)) return v;
    if (dict.Lookup(key, v)) return v;
    return GLOB_Object();
}

// The device space of a full or abbreviated name; -1 for other names.
int DeviceSpaceIndex(const std::string& name) {
    for (int i = 0; i < 3; ++i)
        if (name == kDeviceSpaces[i].shortName || name == kDeviceSpaces[i].fullName) return i;
    return -1;
}

// Expects an index that DeviceSpaceIndex found. Values other than 0 and 1 give CMYK, and that
// includes -1, so callers must rule out -1 first.
CPDF_ColorSpace DeviceSpace(int index) {
    switch (index) {
        case 0: return CPDF_ColorSpace::DeviceGray();
        case 1: return CPDF_ColorSpace::DeviceRGB();
        default: return CPDF_ColorSpace::DeviceCMYK();
    }
}

// The argument is unsigned because it indexes a table; a plain char above 127 can be negative,
// hence the casts in FindEIDelimiter.
bool IsWhite(unsigned char c) { return (GLOB_CharClass[c] & GLOB_CharWhite) != 0; }
bool IsDelimiter(unsigned char c) { return (GLOB_CharClass[c] & GLOB_CharDelim) != 0; }

// Where "EI" stands as a token in `bytes`, after white space: the index of
// that white-space byte; npos when there is none. The token must be followed
// by white space, a delimiter or the end of the bytes when `atEnd`.
std::size_t FindEIDelimiter(const std::string& bytes, std::size_t from, bool atEnd) {
    std::size_t size = bytes.size();
    // Comparing i + 2 with size, not i with size - 2, cannot wrap for strings shorter than 2. In
    // "ab EI Q" the space at 2 matches and 2 is returned; in "ab EIGHT" the G after EI rules it
    // out.
    for (std::size_t i = from; i + 2 < size; ++i) {
        if (!IsWhite(static_cast<unsigned char>(bytes[i])) || bytes[i + 1] != 'E' || bytes[i + 2] != 'I') continue;
        // Nothing follows the EI yet. Unless these are the last bytes of all, the word may go on
        // in the next window, so the decision is left to a later call.
        if (i + 3 == size) {
            if (atEnd) return i;
            continue;
        }
        unsigned char next = static_cast<unsigned char>(bytes[i + 3]);
        if (IsWhite(next) || IsDelimiter(next)) return i;
    }
    return std::string::npos;
}

// The unfiltered data length of an image: whole rows of samples.
std::uint32_t UnfilteredLength(const CPDF_ImageParams& params) {
    long long w = params.GetWidth();
    long long h = params.GetHeight();
    // A mask counts as one component of one bit whatever the parameters hold, and its colour space
    // is not asked for, as ReadParams sets none.
    long long bpc = params.IsImageMask() ? 1 : params.GetBitsPerComponent();
    long long n = params.IsImageMask() ? 1 : params.GetColorSpace().NumComponents();
    if (w <= 0 || h <= 0 || bpc <= 0 || n <= 0) return 0;
    // Each factor fits 32 bits, so the row size fits 64 bits before clamping.
    long long row = (w * bpc * n + 7) / 8;
    // Rows are padded to whole bytes: 10 pixels of 3 components at 1 bit are 30 bits, (30 + 7) / 8
    // = 4 bytes, so 5 rows take 20. The limit is tested by division because row * h itself could
    // overflow; a larger image gets the greatest 32-bit length.
    if (row > 0xFFFFFFFFLL / h) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(row * h);
}

// The source of the stream-reading constructor: a content stream being read
// through a read state; bytes are given back by seeking.
class StreamSource : public CPDF_InlineImage::Source {
public:
    StreamSource(const GLOB_StreamData& content, const GLOB_StreamReadState& state)
        : m_content(content), m_state(state) {}
    bool Window(const unsigned char*& begin, const unsigned char*& end) override {
        FILT_FilterBuffer& buf = m_content.Read(m_state);
        // Set even when no data is left, because Unread needs this buffer's offset after the
        // content has run out.
        m_window = &buf;
        if (buf.DataAvailable() == 0) return false;
        begin = buf.GetReadPosition();
        end = begin + buf.DataAvailable();
        return true;
    }
    void Consume(std::size_t n) override {
        if (m_window) m_window->Consume(static_cast<unsigned>(n));
    }
    // Seeks back from the current read offset by the length of bytes, so these must be the very
    // last bytes consumed, without a gap. At offset 500, giving back 20 bytes seeks to 480.
    void Unread(const std::string& bytes) override {
        if (!m_window || bytes.empty()) return;
        std::int64_t position = m_window->GetReadOffset() - static_cast<std::int64_t>(bytes.size());
        // The buffer may change with the seek, so the pointer is dropped. Until the next Window
        // call fetches it again, Consume and Unread do nothing.
        m_window = nullptr;
        m_content.Seek(m_state, position < 0 ? 0 : position);
    }

private:
    GLOB_StreamData m_content;
    GLOB_StreamReadState m_state;
    FILT_FilterBuffer* m_window = nullptr;
};

}  // namespace

// ------------------------------------------------------------------ construction

CPDF_InlineImage::CPDF_InlineImage(const GLOB_Object& dict, const CPDF_ResourcesDict& resources, Source& source) {
    // Both dictionary steps come before the source is touched, so a bad dictionary throws with no
    // content consumed. ReadData needs the parameters too, for the length of unfiltered data.
    CPDF_ImageParams params = ReadParams(dict, resources);
    GLOB_Object filter, decodeParms;
    ReadFilters(dict, filter, decodeParms);
    GLOB_StreamData data(filter, decodeParms, 0);
    ReadData(params, data, filter, decodeParms, source);
    m_record.Reset(GLIB_NEW Record{params, data});
}

CPDF_InlineImage::CPDF_InlineImage(const GLOB_Object& dict, const CPDF_ResourcesDict& resources,
                                   const GLOB_StreamData& content, const GLOB_StreamReadState& state) {
    // Needed only during the reading: the finished image keeps the parameters and the data, not
    // the source. Assigning from a temporary lets the source exist before the reading constructor
    // runs.
    StreamSource source(content, state);
    *this = CPDF_InlineImage(dict, resources, static_cast<Source&>(source));
}

CPDF_InlineImage::CPDF_InlineImage(const GLOB_Object& dict, const CPDF_ResourcesDict& resources,
                                   const GLOB_StreamData& data) {
    // The data is taken as given. Filter entries in dict are not read here, so Filters and
    // DecodeParms answer from data alone.
    CPDF_ImageParams params = ReadParams(dict, resources);
    m_record.Reset(GLIB_NEW Record{params, data});
}

// The accessors, Write and ColorSpaceObject all go through here, so a default-constructed image
// throws instead of following a null pointer.
const CPDF_InlineImage::Record& CPDF_InlineImage::Rec() const {
    if (m_record.IsNull()) GLIB_THROW(CPDF_Exception, kInlineImageError, "The inline image is empty");
    return *m_record;
}

CPDF_ImageParams CPDF_InlineImage::Dictionary() const { return Rec().params; }
GLOB_StreamData CPDF_InlineImage::StreamData() const { return Rec().data; }
int CPDF_InlineImage::Width() const { return Rec().params.GetWidth(); }
int CPDF_InlineImage::Height() const { return Rec().params.GetHeight(); }
GLOB_Object CPDF_InlineImage::Filters() const { return Rec().data.GetFilter(); }
GLOB_Object CPDF_InlineImage::DecodeParms() const { return Rec().data.GetDecodeParms(); }

// --------------------------------------------------------------------- reading

CPDF_ImageParams CPDF_InlineImage::ReadParams(const GLOB_Object& dict, const CPDF_ResourcesDict& resources) {
    // Width, height and, except for masks, bits per component are required, and a value of the
    // wrong type counts as missing. Decode, Interpolate and Intent are optional, and a wrong type
    // there is ignored.
    CPDF_ImageParams params;
    GLOB_Object w = Entry(dict, "W", "Width");
    if (w.GetType() != GLOB_TypeInteger) Fail("Image missing width");
    GLOB_Object h = Entry(dict, "H", "Height");
    if (h.GetType() != GLOB_TypeInteger) Fail("Image missing height");
    params.SetWidth(w.GetInteger());
    params.SetHeight(h.GetInteger());
    GLOB_Object mask = Entry(dict, "IM", "ImageMask");
    // Anything but a boolean true means an ordinary image, which must then have a colour space.
    // For a mask, a colour space in the dictionary is not even looked at.
    bool isMask = mask.GetType() == GLOB_TypeBoolean && mask.GetBoolean();
    if (isMask) {
        params.SetImageMask(true);
    } else {
        GLOB_Object cs = Entry(dict, "CS", "ColorSpace");
        if (cs.GetType() == GLOB_TypeNull) Fail("Image missing color space");
        params.SetColorSpace(ReadColorSpace(cs, resources));
    }
    GLOB_Object bpc = Entry(dict, "BPC", "BitsPerComponent");
    if (bpc.GetType() == GLOB_TypeInteger)
        params.SetBitsPerComponent(bpc.GetInteger());
    else if (!isMask)
        Fail("Image missing bits per component");
    GLOB_Object decode = Entry(dict, "D", "Decode");
    if (decode.GetType() == GLOB_TypeArray) params.SetDecode(CPDF_DecodeArray(decode));
    GLOB_Object interpolate = Entry(dict, "I", "Interpolate");
    if (interpolate.GetType() == GLOB_TypeBoolean) params.SetInterpolate(interpolate.GetBoolean());
    GLOB_Object intent = Entry(dict, nullptr, "Intent");
    if (intent.GetType() == GLOB_TypeName) params.SetIntent(intent.GetName());
    return params;
}

CPDF_ColorSpace CPDF_InlineImage::ReadColorSpace(const GLOB_Object& value, const CPDF_ResourcesDict& resources) {
    int t = value.GetType();
    if (t == GLOB_TypeName) {
        std::string name = value.GetName();
        // Device names are tried first, so G or DeviceGray is settled here even if the resources
        // define a space under that name.
        int device = DeviceSpaceIndex(name);
        if (device >= 0) return DeviceSpace(device);
        CPDF_ColorSpace cs = resources.GetColorSpace(name);
        // A name the resources lack leaves the image without a colour space.
        if (cs.IsNull()) Fail("Image missing color space");
        return cs;
    }
    if (t != GLOB_TypeArray) Fail("Invalid inline indexed colorspace: ", value);
    if (value.Length() != 4) Fail("Inline image invald indexed colorspace: ", value);
    GLOB_Object head = value.GetAt(0);
    if (head.GetType() != GLOB_TypeName || (head.GetName() != "I" && head.GetName() != "Indexed"))
        Fail("Inline image invald indexed colorspace: ", value);
    // Inside an array the base must be a device name: it is not looked up in the resources, and a
    // nested array is refused. The lookup must likewise be a string, not a stream.
    GLOB_Object base = value.GetAt(1);
    if (base.GetType() != GLOB_TypeName) Fail("Inline image invald indexed colorspace: ", base);
    int device = DeviceSpaceIndex(base.GetName());
    if (device < 0) Fail("Invalid inline indexed colorspace: ", base);
    GLOB_Object hival = value.GetAt(2);
    if (hival.GetType() != GLOB_TypeInteger) Fail("Invalid inline indexed colorspace: ", hival);
    GLOB_Object lookup = value.GetAt(3);
    if (lookup.GetType() != GLOB_TypeString) Fail("Invalid inline indexed colorspace: ", lookup);
    // The array is rebuilt with full names, so [/I /RGB 1 lookup] becomes [/Indexed /DeviceRGB 1
    // lookup], the form the Indexed colour space class works with.
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    GLOB_Object array = scratch.NewArray(4);
    array.PutAt(0, scratch.NewName("Indexed"));
    array.PutAt(1, scratch.NewName(kDeviceSpaces[device].fullName));
    array.PutAt(2, scratch.NewInteger(hival.GetInteger()));
    array.PutAt(3, scratch.NewString(lookup.GetString()));
    return CPDF_ColorSpace(array);
}

// Sets filter to null, a name or an array of names, with listed abbreviations expanded.
// decodeParms is handed on as found, even when there is no filter.
void CPDF_InlineImage::ReadFilters(const GLOB_Object& dict, GLOB_Object& filter, GLOB_Object& decodeParms) {
    decodeParms = Entry(dict, "DP", "DecodeParms");
    GLOB_Object f = Entry(dict, "F", "Filter");
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    switch (f.GetType()) {
        case GLOB_TypeNull:
            filter = GLOB_Object();
            return;
        case GLOB_TypeName:
            filter = scratch.NewName(ExpandFilterName(f.GetName()));
            return;
        case GLOB_TypeArray: {
            int n = f.Length();
            GLOB_Object array = scratch.NewArray(n);
            for (int i = 0; i < n; ++i) {
                GLOB_Object e = f.GetAt(i);
                // A single entry that is not a name rejects the whole image, whereas Write only
                // warns about one and goes on.
                if (e.GetType() != GLOB_TypeName) Fail("Invalid inline image filters", f);
                array.PutAt(i, scratch.NewName(ExpandFilterName(e.GetName())));
            }
            filter = array;
            return;
        }
        default:
            Fail("Invalid inline image filter", f);
    }
}

// Copies the encoded bytes from source into data and finishes it. The chain is run over the
// windows to see how many bytes it takes; if there is no chain, or it throws, the bytes up to an
// EI token are taken instead. If the content runs out first, all that was read is searched once
// more. The bytes gather in consumed before anything is written, so that a tail can still be cut
// off and given back.
void CPDF_InlineImage::ReadData(const CPDF_ImageParams& params, GLOB_StreamData& data, const GLOB_Object& filter,
                                const GLOB_Object& decodeParms, Source& source) {
    // The decoding chain only finds where the data ends; its output is thrown
    // away. Without filters the data is a whole number of rows.
    std::unique_ptr<FILT_Filter> chain;
    if (filter.GetType() == GLOB_TypeNull) {
        auto sub = std::make_unique<FILT_SubFileFilter>();
        // With the computed length as its range, unfiltered data can go through the same loop as
        // filtered data.
        sub->SetRange(UnfilteredLength(params));
        chain = std::move(sub);
    } else {
        try {
            chain.reset(GLOB_Filter::BuildChain(filter, decodeParms, 1));
        } catch (const GLIB_Exception&) {
            // A filter this system cannot decode (LZW, JBIG2, ...): the end
            // is found by the EI that follows the data.
            chain.reset();
        }
    }

    std::string consumed;
    bool ended = false;
    bool searchEI = !chain;
    const unsigned char* b = nullptr;
    const unsigned char* e = nullptr;
    // k is an index from FindEIDelimiter. With "ab EI Q" and k = 2, "EI Q" goes back to the source
    // and "ab" becomes the data; the space between belongs to neither.
    auto cutAtEI = [&](std::size_t k) {
        // The data ends at the white space before EI; EI and what follows
        // go back to the content.
        source.Unread(consumed.substr(k + 1));
        consumed.resize(k);
        data.Write(consumed.data(), static_cast<std::int64_t>(consumed.size()));
        data.FinishWriting();
    };
    if (chain) {
        try {
            FILT_FilterBuffer out(4096);
            // Set once the source has no more windows. The chain is then given an empty input
            // marked as ended, so it can still hand out what it holds.
            bool exhausted = false;
            int stalls = 0;
            while (!ended) {
                std::size_t n = 0;
                FILT_FilterBuffer in;
                if (!exhausted && source.Window(b, e)) {
                    n = static_cast<std::size_t>(e - b);
                    // SetMemory takes an int, so a huge window is offered in parts; what is left
                    // over comes again with the next Window call.
                    if (n > 0x40000000u) n = 0x40000000u;
                    in.SetMemory(const_cast<unsigned char*>(b), static_cast<int>(n), false);
                    in.Produce(static_cast<unsigned>(n));
                } else {
                    exhausted = true;
                    in.SetEndOfData(true);
                }
                out.Reset();
                chain->ProcessBytes(in, out);
                // Only what the chain really took is recorded and consumed. If 4096 bytes were
                // offered and 100 are left in the input, 3996 count as data and the source stands
                // right behind them.
                std::size_t used = n - in.DataAvailable();
                if (used) {
                    consumed.append(reinterpret_cast<const char*>(b), used);
                    source.Consume(used);
                }
                if (out.IsEndOfData()) {
                    // An end the chain reports only because the content ran
                    // out is not the end of the image's data.
                    ended = !exhausted;
                    break;
                } else if (out.DataAvailable() == 0 && used == 0) {
                    if (exhausted) break;  // no more input and nothing more to give
                    // A filter that takes nothing from a window must not keep
                    // the reading here for ever.
                    if (++stalls > 16) Fail("Inline image data cannot be decoded to its end");
                } else {
                    stalls = 0;
                }
            }
        } catch (const GLIB_Exception& error) {
            // The stall failure above is thrown inside this try and has to reach the caller. For
            // other errors the search takes over; the window that made ProcessBytes throw was
            // neither recorded nor consumed, so the search reads it again.
            if (error.GetCode() == kInlineImageError) throw;
            // Data the chain cannot decode: its end is found by the EI
            // that follows it.
            searchEI = true;
        }
    }
    if (searchEI) {
        // Read on to the first EI that stands as a token after white space.
        while (source.Window(b, e)) {
            std::size_t n = static_cast<std::size_t>(e - b);
            // The token may be split between windows, so the search starts 3 bytes back. If 10
            // bytes were held and ended in " EI", it starts again at 7, where the first byte of
            // the new window now decides whether the EI stands alone.
            std::size_t from = consumed.size() > 3 ? consumed.size() - 3 : 0;
            consumed.append(reinterpret_cast<const char*>(b), n);
            source.Consume(n);
            std::size_t k = FindEIDelimiter(consumed, from, false);
            if (k != std::string::npos) {
                cutAtEI(k);
                return;
            }
        }
    }
    // Reached when the chain ran out of content or the search above found nothing. This pass also
    // accepts an EI that forms the very last bytes, which the search had to leave open. If there
    // is none either, everything read is kept as data.
    if (!ended) {
        // The reading took in all the rest of the content without finding
        // the end of the data: the EI delimiter and whatever followed it are
        // not image data.
        std::size_t k = FindEIDelimiter(consumed, 0, true);
        if (k != std::string::npos) {
            cutAtEI(k);
            return;
        }
    }
    data.Write(consumed.data(), static_cast<std::int64_t>(consumed.size()));

    // Up to the next "E": every byte but the last before it (the white space
    // that separates EI) belongs to the data; at most 64 of them.
    std::string extra;
    bool sawE = false;
    while (!sawE && source.Window(b, e)) {
        std::size_t i = 0;
        std::size_t n = static_cast<std::size_t>(e - b);
        while (i < n && b[i] != 'E') {
            extra.push_back(static_cast<char>(b[i]));
            ++i;
            // One byte over the limit is let through for now, because the last one is the
            // separator and is dropped below. With a limit of 64, 65 bytes before the E leave 64,
            // and a 66th fails here.
            if (extra.size() > kMaxTrailingBytes + 1) Fail("Inline image not ended with an EI operator");
        }
        // The E is not consumed, so the next read of the source starts at the EI operator, just as
        // it does after cutAtEI.
        source.Consume(i);
        if (i < n) sawE = true;
    }
    // Without an E the content simply ended and there is no separator to drop. When the E follows
    // the data directly, extra is empty and what was already written stays whole.
    if (sawE && !extra.empty()) extra.pop_back();
    if (extra.size() > kMaxTrailingBytes) Fail("Inline image not ended with an EI operator");
    if (!extra.empty()) data.Write(extra.data(), static_cast<std::int64_t>(extra.size()));
    data.FinishWriting();
}

// --------------------------------------------------------------------- writing

std::string CPDF_InlineImage::ExpandFilterName(const std::string& name) {
    for (const Abbreviation& a : kFilters)
        if (name == a.shortName) return a.fullName;
    // Full names pass through unchanged, and so do names the table lacks; whether those can be
    // decoded shows only when ReadData builds the chain.
    return name;
}

// A name that is already short is accepted too, so FlateDecode and Fl both give Fl. Any name
// outside the table throws.
std::string CPDF_InlineImage::AbbreviateFilterName(const std::string& name) {
    for (const Abbreviation& a : kFilters)
        if (name == a.fullName || name == a.shortName) return a.shortName;
    GLIB_THROW(CPDF_Exception, kInlineImageError, "Unknown filter encountered: " << name);
}

// Gives the value to write for the CS key. This can add an entry to resources, so it is more than
// a plain getter.
GLOB_Object CPDF_InlineImage::ColorSpaceObject(CPDF_ResourcesDict& resources) const {
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    CPDF_ColorSpace cs = Rec().params.GetColorSpace();
    switch (cs.GetType()) {
        case CPDF_CST_DeviceGray: return scratch.NewName("G");
        case CPDF_CST_DeviceRGB: return scratch.NewName("RGB");
        case CPDF_CST_DeviceCMYK: return scratch.NewName("CMYK");
        case CPDF_CST_Indexed: {
            GLOB_Object obj = cs.GetObject();
            GLOB_Object base = obj.GetAt(1);
            GLOB_Object lookup = obj.GetAt(3);
            int device = base.GetType() == GLOB_TypeName ? DeviceSpaceIndex(base.GetName()) : -1;
            GLOB_Object hival = obj.GetAt(2);
            // Only this shape can be written in place, and it is the one ReadColorSpace takes
            // back. An Indexed space with a stream as its lookup, for instance, leaves the switch
            // and goes to the resources.
            if (device >= 0 && lookup.GetType() == GLOB_TypeString && hival.GetType() == GLOB_TypeInteger) {
                GLOB_Object array = scratch.NewArray(4);
                array.PutAt(0, scratch.NewName("I"));
                array.PutAt(1, scratch.NewName(kDeviceSpaces[device].shortName));
                array.PutAt(2, scratch.NewInteger(hival.GetInteger()));
                array.PutAt(3, scratch.NewString(lookup.GetString()));
                return array;
            }
            break;
        }
        default:
            break;
    }
    // The space is stored in the resources and the image refers to it by name. EnsureDict must
    // come first, because the document is then taken from the resources' object.
    resources.EnsureDict();
    GLOB_Doc doc = resources.GetObject().GetDoc();
    return scratch.NewName(resources.AddColorSpaceObject(cs.GetObject(&doc), "CS"));
}

// Writes the dictionary entries between BI and ID, then the encoded data and EI. Colour spaces
// that do not fit inline end up in resources, so these must be the resources the written content
// will be used with.
void CPDF_InlineImage::Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources) const {
    const Record& r = Rec();
    GLOB_Object filter = r.data.GetFilter();
    GLOB_Object decodeParms = r.data.GetDecodeParms();
    writer.WriteOperator("BI");
    std::string firstFilter;
    if (filter.GetType() == GLOB_TypeName || filter.GetType() == GLOB_TypeArray) {
        GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
        writer.WriteName("F");
        if (filter.GetType() == GLOB_TypeName) {
            firstFilter = filter.GetName();
            writer.WriteName(AbbreviateFilterName(firstFilter));
        } else {
            int n = filter.Length();
            GLOB_Object array = scratch.NewArray(n);
            for (int i = 0; i < n; ++i) {
                GLOB_Object e = filter.GetAt(i);
                if (e.GetType() != GLOB_TypeName) {
                    GLIB_OStringStream os;
                    os << "Skipping invalid filter name: ";
                    e.Dump(os);
                    GLIB_Trace(GLIB_TRACE_WARNING, os.str().c_str(), __FILE__, __LINE__);
                    // The null keeps the slot filled, so the filters after it stay at the
                    // positions that decode parameters are matched by.
                    array.PutAt(i, scratch.NewNull());
                    continue;
                }
                // Stays empty when the first entry is not a name, in which case ID is written
                // below with one plain space.
                if (i == 0) firstFilter = e.GetName();
                array.PutAt(i, scratch.NewName(AbbreviateFilterName(e.GetName())));
            }
            writer.WriteObject(array);
        }
        writer.WriteNewline();
        // Decode parameters are written only together with a filter, though ReadFilters may have
        // kept some without one.
        if (decodeParms.GetType() != GLOB_TypeNull) {
            writer.WriteName("DP");
            writer.WriteObject(decodeParms);
            writer.WriteNewline();
        }
    }
    const CPDF_ImageParams& p = r.params;
    bool isMask = p.IsImageMask();
    writer.WriteName("W");
    writer.WriteInteger(p.GetWidth());
    writer.WriteNewline();
    writer.WriteName("H");
    writer.WriteInteger(p.GetHeight());
    writer.WriteNewline();
    writer.WriteName("BPC");
    // A mask is written with 1 whatever the parameters hold, since ReadParams accepts masks that
    // give no depth.
    writer.WriteInteger(isMask ? 1 : p.GetBitsPerComponent());
    writer.WriteNewline();
    if (isMask) {
        writer.WriteName("IM");
        writer.WriteBoolean(true);
    } else {
        writer.WriteName("CS");
        writer.WriteObject(ColorSpaceObject(resources));
    }
    writer.WriteNewline();
    // The entries from here on are written only if the parameters have them, so a missing one is
    // not turned into an explicit value.
    if (p.Lookup("Decode")) {
        writer.WriteName("D");
        writer.WriteObject(p.GetDecodeArray().ToObject());
        writer.WriteNewline();
    }
    if (p.Lookup("Intent")) {
        writer.WriteName("Intent");
        writer.WriteName(p.GetIntent());
        writer.WriteNewline();
    }
    if (p.Lookup("Interpolate")) {
        writer.WriteName("I");
        writer.WriteBoolean(p.GetInterpolate());
        writer.WriteNewline();
    }
    // Binary data starts right after the single white space that follows ID, so exactly one space
    // is written; a further byte would be read as image data. The two ASCII filters ignore white
    // space in their input, so there the ordinary operator output will do. Only the first filter
    // counts, as it is the one that reads the raw bytes.
    if (firstFilter == "ASCII85Decode" || firstFilter == "ASCIIHexDecode")
        writer.WriteOperator("ID");
    else
        writer.WriteRaw("ID ");
    writer.WriteStream(r.data, true);
    // Puts the white space before EI that makes it a token of its own. ReadData drops this one
    // byte again, so the data does not grow when it is written and read back.
    writer.WriteNewline();
    writer.WriteOperator("EI");
}
