#pragma once
// The trapping classes of page elements: the class code of an element, the
// trap engine's kind of a class code, and the tests for the special form
// XObjects of the prepress workflow (raster image forms, CEPS data forms,
// bypass proxies with and without OPI, forms that embed other data).
#include <cstdint>

class CPDE_Element;

// Class codes: 0 filled path, 1 stroked path, 2 text string, 3 image, 4 image
// mask, 5 shading, 6 raster image form, 7 CEPS data form, 9 bypass proxy
// form, 10 OPI bypass proxy form, -1 none of these.
std::int32_t TPDF_ElementClassOf(const CPDE_Element& element);
// The engine kind of a class code: 0 and 1 give 0; 2 gives 1; 3, 4 and 8
// give 2; 5 gives 3; 6 gives 4; 7 gives 5; 9 gives 6; 10 gives 7; others -1.
std::int32_t TPDF_ElementKindOf(std::int32_t classCode);

// Form predicates, each false for an element that is not a form XObject.
bool TPDF_IsCepsDataFormElement(const CPDE_Element& element);
bool TPDF_IsRasterImageFormElement(const CPDE_Element& element);
// A bypass proxy that is not an OPI bypass proxy.
bool TPDF_IsPlainBypassProxyElement(const CPDE_Element& element);
bool TPDF_IsBypassProxyElement(const CPDE_Element& element);
bool TPDF_IsOPIBypassProxyElement(const CPDE_Element& element);
// A form that the element model keeps whole (one that the form predicate
// CPDE_DontFlattenEmbeddingForms, flag false and threshold 0, does not
// flatten).
bool TPDF_IsEmbeddingFormElement(const CPDE_Element& element);
