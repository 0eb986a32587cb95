#pragma once
// A trapping parameter set: the typed view over one parameter dictionary
// (trap widths, colour and density limits, black handling, small text and
// image rules, join styles and the per-colorant zone details under "CZD").
// Every key is read with a fixed default, so an empty dictionary is a
// complete set; setters put direct objects at once. Enumerated keys are read
// and written by number (the enumerations of TPDF_TrapEnums.h). Copies share
// the dictionary.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"
#include "TPDF/TPDF_ColorantZoneDetail.h"

class TPDF_ColorantDetails;

class TPDF_TrappingParameters {
public:
    using ZoneDetailList = std::vector<std::pair<std::string, GLOB_Object>>;

    // A new indirect dictionary (doc, or the scratch document) holding the
    // defaults of every key but "VORN_TWY", "VORN_OPBB",
    // "VORN_TRAPANNOTALLOWED" and "CZD".
    explicit TPDF_TrappingParameters(GLOB_Doc* doc = nullptr);
    explicit TPDF_TrappingParameters(const GLOB_Object& dict) : m_dict(dict) {}

    GLOB_Object GetObject() const { return m_dict; }

    double GetSlidingTrapLimit() const;
    void SetSlidingTrapLimit(double v);
    double GetTrapColorScaling() const;
    void SetTrapColorScaling(double v);
    double GetTrapWidth() const;
    void SetTrapWidth(double v);
    // Defaults to the trap width.
    double GetTrapHeight() const;
    void SetTrapHeight(double v);
    double GetCommonDensityLimit() const;
    void SetCommonDensityLimit(double v);
    int GetTrapShaping() const;
    void SetTrapShaping(int v);
    int GetLineJoin() const;
    void SetLineJoin(int v);
    double GetLineSplitFactor() const;
    void SetLineSplitFactor(double v);
    double GetMiterLimit() const;
    void SetMiterLimit(double v);
    double GetOpacityColorLimit() const;
    void SetOpacityColorLimit(double v);
    double GetStepLimit() const;
    void SetStepLimit(double v);
    double GetStepLimitAbsolute() const;
    void SetStepLimitAbsolute(double v);
    double GetBlackColorLimit() const;
    void SetBlackColorLimit(double v);
    double GetBlackDensityLimit() const;
    void SetBlackDensityLimit(double v);
    double GetBlackWidthScaling() const;
    void SetBlackWidthScaling(double v);
    double GetBlackFontSizeOverprint() const;
    void SetBlackFontSizeOverprint(double v);
    bool GetBlackFillOverprint() const;
    void SetBlackFillOverprint(bool v);
    bool GetBlackBitmapOverprint() const;
    void SetBlackBitmapOverprint(bool v);
    double GetBlackStrokeWidthOverprint() const;
    void SetBlackStrokeWidthOverprint(double v);
    double GetSmallFontSizeLimit() const;
    void SetSmallFontSizeLimit(double v);
    double GetSmallFontTrapScaling() const;
    void SetSmallFontTrapScaling(double v);
    bool GetImageInternalTrapping() const;
    void SetImageInternalTrapping(bool v);
    // Read as a number and truncated toward zero.
    int GetImageResolution() const;
    void SetImageResolution(int v);
    bool GetImageToObjectTrapping() const;
    void SetImageToObjectTrapping(bool v);
    int GetImageTrapPlacement() const;
    void SetImageTrapPlacement(int v);
    bool GetImageToImageTrapping() const;
    void SetImageToImageTrapping(bool v);
    int GetBitmapTrapping() const;
    void SetBitmapTrapping(int v);
    double GetBitmapTimeout() const;
    void SetBitmapTimeout(double v);
    bool GetClippedChoke() const;
    void SetClippedChoke(bool v);
    bool GetMiterCorners() const;
    void SetMiterCorners(bool v);
    bool GetKeepAway() const;
    void SetKeepAway(bool v);
    int GetKeepAwayDirection() const;
    void SetKeepAwayDirection(int v);
    bool GetBoundaryRetrap() const;
    void SetBoundaryRetrap(bool v);
    bool GetObjectRetrap() const;
    void SetObjectRetrap(bool v);
    int GetTextGrouping() const;
    void SetTextGrouping(int v);
    bool GetTrapTilingPattern() const;
    void SetTrapTilingPattern(bool v);
    bool GetTrapAnnotAllowed() const;
    void SetTrapAnnotAllowed(bool v);

    // The stored zone detail of the colorant (a live view with this set's
    // "SL" and "TCS" as defaults), or a new one in the scratch document
    // holding this set's "SL" and "TCS".
    TPDF_ColorantZoneDetail GetColorantZoneDetail(const std::string& colorant) const;
    // Stores the zone detail under the colorant (copied into this document
    // when it belongs to another), making "CZD" when needed.
    void SetColorantZoneDetail(const std::string& colorant, const TPDF_ColorantZoneDetail& detail);
    // The "CZD" entries in the object layer's key order.
    void GetColorantZoneDetails(ZoneDetailList& list) const;
    // Whether the colorant is trapped as black: Opaque always, Transparent
    // and OpaqueIgnore never, Normal by its explicit "VORN_BINK" or else by
    // its neutral density against "BDL".
    bool IsTreatedAsBlack(const std::string& colorant, const TPDF_ColorantDetails& details) const;
    // Records the choice for a Normal colorant only where it differs from
    // the automatic rule; for other types only removes an explicit choice.
    void SetTreatedAsBlack(const std::string& colorant, const TPDF_ColorantDetails& details, bool black);
    // When every zone detail has the same step limit (trap colour scaling),
    // makes it the set's and answers true.
    bool UnifyStepLimit();
    bool UnifyTrapColorScaling();

    static bool Validate(const GLOB_Object& object, std::string& message);
    bool IsEqual(const TPDF_TrappingParameters& other) const;
    std::ostream& Dump(std::ostream& os) const;

private:
    double GetRealKey(const std::string& key, double def) const;
    bool GetBooleanKey(const std::string& key, bool def) const;
    int GetEnumKey(const std::string& key, int def, std::string (*toName)(int),
                   int (*fromName)(const std::string&)) const;
    bool HasStoredZoneDetail(const std::string& colorant) const;
    bool UnifyZoneValue(bool stepLimit);

    GLOB_Object m_dict;
};

std::ostream& operator<<(std::ostream& os, const TPDF_TrappingParameters& parameters);
