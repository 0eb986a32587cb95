#pragma once
// A test on one object (a form XObject element, a pattern) with which the
// element parser and the content-stream processor decide whether nested
// content is flattened or rewritten. Holders keep their own clone.
template <class T>
class CPDE_PredicateBase {
public:
    virtual ~CPDE_PredicateBase() = default;
    virtual bool Test(const T& value) const = 0;
    virtual CPDE_PredicateBase* Clone() const = 0;
};
