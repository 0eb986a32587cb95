/*
 * Turns page elements back into a content stream through a chain of processors. Construction
 * creates the stream writer, pushes a starting state and appends the built-in processors; Write
 * then sends each element through the relinking of optional-content marks, the handling of
 * selected forms and patterns, and last the element's own Write. The last processor reaches the
 * open marks, state stack, resources and procedure-set flags through pointers to the writer's
 * members. Close flushes the chain, ends the open marks, returns to the default state and finishes
 * the stream, so elements have to be written before it.
 */
#include "CPDE/CPDE_ElementWriter.h"

#include <map>
#include <utility>

#include "CPDE/CPDE_ContentStreamProcessor.h"
#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_FormXObjectElement.h"
#include "CPDE/CPDE_ImageElementBase.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_Form.h"
#include "CPDF/CPDF_Mark.h"
#include "CPDF/CPDF_OptContentCopy.h"
#include "CPDF/CPDF_TilingPattern.h"

namespace {

// Optional-content groups named by "OC" marks of elements from another
// document are copied into the target document, once per source object.
class iCPDE_PreserveOCLinks : public CPDE_ElementProcessorBase {
public:
    // Clones share one Record through the shared_ptr, so the link in the main chain and the one
    // inside the form processor copy a group once between them. The key pairs the source document
    // with the object number, because the same number in two documents means two different
    // objects.
    struct Record {
        GLOB_Doc target;
        std::map<std::pair<const void*, int32_t>, GLOB_Object> copies;
    };
    explicit iCPDE_PreserveOCLinks(const GLOB_Doc& target) : m_record(std::make_shared<Record>()) {
        m_record->target = target;
    }
    void ProcessElement(CPDE_Element& element) override {
        // The parts of a text object carry marks of their own, so they are relinked as well as the
        // object itself.
        if (CPDE_TextObjectElement* t = element.AsTextObject()) {
            for (const CPDE_Element& sub : t->SubElements()) {
                CPDE_Element handle = sub;
                Relink(handle);
            }
        }
        Relink(element);
        PassToNext(element);
    }
    CPDE_ElementProcessorBase* Clone() const override { return new iCPDE_PreserveOCLinks(*this); }

private:
    // Whether the mark names a group of another document. A mark without
    // properties (no operand, or a name the resources lack) names no group:
    // it stays as it is.
    bool Foreign(const CPDF_Mark& mark) const {
        // Only an indirect dictionary counts, since its object number is half of the key in
        // Relink. Documents are compared by implementation pointer, so two handles on one document
        // match.
        if (mark.Tag() != "OC") return false;
        const GLOB_Object& props = mark.GetProperties();
        return !props.IsNullHandle() && props.IsIndirect() && props.GetDoc().GetImpl() != m_record->target.GetImpl();
    }
    void Relink(CPDE_Element& element) {
        if (element.IsEmpty()) return;
        const CPDF_MarksList& marks = element.Marks();
        // Most elements carry only marks of the target: they are left
        // alone without building a list.
        bool foreign = false;
        for (unsigned i = 0; i < marks.Count() && !foreign; ++i) foreign = Foreign(marks.At(i));
        if (!foreign) return;
        // The new list takes over the marks of the target too, in their old order, because
        // SetMarks receives the list as a whole.
        CPDF_MarksList changed;
        bool any = false;
        for (unsigned i = 0; i < marks.Count(); ++i) {
            CPDF_Mark mark = marks.At(i);
            GLOB_Object props = mark.GetProperties();
            if (Foreign(mark)) {
                auto key = std::make_pair(static_cast<const void*>(props.GetDoc().GetImpl()),
                                          props.GetObjectID().GetNumber());
                // If two elements name object 12 of the same source document, the first makes the
                // copy and the second finds it here, so both end up with the same target object.
                auto it = m_record->copies.find(key);
                if (it == m_record->copies.end())
                    it = m_record->copies
                             .emplace(key, CPDF_CopyOCReference(props.GetDoc(), props, m_record->target))
                             .first;
                mark.SetProperties(it->second);
                any = true;
            }
            changed.Append(mark);
        }
        if (any) element.SetMarks(changed);
    }
    std::shared_ptr<Record> m_record;
};

// The last processor of a writer: each element writes itself.
class iCPDE_WriteElement : public CPDE_ElementProcessorBase {
public:
    // The pointers are kept without ownership and copied by Clone, so what they point at must
    // outlive each clone.
    iCPDE_WriteElement(CPDF_MarksList* marks, CPDF_WrittenStateStack* stack, CPDF_ResourcesDict* resources,
                       CPDF_ContentWriter* writer, uint32_t* procSets)
        : m_marks(marks), m_stack(stack), m_resources(resources), m_writer(writer), m_procSets(procSets) {}
    // Ends the chain: PassToNext is not called, so a processor placed behind this one would
    // receive no elements.
    void ProcessElement(CPDE_Element& element) override {
        if (element.IsEmpty()) return;
        *m_procSets |= ProcSetsOf(element);
        element.Write(*m_writer, *m_resources, *m_stack, *m_marks);
    }
    CPDE_ElementProcessorBase* Clone() const override { return new iCPDE_WriteElement(*this); }

private:
    // Gives the procedure sets that one element needs; the caller ORs them into the flags of the
    // whole stream. Kinds without a case of their own add nothing to the kPDF flag set from the
    // start.
    static uint32_t ProcSetsOf(const CPDE_Element& element) {
        switch (element.Type()) {
            case CPDE_TextObjectType:
                return CPDE_ElementWriter::kText;
            case CPDE_FormXObjectType: {
                CPDF_Form form = element.AsFormXObject()->XObject();
                return form.HasResources() ? static_cast<uint32_t>(form.GetResources().GetProcSetFlags()) : 0u;
            }
            case CPDE_ImageXObjectType:
            case CPDE_InlineImageType: {
                CPDF_ImageParams params = element.AsImage()->GetParams();
                // Settled before the colour space is read, because a PDF image mask has none.
                if (params.IsImageMask()) return CPDE_ElementWriter::kImageB;
                // The mask's flag is combined with that of the image data: an indexed image with a
                // stencil mask gives 4 | 16 = 20.
                uint32_t flags = params.HasStencilMask() ? CPDE_ElementWriter::kImageB : 0u;
                switch (params.GetColorSpace().GetType()) {
                    case CPDF_CST_DeviceGray:
                        return flags | CPDE_ElementWriter::kImageB;
                    case CPDF_CST_Indexed:
                        return flags | CPDE_ElementWriter::kImageI;
                    default:
                        return flags | CPDE_ElementWriter::kImageC;
                }
            }
            default:
                return 0;
        }
    }
    CPDF_MarksList* m_marks;
    CPDF_WrittenStateStack* m_stack;
    CPDF_ResourcesDict* m_resources;
    CPDF_ContentWriter* m_writer;
    uint32_t* m_procSets;
};

// Picks the forms whose resources use optional content; BuildChain gives it to the form processor
// as the form predicate. Other elements and forms without resources do not match.
class iCPDE_FormDefinesOCProperty : public CPDE_PredicateBase<CPDE_Element> {
public:
    bool Test(const CPDE_Element& element) const override {
        const CPDE_FormXObjectElement* f = element.AsFormXObject();
        if (!f) return false;
        CPDF_Form form = f->XObject();
        return form.HasResources() && CPDF_UsesOptionalContent(form.GetResources());
    }
    CPDE_PredicateBase<CPDE_Element>* Clone() const override { return new iCPDE_FormDefinesOCProperty; }
};

// The counterpart for patterns. Pattern type 1 is a tiling pattern in PDF; the type is tested
// before GetTilingPattern, since a shading pattern has no content or resources of that kind.
class iCPDE_PatternDefinesOCProperty : public CPDE_PredicateBase<CPDF_Pattern> {
public:
    bool Test(const CPDF_Pattern& pattern) const override {
        if (pattern.IsNull() || pattern.GetPatternType() != 1) return false;
        return CPDF_UsesOptionalContent(pattern.GetTilingPattern().GetResources());
    }
    CPDE_PredicateBase<CPDF_Pattern>* Clone() const override { return new iCPDE_PatternDefinesOCProperty; }
};

// A page's own copy of the resource dictionary it uses (perhaps inherited
// from the page tree or shared with other pages): the categories are new
// dictionaries, their entries the same objects.
GLOB_Object PrivateResources(const CPDF_Page& page) {
    GLOB_Object page_object = page.GetObject();
    GLOB_Doc doc = page_object.GetDoc();
    GLOB_Object source = page.GetResourcesOrEmpty().GetObject();
    GLOB_Object copy = doc.NewDict(8, true);
    // Without a usable source dictionary the page starts from the new, empty one.
    if (source.GetType() != GLOB_TypeDict) return copy;
    GLOB_KeyValueList entries;
    source.GetKeyValues(entries, true);
    for (const auto& e : entries) {
        int t = e.second.GetType();
        // Categories are duplicated because a name added to one, such as a new font, would
        // otherwise appear in each page that shares the dictionary. Values of other types are
        // entered as they are.
        copy.PutKey(e.first, t == GLOB_TypeDict || t == GLOB_TypeArray ? GLOB_Object::Duplicate(e.second, false)
                                                                       : e.second);
    }
    return copy;
}

}  // namespace

