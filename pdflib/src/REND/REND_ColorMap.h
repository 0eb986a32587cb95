#pragma once
// A colour map turns the parameters that the rasteriser carries across a
// polygon (16.16 values) into the colour components it writes into a bitmap
// (16.16 values in the bitmap's scale). Map is const and allocates nothing.
#include "REND/REND_Fixed.h"

class REND_ColorMap {
public:
    virtual ~REND_ColorMap();
    // Reads NumParameters values from params and writes NumComponents values
    // into components.
    virtual void Map(const REND_Fixed* params, REND_Fixed* components) const = 0;
    virtual int NumParameters() const = 0;
    virtual int NumComponents() const = 0;

protected:
    REND_ColorMap() = default;
    REND_ColorMap(const REND_ColorMap&) = default;
    REND_ColorMap& operator=(const REND_ColorMap&) = default;
};

// Throws the page-content exception 1128012 when the map reads or writes more
// values than a vertex and the span arrays hold (32): such a shading (more
// than 32 function outputs or colorants) cannot be rendered.
void REND_CheckColorMap(const REND_ColorMap& map);
