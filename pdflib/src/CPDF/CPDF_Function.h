#pragma once
// Handle on a PDF function: a shared core of one of the kinds sampled (0),
// exponential interpolation (2), stitching (3), PostScript calculator (4) or
// array of functions (5). The factory picks the kind from the PDF object.
// Copies share the core; a default handle is the null function.
#include <ostream>

#include "CPDF/CPDF_FunctionCore.h"
#include "CPDF/CPDF_FunctionType.h"
#include "CPDF/CPDF_IntervalSet.h"
#include "GLOB/GLOB_Object.h"
#include "MATH/MATH_Function.h"

class CPDF_SampledFunction;
class CPDF_ExpInterpFunction;
class CPDF_StitchingFunction;
class CPDF_PSFunction;
class CPDF_FunctionArray;

class CPDF_Function : public MATH_Function {
public:
    CPDF_Function() = default;
    // The factory; throws 1128008 for an object that is no function.
    explicit CPDF_Function(const GLOB_Object& obj);
    // A handle on a new core of the same class: same object, shared sub-core.
    explicit CPDF_Function(const CPDF_FunctionCore& core);
    CPDF_Function(const CPDF_Function&) = default;
    CPDF_Function& operator=(const CPDF_Function&) = default;
    ~CPDF_Function() override = default;

    // The kind of a PDF object; throws 1128008 when it is no function.
    static int GetFunctionType(const GLOB_Object& obj);
    static int FunctionTypeOf(const GLOB_Object& obj) { return GetFunctionType(obj); }
    // Whether obj is a function object: a refusal of the type check (1128008)
    // is a "no", any other failure passes on.
    static bool IsFunctionObject(const GLOB_Object& obj);
    int GetFunctionType() const;

    CPDF_FunctionCore* GetFunctionCore() const;
    GLOB_Object GetObject() const;
    CPDF_IntervalSet GetDomainSet() const;
    CPDF_IntervalSet GetRangeSet() const;
    int GetNumInputs() const;
    int GetNumOutputs() const;
    // Evaluates through the core; clips the caller's inputs in place.
    void Evaluate(double* in, double* out, int count) const;

    // Copies of the core as the kind's class; the function must be of it.
    CPDF_SampledFunction GetSampledFunction() const;
    CPDF_ExpInterpFunction GetExpInterpFunction() const;
    CPDF_StitchingFunction GetStitchingFunction() const;
    CPDF_PSFunction GetPSFunction() const;
    CPDF_FunctionArray GetFunctionArray() const;

    bool operator==(const CPDF_Function& other) const;
    bool operator!=(const CPDF_Function& other) const { return !(*this == other); }
    bool IsEqual(const CPDF_Function& other) const { return *this == other; }
    std::ostream& Dump(std::ostream& os) const;

private:
    static CPDF_FunctionCore* CreateCore(int kind, const GLOB_Object& obj);
    static CPDF_FunctionCore* CopyCore(const CPDF_FunctionCore& core);
};

std::ostream& operator<<(std::ostream& os, const CPDF_Function& f);