// m_page stays null here, which makes Close skip the step that sets page resources. Only the low
// 11 flag bits reach m_resources: 4095 & 0x7FF gives 2047.
CPDE_ElementWriter::CPDE_ElementWriter(const GLOB_StreamData& stream, const GLOB_Object& resources,
                                       int32_t resourceFlags)
    : m_resources(resources, static_cast<uint32_t>(resourceFlags & 0x7FF)),
      m_writer(std::make_unique<CPDF_ContentWriter>(stream)) {
    Init();
}

// The flag bit 2048 chooses between an empty dictionary and a private copy of the page's
// resources. The default 2047 lacks it and takes the copy; 4095 has it and also passes on all 11
// index bits.
CPDE_ElementWriter::CPDE_ElementWriter(const CPDF_Page& page, int32_t placement, const GLOB_Object& streamDict,
                                       const GLOB_Object& filter, const GLOB_Object& filterParms,
                                       int32_t resourceFlags)
    : m_page(page),
      m_resources(resourceFlags & kNewResources ? page.GetObject().GetDoc().NewDict(8, true) : PrivateResources(page),
                  static_cast<uint32_t>(resourceFlags & 0x7FF)),
      m_writer(std::make_unique<CPDF_ContentWriter>(page, placement, filter, filterParms, streamDict)) {
    Init();
}

