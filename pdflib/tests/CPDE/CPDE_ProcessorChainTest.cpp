/*
 * Exercises a chain of processors through a recording one: an element is handed to the operation
 * that fits its type, and each recorder writes a line to a shared log before passing the element
 * on. What a later processor sees therefore depends on those before it. The expected logs fix both
 * the operation chosen and the order of calls. The other tests cover editing by index, copying,
 * and who destroys a processor, which is read from a counter in the same log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDE/CPDE_ProcessorChain.h"
#include "CPDF/CPDF_Mark.h"
#include "CPDF/CPDF_Path.h"
#include "CPDF/CPDF_TextString.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace CPDE_ProcessorChainTest_cases {

namespace {
// Records what reaches it through which operation, and passes on n times.
struct Log {
    std::vector<std::string> lines;
    // Raised by the destructor of every Recorder, temporaries passed to the chain included, so a
    // test that uses such temporaries compares two readings instead of one total.
    int destroyed = 0;
};

class Recorder : public CPDE_ElementProcessorBase {
public:
    Recorder(Log* log, std::string name, int passes = 1) : m_log(log), m_name(std::move(name)), m_passes(passes) {}
    Recorder(const Recorder& other) = default;
    ~Recorder() override { ++m_log->destroyed; }
    // Paths and mark points have operations of their own here; text strings and the empty element
    // arrive through ProcessElement and are logged as "Element".
    void Path(CPDE_Element& e) override { Record("Path", e); }
    void MarkPoint(CPDE_Element& e) override { Record("MarkPoint", e); }
    void ProcessElement(CPDE_Element& e) override { Record("Element", e); }
    void Finish() override { m_log->lines.push_back(m_name + ":Finish"); }
    // The copy writes to the same log under the same name, so it cannot be told from its source in
    // the log, only by its address.
    CPDE_ElementProcessorBase* Clone() const override { return new Recorder(*this); }
    const std::string& Name() const { return m_name; }

    struct Result : ResultBase {
        std::string name;
    };
    // A result of another type fails the cast and is left as it was.
    void GetResult(ResultBase* result) override {
        if (auto* r = dynamic_cast<Result*>(result)) r->name = m_name;
    }

private:
    // The line is written before the element is passed on, so the log shows a processor ahead of
    // its successors. With m_passes 0 the element stops here; with 2 the rest of the chain sees it
    // twice.
    void Record(const char* op, CPDE_Element& e) {
        m_log->lines.push_back(m_name + ":" + op + ":" + std::to_string(e.Type()));
        for (int i = 0; i < m_passes; ++i) PassToNext(e);
    }
    // Not owned. The log must outlive every Recorder, as the destructor writes to it; the tests
    // declare it first so that it goes last.
    Log* m_log;
    std::string m_name;
    int m_passes;
};

// The path and its state may be empty, since dispatch looks at the element type alone.
CPDE_Element PathElement() {
    return CPDE_Element::MakePath(39, -1, CPDF_Path(), CPDF_GraphicsState(), CPDF_MarksList(), CPDF_ResourcesDict());
}
}  // namespace

TEST(CPDE_ProcessorChain, DispatchByType) {
    Log log;
    CPDE_ProcessorChain chain;
    CPDE_Element path = PathElement();
    chain.Dispatch(path);  // an empty chain swallows everything
    chain.Append(Recorder(&log, "a"));
    chain.Append(Recorder(&log, "b"));
    CPDE_Element mark = CPDE_Element::MakeMarkPoint(CPDF_Mark(), CPDF_GraphicsState(), CPDF_MarksList(),
                                                    CPDF_ResourcesDict());
    CPDE_Element text = CPDE_Element::MakeTextString(CPDF_TextString(), CPDF_MarksList(), CPDF_ResourcesDict());
    CPDE_Element empty;
    chain.Dispatch(path);
    chain.Dispatch(mark);
    chain.Dispatch(text);
    chain.Dispatch(empty);
    // The numbers are Type() values: 5 for the path, 4 for the mark point, 10 for the text string
    // and 0 for the empty element. The first dispatch, made before "a" was appended, leaves no
    // line.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a:Path:5", "b:Path:5", "a:MarkPoint:4", "b:MarkPoint:4",
                                                   "a:Element:10", "b:Element:10", "a:Element:0", "b:Element:0"}));
}

TEST(CPDE_ProcessorChain, DroppingAndDuplicating) {
    Log log;
    CPDE_ProcessorChain chain;
    chain.Append(Recorder(&log, "twice", 2));
    chain.Append(Recorder(&log, "drop", 0));
    chain.Append(Recorder(&log, "never"));
    CPDE_Element path = PathElement();
    chain.Dispatch(path);
    // One dispatch gives one line for "twice", two for "drop", which is passed the path two times,
    // and none for "never", as "drop" passes nothing on.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"twice:Path:5", "drop:Path:5", "drop:Path:5"}));
    log.lines.clear();
    // Finish does not depend on PassToNext: "never" is finished although no element reached it.
    chain.FinishAll();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"twice:Finish", "drop:Finish", "never:Finish"}));
}

TEST(CPDE_ProcessorChain, EditingTheChain) {
    Log log;
    CPDE_ProcessorChain chain;
    EXPECT_EQ(chain.Append(Recorder(&log, "a")), 0);
    chain.Append(Recorder(&log, "b"));
    chain.Append(Recorder(&log, "c"));
    // Append returns the index of the new processor, so the fourth one gives 3.
    EXPECT_EQ(chain.Append(Recorder(&log, "d")), 3);
    EXPECT_EQ(chain.InsertAt(Recorder(&log, "x"), 4), 4);  // at the count: nothing
    EXPECT_EQ(chain.Count(), 4);
    // From a b c d, x at 0 gives x a b c d, y at 2 gives x a y b c d, and z in place of index 5
    // removes d. Index 9 is out of range, so w goes nowhere.
    chain.InsertAt(Recorder(&log, "x"), 0);
    chain.InsertAt(Recorder(&log, "y"), 2);
    chain.ReplaceAt(Recorder(&log, "z"), 5);
    chain.ReplaceAt(Recorder(&log, "w"), 9);
    std::vector<std::string> names;
    for (int i = 0; i < chain.Count(); ++i) names.push_back(static_cast<Recorder*>(chain.At(i))->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"x", "a", "y", "b", "c", "z"}));
    EXPECT_EQ(chain.At(6), nullptr);
    EXPECT_EQ(chain.At(-1), nullptr);

    Recorder::Result result;
    chain.GetResultAt(&result, 2);
    EXPECT_EQ(result.name, "y");
    // There is no processor 7, so the result keeps the name from the call before.
    chain.GetResultAt(&result, 7);
    EXPECT_EQ(result.name, "y");

    CPDE_ProcessorChain copy = chain;
    EXPECT_EQ(copy.Count(), 6);
    // Copying a chain clones its processors; two chains sharing one would both destroy it.
    EXPECT_NE(copy.At(0), chain.At(0));
    // Self-assignment must not clear the processors before they are copied.
    copy = copy;
    EXPECT_EQ(copy.Count(), 6);
    int before = log.destroyed;
    copy.Clear();
    // Clearing the copy destroys its own six clones.
    EXPECT_EQ(log.destroyed - before, 6);
    EXPECT_EQ(copy.Count(), 0);
}

TEST(CPDE_ProcessorChain, ProcessorsOwnTheirSuccessors) {
    Log log;
    auto* first = new Recorder(&log, "1");
    auto* second = new Recorder(&log, "2");
    auto* third = new Recorder(&log, "3");
    // SetNext takes ownership, so the successors must come from new and the test deletes none of
    // them itself.
    first->SetNext(second);
    second->SetNext(third);
    // Assigning a processor to itself keeps its successor.
    Recorder& alias = *second;
    *second = alias;
    EXPECT_EQ(second->GetNext(), third);
    // Assigning another processor unlinks it: its successor is destroyed.
    Recorder other(&log, "o");
    *second = other;
    EXPECT_EQ(second->GetNext(), nullptr);
    // The one destroyed is "3"; "o" is still alive on the stack and was only copied from.
    EXPECT_EQ(log.destroyed, 1);
    second->SetNext(new Recorder(&log, "4"));
    delete first;  // the whole chain behind it goes too
    // To the one counted before come "1", the processor in second, and "4".
    EXPECT_EQ(log.destroyed, 4);
    // A copy is never linked.
    Recorder a(&log, "a");
    a.SetNext(new Recorder(&log, "b"));
    Recorder copy(a);
    EXPECT_EQ(copy.GetNext(), nullptr);
}

}  // namespace CPDE_ProcessorChainTest_cases
