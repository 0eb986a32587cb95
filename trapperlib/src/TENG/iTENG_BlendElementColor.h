#pragma once
// The colours of a blend's elements: kept per element as the blend input
// collects them, brought into one common colour space chosen from the page
// inks the elements paint, and handed to the blend rendering.
#include <string>
#include <vector>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"

struct TENG_InkSetup;

class iTENG_BlendElementColor {
public:
    iTENG_BlendElementColor(int inkCount, const float* inkValues, const CPDF_Color& color,
                            const CPDF_ColorSpace& space, bool opmOne, bool overprint);

    std::vector<float> inks;  // tint per page ink
    CPDF_Color color;
    CPDF_ColorSpace space;
    unsigned char opmOne;
    unsigned char overprint;
};

class iTENG_BlendColorList {
public:
    void Clear();
    void Append(const iTENG_BlendElementColor& e);
    int Count() const { return static_cast<int>(elements.size()); }

    std::vector<iTENG_BlendElementColor> elements;
    bool firstOpmOne = false;
    // Per page ink: 1 not painted (yet), 0 painted, 255 excluded.
    std::vector<unsigned char> status;
};

// The blend's common colour space (Null when none can be made); converts
// every element colour into it. Throws 1227002 "Unsupported blend color
// space ..." for a space without colorants.
CPDF_ColorSpace blend_color_space(iTENG_BlendColorList& list, const TENG_InkSetup& inks);
// One colour per element in paint order.
std::vector<CPDF_Color> blend_element_colors(const iTENG_BlendColorList& list);
// The colorant names of a space with each one's colour in DeviceCMYK.
void colorants_of_space(const CPDF_ColorSpace& space, std::vector<std::string>& names,
                        std::vector<CPDF_Color>& colours);
bool colorant_index(const std::string& name, const CPDF_ColorSpace& space, int& index);
