#pragma once
// Handle of a function from m inputs to n outputs. The polymorphic core is
// shared by all copies of the handle through a counted holder; the last
// handle deletes it.
#include <vector>

#include "MATH/MATH_FunctionCore.h"
#include "MATH/MATH_Interval.h"
#include "TMPL/TMPL_ReferenceCountPointer.h"

class MATH_Function {
public:
    using CorePointer = TMPL_ReferenceCountPointer<MATH_FunctionCore>;

    MATH_Function() = default;
    // Takes ownership of core; a null core gives an empty handle.
    explicit MATH_Function(MATH_FunctionCore* core) : m_core(core) {}
    MATH_Function(const MATH_Function&) = default;
    MATH_Function& operator=(const MATH_Function&) = default;
    virtual ~MATH_Function() = default;

    // A new counted reference to the shared core (empty for an empty handle).
    CorePointer GetCore() const { return m_core; }
    // Releases the current core and takes ownership of core (null: empty).
    void SetCore(MATH_FunctionCore* core);
    bool IsEmpty() const { return m_core.Get() == nullptr; }

    // Forwarded to the core, which must exist.
    std::vector<MATH_Interval> GetDomain() const;
    std::vector<MATH_Interval> GetRange() const;

private:
    CorePointer m_core;
};