// Works like the constructor above, but also hands the file specification to the content writer.
CPDE_ElementWriter::CPDE_ElementWriter(const CPDF_Page& page, const GFIL_FileSpec& file, int32_t placement,
                                       const GLOB_Object& streamDict, const GLOB_Object& filter,
                                       const GLOB_Object& filterParms, int32_t resourceFlags)
    : m_page(page),
      m_resources(resourceFlags & kNewResources ? page.GetObject().GetDoc().NewDict(8, true) : PrivateResources(page),
                  static_cast<uint32_t>(resourceFlags & 0x7FF)),
      m_writer(std::make_unique<CPDF_ContentWriter>(page, file, placement, filter, filterParms, streamDict)) {
    Init();
}

CPDE_ElementWriter::~CPDE_ElementWriter() {
    // The chain's processors point at the members; they go first.
    m_chain.Clear();
}

// Needs m_resources and m_writer in place, so the constructors call it from their bodies, after
// the members are initialised.
void CPDE_ElementWriter::Init() {
    // The first written state differs from the default in every parameter
    // the differences writer sets, so that the stream sets them explicitly
    // whatever content precedes it.
    CPDF_GraphicsState first;
    first.SetStrokeAdjustment(!first.GetStrokeAdjustment());
    first.SetLineWidth(first.GetLineWidth() + 1.0);
    const CPDF_Color& stroke = first.GetStrokeColor();
    // Takes the end of the gray scale farther from the present stroke component: 0 gives 1.0, and
    // 0.8 gives 0.0. A colour without components gives 0.0. Fill and stroke both receive the
    // result.
    double gray = stroke.NumComponents() > 0 && stroke.GetComponent(0) <= 0.5 ? 1.0 : 0.0;
    CPDF_Color color(&gray, 1);
    first.SetFillColorSpace(CPDF_ColorSpace::DeviceGray());
    first.SetStrokeColorSpace(CPDF_ColorSpace::DeviceGray());
    first.SetFillColor(color);
    first.SetStrokeColor(color);
    // Has to precede WriteDifferences below, which is given this stack as the state already
    // written.
    m_stack.Push(first);
    BuildChain();
    CPDF_GraphicsState().WriteDifferences(*m_writer, m_resources, m_stack, CPDF_GraphicsState::kWriteAll);
}

