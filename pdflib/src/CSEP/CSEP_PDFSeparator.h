#pragma once
// Separates a page into one new page per ink of its job: DeviceGray content
// (gray = 1 - tint), a resource dictionary per ink, and the separation
// information that names the ink and its CMYK recipe. Forms, coloured tiling
// patterns and Type 3 fonts come back here from the resource separator.
#include <cstddef>
#include <string>
#include <vector>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_Page.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CSEP/CSEP_ResourceCache.h"
#include "CSEP/CSEP_SepJob.h"

class CSEP_PDFSeparator {
public:
    // Forms registered for progress at most.
    static constexpr int kMaxMonitoredForms = 50;

    CSEP_PDFSeparator() = default;
    void SetJob(const CSEP_SepJob& job) { m_job = job; }
    CPDF_Doc Document() const { return m_job.Document(); }

    void Separate(const CPDF_Page& page, int index, std::vector<CPDF_Page>& output);
    void SeparatePage(const CPDF_Page& page, int index, std::vector<CPDF_Page>& output);
    void SeparateContent(const GLOB_StreamData& content, const CPDF_ResourcesDict& resources,
                         const CPDF_GraphicsState& state, std::vector<GLOB_Object>& streams,
                         std::vector<CPDF_ResourcesDict>& inkResources);
    void SeparateResources(CSEP_ResourceCache& cache, const CPDF_ResourcesDict& resources,
                           std::vector<CPDF_ResourcesDict>& inkResources);
    void SeparateForm(const GLOB_Object& form, const CPDF_ResourcesDict& resources, const CPDF_GraphicsState& state,
                      std::vector<GLOB_Object>& output);
    void SeparatePattern(const GLOB_Object& pattern, std::vector<GLOB_Object>& output);
    void SeparateType3Font(const GLOB_Object& font, const CPDF_ResourcesDict& resources,
                           std::vector<GLOB_Object>& output);
    GLOB_Object MakeSeparationInfo(const std::string& ink, const CPDF_ResourcesDict& resources,
                                   const GLOB_Object& pages);
    bool InkCMYK(const std::string& ink, const CPDF_ResourcesDict& resources, CPDF_Color& color);

    // True while the form, pattern or Type 3 font is being separated on
    // this thread (a use of it now is a use inside itself).
    static bool IsBeingSeparated(const GLOB_Object& object);
    // The content streams (of pages, forms, patterns and glyphs) separated
    // on this thread since the start; tests read it to bound the work.
    static std::size_t CountContentsSeparated();

    // The calculator program of a recipe: t -> (t c, t m, t y, t k).
    static std::string RecipeProgram(const CPDF_Color& cmyk);
    // The spot colorants a page's resources (and the resources nested in
    // them) name, in the order found: the extra inks of a job for the page.
    static std::vector<std::string> PageSpotColorants(const CPDF_Page& page);

private:
    // Forms, patterns and glyphs nest; deeper nesting is refused.
    static constexpr int kMaxNesting = 32;
    void CheckNesting() const;

    CSEP_SepJob m_job;
};
