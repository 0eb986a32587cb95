/*
 * Drives a content parser that tracks the graphics state, path and resources, and adds what
 * elements need besides: the open marks, a pending clip operator and the current text object. That
 * text element is non-empty only between BT and ET, so it also tells whether a string, mark point
 * or raw operator belongs inside a text object or goes straight to the sink. The writer goes the
 * other way and carries its state stack and open marks from one element to the next, so elements
 * must be written in order and Close called last.
 */
#pragma once
// A small driver of the content parser for tests and benchmarks: turns the
// operators of one content stream into elements (paths, text objects with
// their strings, images, forms, shadings, mark points and raw operators) and
// writes elements back into a content stream with the state differences and
// the marked-content transitions. Forms stay forms (nothing is flattened).
#include <functional>
#include <string>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_RawOperator.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Mark.h"
#include "CPDF/CPDF_MarksList.h"
#include "CPDF/CPDF_Shading.h"
#include "CPDF/CPDF_WrittenStateStack.h"
#include "GLOB/GLOB_ObjectType.h"
#include "GLOB/GLOB_ObjectWriter.h"
#include "GLOB/GLOB_StreamData.h"

// The field elements counts what reached the sink. Strings, and mark points or raw operators
// inside a text object, have their own counts but are not in it.
struct CPDE_TestElementCounts {
    int operators = 0;
    int elements = 0;
    int paths = 0;
    int textObjects = 0;
    int textStrings = 0;
    int images = 0;
    int inlineImages = 0;
    int forms = 0;
    int shadings = 0;
    int markPoints = 0;
    int raw = 0;
    int markedContent = 0;
};

