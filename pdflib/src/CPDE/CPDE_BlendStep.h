#pragma once
// Where in a queue of trap-path candidates a blend lies: a run of path
// elements, taken at a fixed stride, each of whose shapes is the next step
// of the one before (moved on by a steady offset, or grown or shrunk about
// the same centre). A stride h > 1 means h interleaved sequences.
#include <deque>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "GRPH/GRPH_Path.h"

struct BlendStep {
    bool stroked = false;
    bool filled = false;
    double positionTolerance = 0;
    double outlineTolerance = 0;
    GRPH_Path path;
    bool closed = false;
    double centreX = 0;
    double centreY = 0;
    double length = 0;
    double lastOffsetX = 0;
    double lastOffsetY = 0;
    double lastDistance = 0;
    double sumLengthChanges = 0;
    double sumDistances = 0;
    int steps = 0;
};

using CPDE_BlendQueue = std::deque<CPDE_Element>;

void CPDE_InitBlendStep(const CPDE_Element& element, BlendStep& record);
void CPDE_InitBlendSteps(const CPDE_BlendQueue& queue, std::vector<BlendStep>& steps, std::size_t j, std::size_t h);
// True when the element is the record's next step; the record then moves on to it.
bool CPDE_StepContinues(const CPDE_Element& element, bool pairing, BlendStep& record);
bool CPDE_ContinueBlendSteps(const CPDE_BlendQueue& queue, std::vector<BlendStep>& steps, std::size_t k,
                             bool pairing);
// The best run: 1 when the search ended early on a long run, otherwise its
// stride, 0 when there is none (then start is the queue's length).
int CPDE_FindBlendRun(const CPDE_BlendQueue& queue, std::vector<BlendStep>& steps, bool pairing, std::size_t hMin,
                      std::size_t hMax, std::size_t minimumRun, std::size_t& start, std::size_t& length);
// Whether the candidates come as fills and strokes of one shape and colour.
bool CPDE_HasFillStrokePairs(const CPDE_BlendQueue& queue, int a);
// The smallest and largest x at which the flattened path meets the line at
// height y; false when it does not.
bool CPDE_HorizontalExtent(const GRPH_Path& flattened, double y, double& xMin, double& xMax);
