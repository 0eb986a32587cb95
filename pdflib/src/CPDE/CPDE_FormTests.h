#pragma once
// Tests on forms and elements that steer the flattening of forms: forms
// that embed other data (OPI proxies of low resolution, for instance) and
// elements painted in the colorant "All".
#include "GRPH/GRPH_Matrix.h"

class CPDE_Element;
class CPDF_ColorSpace;
class CPDF_Form;

// The form has /OPI and either every OPI form counts or its content is of
// low resolution under the CTM.
bool CPDE_IsLowResolutionOPIForm(const CPDF_Form& form, const GRPH_Matrix& ctm, bool allOPIForms, double threshold);
// The form's content is empty, or shows nothing but images of at most the
// threshold resolution (samples per unit of page space).
bool CPDE_HasLowResolutionContent(const CPDF_Form& form, const GRPH_Matrix& ctm, double threshold);
bool CPDE_PaintsSeparationAll(const CPDE_Element& element);
bool CPDE_IsSeparationAll(const CPDF_ColorSpace& space);
