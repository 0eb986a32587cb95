#pragma once
// The view of a page through the Heidelberg trapper's private dictionary
// "HDAG_Tools": the page content and resources saved before trapping, the
// trapper's colorant description and its trap parameter sets. It tells
// whether the page carries such traps, takes them off by restoring the saved
// content, removes the trapper's keys, and converts its colorants and
// parameters into the system's colorant details and trapping information.
#include <ostream>
#include <string>
#include <vector>

#include "CPDF/CPDF_Page.h"
#include "GLOB/GLOB_Object.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_TrappingInfo.h"
#include "TPDF/TPDF_TrappingParameters.h"

class TPDF_HdagTools : public CPDF_Page {
public:
    explicit TPDF_HdagTools(const CPDF_Page& page) : CPDF_Page(page) {}

    // "HDAG_Tools" when it is a dictionary, else a null object.
    GLOB_Object GetHdagTools() const;
    // The Heidelberg dictionary holds saved content.
    bool HasTraps() const;
    // Puts the saved content and resources back (true when it did), then
    // removes the trapper's keys. Saved content without saved resources
    // throws TPDF_Exception 1200017 and changes nothing.
    bool RestoreContents();
    // Removes "SaveContents", "SaveResource" and "TrapMagicNumber". When the
    // page had saved content the document's "Trapped" becomes False; a page
    // without saved content leaves "Trapped" as it is.
    void RemoveTraps();
    void RemoveTrapInfo();
    // The page's colorants in the trapper's description, else those of the
    // page content with the existing details' colorants in their place.
    void Analyze(const TPDF_ColorantDetails& existing, TPDF_ColorantDetails& out,
                 std::vector<std::string>& blackColorants) const;
    // The trapping information converted from the trapper's data.
    TPDF_TrappingInfo& GetTrappingInfo(TPDF_TrappingInfo& out, const TPDF_TrappingParameters* defaults) const;
    std::ostream& Dump(std::ostream& os) const;

    static bool ReadColorants(const GLOB_Object& description, const CPDF_Page& page, TPDF_ColorantDetails& out,
                              std::vector<std::string>& blackColorants, const TPDF_ColorantDetails* existing);
    static bool ReadTrapParams(const GLOB_Object& trapInfo, const TPDF_ColorantDetails& details,
                               TPDF_TrappingParameters& out);
    static int ColorantTypeFromName(const std::string& name);
};

std::ostream& operator<<(std::ostream& os, const TPDF_HdagTools& tools);
