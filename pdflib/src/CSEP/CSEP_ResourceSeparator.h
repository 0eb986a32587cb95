#pragma once
// Makes, for every resource a separated content recorded, one object per ink
// and stores it in that ink's resource dictionary under the name the ink's
// content uses. Colour-dependent steps go to the colour separator; forms,
// coloured tiling patterns and Type 3 fonts go back to the page separator.
// An image, Indexed space or shading that cannot be separated is replaced by
// blank objects and reported as a warning of the job, so the rest of the
// page is kept.
#include <string>
#include <vector>

#include "CPDF/CPDF_ResourcesDict.h"
#include "CSEP/CSEP_ColorSeparator.h"
#include "CSEP/CSEP_ResourceColorMapper.h"
#include "CSEP/CSEP_SepJob.h"

class CSEP_ResourceSeparator : public CSEP_ResourceColorMapper {
public:
    CSEP_ResourceSeparator() = default;
    ~CSEP_ResourceSeparator() override = default;

    void Begin(const CSEP_SepJob& job, std::vector<CPDF_ResourcesDict>& output, const CPDF_ResourcesDict& source);

    void SeparateColorSpace(const std::string& name, const GLOB_Object& object, const CPDF_GraphicsState& gs) override;
    void SeparateExtGState(const std::string& name, const GLOB_Object& object, const CPDF_GraphicsState& gs) override;
    void SeparateFont(const std::string& name, const GLOB_Object& object, const CPDF_GraphicsState& gs) override;
    void SeparateFormXObject(const std::string& name, const GLOB_Object& object,
                             const CPDF_GraphicsState& gs) override;
    void SeparateImage(const std::string& name, const GLOB_Object& object, const CPDF_GraphicsState& gs) override;
    void SeparateInlineImage(const std::string& name, const GLOB_Object& object,
                             const CPDF_GraphicsState& gs) override;
    void SeparatePattern(const std::string& name, const GLOB_Object& object, const CPDF_GraphicsState& gs) override;
    void SeparateShading(const std::string& name, const GLOB_Object& object, const CPDF_GraphicsState& gs) override;

    void StripExtGState(const GLOB_Object& extGState, std::vector<GLOB_Object>& out);
    void SeparateTransfer(const std::string& ink, GLOB_Object& extGState);
    void SeparateShadingDict(const GLOB_Object& shading, const CPDF_GraphicsState& gs, std::vector<GLOB_Object>& out);

    CPDF_ResourcesDict& InkResources(unsigned i) { return m_output->at(i); }
    CPDF_Doc JobDocument() const { return m_job.Document(); }
    static bool SameObject(const GLOB_Object& a, const GLOB_Object& b);

private:
    void StoreAll(const char* category, const std::string& name, const std::vector<GLOB_Object>& perInk);
    void StoreSame(const char* category, const std::string& name, const GLOB_Object& object);
    void SeparateTilingPattern(const std::string& name, const GLOB_Object& pattern);
    void SeparateShadingPattern(const std::string& name, const GLOB_Object& pattern);
    void SeparateType3Font(const GLOB_Object& font, std::vector<GLOB_Object>& out);
    void SeparateImageObject(const GLOB_Object& image, const CPDF_GraphicsState& gs, std::vector<GLOB_Object>& out);
    // One Indexed space per ink, through the converter of its base space.
    void SeparateIndexed(const CPDF_ColorSpace& indexed, const CPDF_GraphicsState& gs,
                         std::vector<GLOB_Object>& perInk);
    // Runs a separation of an image, Indexed space or shading; when the
    // object cannot be separated, warns and gives blank objects instead.
    template <class Separate, class Blank>
    void Guarded(const std::string& what, const std::string& name, Separate separate, Blank blank);

    CSEP_SepJob m_job;
    std::vector<CPDF_ResourcesDict>* m_output = nullptr;
    CPDF_ResourcesDict m_source;
    CSEP_ColorSeparator m_separator;
};
