#pragma once
// The inks a page prints with and the order in which they are laid down:
// the view over a trapping details dictionary, whose "CD" maps colorant
// names to device colorants and whose optional "TO" lists names in trapping
// order. The trapping order is the names of "TO" in their order, then every
// other "CD" name in ascending byte order. Copies share the dictionary.
#include <ostream>
#include <string>
#include <vector>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"
#include "TPDF/TPDF_DeviceColorant.h"

class CPDF_Page;

class TPDF_ColorantDetails {
public:
    // Empty details: an indirect dictionary with an empty indirect "CD", in
    // doc or in the scratch document.
    explicit TPDF_ColorantDetails(GLOB_Doc* doc = nullptr);
    // The four process colorants and every spot colorant of the page's
    // colour spaces (nested resources included). A Separation or DeviceN
    // space whose alternate space is not a device, CIE-based or ICCBased space
    // throws TPDF_Exception 1200004. An ink whose tint transform cannot give
    // its colour at full tint (too few values) is left out; one that is no
    // function throws as it is read. With imageSpaces, the colour spaces that
    // image XObjects carry in their own dictionaries count too.
    TPDF_ColorantDetails(const CPDF_Page& page, GLOB_Doc* doc = nullptr, bool imageSpaces = false);
    // The given colorants, with "TO" written from the given names.
    TPDF_ColorantDetails(const std::vector<TPDF_DeviceColorant>& colorants, const std::vector<std::string>& order,
                         GLOB_Doc* doc = nullptr);
    explicit TPDF_ColorantDetails(const GLOB_Object& dict) : m_dict(dict) {}

    GLOB_Object GetObject() const { return m_dict; }

    // The "CD" names in ascending byte order.
    std::vector<std::string> GetColorantNames() const;
    bool HasColorant(const std::string& name) const;
    // A name that "CD" lacks throws TPDF_Exception 1200016.
    TPDF_DeviceColorant GetColorant(const std::string& name) const;
    // Stores the colorant under its name (copied into this document when it
    // belongs to another), replacing one of that name.
    void AddColorant(const TPDF_DeviceColorant& colorant);
    bool HasTrappingOrder() const;
    // The names in trapping order.
    std::vector<std::string> ReadColorants() const;
    // "TO" becomes the given names (written unchanged), then every "CD" name
    // they miss in ascending byte order.
    void WriteColorants(const std::vector<std::string>& names);

    static bool Validate(const GLOB_Object& object, std::string& message);
    std::ostream& Dump(std::ostream& os) const;

private:
    GLOB_Object ColorantDict() const;

    GLOB_Object m_dict;
};

std::ostream& operator<<(std::ostream& os, const TPDF_ColorantDetails& details);