// Reads the elements of one content stream; each goes to `sink`.
inline CPDE_TestElementCounts CPDE_ReadTestElements(const GLOB_StreamData& stream, const GLOB_Object& resources,
                                                    const std::function<void(CPDE_Element&)>& sink,
                                                    int flags = CPDF_ContentParser::kAll) {
    CPDE_TestElementCounts counts;
    CPDF_ContentParser parser(flags);
    parser.PreparePage(stream, resources);
    CPDF_MarksList marks;
    CPDE_Element text;
    // How many marks were open at BT. Those belong to the text object as a whole, later ones to
    // the strings inside it.
    unsigned textMarks = 0;
    // The W or W* waiting for its path to be painted, or -1 for none.
    int clip = -1;
    auto emit = [&](CPDE_Element e) {
        ++counts.elements;
        sink(e);
    };
    // BDC and DP bring a tag and properties, BMC and MP a tag alone. With /Span << /Lang (en) >>
    // the last operand is a dictionary and the tag stands before it; a name in that place is
    // looked up in the Properties of the resources.
    auto markOf = [&](const GLOB_OperandStack& ops) {
        int n = ops.GetCount();
        const GLOB_Operand& tag = ops[n >= 2 ? n - 2 : n - 1];
        if (n >= 2 && ops[n - 1].GetKind() == GLOB_Operand::KindDict)
            return CPDF_Mark(ops[n - 2].GetText(), ops[n - 1].GetObject(), true);
        if (n >= 2 && ops[n - 1].GetKind() == GLOB_Operand::KindName)
            return CPDF_Mark(ops[n - 2].GetText(), parser.Resources().GetProperties(ops[n - 1].GetText()), false);
        return CPDF_Mark(tag.GetText(), GLOB_Object(), true);
    };
    while (parser.NextOperator()) {
        ++counts.operators;
        int op = parser.CurrentOperator();
        GLOB_OperandStack ops = parser.Operands();
        CPDF_ResourcesDict res = parser.Resources();
        switch (op) {
            case CPDF_Op_W:
            case CPDF_Op_WStar:
                // W paints nothing and takes effect with the painting operator that follows, so it
                // is kept until then.
                clip = op;
                break;
            case CPDF_Op_b: case CPDF_Op_B: case CPDF_Op_bStar: case CPDF_Op_BStar:
            case CPDF_Op_f: case CPDF_Op_fStar: case CPDF_Op_n: case CPDF_Op_s: case CPDF_Op_S: {
                CPDF_Path path = parser.Path();
                // A painting operator without a path makes no element, but still uses up the
                // pending clip.
                if (!path.IsEmpty()) {
                    ++counts.paths;
                    emit(CPDE_Element::MakePath(op, clip, path, parser.GraphicsState(), marks, res));
                }
                clip = -1;
                break;
            }
            case CPDF_Op_BT:
                text = CPDE_Element::MakeTextObject({}, parser.GraphicsState(), marks, res);
                textMarks = marks.Count();
                break;
            case CPDF_Op_Tj: case CPDF_Op_TJ: case CPDF_Op_Quote: case CPDF_Op_DoubleQuote: {
                ++counts.textStrings;
                CPDF_MarksList inner;
                // With two marks open at BT and three now, only the one at index 2 goes to the
                // string.
                for (unsigned i = textMarks; i < marks.Count(); ++i) inner.Append(marks.At(i));
                // A string outside BT and ET is counted, but there is no text object to hold it.
                if (!text.IsEmpty())
                    text.AsTextObject()->Append(CPDE_Element::MakeTextString(parser.TextString(), inner, res));
                break;
            }
            case CPDF_Op_ET:
                // A text object with nothing in it is not emitted. Marks begun inside it and still
                // open at ET are dropped afterwards, so they do not spread to later elements.
                if (!text.IsEmpty() && text.AsTextObject()->Count() > 0) {
                    ++counts.textObjects;
                    emit(text);
                }
                while (marks.Count() > textMarks) marks.RemoveLast();
                text = CPDE_Element();
                break;
            case CPDF_Op_BMC:
            case CPDF_Op_BDC:
                ++counts.markedContent;
                marks.Append(markOf(ops));
                break;
            case CPDF_Op_EMC:
                // Inside a text object EMC cannot end a mark opened before BT; outside, an EMC
                // with no open mark is ignored.
                if (marks.Count() > (text.IsEmpty() ? 0u : textMarks)) marks.RemoveLast();
                break;
            case CPDF_Op_MP:
            case CPDF_Op_DP: {
                ++counts.markPoints;
                CPDE_Element mp = CPDE_Element::MakeMarkPoint(markOf(ops), parser.GraphicsState(), marks, res);
                // Kept among the strings, so that its place in the text is not lost.
                if (!text.IsEmpty())
                    text.AsTextObject()->Append(mp);
                else
                    emit(mp);
                break;
            }
            case CPDF_Op_sh: {
                ++counts.shadings;
                std::string name = ops.Top().GetText();
                emit(CPDE_Element::MakeShading(name, CPDF_Shading(res.GetShading(name)), parser.GraphicsState(),
                                               marks, res));
                break;
            }
            case CPDF_Op_ID:
                ++counts.inlineImages;
                emit(CPDE_Element::MakeInlineImage(parser.InlineImage(), parser.GraphicsState(), marks, res));
                break;
            case CPDF_Op_Do: {
                std::string name = ops.Top().GetText();
                GLOB_Object xobject = res.GetXObject(name);
                if (xobject.IsSubtype("Image")) {
                    ++counts.images;
                    emit(CPDE_Element::MakeImageXObject(name, xobject, parser.GraphicsState(), marks, res));
                } else if (xobject.IsSubtype("Form")) {
                    ++counts.forms;
                    emit(CPDE_Element::MakeFormXObject(name, xobject, parser.GraphicsState(), marks, res));
                } else {
                    // An XObject that is neither image nor form stays a raw Do with its operands,
                    // so it can still be written back.
                    ++counts.raw;
                    emit(CPDE_Element::MakeRaw(CPDE_RawOperator(op, ops), parser.GraphicsState(), marks, res));
                }
                break;
            }
            case CPDF_Op_BX: case CPDF_Op_EX: case CPDF_Op_d0: case CPDF_Op_d1: {
                ++counts.raw;
                CPDE_Element raw = CPDE_Element::MakeRaw(CPDE_RawOperator(op, ops), parser.GraphicsState(), marks, res);
                if (!text.IsEmpty())
                    text.AsTextObject()->Append(raw);
                else
                    emit(raw);
                break;
            }
            // Other operators, such as those for state and path construction, show up in elements
            // through the parser's own state.
            default:
                break;
        }
    }
    return counts;
}

// Writes elements into a content stream, from a default graphics state on,
// and closes what it opened.
class CPDE_TestElementWriter {
public:
    CPDE_TestElementWriter(const GLOB_StreamData& out, const CPDF_ResourcesDict& resources)
        : m_out(out), m_writer(out), m_resources(resources) {
        // The state written first is compared with this default one, so the stack must not start
        // empty.
        m_stack.Push(CPDF_GraphicsState());
    }
    void Write(const CPDE_Element& e) { e.Write(m_writer, m_resources, m_stack, m_open); }
    void Close() {
        // Moving to an empty marks list ends the marks still open, and moving to the default state
        // undoes what the elements set. Both write through m_writer, so Finish has to come after
        // them.
        CPDF_MarksList().WriteTransition(m_writer, m_resources, m_open);
        CPDF_GraphicsState().WriteDifferences(m_writer, m_resources, m_stack, CPDF_GraphicsState::kWriteAll);
        m_writer.Finish();
    }
    const CPDF_ResourcesDict& Resources() const { return m_resources; }
    std::size_t Depth() const { return m_stack.Depth(); }

private:
    GLOB_StreamData m_out;
    GLOB_ObjectWriter m_writer;
    CPDF_ResourcesDict m_resources;
    CPDF_WrittenStateStack m_stack;
    // The marks open in the output so far; the next element writes only the change from these to
    // its own.
    CPDF_MarksList m_open;
};
