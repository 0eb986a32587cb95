/*
 * Parses the content stream of a form XObject and hands out its elements on request. The
 * constructor sets up the parser with its resources, starting state and visibility filter, and
 * Next advances it by one element.
 */
#include "MERG/iMERG_FormElements.h"

#include "CPDE/CPDE_DeleteInvisibleProcessor.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_FormXObjectElement.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_FontCache.h"
#include "CPDF/CPDF_Form.h"
#include "CPDF/CPDF_GraphicsState.h"

// The parser is given the address of the font cache, so the cache is declared first and is
// destroyed after it.
struct iMERG_FormElements::Impl {
    CPDF_FontCache fontCache;
    std::unique_ptr<CPDE_ElementParser> parser;
};

// The element must be a form XObject, as the result of AsFormXObject is used unchecked.
iMERG_FormElements::iMERG_FormElements(const CPDE_Element& form, const FONT_ResourceContext& context)
    : m_impl(std::make_unique<Impl>()) {
    CPDF_Form xobject = form.AsFormXObject()->XObject();
    GLOB_Object resources = xobject.HasResources() ? xobject.GetObject().Get("Resources") : form.Resources().GetObject();
    CPDF_GraphicsState state;
    state.SetCTM(xobject.GetMatrix());
    m_impl->parser = std::make_unique<CPDE_ElementParser>(xobject.GetStream(), resources, state,
                                                          CPDF_ContentParser::kAll, &context, &m_impl->fontCache);
    // Elements wholly outside the form's box paint nothing.
    m_impl->parser->AddProcessor(CPDE_DeleteInvisibleProcessor(xobject.GetBBox(), 15));
}

iMERG_FormElements::~iMERG_FormElements() = default;

// At the end of the content the caller's element is left as it was.
bool iMERG_FormElements::Next(CPDE_Element& element) {
    if (!m_impl->parser->ParseNext()) return false;
    element = m_impl->parser->Current();
    return true;
}
