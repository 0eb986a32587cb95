/*
 * Builds chains of decoding or encoding filters from a filter specification and its parameters,
 * and checks such specifications without building anything. BuildChain brings names and parameter
 * dictionaries into two parallel lists and calls AddFilter once per name, in listed order for
 * decoding and in reverse for encoding. Each step takes ownership of the chain so far and returns
 * the longer one, so an exception on the way frees what was already built. DCT encoding needs the
 * most input, and its sampling factors and tables are read and checked before the encoder joins
 * the chain. IsValid follows its own rules and answers with a bool.
 */
#include "GLOB/GLOB_Filter.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "FILT/FILT_ASCII85Decode.h"
#include "FILT/FILT_ASCII85Encode.h"
#include "FILT/FILT_ASCIIHexDecode.h"
#include "FILT/FILT_ASCIIHexEncode.h"
#include "FILT/FILT_CCITTFaxDecode.h"
#include "FILT/FILT_CCITTFaxEncode.h"
#include "FILT/FILT_DCTDecode.h"
#include "FILT/FILT_DCTEncode.h"
#include "FILT/FILT_FlateDecode.h"
#include "FILT/FILT_FlateEncode.h"
#include "FILT/FILT_PredictDecode.h"
#include "FILT/FILT_PredictEncode.h"
#include "FILT/FILT_RunLengthDecode.h"
#include "FILT/FILT_RunLengthEncode.h"
#include "FILT/FILT_Utils.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_NameConstants.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_VisitedSet.h"

