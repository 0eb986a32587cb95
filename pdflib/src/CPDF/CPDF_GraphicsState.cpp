#include "CPDF/CPDF_GraphicsState.h"

#include "CPDF/CPDF_NameConstants.h"
#include "GLOB/GLOB_ObjectFactory.h"

namespace NC = CPDF_NameConstants;

namespace {

GLOB_Object MakeIdentityFunction() {
    GLOB_Doc doc = GLOB_ObjectFactory::GetScratchDoc();
    GLOB_Object f = GLOB_ObjectFactory::NewDict(5, true);
    f.PutInteger(NC::Function::FunctionType, 2);
    GLOB_Object domain = doc.NewArray(2, false);
    domain.PutAt(0, doc.NewInteger(0));
    domain.PutAt(1, doc.NewInteger(1));
    f.PutKey(NC::Function::Domain, domain);
    GLOB_Object c0 = doc.NewArray(1, false);
    c0.PutAt(0, doc.NewInteger(0));
    f.PutKey(NC::Function::C0, c0);
    GLOB_Object c1 = doc.NewArray(1, false);
    c1.PutAt(0, doc.NewInteger(1));
    f.PutKey(NC::Function::C1, c1);
    f.PutInteger(NC::Function::N, 1);
    return f;
}

// A default slot that nothing sets: while it holds no object, the default is
// the identity function.
GLOB_Object DefaultOf(const GLOB_Object& slot) {
    if (slot.IsNullHandle() || slot.GetType() == GLOB_TypeNull) return CPDF_GraphicsState::IdentityFunction();
    return slot;
}

}  // namespace

GLOB_Object CPDF_GraphicsState::IdentityFunction() {
    // Never destroyed, so that it outlives every static user of it.
    static GLOB_Object* identity = new GLOB_Object(MakeIdentityFunction());
    return *identity;
}

GLOB_Object CPDF_GraphicsState::DefaultBlackGeneration() {
    static const GLOB_Object slot;
    return DefaultOf(slot);
}

GLOB_Object CPDF_GraphicsState::DefaultUndercolorRemoval() {
    static const GLOB_Object slot;
    return DefaultOf(slot);
}

GLOB_Object CPDF_GraphicsState::DefaultTransfer() {
    static const GLOB_Object slot;
    return DefaultOf(slot);
}

void CPDF_GraphicsState::SetFillColorSpace(const CPDF_ColorSpace& space) {
    iCPDF_GraphicsStateCore& core = Write();
    core.fillColorSpace = space;
    core.fillPattern = CPDF_Pattern();
}

void CPDF_GraphicsState::SetStrokeColorSpace(const CPDF_ColorSpace& space) {
    iCPDF_GraphicsStateCore& core = Write();
    core.strokeColorSpace = space;
    core.strokePattern = CPDF_Pattern();
}
