#pragma once
// Typed view of a page's /SeparationInfo dictionary. A pre-separated document
// carries each ink of a printed page on a page of its own; every such page
// names the pages of its printed page (Pages), the colorant that it shows
// (DeviceColorant) and may give the colour space of that colorant
// (ColorSpace). The view has no state besides the dictionary.
#include <string>

#include "CPDF/CPDF_ColorSpace.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"

class CPDF_SeparationInfo {
public:
    // A new dictionary, indirect in `doc` (in the scratch document when doc
    // is null or has no back end), with an empty Pages array and
    // DeviceColorant /Black. It is not valid until Pages lists a page.
    explicit CPDF_SeparationInfo(const GLOB_Doc* doc);
    // A view over obj, which must pass Validate (1128014 otherwise).
    explicit CPDF_SeparationInfo(const GLOB_Object& obj);

    // Whether obj is a valid SeparationInfo dictionary; the first fault found
    // is written to message.
    static bool Validate(const GLOB_Object& obj, std::string& message);

    GLOB_Object GetObject() const { return m_object; }
    GLOB_Object GetPages() const;
    void SetPages(const GLOB_Object& pages);
    // The name's text, or the string's bytes when DeviceColorant is a string.
    std::string GetDeviceColorant() const;
    // Puts DeviceColorant as a name, or as a string when asString is set.
    void SetDeviceColorant(const std::string& colorant, bool asString = false);
    // The null colour space when there is no ColorSpace entry.
    CPDF_ColorSpace GetColorSpace() const;
    void SetColorSpace(const CPDF_ColorSpace& space);

private:
    GLOB_Object m_object;
};