namespace {

// The handle is tested first, so GetType is only called on a handle that refers to something. A
// missing entry and an explicit PDF null are thereby treated alike.
bool IsNullParameter(const GLOB_Object& o) { return o.IsNullHandle() || o.GetType() == GLOB_TypeNull; }

const char* TypeNameOf(const GLOB_Object& o) { return GLOB_Object::TypeName(o.IsNullHandle() ? 0 : o.GetType()); }

// Owns a partial chain while more filters are added.
struct ChainGuard {
    FILT_Filter* chain = nullptr;
    ~ChainGuard() { delete chain; }
    FILT_Filter* Take() {
        FILT_Filter* c = chain;
        chain = nullptr;
        return c;
    }
};

// Appends next to chain and owns both from the start of the call. They are released only after
// FILT_JoinFilters has returned, so an exception from it frees them. For the first filter chain is
// null.
FILT_Filter* Join(FILT_Filter* chain, FILT_Filter* next) {
    // FILT_JoinFilters takes both; on failure neither may leak.
    std::unique_ptr<FILT_Filter> keepNext(next);
    ChainGuard keepChain{chain};
    FILT_Filter* joined = FILT_JoinFilters(keepChain.chain, keepNext.get());
    keepChain.Take();
    keepNext.release();
    return joined;
}

// Shared by FILT_PredictDecode and FILT_PredictEncode, which have the same four fields, so both
// directions use the same defaults: no predictor and rows of one 8-bit sample.
template <class P>
void SetPredictor(P& p, const GLOB_Object& parms) {
    p.predictor = parms.GetInteger(GLOB_KeyPredictor(), 1);
    p.colors = parms.GetInteger(GLOB_KeyColors(), 1);
    p.bitsPerComponent = parms.GetInteger(GLOB_KeyBitsPerComponent(), 8);
    p.columns = parms.GetInteger(GLOB_KeyColumns(), 1);
}

// Two null entries count as equal and a null never equals a value, so IsDeepEqual only sees real
// objects. Each comparison starts with its own empty visited set.
bool DeepEqual(const GLOB_Object& a, const GLOB_Object& b) {
    if (IsNullParameter(a) || IsNullParameter(b)) return IsNullParameter(a) && IsNullParameter(b);
    GLOB_VisitedSet visited;
    return GLOB_Object::IsDeepEqual(a, b, visited);
}

// HSamples or VSamples: one factor per component, each 1..4.
void ReadSampling(const GLOB_Object& parms, const std::string& key, int n, int* values) {
    // A missing entry means factor 1 for every component. An array and a string are both accepted,
    // and a string gives one factor per byte, so the bytes 02 01 01 mean 2, 1, 1. Entries beyond n
    // are ignored.
    GLOB_Object v;
    if (!parms.Lookup(key, v)) {
        for (int i = 0; i < n; ++i) values[i] = 1;
        return;
    }
    if (v.GetType() == GLOB_TypeArray) {
        if (v.Length() < n)
            GLIB_THROW(GLIB_Exception, 1151010,
                       "Expecting " << key << " array to have " << n << " entries. Found " << v.Length());
        for (int j = 0; j < n; ++j) {
            GLOB_Object e = v.GetAt(j);
            if (e.GetType() != GLOB_TypeInteger)
                GLIB_THROW(GLIB_Exception, 1151010,
                           "Expecting " << key << " to be an array of integers. Found " << TypeNameOf(e)
                                        << " in entry " << j);
            values[j] = e.GetInteger();
        }
    } else if (v.GetType() == GLOB_TypeString) {
        std::string bytes = v.GetString();
        if (static_cast<int>(bytes.size()) < n)
            GLIB_THROW(GLIB_Exception, 1151010,
                       "Expecting " << key << " string to have a length of " << n << " characters. Found a length of "
                                    << bytes.size() << "characters.");
        for (int j = 0; j < n; ++j) values[j] = static_cast<unsigned char>(bytes[static_cast<size_t>(j)]);
    } else {
        GLIB_THROW(GLIB_Exception, 1151010,
                   "Expecting " << key << " DCT Parameter to be array or string, found: " << TypeNameOf(v));
    }
    for (int j = 0; j < n; ++j)
        if (values[j] < 1 || values[j] > 4)
            GLIB_THROW(GLIB_Exception, 1151010,
                       "Expecting " << key << " values to be in the range 1-4. Found " << values[j]);
}

// Stores each distinct table once and gives every component the number of its table. For tables A,
// B, B the slots are 0 and 1 and numbers is 0, 1, 1. The caller has already limited n to
// MAX_COMPONENT_PARAMS, the size of numbers.
void ReadQuantTables(FILT_DCTEncode& f, const GLOB_Object& tables, int n) {
    if (tables.GetType() != GLOB_TypeArray)
        GLIB_THROW(GLIB_Exception, 1151010,
                   "Expecting QuantTables DCT Parameter to be an array; found: " << TypeNameOf(tables));
    if (tables.Length() < n)
        GLIB_THROW(GLIB_Exception, 1151010,
                   "Expecting QuantTables array to have " << n << " entries; found: " << tables.Length());
    int numbers[FILT_DCTBase::MAX_COMPONENT_PARAMS] = {0, 0, 0, 0};
    int next = 0;
    for (int i = 0; i < n; ++i) {
        GLOB_Object e = tables.GetAt(i);
        int earlier = -1;
        for (int k = 0; k < i && earlier < 0; ++k)
            if (DeepEqual(e, tables.GetAt(k))) earlier = k;
        if (earlier >= 0) {
            // The earlier entry was read and checked when it was met, so its number is final and
            // this equal one needs no reading.
            numbers[i] = numbers[earlier];
            continue;
        }
        float values[64];
        if (e.GetType() == GLOB_TypeArray) {
            if (e.Length() < 64)
                GLIB_THROW(GLIB_Exception, 1151010,
                           "Expecting QuantTables entry " << i << " array to have a length of " << 64
                                                          << "; found: " << e.Length());
            for (int j = 0; j < 64; ++j) {
                GLOB_Object x = e.GetAt(j);
                if (x.GetType() == GLOB_TypeInteger)
                    values[j] = static_cast<float>(x.GetInteger());
                else if (x.GetType() == GLOB_TypeReal)
                    values[j] = static_cast<float>(x.GetReal());
                else
                    GLIB_THROW(GLIB_Exception, 1151010,
                               "Expecting QuantTables entries to be an array of numbers; found "
                                   << TypeNameOf(x) << " in entry " << j << " of QuantTable " << i);
            }
        } else if (e.GetType() == GLOB_TypeString) {
            std::string bytes = e.GetString();
            if (bytes.size() < 64)
                GLIB_THROW(GLIB_Exception, 1151010,
                           "Expecting QuantTables entry " << i << " string to have a length of " << 64
                                                          << "; found: " << bytes.size());
            for (int j = 0; j < 64; ++j) values[j] = static_cast<unsigned char>(bytes[static_cast<size_t>(j)]);
        } else {
            GLIB_THROW(GLIB_Exception, 1151010,
                       "Expecting QuantTables entry " << i << " to be an array or string; found: " << TypeNameOf(e));
        }
        numbers[i] = next;
        f.SetQuantTable(next++, values);
    }
    f.SetQuantTableNumbers(numbers);
}

// The array alternates DC and AC tables by component: with n = 3, the DC tables are entries 0, 2,
// 4 and the AC tables 1, 3, 5. Each kind has its own numbering from 0, so numbers and next start
// afresh in each pass of the outer loop.
void ReadHuffTables(FILT_DCTEncode& f, const GLOB_Object& tables, int n) {
    if (tables.GetType() != GLOB_TypeArray)
        GLIB_THROW(GLIB_Exception, 1151010,
                   "Expecting HuffTables DCT Parameter to be an array; found: " << TypeNameOf(tables));
    if (tables.Length() < 2 * n)
        GLIB_THROW(GLIB_Exception, 1151010,
                   "Expecting HuffTables array to have " << 2 * n << " entries; found: " << tables.Length());
    for (int kind = 0; kind < 2; ++kind) {  // 0: DC tables, 1: AC tables
        int numbers[FILT_DCTBase::MAX_COMPONENT_PARAMS] = {0, 0, 0, 0};
        int next = 0;
        for (int i = 0; i < n; ++i) {
            int e = 2 * i + kind;
            GLOB_Object entry = tables.GetAt(e);
            int earlier = -1;
            // Only entries of the same kind are compared, since a DC number has no meaning among
            // the AC tables.
            for (int k = 0; k < i && earlier < 0; ++k)
                if (DeepEqual(entry, tables.GetAt(2 * k + kind))) earlier = k;
            if (earlier >= 0) {
                numbers[i] = numbers[earlier];
                continue;
            }
            std::vector<int> values;
            if (entry.GetType() == GLOB_TypeArray) {
                // The cap bounds what can be copied into table below, whose size is
                // HUFFMAN_TABLE_SIZE.
                int len = std::min(entry.Length(), FILT_DCTBase::HUFFMAN_TABLE_SIZE);
                for (int j = 0; j < len; ++j) {
                    GLOB_Object x = entry.GetAt(j);
                    if (x.GetType() != GLOB_TypeInteger)
                        GLIB_THROW(GLIB_Exception, 1151010,
                                   "Expecting HuffTables entries to be an array of integers; found "
                                       << TypeNameOf(x) << " in entry " << j << " of HuffTable " << e);
                    values.push_back(x.GetInteger());
                }
            } else if (entry.GetType() == GLOB_TypeString) {
                std::string bytes = entry.GetString();
                size_t len = std::min<size_t>(bytes.size(), FILT_DCTBase::HUFFMAN_TABLE_SIZE);
                for (size_t j = 0; j < len; ++j) values.push_back(static_cast<unsigned char>(bytes[j]));
            } else {
                GLIB_THROW(GLIB_Exception, 1151010,
                           "Expecting HuffTables entry " << e << " to be an array or string; found: "
                                                         << TypeNameOf(entry));
            }
            int count = static_cast<int>(values.size());
            if (count < 16)
                GLIB_THROW(GLIB_Exception, 1151010,
                           "Expecting HuffTables entry " << e << " to have a length of at least " << 16
                                                         << "; found: " << count);
            // In a JPEG Huffman table the first 16 numbers say how many codes have each length
            // from 1 to 16, and one symbol follows for each code. Counts adding up to 12 therefore
            // need exactly 28 entries.
            long sum = 0;
            for (int j = 0; j < 16; ++j) sum += values[static_cast<size_t>(j)];
            if (count != 16 + sum)
                GLIB_THROW(GLIB_Exception, 1151010,
                           "Expecting HuffTables entry " << e << " to have " << (16 + sum) << " entries; found: "
                                                         << count);
            unsigned char table[FILT_DCTBase::HUFFMAN_TABLE_SIZE] = {};
            for (int j = 0; j < count; ++j) table[j] = static_cast<unsigned char>(values[static_cast<size_t>(j)]);
            numbers[i] = next;
            if (kind == 0)
                f.SetDCHuffmanTable(next++, table);
            else
                f.SetACHuffmanTable(next++, table);
        }
        if (kind == 0)
            f.SetDCTableNumbers(numbers);
        else
            f.SetACTableNumbers(numbers);
    }
}

// The filter stays in a unique_ptr while parameters are read, because the readers throw on bad
// input; release hands it to the caller at the end.
FILT_Filter* MakeDCTEncode(const GLOB_Object& parms) {
    auto f = std::make_unique<FILT_DCTEncode>();
    int colors = parms.GetInteger(GLOB_KeyColors());
    int columns = parms.GetInteger(GLOB_KeyColumns());
    int rows = parms.GetInteger(GLOB_KeyRows());
    f->SetWidth(columns);
    f->SetHeight(rows);
    f->SetComponentCount(colors);
    // Without a positive count there are no per-component settings to read, so only the sizes and
    // the count are set.
    if (colors <= 0) return f.release();
    // The encoder keeps per-component settings for at most four components.
    if (colors > FILT_DCTBase::MAX_COMPONENT_PARAMS)
        GLIB_THROW(GLIB_Exception, 1151010, "Expecting Colors to be at most " << FILT_DCTBase::MAX_COMPONENT_PARAMS
                                                                            << ". Found " << colors);
    // These arrays have MAX_COMPONENT_PARAMS entries and ReadSampling writes one value per color,
    // so the test above has to come first.
    int h[FILT_DCTBase::MAX_COMPONENT_PARAMS] = {1, 1, 1, 1}, v[FILT_DCTBase::MAX_COMPONENT_PARAMS] = {1, 1, 1, 1};
    ReadSampling(parms, GLOB_KeyHSamples(), colors, h);
    ReadSampling(parms, GLOB_KeyVSamples(), colors, v);
    int sum = 0;
    for (int i = 0; i < colors; ++i) sum += h[i] * v[i];
    // JPEG allows at most 10 blocks in one interleaved unit. Factors 2, 1, 1 in both directions
    // give 4 + 1 + 1 = 6 and pass; 2 by 2 for four components gives 16 and fails.
    if (sum > 10)
        GLIB_THROW(GLIB_Exception, 1151010, "Sum of products of HSamples and VSamples must be <= 10. Found: " << sum);
    f->SetHorizontalSampling(h);
    f->SetVerticalSampling(v);
    f->SetQFactor(static_cast<float>(parms.GetReal(GLOB_KeyQFactor(), 1.0)));
    GLOB_Object tables;
    // Tables that are absent are not set, so the encoder keeps what it was constructed with.
    if (parms.Lookup(GLOB_KeyQuantTables(), tables)) ReadQuantTables(*f, tables, colors);
    if (parms.Lookup(GLOB_KeyHuffTables(), tables)) ReadHuffTables(*f, tables, colors);
    f->SetColorTransform(parms.GetInteger(GLOB_KeyColorTransform(), colors == 3 ? 1 : 0));
    return f.release();
}

}  // namespace

