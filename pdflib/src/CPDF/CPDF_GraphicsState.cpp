#include "CPDF/CPDF_GraphicsState.h"

#include "CPDF/CPDF_NameConstants.h"
#include "GLOB/GLOB_ObjectFactory.h"

namespace NC = CPDF_NameConstants;

const GLOB_Object& CPDF_GraphicsState::IdentityFunction() {
    // Made once, on first use, and kept to the end of the process.
    static const GLOB_Object* identity = [] {
        GLOB_Doc doc = GLOB_ObjectFactory::GetScratchDoc();
        GLOB_Object f = doc.NewDict(5, true);
        f.PutInteger(NC::Function::FunctionType, 2);
        GLOB_Object domain = doc.NewArray(2);
        domain.PutAt(0, doc.NewInteger(0));
        domain.PutAt(1, doc.NewInteger(1));
        f.PutKey(NC::Function::Domain, domain);
        GLOB_Object c0 = doc.NewArray(1);
        c0.PutAt(0, doc.NewInteger(0));
        f.PutKey(NC::Function::C0, c0);
        GLOB_Object c1 = doc.NewArray(1);
        c1.PutAt(0, doc.NewInteger(1));
        f.PutKey(NC::Function::C1, c1);
        f.PutInteger(NC::Function::N, 1);
        return new GLOB_Object(f);
    }();
    return *identity;
}

namespace {
// A default slot that nothing sets: while it holds no object, the default is
// the identity function.
const GLOB_Object& DefaultSlot(const GLOB_Object& slot) {
    return slot.GetType() != GLOB_TypeNull ? slot : CPDF_GraphicsState::IdentityFunction();
}
const GLOB_Object kNullSlot;
}  // namespace

const GLOB_Object& CPDF_GraphicsState::DefaultBlackGeneration() { return DefaultSlot(kNullSlot); }
const GLOB_Object& CPDF_GraphicsState::DefaultUndercolorRemoval() { return DefaultSlot(kNullSlot); }
const GLOB_Object& CPDF_GraphicsState::DefaultTransfer() { return DefaultSlot(kNullSlot); }

void CPDF_GraphicsState::SetFillColorSpace(const CPDF_ColorSpace& cs) {
    iCPDF_GraphicsStateCore& core = Write();
    core.m_fillColorSpace = cs;
    core.m_fillPattern = CPDF_Pattern();
}

void CPDF_GraphicsState::SetStrokeColorSpace(const CPDF_ColorSpace& cs) {
    iCPDF_GraphicsStateCore& core = Write();
    core.m_strokeColorSpace = cs;
    core.m_strokePattern = CPDF_Pattern();
}

void CPDF_GraphicsState::SetFillColor(const CPDF_Color& color) { Write().m_fillColor = color; }
void CPDF_GraphicsState::SetFillPattern(const CPDF_Pattern& pattern) { Write().m_fillPattern = pattern; }
void CPDF_GraphicsState::SetStrokeColor(const CPDF_Color& color) { Write().m_strokeColor = color; }
void CPDF_GraphicsState::SetStrokePattern(const CPDF_Pattern& pattern) { Write().m_strokePattern = pattern; }
void CPDF_GraphicsState::SetStrokeOverprint(bool v) { Write().m_strokeOverprint = v; }
void CPDF_GraphicsState::SetFillOverprint(bool v) { Write().m_fillOverprint = v; }
void CPDF_GraphicsState::SetOverprintMode(int32_t v) { Write().m_overprintMode = v; }
void CPDF_GraphicsState::SetBlackGeneration(const GLOB_Object& v) { Write().m_blackGeneration = v; }
void CPDF_GraphicsState::SetUndercolorRemoval(const GLOB_Object& v) { Write().m_undercolorRemoval = v; }
void CPDF_GraphicsState::SetTransfer(const GLOB_Object& v) { Write().m_transfer = v; }

// ------------------------------------------------------------------- the core

iCPDF_GraphicsStateCore::iCPDF_GraphicsStateCore()
    : m_blackGeneration(CPDF_GraphicsState::DefaultBlackGeneration()),
      m_transfer(CPDF_GraphicsState::DefaultTransfer()),
      m_undercolorRemoval(CPDF_GraphicsState::DefaultUndercolorRemoval()),
      m_fillColorSpace(CPDF_ColorSpace::DeviceGray()),
      m_fillColor(m_fillColorSpace.DefaultColor()),
      m_strokeColorSpace(CPDF_ColorSpace::DeviceGray()),
      m_strokeColor(m_strokeColorSpace.DefaultColor()) {}
