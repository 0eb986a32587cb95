/*
 * Drives the content parser over one stream and calls one virtual handler, or two in a row for the
 * device colour operators, for the operators it recognises. The parser keeps the graphics state
 * and the operands, so Walk reads spaces and colours from the state and takes only resource names
 * from the operand stack. A derived class does its work in the handlers, which run while the
 * operator's operands are still available through the parser.
 */
#include "CSEP/CSEP_ContentColorMapper.h"

#include "CPDF/CPDF_ContentOperator.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Operand.h"
#include "GLOB/GLOB_OperandStack.h"

std::string CSEP_ContentColorMapper::LastName() const {
    // The stack is kept in a local because top refers into it. The count is tested before Top, so
    // an operator without operands gives an empty name.
    GLOB_OperandStack operands = m_parser.Operands();
    if (operands.GetCount() == 0) return std::string();
    const GLOB_Operand& top = operands.Top();
    return top.GetKind() == GLOB_Operand::KindName ? top.GetText() : std::string();
}

bool CSEP_ContentColorMapper::Walk(const GLOB_StreamData& content, const CPDF_ResourcesDict& resources,
                                   const CPDF_GraphicsState& initialState) {
    m_accum.Reset();
    m_resources = resources;
    m_parser.Prepare(content, resources.GetObject(), initialState);
    // Handlers see the initial state once before the first operator, so a derived class can set up
    // its colours even for empty content.
    BeginContent(initialState);
    while (m_parser.NextOperator()) {
        int op = m_parser.CurrentOperator();
        switch (op) {
            case CPDF_Op_b:
            case CPDF_Op_B:
            case CPDF_Op_bStar:
            case CPDF_Op_BStar:
            case CPDF_Op_f:
            case CPDF_Op_F:
            case CPDF_Op_fStar:
            case CPDF_Op_n:
            case CPDF_Op_s:
            case CPDF_Op_S:
                PaintPath(op);
                break;
            // An inline image is reported once, at ID, so its other two operators need no call.
            case CPDF_Op_BI:
            case CPDF_Op_EI:
                break;
            case CPDF_Op_ID:
                InlineImage(m_parser.InlineImage());
                break;
            case CPDF_Op_cs:
                // The space is taken from the graphics state and not from the operand, which
                // relies on the parser having applied cs before NextOperator returns.
                SetColorSpace(m_parser.GraphicsState().GetFillColorSpace(), 0);
                break;
            case CPDF_Op_CS:
                SetColorSpace(m_parser.GraphicsState().GetStrokeColorSpace(), 1);
                break;
            case CPDF_Op_g:
            case CPDF_Op_rg:
            case CPDF_Op_k:
            case CPDF_Op_G:
            case CPDF_Op_RG:
            case CPDF_Op_K: {
                // The device space the operator names, then its colour.
                int kind = op == CPDF_Op_G || op == CPDF_Op_RG || op == CPDF_Op_K ? 1 : 0;
                CPDF_ColorSpace space = op == CPDF_Op_g || op == CPDF_Op_G     ? CPDF_ColorSpace::DeviceGray()
                                        : op == CPDF_Op_rg || op == CPDF_Op_RG ? CPDF_ColorSpace::DeviceRGB()
                                                                               : CPDF_ColorSpace::DeviceCMYK();
                // The space is announced before the colour, because a handler may interpret the
                // colour by the space it was last given.
                SetColorSpace(space, kind);
                CPDF_GraphicsState gs = m_parser.GraphicsState();
                SetColor(kind == 0 ? gs.GetFillColor() : gs.GetStrokeColor(), kind);
                break;
            }
            case CPDF_Op_sc:
                SetColor(m_parser.GraphicsState().GetFillColor(), 0);
                break;
            case CPDF_Op_SC:
                SetColor(m_parser.GraphicsState().GetStrokeColor(), 1);
                break;
            case CPDF_Op_scn:
            case CPDF_Op_SCN: {
                int kind = op == CPDF_Op_scn ? 0 : 1;
                CPDF_GraphicsState gs = m_parser.GraphicsState();
                const CPDF_ColorSpace& space = kind == 0 ? gs.GetFillColorSpace() : gs.GetStrokeColorSpace();
                // Outside a Pattern space scn carries plain components and is treated like sc. In
                // a Pattern space its last operand names a pattern.
                if (space.GetType() != CPDF_CST_Pattern) {
                    SetColor(kind == 0 ? gs.GetFillColor() : gs.GetStrokeColor(), kind);
                    break;
                }
                std::string name = LastName();
                GLOB_Object pattern = m_resources.GetPattern(name);
                int t = pattern.GetType();
                // A tiling pattern is a stream and a shading pattern a dictionary; with anything
                // else the operator is skipped and the walk goes on.
                if (t == GLOB_TypeDict || t == GLOB_TypeStream)
                    SetPattern(name, pattern, kind);
                else
                    GLIB_TRACE(GLIB_TRACE_WARNING, "Skipping invalid pattern " << name);
                break;
            }
            case CPDF_Op_sh: {
                std::string name = LastName();
                PaintShading(name, m_resources.GetShading(name));
                break;
            }
            case CPDF_Op_Do: {
                std::string name = LastName();
                GLOB_Object xobject = m_resources.GetXObject(name);
                // The type is tested first, so the subtype is asked only of a stream. A name that
                // cannot be resolved costs a warning and not the whole content.
                if (xobject.GetType() != GLOB_TypeStream) {
                    GLIB_TRACE(GLIB_TRACE_WARNING, "Skipping missing XObject " << name);
                } else if (xobject.IsSubtype("Image")) {
                    DoImage(name, xobject);
                } else if (xobject.IsSubtype("Form")) {
                    DoForm(name, xobject);
                } else {
                    GLIB_TRACE(GLIB_TRACE_WARNING, "Unknown XObject skipped: " << name);
                }
                break;
            }
            case CPDF_Op_Tj:
            case CPDF_Op_TJ:
            case CPDF_Op_Quote:
            case CPDF_Op_DoubleQuote:
                ShowText(op);
                break;
            default:
                OtherOperator(op);
                break;
        }
    }
    // The loop ends when the parser has no further operator. An exception from the parser or a
    // handler passes straight through to the caller.
    return true;
}