// Collects and checks the names and parameters first, then adds one filter per name. Direction 1
// decodes and any other value encodes. The caller owns the result; it is null for a missing filter
// and for an empty array, where the loop adds nothing.
FILT_Filter* GLOB_Filter::BuildChain(const GLOB_Object& filter, const GLOB_Object& decodeParms, int direction) {
    if (IsNullParameter(filter)) return nullptr;
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    std::vector<std::string> names;
    if (filter.GetType() == GLOB_TypeName) {
        names.push_back(filter.GetName());
    } else if (filter.GetType() == GLOB_TypeArray) {
        int n = filter.Length();
        for (int i = 0; i < n; ++i) {
            GLOB_Object e = filter.GetAt(i);
            if (e.GetType() != GLOB_TypeName)
                GLIB_THROW(GLIB_Exception, 1151010,
                           "Filters must be specified as names. Filter " << i << " was a " << TypeNameOf(e));
            names.push_back(e.GetName());
        }
    } else {
        GLIB_THROW(GLIB_Exception, 1151009,
                   "Filter specification must be a name or an array of names; found " << TypeNameOf(filter));
    }
    const int n = static_cast<int>(names.size());
    // One parameter dictionary per filter. The caller's objects are only
    // read: a missing or null entry stands for an empty dictionary.
    std::vector<GLOB_Object> parms(static_cast<size_t>(n));
    GLOB_Object empty = scratch.NewDict(0, false);
    if (IsNullParameter(decodeParms)) {
        for (auto& p : parms) p = empty;
    } else if (decodeParms.GetType() == GLOB_TypeDict) {
        // A single dictionary is given to the first filter, and the others get the empty one.
        for (int j = 0; j < n; ++j) parms[static_cast<size_t>(j)] = j == 0 ? decodeParms : empty;
    } else if (decodeParms.GetType() == GLOB_TypeArray) {
        int len = decodeParms.Length();
        for (int j = 0; j < n; ++j) {
            // An array shorter than the list of names is filled up with the empty dictionary, and
            // surplus entries are not looked at.
            GLOB_Object e = j < len ? decodeParms.GetAt(j) : GLOB_Object();
            if (IsNullParameter(e)) {
                parms[static_cast<size_t>(j)] = empty;
            } else if (e.GetType() == GLOB_TypeDict) {
                parms[static_cast<size_t>(j)] = e;
            } else {
                GLIB_THROW(GLIB_Exception, 1151010,
                           "Filter parameters must be specified as dictionaries. Filter " << j << " was a "
                                                                                           << TypeNameOf(e));
            }
        }
    } else {
        GLIB_THROW(GLIB_Exception, 1151010,
                   "Filter parameters must be a dict or an array of dicts; found " << TypeNameOf(decodeParms));
    }
    ChainGuard chain;
    for (int k = 0; k < n; ++k) {
        // The names are listed in decoding order, and encoding has to run the other way. For
        // ASCII85Decode, FlateDecode, decoding adds entries 0, 1 and encoding adds 1, 0, so the
        // data is deflated before it becomes text.
        int l = direction == 1 ? k : n - 1 - k;
        // Take empties this guard during the call because AddFilter guards the same chain and
        // deletes it on failure; keeping it here as well would delete it twice.
        chain.chain = AddFilter(chain.Take(), names[static_cast<size_t>(l)], parms[static_cast<size_t>(l)], direction);
    }
    return chain.Take();
}

