#include "GLOB/GLOB_Filter.h"

#include <memory>

#include "FILT/FILT_ASCII85Decode.h"
#include "FILT/FILT_ASCII85Encode.h"
#include "FILT/FILT_ASCIIHexDecode.h"
#include "FILT/FILT_ASCIIHexEncode.h"
#include "FILT/FILT_CCITTFaxDecode.h"
#include "FILT/FILT_CCITTFaxEncode.h"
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

namespace {

bool IsNullValue(const GLOB_Object& o) { return o.IsNullHandle() || o.GetType() == GLOB_TypeNull; }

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

FILT_Filter* Join(FILT_Filter* chain, FILT_Filter* next) {
    // FILT_JoinFilters takes both; on failure neither may leak.
    std::unique_ptr<FILT_Filter> keepNext(next);
    ChainGuard keepChain{chain};
    FILT_Filter* joined = FILT_JoinFilters(keepChain.chain, keepNext.get());
    keepChain.Take();
    keepNext.release();
    return joined;
}

template <class P>
void SetPredictor(P& p, const GLOB_Object& parms) {
    p.predictor = parms.GetInteger(GLOB_KeyPredictor(), 1);
    p.colors = parms.GetInteger(GLOB_KeyColors(), 1);
    p.bitsPerComponent = parms.GetInteger(GLOB_KeyBitsPerComponent(), 8);
    p.columns = parms.GetInteger(GLOB_KeyColumns(), 1);
}

}  // namespace

FILT_Filter* GLOB_Filter::BuildChain(const GLOB_Object& filter, const GLOB_Object& decodeParms, int direction) {
    if (IsNullValue(filter)) return nullptr;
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
    if (IsNullValue(decodeParms)) {
        for (auto& p : parms) p = empty;
    } else if (decodeParms.GetType() == GLOB_TypeDict) {
        for (int j = 0; j < n; ++j) parms[static_cast<size_t>(j)] = j == 0 ? decodeParms : empty;
    } else if (decodeParms.GetType() == GLOB_TypeArray) {
        int len = decodeParms.Length();
        for (int j = 0; j < n; ++j) {
            GLOB_Object e = j < len ? decodeParms.GetAt(j) : GLOB_Object();
            if (IsNullValue(e)) {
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
        int l = direction == 1 ? k : n - 1 - k;
        chain.chain = AddFilter(chain.Take(), names[static_cast<size_t>(l)], parms[static_cast<size_t>(l)], direction);
    }
    return chain.Take();
}

FILT_Filter* GLOB_Filter::AddFilter(FILT_Filter* chainSoFar, const std::string& name, const GLOB_Object& parmsIn,
                                    int direction) {
    ChainGuard chain{chainSoFar};
    GLOB_Object parms = parmsIn;
    if (IsNullValue(parms) || (parms.GetType() != GLOB_TypeDict && parms.GetType() != GLOB_TypeStream))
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
    if (name == "FlateDecode") {
        int predictor = parms.GetInteger(GLOB_KeyPredictor(), 1);
        if (decode) {
            FILT_Filter* c = Join(chain.Take(), GLIB_NEW FILT_FlateDecode);
            chain.chain = c;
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
    // DCTDecode and every other name: no codec here.
    GLIB_THROW(GLIB_Exception, 1151006, "Unrecognized filter: " << name);
}

bool GLOB_Filter::IsValid(const GLOB_Object& filter, const GLOB_Object& decodeParms) {
    try {
        if (IsNullValue(filter)) return true;
        if (filter.GetType() == GLOB_TypeName) return IsValidFilter(filter.GetName(), decodeParms);
        if (filter.GetType() != GLOB_TypeArray) return false;
        int n = filter.Length();
        bool nullParms = IsNullValue(decodeParms);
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

bool GLOB_Filter::IsValidFilter(const std::string& name, const GLOB_Object& parms) {
    struct KeyType {
        const char* key;
        int type;
    };
    auto check = [&](std::initializer_list<KeyType> keys) {
        if (IsNullValue(parms)) return true;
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
        if (!IsNullValue(parms) && parms.Lookup("BitsPerComponent", bpc)) {
            int b = bpc.GetInteger();
            if (b != 1 && b != 2 && b != 4 && b != 8) return false;
        }
        return true;
    }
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
    if (name == "DCTDecode") return check({{"ColorTransform", GLOB_TypeInteger}});
    if (name == "JBIG2Decode") return check({{"JBIG2Globals", GLOB_TypeStream}});
    return false;
}