// Sets the order of work: marks are relinked before an element is written, and the form processor
// gets its own clone of the links processor for the content it handles.
void CPDE_ElementWriter::BuildChain() {
    m_chain.Clear();
    GLOB_Doc target = m_resources.GetObject().GetDoc();
    iCPDE_PreserveOCLinks links(target);
    m_chain.Append(links);
    CPDE_ContentStreamProcessor forms(target, GLOB_Object(), GLOB_Object(), FONT_ResourceContext());
    forms.AddProcessor(links);
    forms.SetPatternPredicate(iCPDE_PatternDefinesOCProperty());
    forms.SetFormPredicate(iCPDE_FormDefinesOCProperty());
    m_chain.Append(forms);
    // The pointers lead to members of this CPDE_ElementWriter, so the chain depends on the object
    // staying where it is; copying it is deleted.
    m_chain.Append(iCPDE_WriteElement(&m_openMarks, &m_stack, &m_resources, m_writer.get(), &m_procSets));
    // Taken before callers add processors, so it counts the built-in ones alone;
    // CPDE_InsertWriterProcessor relies on that.
    m_builtIn = m_chain.Count();
}

void CPDE_ElementWriter::Write(CPDE_Element& element) { m_chain.Dispatch(element); }

void CPDE_ElementWriter::Write(const CPDE_Element& element) {
    // The chain takes a non-const element, so a second handle is dispatched.
    CPDE_Element handle = element;
    m_chain.Dispatch(handle);
}

void CPDE_ElementWriter::Close() {
    if (m_closed) return;
    m_closed = true;
    // Comes first because processors may still hold elements back, and writing those needs the
    // open marks, the state stack and an unfinished stream.
    m_chain.FinishAll();
    // The empty list is the goal of the transition, so marked content still open is ended here.
    CPDF_MarksList().WriteTransition(*m_writer, m_resources, m_openMarks);
    CPDF_GraphicsState().WriteDifferences(*m_writer, m_resources, m_stack, CPDF_GraphicsState::kWriteAll);
    // Done after FinishAll, since elements released there can still add flags.
    m_resources.AddProcSets(static_cast<int>(m_procSets));
    m_writer->Finish();
    // Null for a stream writer. For a page, the dictionary used while writing is handed over only
    // at this point.
    if (!m_page.IsNull()) {
        // A page without resources of its own or inherited gets the ones
        // written.
        if (!m_page.HasResources() || m_page.GetResources().GetObject() != m_resources.GetObject())
            m_page.SetResources(m_resources.GetObject());
    }
}

GLOB_StreamData CPDE_ElementWriter::GetStreamData() const { return m_writer->GetStream(); }

int CPDE_InsertWriterProcessor(CPDE_ElementWriter& writer, const CPDE_ElementProcessorBase& processor) {
    CPDE_ProcessorChain& chain = writer.Chain();
    // With three built-in processors and two inserted earlier, the count is 5 and the index 2: the
    // new one runs after the earlier insertions and just before the built-in ones.
    return chain.InsertAt(processor, chain.Count() - writer.BuiltInCount());
}
