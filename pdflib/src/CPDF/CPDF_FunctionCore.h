#pragma once
// Abstract core of every PDF function. It holds the function's PDF object
// and a counted reference to the kind's parsed state (its sub-core), shared
// by every copy of the core. Evaluation clips the inputs to the Domain,
// runs the kind's EvaluatePoints and clips the outputs to the Range.
#include <ostream>
#include <string>
#include <vector>

#include "CPDF/CPDF_IntervalSet.h"
#include "GLOB/GLOB_Object.h"
#include "MATH/MATH_FunctionCore.h"
#include "TMPL/TMPL_ReferenceCountPointer.h"

class CPDF_FunctionCore : public MATH_FunctionCore {
public:
    // The shared, parsed state of a function; Domain and Range start as [0 1].
    class SubCore {
    public:
        SubCore() = default;
        virtual ~SubCore() = default;
        CPDF_IntervalSet m_domain;
        CPDF_IntervalSet m_range;
    };
    using SubCorePointer = TMPL_ReferenceCountPointer<SubCore>;

    CPDF_FunctionCore() = default;
    // Same object, shared sub-core.
    CPDF_FunctionCore(const CPDF_FunctionCore& other) = default;
    CPDF_FunctionCore& operator=(const CPDF_FunctionCore&) = delete;
    ~CPDF_FunctionCore() override = default;

    // MATH_FunctionCore: the number of inputs is the number of Domain
    // intervals, the number of outputs that of the Range set.
    int GetInputCount() const override;
    std::vector<MATH_Interval> GetDomain() const override;
    int GetOutputCount() const override;
    std::vector<MATH_Interval> GetRange() const override;
    // Evaluates a copy of the inputs; the caller's buffer is left unchanged.
    void Evaluate(const double* in, double* out, int count) const override;
    // Clips the caller's inputs in place to the Domain, evaluates, and clips
    // the outputs to the Range when the function has one.
    void Evaluate(double* in, double* out, int count) const;

    virtual bool HasRange() const { return true; }
    virtual std::string GetName() const = 0;
    virtual int GetFunctionType() const = 0;
    virtual std::ostream& Dump(std::ostream& os) const = 0;
    virtual CPDF_IntervalSet GetRangeSet() const;
    virtual void SetDomain(const CPDF_IntervalSet& set);
    virtual void SetRange(const CPDF_IntervalSet& set);
    // The kind's own evaluation of count points, without clipping. The
    // inputs are read only.
    virtual void EvaluatePoints(const double* in, double* out, int count) const = 0;
    virtual SubCore* GetSubCore() { return m_subCore.Get(); }
    virtual const SubCore* GetSubCore() const { return m_subCore.Get(); }

    int GetNumInputs() const { return GetInputCount(); }
    int GetNumOutputs() const { return GetOutputCount(); }
    GLOB_Object GetObject() const { return m_object; }
    CPDF_IntervalSet GetDomainSet() const;

    // The checks shared by every dictionary or stream kind. expectedObjectType
    // is a GLOB type code (7 dictionary, 8 stream). Returns true when nothing
    // was written into message.
    static bool ValidateCommonEntries(const GLOB_Object& obj, int expectedFunctionType, int expectedObjectType,
                                      bool rangeOptional, CPDF_IntervalSet& domain, CPDF_IntervalSet& range,
                                      std::string& message);

protected:
    // Puts set as an array under key into the function's dictionary.
    void WriteSet(const std::string& key, const CPDF_IntervalSet& set);

    GLOB_Object m_object;
    SubCorePointer m_subCore;
};
