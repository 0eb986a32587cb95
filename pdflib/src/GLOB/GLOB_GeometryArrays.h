#pragma once
// Rectangles as arrays of four numbers and transformation matrices as arrays
// of six numbers: tests, readers and makers. A number is an Integer or Real
// object; an integer reads as its value converted to double.
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Rect.h"

bool GLOB_IsRectArray(const GLOB_Object& obj);
// The normalised rectangle of a four-number array; false and `out` unchanged otherwise.
bool GLOB_GetRect(const GLOB_Object& obj, GRPH_Rect& out);
// A new direct array of four reals x0 y0 x1 y1, in the document or the scratch document.
GLOB_Object GLOB_MakeRectArray(const GRPH_Rect& rect, const GLOB_Doc* doc = nullptr);
bool GLOB_IsMatrixArray(const GLOB_Object& obj);
// Reads a b c d e f in order; false at the first element that is not a
// number (the ones before it are stored).
bool GLOB_GetMatrix(const GLOB_Object& obj, GRPH_Matrix& out);
GLOB_Object GLOB_MakeMatrixArray(const GRPH_Matrix& matrix, const GLOB_Doc* doc = nullptr);
