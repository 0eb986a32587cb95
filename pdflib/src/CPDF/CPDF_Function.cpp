/*
 * Turns a PDF object into a function core of the matching class and forwards the handle's calls to
 * it. The object's type and its FunctionType entry give a kind number, and the kind selects the
 * class to build, copy or compare. Cores that hold other functions come back through the same
 * constructor, so a file-wide depth count limits the recursion. The casts from the general core to
 * a specific class rest on the kind that the core itself reports.
 */
#include "CPDF/CPDF_Function.h"

#include "CPDF/CPDF_ExpInterpFunction.h"
#include "CPDF/CPDF_FunctionArray.h"
#include "CPDF/CPDF_PSFunction.h"
#include "CPDF/CPDF_SampledFunction.h"
#include "CPDF/CPDF_StitchingFunction.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectType.h"

namespace {
// Functions nest through stitching functions and function arrays; a file can
// make them nest without end (an array that holds itself). Reading stops at
// this depth.
constexpr int kMaxNesting = 32;
int s_nesting = 0;

// Counts one level for as long as a constructor runs. When the limit is hit the throw comes before
// the increment, and the destructor of an object whose constructor threw does not run, so the
// count stays balanced. Depths 1 to 32 pass and the 33rd throws.
class NestingGuard {
public:
    NestingGuard() {
        if (s_nesting >= kMaxNesting)
            GLIB_THROW(CPDF_Exception, 1128008, "Functions nested more than " << kMaxNesting << " levels deep");
        ++s_nesting;
    }
    ~NestingGuard() { --s_nesting; }
};
}  // namespace

// The guard must outlive CreateCore, because that call builds the members of an array, each of
// which enters this constructor one level deeper.
CPDF_Function::CPDF_Function(const GLOB_Object& obj) {
    NestingGuard guard;
    SetCore(CreateCore(GetFunctionType(obj), obj));
}

CPDF_Function::CPDF_Function(const CPDF_FunctionCore& core) { SetCore(CopyCore(core)); }

// Decides by the outer object alone; members of an array and the other entries of a dictionary are
// not looked at.
int CPDF_Function::GetFunctionType(const GLOB_Object& obj) {
    int type = obj.GetType();
    // An array carries no FunctionType entry, so it has to be recognised before the lookup.
    if (type == GLOB_TypeArray) return CPDF_FT_Array;
    if (type != GLOB_TypeStream && type != GLOB_TypeDict)
        GLIB_THROW(CPDF_Exception, 1128008,
                   "A Function must be a Stream, Dictionary or Array, found: " << GLOB_Object::TypeName(type));
    GLOB_Object ft;
    if (!obj.Lookup("FunctionType", ft)) GLIB_THROW(CPDF_Exception, 1128008, "Function missing FunctionType entry");
    if (ft.GetType() != GLOB_TypeInteger)
        GLIB_THROW(CPDF_Exception, 1128008,
                   "FunctionType must be an Integer, found: " << GLOB_Object::TypeName(ft.GetType()));
    int value = ft.GetInteger();
    // The array kind is not accepted as a FunctionType value: 5 in a dictionary is refused just
    // like 1. It can come only from a real array object.
    if (value != 0 && value != 2 && value != 3 && value != 4)
        GLIB_THROW(CPDF_Exception, 1128008, "Unknown Function type: " << value);
    return value;
}

// The caller owns the new core and hands it to SetCore. A PostScript or array kind with an object
// of another type is only traced here, and the class's own constructor then deals with the object.
CPDF_FunctionCore* CPDF_Function::CreateCore(int kind, const GLOB_Object& obj) {
    switch (kind) {
        case CPDF_FT_Sampled:
            return GLIB_NEW CPDF_SampledFunction(obj);
        case CPDF_FT_ExpInterp:
            return GLIB_NEW CPDF_ExpInterpFunction(obj);
        case CPDF_FT_Stitching:
            return GLIB_NEW CPDF_StitchingFunction(obj);
        case CPDF_FT_PostScript:
            if (obj.GetType() != GLOB_TypeStream) GLIB_TRACE(GLIB_TRACE_INFO, "Setting from non stream");
            return GLIB_NEW CPDF_PSFunction(obj);
        case CPDF_FT_Array:
            if (obj.GetType() != GLOB_TypeArray) GLIB_TRACE(GLIB_TRACE_INFO, "Setting from non array");
            return GLIB_NEW CPDF_FunctionArray(obj);
        default:
            GLIB_FATAL("Invalid function type encountered: " << kind);
    }
    return nullptr;
}

// The kind stands in for a run-time type check, so a core class must report the kind of its own
// class or the cast is invalid. A new kind needs a case here, in CreateCore and in operator==.
CPDF_FunctionCore* CPDF_Function::CopyCore(const CPDF_FunctionCore& core) {
    int kind = core.GetFunctionType();
    switch (kind) {
        case CPDF_FT_Sampled:
            return GLIB_NEW CPDF_SampledFunction(static_cast<const CPDF_SampledFunction&>(core));
        case CPDF_FT_ExpInterp:
            return GLIB_NEW CPDF_ExpInterpFunction(static_cast<const CPDF_ExpInterpFunction&>(core));
        case CPDF_FT_Stitching:
            return GLIB_NEW CPDF_StitchingFunction(static_cast<const CPDF_StitchingFunction&>(core));
        case CPDF_FT_PostScript:
            return GLIB_NEW CPDF_PSFunction(static_cast<const CPDF_PSFunction&>(core));
        case CPDF_FT_Array:
            return GLIB_NEW CPDF_FunctionArray(static_cast<const CPDF_FunctionArray&>(core));
        default:
            GLIB_FATAL("Invalid function type encountered: " << kind);
    }
    return nullptr;
}

