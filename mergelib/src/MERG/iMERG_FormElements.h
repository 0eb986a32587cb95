#pragma once
// The elements of a form XObject element's own content, one by one, as the
// comparator reads them: the form's resources (else the resources the form
// was drawn with), a default graphics state whose CTM is the form's matrix,
// and elements outside the form's bounding box left out.
#include <memory>

#include "CPDE/CPDE_Element.h"
#include "FONT/FONT_ResourceContext.h"

class iMERG_FormElements {
public:
    // The context is shared between the forms of one comparison.
    iMERG_FormElements(const CPDE_Element& form, const FONT_ResourceContext& context);
    iMERG_FormElements(const iMERG_FormElements&) = delete;
    iMERG_FormElements& operator=(const iMERG_FormElements&) = delete;
    ~iMERG_FormElements();

    // The next element; false when the content is exhausted.
    bool Next(CPDE_Element& element);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