// Owns chainSoFar from its first statement, so an unknown name or a bad parameter also deletes the
// chain already built. Filters go by their decoding names in both directions; direction selects
// the class to create.
FILT_Filter* GLOB_Filter::AddFilter(FILT_Filter* chainSoFar, const std::string& name, const GLOB_Object& parmsIn,
                                    int direction) {
    ChainGuard chain{chainSoFar};
    GLOB_Object parms = parmsIn;
    // Anything that is not a dictionary or a stream is replaced by an empty dictionary, so the
    // reads below fall back to their defaults.
    if (IsNullParameter(parms) || (parms.GetType() != GLOB_TypeDict && parms.GetType() != GLOB_TypeStream))
        parms = GLOB_ObjectFactory::GetScratchDoc().NewDict(0, false);
    const bool decode = direction == 1;
    if (name == "ASCII85Decode") {
        if (decode) return Join(chain.Take(), GLIB_NEW FILT_ASCII85Decode);
        auto* f = GLIB_NEW FILT_ASCII85Encode;
        f->SetLineTerminator("\r");
        f->SetLineLength(64);
        return Join(chain.Take(), f);
    }
    if (name == "ASCIIHexDecode") {
        if (decode) return Join(chain.Take(), GLIB_NEW FILT_ASCIIHexDecode);
        auto* f = GLIB_NEW FILT_ASCIIHexEncode;
        f->SetLineTerminator("\r");
        f->SetLineLength(32);
        return Join(chain.Take(), f);
    }
    if (name == "CCITTFaxDecode") {
        // Read once for both directions, so data encoded without parameters is decoded with the
        // same defaults, such as 1728 columns.
        int k = parms.GetInteger(GLOB_KeyK(), 0);
        bool endOfLine = parms.GetBoolean(GLOB_KeyEndOfLine(), false);
        bool byteAlign = parms.GetBoolean(GLOB_KeyEncodedByteAlign(), false);
        int columns = parms.GetInteger(GLOB_KeyColumns(), 1728);
        int rows = parms.GetInteger(GLOB_KeyRows(), 0);
        bool endOfBlock = parms.GetBoolean(GLOB_KeyEndOfBlock(), true);
        bool blackIs1 = parms.GetBoolean(GLOB_KeyBlackIs1(), false);
        if (decode && parms.GetInteger(GLOB_KeyDamagedRowsBeforeError(), 0) != 0)
            GLIB_TRACE(GLIB_TRACE_WARNING, "CCITTFax: non zero DamagedRowsBeforeError not supported, ignoring");
        if (k > 0) GLIB_TRACE(GLIB_TRACE_WARNING, "CCITTFax: K value of " << k << " (G3-2D) not supported");
        if (decode) {
            auto* f = GLIB_NEW FILT_CCITTFaxDecode;
            f->SetParameters(k, endOfLine, byteAlign, endOfBlock, blackIs1, rows, columns, true, false, 0, 0, true);
            return Join(chain.Take(), f);
        }
        auto* f = GLIB_NEW FILT_CCITTFaxEncode;
        f->SetParameters(k, endOfLine, byteAlign, endOfBlock, blackIs1, rows, columns);
        return Join(chain.Take(), f);
    }
    if (name == "DCTDecode") {
        if (decode) {
            auto* f = GLIB_NEW FILT_DCTDecode;
            // Guards f while Lookup and GetInteger can throw; it is released just before Join,
            // which takes over ownership itself.
            std::unique_ptr<FILT_Filter> keep(f);
            GLOB_Object transform;
            if (parms.Lookup(GLOB_KeyColorTransform(), transform)) f->SetColorTransform(transform.GetInteger());
            keep.release();
            return Join(chain.Take(), f);
        }
        return Join(chain.Take(), MakeDCTEncode(parms));
    }
    if (name == "FlateDecode") {
        int predictor = parms.GetInteger(GLOB_KeyPredictor(), 1);
        if (decode) {
            FILT_Filter* c = Join(chain.Take(), GLIB_NEW FILT_FlateDecode);
            // Back in the guard, so the chain with the new filter is freed if setting up the
            // predictor throws.
            chain.chain = c;
            // Predictor 1 means none, so no extra filter is added. The predictor works on the
            // uncompressed bytes: it comes after FlateDecode here and before FlateEncode below.
            if (predictor != 1) {
                auto* p = GLIB_NEW FILT_PredictDecode;
                std::unique_ptr<FILT_Filter> keep(p);
                SetPredictor(*p, parms);
                keep.release();
                return Join(chain.Take(), p);
            }
            return chain.Take();
        }
        if (predictor != 1) {
            auto* p = GLIB_NEW FILT_PredictEncode;
            std::unique_ptr<FILT_Filter> keep(p);
            SetPredictor(*p, parms);
            keep.release();
            chain.chain = Join(chain.Take(), p);
        }
        return Join(chain.Take(), GLIB_NEW FILT_FlateEncode);
    }
    if (name == "RunLengthDecode") {
        if (decode) return Join(chain.Take(), GLIB_NEW FILT_RunLengthDecode);
        return Join(chain.Take(), GLIB_NEW FILT_RunLengthEncode);
    }
    GLIB_THROW(GLIB_Exception, 1151006, "Unrecognized filter: " << name);
}

