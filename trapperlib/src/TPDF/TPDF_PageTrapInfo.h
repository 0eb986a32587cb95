#pragma once
// The view of a page through its tools dictionary "VORN_Tools": whether the
// page content holds traps, how the page is to be trapped, whether it holds
// complex bitmaps and which screens it uses. A trapped page shows the trap
// marker, a small stamp annotation in its top-left corner, which the view
// keeps in step with "HasTraps". Rewriting the trap state also drops the
// Heidelberg trapper's own trap information.
#include <ostream>

#include "CPDF/CPDF_Page.h"
#include "GLOB/GLOB_Object.h"
#include "TPDF/TPDF_Halftone.h"
#include "TPDF/TPDF_TrappingInfo.h"
#include "TPDF/TPDF_TrappingParameters.h"

class CPDF_Doc;

// The appearance content of the trap marker, drawn in DeviceCMYK inside the
// box [0 0 20.5 20].
extern const char* const TPDF_TrapIcon;

class TPDF_PageTrapInfo : public CPDF_Page {
public:
    using ChangedCallback = void (*)();

    explicit TPDF_PageTrapInfo(const CPDF_Page& page) : CPDF_Page(page) {}

    GLOB_Object GetToolsDict() const;
    GLOB_Object GetOrCreateToolsDict();
    // A dictionary replaces the tools dictionary (the marker follows its
    // "HasTraps"); anything else clears the trap information.
    void SetToolsDict(const GLOB_Object& tools);

    bool HasTrapInfo() const;
    // A live view on the page's trapping information, else new information
    // built from the page content in the scratch document.
    TPDF_TrappingInfo GetTrapInfo() const;
    void SetTrapInfo(const TPDF_TrappingInfo& info);
    void RemoveTrapInfo();

    bool HasTraps() const;
    void SetTraps(bool hasTraps);
    bool HasComplexBitmaps() const;
    void SetHasComplexBitmaps(bool value);
    void ClearTrapInfo();

    bool HasScreeningInfo() const;
    bool HasObjectScreens() const;
    GLOB_Object GetOrCreateScreeningInfo();
    void SetScreeningInfo(const TPDF_Halftone& pageScreen, bool objectScreens);
    void SetScreensHaveChanged();
    TPDF_Halftone GetPageScreens() const;

    std::ostream& Dump(std::ostream& os) const;
    static bool IsValidToolsDict(const GLOB_Object& tools);
    static void SetChangedCallback(ChangedCallback callback);
    void NotifyChanged() const;

private:
    bool MarkerAllowed() const;
    void RemoveMarker();
};

std::ostream& operator<<(std::ostream& os, const TPDF_PageTrapInfo& info);

// The page's trapping information copied into the scratch document, with a
// "TRAPPARAMS" set guaranteed (its own, else "JTPPARAMS", else the default
// set); pages without it convert their Heidelberg data. The page is never
// changed.
TPDF_TrappingInfo TPDF_GetTrapParams(const CPDF_Page& page, const TPDF_TrappingParameters& defaults);
bool TPDF_HasTrappedPages(const CPDF_Doc& doc);
// Sets the document information's "Trapped" from the first page of every
// printed page (a single page or a separation set): "True" when all are
// trapped, "False" when none is (and for a document without pages),
// "Unknown" otherwise. The pages are asked through the maker's keys, or
// through the Heidelberg data.
void TPDF_SetDocTrapped(const CPDF_Doc& doc, bool useMakerKeys);
void TPDF_SetDocTrappedFromTrapInfo(const CPDF_Doc& doc);
void TPDF_SetDocTrappedFromHdagTools(const CPDF_Doc& doc);
