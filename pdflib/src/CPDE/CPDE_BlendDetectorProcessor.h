#pragma once
// Finds blends (colour ramps drawn as many stepped shapes) among trap paths:
// runs of consecutive trap-path elements whose colours change in small,
// steady steps and whose shapes follow one another in regular steps. Every
// element of a blend but the last gets the blend code, the last its
// negation. Paths that only clip (n) are dropped. CEPS data blocks (between
// the mark points "VORN_StartCepsData" and "VORN_EndCepsData") pass through
// untouched (mode 1) or are captured into form XObjects (mode 2).
#include <deque>
#include <memory>
#include <vector>

#include "CPDE/CPDE_BlendStep.h"
#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_PathList.h"
#include "GLOB/GLOB_Doc.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Rect.h"

class CPDE_ElementWriter;
class CPDF_Color;

// A path element with a mark whose tag begins with "VORN_t".
bool CPDE_IsTrapPath(const CPDE_Element& element);

class CPDE_BlendDetectorProcessor : public CPDE_ElementProcessorBase {
public:
    enum Mode { kNoCeps = 0, kPassCeps = 1, kCaptureCeps = 2 };
    // A capture is closed and a new one begun past this many elements.
    static constexpr int kMaxCaptureElements = 10000;

    struct BlendColorTrack {
        double last[3] = {0, 0, 0};
        double lastStep[3] = {0, 0, 0};
        double lastLength2 = 0;
        double sum = 0;
        int accepted = 0;
        int consistent = 0;
    };
    struct StepColors {
        bool filled = false;
        bool stroked = false;
        double fill[3] = {0, 0, 0};
        double stroke[3] = {0, 0, 0};
    };

    explicit CPDE_BlendDetectorProcessor(int mode);
    // A clone made while a capture is open starts idle, without capture.
    CPDE_BlendDetectorProcessor(const CPDE_BlendDetectorProcessor& other);
    CPDE_BlendDetectorProcessor& operator=(const CPDE_BlendDetectorProcessor&) = delete;
    ~CPDE_BlendDetectorProcessor() override;

    void Path(CPDE_Element& element) override;
    void MarkPoint(CPDE_Element& element) override;
    void ProcessElement(CPDE_Element& element) override;
    void Finish() override;
    CPDE_ElementProcessorBase* Clone() const override { return new CPDE_BlendDetectorProcessor(*this); }

    // A paint colour as a point of a colour wheel (saturation and hue in the
    // plane, value times the ink left by black along the axis).
    static void ColorPoint(const CPDF_ColorSpace& space, const CPDF_Color& color, const GLOB_Object& ucr,
                           const GLOB_Object& bg, double point[3]);
    // Whether the colour point continues the track (which then moves on).
    static bool ColorTrackAccepts(const double point[3], BlendColorTrack& track);
    static bool MatricesMatch(const GRPH_Matrix& m, const GRPH_Matrix& n, double tolerance);

private:
    enum State { kIdle, kCollect, kCaptureCepsState, kPassCepsState };

    void Handle(CPDE_Element& element);
    void Idle(CPDE_Element& element);
    void Collect(CPDE_Element& element);
    void CaptureCeps(CPDE_Element& element);
    void PassCeps(CPDE_Element& element);
    bool StartBlend(const CPDE_Element& element);
    bool ContinueBlend(const CPDE_Element& element);
    StepColors StepColorsOf(const CPDE_Element& element) const;
    void InitColorTracks(const StepColors& colors);
    bool TrackColors(const StepColors& colors);
    void FlushQueue(std::size_t n);
    void LabelBlend(std::size_t n);
    void LabelBlendEnd();
    void StartCepsCapture(const GLOB_Doc& doc);
    void FinishCepsCapture();
    void PassOn(CPDE_Element& element);

    int m_mode;
    GRPH_Rect m_captureBox;
    bool m_captureBoxSet = false;
    int m_cepsDepth = 0;
    int m_captureCount = 0;
    std::unique_ptr<CPDE_ElementWriter> m_captureWriter;
    GLOB_Doc m_captureDoc;
    State m_state = kIdle;
    CPDE_BlendQueue m_queue;
    int m_blendCode = -1;
    CPDF_PathList m_blendClip;
    int m_strokeOPM = 0;
    bool m_strokeOP = false;
    CPDF_ColorSpace m_strokeSpace;
    GRPH_Matrix m_strokeMatrix;
    double m_strokeTolerance = GRPH_Tolerance;
    int m_fillOPM = 0;
    bool m_fillOP = false;
    CPDF_ColorSpace m_fillSpace;
    GRPH_Matrix m_fillMatrix;
    double m_fillTolerance = GRPH_Tolerance;
    bool m_strokeTrackActive = false;
    BlendColorTrack m_strokeTrack;
    bool m_fillTrackActive = false;
    BlendColorTrack m_fillTrack;
    std::vector<BlendStep> m_steps;
};
