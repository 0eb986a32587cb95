#pragma once
// A type 5 halftone: a Default halftone and one halftone per colorant, each
// under the colorant's name. The colorant list holds the keys whose values
// are dictionaries or streams (Default aside) in the order in which the
// dictionary lists them. Reading one gives every colorant halftone without a
// transfer function the transfer function /Identity, in the document itself.
#include <map>
#include <string>
#include <vector>

#include "CPDF/CPDF_Halftone.h"
#include "CPDF/CPDF_HalftoneCore.h"
#include "GLOB/GLOB_Doc.h"

class CPDF_Type5Halftone : public CPDF_HalftoneCore {
public:
    explicit CPDF_Type5Halftone(const GLOB_Object& obj);
    // A new indirect halftone dictionary in doc: the default, the name, then
    // the colorant halftones in ascending name order. None of the halftones
    // may be null, and there must be at least one colorant.
    CPDF_Type5Halftone(GLOB_Doc& doc, const CPDF_Halftone& defaultHalftone,
                       const std::map<std::string, CPDF_Halftone>& colorants, const std::string& halftoneName);
    CPDF_Type5Halftone(const CPDF_Type5Halftone&) = default;
    ~CPDF_Type5Halftone() override = default;

    std::ostream& Dump(std::ostream& os) const override;
    // Checks obj; the colorant list that must not be empty is this core's.
    bool Validate(const GLOB_Object& obj, std::string& message) const override;

    std::string GetHalftoneName() const;
    const std::vector<std::string>& GetColorantNames() const { return m_colorants; }
    void GetColorantNames(std::vector<std::string>& out) const { out = m_colorants; }
    CPDF_Halftone GetDefault() const;
    // The null halftone when there is no entry of that name.
    CPDF_Halftone GetColorantHalftone(const std::string& name) const;

    void SetHalftoneName(const std::string& name);
    void SetDefault(const CPDF_Halftone& halftone);
    void SetDefault(const GLOB_Object& halftone);
    void SetColorantHalftone(const std::string& name, const CPDF_Halftone& halftone);
    void SetColorantHalftone(const std::string& name, const GLOB_Object& halftone);
    void RemoveColorantHalftone(const std::string& name);
    void RemoveAllColorantHalftones();
    // Reads the colorant list again from the halftone's object.
    void Reparse();

    // The TransferFunction entry of a halftone; a null object when absent.
    static GLOB_Object TransferFunctionOf(const GLOB_Object& halftone);
    // Puts TransferFunction /Identity into a halftone that has none.
    static void EnsureTransferFunction(const GLOB_Object& halftone);

private:
    GLOB_Object Entries() const { return EntriesOf(m_object); }
    // The halftone ready to be stored in this one: in this document, with a
    // transfer function.
    GLOB_Object Prepared(const GLOB_Object& halftone) const;

    std::vector<std::string> m_colorants;
};