// Checks the same pair of objects without building anything, under rules of its own: an array of
// names needs null parameters or an array with at least as many entries, so a single dictionary
// beside an array is refused here although BuildChain takes it. A GLIB_Exception raised while
// reading counts as invalid.
bool GLOB_Filter::IsValid(const GLOB_Object& filter, const GLOB_Object& decodeParms) {
    try {
        if (IsNullParameter(filter)) return true;
        if (filter.GetType() == GLOB_TypeName) return IsValidFilter(filter.GetName(), decodeParms);
        if (filter.GetType() != GLOB_TypeArray) return false;
        int n = filter.Length();
        bool nullParms = IsNullParameter(decodeParms);
        if (!nullParms && (decodeParms.GetType() != GLOB_TypeArray || decodeParms.Length() < n)) return false;
        for (int i = 0; i < n; ++i) {
            GLOB_Object e = filter.GetAt(i);
            if (e.GetType() != GLOB_TypeName) return false;
            if (!IsValidFilter(e.GetName(), nullParms ? GLOB_Object() : decodeParms.GetAt(i))) return false;
        }
        return true;
    } catch (const GLIB_Exception&) {
        return false;
    }
}

// Judges the name and the parameters, not whether a filter can be created. LZWDecode and
// JBIG2Decode are accepted here, while AddFilter has no case for them and throws 1151006.
bool GLOB_Filter::IsValidFilter(const std::string& name, const GLOB_Object& parms) {
    struct KeyType {
        const char* key;
        int type;
    };
    // Keys that are absent and keys that are not listed both pass; only a listed key with another
    // type fails. Unlike AddFilter, this does not accept a stream as parameters.
    auto check = [&](std::initializer_list<KeyType> keys) {
        if (IsNullParameter(parms)) return true;
        if (parms.GetType() != GLOB_TypeDict) return false;
        for (const KeyType& kt : keys) {
            GLOB_Object v;
            if (parms.Lookup(kt.key, v) && v.GetType() != kt.type) return false;
        }
        return true;
    };
    if (name == "FlateDecode" || name == "LZWDecode") {
        if (!check({{"Predictor", GLOB_TypeInteger}, {"Colors", GLOB_TypeInteger},
                    {"BitsPerComponent", GLOB_TypeInteger}, {"Columns", GLOB_TypeInteger}}))
            return false;
        if (name == "LZWDecode" && !check({{"EarlyChange", GLOB_TypeInteger}})) return false;
        GLOB_Object bpc;
        if (!IsNullParameter(parms) && parms.Lookup("BitsPerComponent", bpc)) {
            int b = bpc.GetInteger();
            if (b != 1 && b != 2 && b != 4 && b != 8) return false;
        }
        return true;
    }
    // These names pass without a look at parms, whatever its type.
    if (name == "ASCII85Decode" || name == "ASCIIHexDecode" || name == "RunLengthDecode") return true;
    if (name == "CCITTFaxDecode")
        return check({{"K", GLOB_TypeInteger},
                      {"EndOfLine", GLOB_TypeBoolean},
                      {"EncodedByteAlign", GLOB_TypeBoolean},
                      {"Columns", GLOB_TypeInteger},
                      {"Rows", GLOB_TypeInteger},
                      {"EndOfBlock", GLOB_TypeBoolean},
                      {"BlackIs1", GLOB_TypeBoolean},
                      {"DamagedRowsBeforeError", GLOB_TypeInteger}});
    // Encoder entries such as HSamples are not listed, so they pass unchecked.
    if (name == "DCTDecode") return check({{"ColorTransform", GLOB_TypeInteger}});
    if (name == "JBIG2Decode") return check({{"JBIG2Globals", GLOB_TypeStream}});
    return false;
}
