#pragma once
// How a page is to be trapped: the colorant details ("T" / "D"), any number
// of named trapping parameter sets ("TP") and the list of the sets that apply
// ("TR", in the order of addition). The set the system writes and traps with
// is "TRAPPARAMS"; readers fall back to "JTPPARAMS". A view over one
// dictionary; the accessors trust its structure, Validate checks it.
#include <ostream>
#include <string>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_TrappingParameters.h"

class CPDF_Page;

class TPDF_TrappingInfo {
public:
    // Each creating form makes a new indirect dictionary in doc, or in the
    // scratch document.
    explicit TPDF_TrappingInfo(GLOB_Doc* doc = nullptr);
    TPDF_TrappingInfo(const CPDF_Page& page, GLOB_Doc* doc);
    TPDF_TrappingInfo(const TPDF_ColorantDetails& details, GLOB_Doc* doc);
    TPDF_TrappingInfo(const std::string& setName, const TPDF_TrappingParameters& parameters,
                      const TPDF_ColorantDetails& details, GLOB_Doc* doc);
    explicit TPDF_TrappingInfo(const GLOB_Object& dict) : m_dict(dict) {}

    GLOB_Object GetObject() const { return m_dict; }

    TPDF_ColorantDetails GetColorantDetails() const;
    void SetColorantDetails(const TPDF_ColorantDetails& details);
    bool HasTrappingParameters(const std::string& setName) const;
    // A live view on the stored set.
    TPDF_TrappingParameters GetTrappingParameters(const std::string& setName) const;
    // Stores an independent copy of the set under the name and lists the
    // name in "TR" once.
    void AddTrappingParameters(const std::string& setName, const TPDF_TrappingParameters& parameters);
    void RemoveTrappingParameters(const std::string& setName);
    unsigned GetTrappingParametersCount() const;
    std::string GetTrappingParametersName(unsigned index) const;
    bool HasTrapParams() const;
    TPDF_TrappingParameters GetTrapParams() const;
    void SetTrapParams(const TPDF_TrappingParameters& parameters);

    bool IsEqual(const TPDF_TrappingInfo& other) const;
    static bool Validate(const GLOB_Object& object, std::string* message);
    std::ostream& Dump(std::ostream& os) const;

    // The module-wide version text stamped into "Version" (empty unless set).
    static void SetVersionText(const std::string& text);
    static std::string GetVersionText();

private:
    void Create(const TPDF_ColorantDetails& details, GLOB_Doc* doc);
    void StampVersion();

    GLOB_Object m_dict;
};

std::ostream& operator<<(std::ostream& os, const TPDF_TrappingInfo& info);
