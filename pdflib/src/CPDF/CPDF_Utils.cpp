/*
 * Answers small questions for code that handles painting and text, without keeping any state. The
 * operator and render-mode functions split a combined paint into its fill, stroke and clip parts,
 * so that one part can be dropped and the others kept. The remaining functions check number arrays
 * and compute coordinates and ranges.
 */
#include "CPDF/CPDF_Utils.h"

#include "CPDF/CPDF_ValidationStream.h"
#include "GLOB/GLOB_ObjectType.h"

namespace {
// The values must match the operator table. The tests below also rely on 0 to 3 and 22 to 24 being
// unbroken runs.
enum : int {
    kOp_b = 0,
    kOp_B = 1,
    kOp_bStar = 2,
    kOp_BStar = 3,
    kOp_f = 22,
    kOp_F = 23,
    kOp_fStar = 24,
    kOp_s = 47,
    kOp_S = 48,
};
}  // namespace

bool CPDF_IsFillOperator(int op) { return (op >= kOp_b && op <= kOp_BStar) || (op >= kOp_f && op <= kOp_fStar); }

bool CPDF_IsStrokeOperator(int op) { return (op >= kOp_b && op <= kOp_BStar) || op == kOp_s || op == kOp_S; }

// The even-odd variants keep their rule. The closing of b is not lost, since a PDF fill closes
// open subpaths by itself. An operator that only strokes comes back unchanged, so test with
// CPDF_IsFillOperator first.
int CPDF_FillOnlyOperator(int op) {
    switch (op) {
        case kOp_b:
        case kOp_B:
            return kOp_f;
        case kOp_bStar:
        case kOp_BStar:
            return kOp_fStar;
        default:
            return op;
    }
}

// Here closing matters: b and b* become s, which closes the path before stroking, while B and B*
// become S. The fill rule has no bearing on a stroke.
int CPDF_StrokeOnlyOperator(int op) {
    switch (op) {
        case kOp_b:
        case kOp_bStar:
            return kOp_s;
        case kOp_B:
        case kOp_BStar:
            return kOp_S;
        default:
            return op;
    }
}

// Modes 0 to 3 are fill, stroke, both and neither; 4 to 7 repeat them with clipping added.
bool CPDF_RenderModeFills(int mode) { return mode == 0 || mode == 2 || mode == 4 || mode == 6; }
bool CPDF_RenderModeStrokes(int mode) { return mode == 1 || mode == 2 || mode == 5 || mode == 6; }
bool CPDF_RenderModeClips(int mode) { return mode >= 4 && mode <= 7; }

// The clip part is kept: mode 6 (fill, stroke, clip) becomes 5, and mode 4 (fill, clip) becomes 7,
// which only clips.
int CPDF_RenderModeWithoutFill(int mode) {
    switch (mode) {
        case 0: return 3;
        case 2: return 1;
        case 4: return 7;
        case 6: return 5;
        default: return mode;
    }
}

int CPDF_RenderModeWithoutStroke(int mode) {
    switch (mode) {
        case 1: return 3;
        case 2: return 0;
        case 5: return 7;
        case 6: return 4;
        default: return mode;
    }
}

int CPDF_RenderModeWithoutClip(int mode) {
    if (mode >= 4 && mode <= 7) return mode - 4;
    return mode;
}

// A direction of zero keeps the coordinate: (5, 7) with dx 1 and dy 0 gives (32767, 7).
GRPH_Point CPDF_ClampExtend(double x, double y, double dx, double dy) {
    GRPH_Point p(x, y);
    if (dx > 0) p.x = 32767.0;
    else if (dx < 0) p.x = -32768.0;
    if (dy > 0) p.y = 32767.0;
    else if (dy < 0) p.y = -32768.0;
    return p;
}

// Only checks; the numbers are not handed out. A wrong type or length ends the check at once,
// whereas each bad entry gets its own line.
bool CPDF_ReadNumberArray(const GLOB_Object& obj, int expectedLength, std::string& message) {
    CPDF_ValidationStream vs(&message);
    int type = obj.GetType();
    if (type != GLOB_TypeArray) {
        vs << "Expected type Array, found " << GLOB_Object::TypeName(type);
        return false;
    }
    int length = obj.Length();
    if (expectedLength >= 0 && length != expectedLength) {
        vs << "Expected Array of length " << expectedLength << ", found " << length;
        return false;
    }
    for (int i = 0; i < length; ++i) {
        int t = obj.GetAt(i).GetType();
        if (t != GLOB_TypeInteger && t != GLOB_TypeReal)
            vs << "Expected array entry " << i << " to be a number, found " << GLOB_Object::TypeName(t);
    }
    return vs.IsEmpty();
}

// For [0, 256] to [-1, 1] the factor is 2/256, so 128 becomes 0. Values outside [a, b] are
// extrapolated, not clamped. a and b must differ, as their difference is the divisor.
void CPDF_MapRange(double* values, double a, double b, double c, double d, int count, int stride) {
    double factor = (d - c) / (b - a);
    for (int i = 0; i < count; ++i) {
        double& v = values[static_cast<long>(i) * stride];
        v = c + factor * (v - a);
    }
}