// A yes promises only that the kind could be told. An array of anything at all gives true, and
// building the function from it may still throw.
bool CPDF_Function::IsFunctionObject(const GLOB_Object& obj) {
    try {
        GetFunctionType(obj);
        return true;
    } catch (const CPDF_Exception& e) {
        if (e.GetCode() != 1128008) throw;
        return false;
    }
}

int CPDF_Function::GetFunctionType() const {
    CPDF_FunctionCore* core = GetFunctionCore();
    return core ? core->GetFunctionType() : CPDF_FT_Null;
}

// The cast is valid only while the handle holds a core derived from CPDF_FunctionCore, as both
// constructors ensure. The result is null for a default handle, and the handle keeps ownership.
CPDF_FunctionCore* CPDF_Function::GetFunctionCore() const { return static_cast<CPDF_FunctionCore*>(GetCore().Get()); }

GLOB_Object CPDF_Function::GetObject() const {
    CPDF_FunctionCore* core = GetFunctionCore();
    return core ? core->GetObject() : GLOB_Object();
}

// This and the calls below down to GetFunctionArray use the core directly, so they need a handle
// that is not null; GetFunctionType and GetObject also accept a null one.
CPDF_IntervalSet CPDF_Function::GetDomainSet() const { return GetFunctionCore()->GetDomainSet(); }
CPDF_IntervalSet CPDF_Function::GetRangeSet() const { return GetFunctionCore()->GetRangeSet(); }
int CPDF_Function::GetNumInputs() const { return GetFunctionCore()->GetNumInputs(); }
int CPDF_Function::GetNumOutputs() const { return GetFunctionCore()->GetNumOutputs(); }

void CPDF_Function::Evaluate(double* in, double* out, int count) const { GetFunctionCore()->Evaluate(in, out, count); }

// The kind is not checked in these five getters. Test GetFunctionType first, as
// CPDF_InvertFunction does with its switch.
CPDF_SampledFunction CPDF_Function::GetSampledFunction() const {
    return CPDF_SampledFunction(static_cast<const CPDF_SampledFunction&>(*GetFunctionCore()));
}
CPDF_ExpInterpFunction CPDF_Function::GetExpInterpFunction() const {
    return CPDF_ExpInterpFunction(static_cast<const CPDF_ExpInterpFunction&>(*GetFunctionCore()));
}
CPDF_StitchingFunction CPDF_Function::GetStitchingFunction() const {
    return CPDF_StitchingFunction(static_cast<const CPDF_StitchingFunction&>(*GetFunctionCore()));
}
CPDF_PSFunction CPDF_Function::GetPSFunction() const {
    return CPDF_PSFunction(static_cast<const CPDF_PSFunction&>(*GetFunctionCore()));
}
CPDF_FunctionArray CPDF_Function::GetFunctionArray() const {
    return CPDF_FunctionArray(static_cast<const CPDF_FunctionArray&>(*GetFunctionCore()));
}

bool CPDF_Function::operator==(const CPDF_Function& other) const {
    int kind = GetFunctionType();
    // Different kinds are never equal, and this test is also what makes the casts of b below
    // valid, since the switch looks at one kind for both sides.
    if (kind != other.GetFunctionType()) return false;
    const CPDF_FunctionCore* a = GetFunctionCore();
    const CPDF_FunctionCore* b = other.GetFunctionCore();
    switch (kind) {
        // Two null handles are equal, and this case must not touch a or b, which are both null
        // here.
        case CPDF_FT_Null:
            return true;
        case CPDF_FT_Sampled:
            return static_cast<const CPDF_SampledFunction*>(a)->IsEqual(*static_cast<const CPDF_SampledFunction*>(b));
        case CPDF_FT_ExpInterp:
            return static_cast<const CPDF_ExpInterpFunction*>(a)->IsEqual(*static_cast<const CPDF_ExpInterpFunction*>(b));
        case CPDF_FT_Stitching:
            return static_cast<const CPDF_StitchingFunction*>(a)->IsEqual(*static_cast<const CPDF_StitchingFunction*>(b));
        case CPDF_FT_PostScript:
            return static_cast<const CPDF_PSFunction*>(a)->IsEqual(*static_cast<const CPDF_PSFunction*>(b));
        case CPDF_FT_Array:
            return static_cast<const CPDF_FunctionArray*>(a)->IsEqual(*static_cast<const CPDF_FunctionArray*>(b));
        default:
            GLIB_FATAL("Unknown CPDF_FunctionType enumeration value encounterd: " << kind);
    }
    return false;
}

std::ostream& CPDF_Function::Dump(std::ostream& os) const {
    const CPDF_FunctionCore* core = GetFunctionCore();
    if (!core) return os << "Function: Null";
    return core->Dump(os);
}

std::ostream& operator<<(std::ostream& os, const CPDF_Function& f) { return f.Dump(os); }
