#pragma once
// The base of every element processor. Processors form a chain: each one
// looks at an element, may change, replace, split, hold back or drop it, and
// hands what remains to its successor, which it owns. Elements arrive by
// type through one operation each (Dispatch of CPDE_Element); every one of
// them goes to ProcessElement unless a processor overrides it.
class CPDE_Element;

class CPDE_ElementProcessorBase {
public:
    class ParameterBase {
    public:
        virtual ~ParameterBase() = default;
    };
    class ResultBase {
    public:
        virtual ~ResultBase() = default;
    };

    CPDE_ElementProcessorBase() = default;
    // A copy is never linked into the chain of its source.
    CPDE_ElementProcessorBase(const CPDE_ElementProcessorBase&) {}
    // Unlinks this processor (its successor chain is destroyed); the
    // successor is never copied.
    CPDE_ElementProcessorBase& operator=(const CPDE_ElementProcessorBase& other);

    virtual ~CPDE_ElementProcessorBase();
    virtual void FormXObject(CPDE_Element& element);
    virtual void ImageXObject(CPDE_Element& element);
    virtual void InlineImage(CPDE_Element& element);
    virtual void Path(CPDE_Element& element);
    virtual void PSXObject(CPDE_Element& element);
    virtual void MarkPoint(CPDE_Element& element);
    virtual void Raw(CPDE_Element& element);
    virtual void Shading(CPDE_Element& element);
    virtual void TextObject(CPDE_Element& element);
    virtual void ProcessElement(CPDE_Element& element);
    // Called by the chain's owner once the input is exhausted (perhaps more
    // than once): a processor that held elements back passes them on.
    virtual void Finish();
    // A new heap copy without successor.
    virtual CPDE_ElementProcessorBase* Clone() const = 0;
    virtual void SetParameter(ParameterBase* parameter);
    virtual void GetResult(ResultBase* result);

    // Dispatches the element to the successor; without one the element ends here.
    void PassToNext(CPDE_Element& element);
    // Destroys the successor chain.
    void DeleteNext();
    CPDE_ElementProcessorBase* GetNext() const { return m_next; }
    // Takes ownership of `next` as the successor (the old one is not destroyed).
    void SetNext(CPDE_ElementProcessorBase* next) { m_next = next; }

private:
    CPDE_ElementProcessorBase* m_next = nullptr;
};
