#pragma once
// An accumulator object of a GSTA_Accum item (or its clock): started and
// stopped at the clock, added to another, advanced, reset and reported.
// What it measures is the maker's choice.
#include <ostream>

class GSTA_AccumObject {
public:
    GSTA_AccumObject() = default;
    GSTA_AccumObject(const GSTA_AccumObject&) = delete;
    GSTA_AccumObject& operator=(const GSTA_AccumObject&) = delete;
    virtual ~GSTA_AccumObject() = default;
    virtual void Start(const GSTA_AccumObject& clock) = 0;
    virtual void Add(const GSTA_AccumObject& other) = 0;
    virtual void Stop(const GSTA_AccumObject& clock) = 0;
    virtual void Advance() = 0;
    virtual void Reset() = 0;
    virtual void Report(std::ostream& os, const class GSTA_Accum& accum) const = 0;
};

// Makes one accumulator object (for the items and for the clock).
using GSTA_AccumFactory = GSTA_AccumObject* (*)();
