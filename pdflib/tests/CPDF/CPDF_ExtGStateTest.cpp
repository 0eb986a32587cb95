/*
 * Tests how an extended graphics state dictionary is read into a CPDF_GraphicsState and how
 * MakeExtGState writes one back. Most cases go through Apply, which parses dictionary text and
 * applies it to a copy of a state, and then compare the resulting state and the exact warnings
 * traced on the way. The trace lines sit in static storage that Apply empties at its start, so
 * Warnings has to be asked before the next Apply. Three outcomes are kept apart: a number out of
 * range is clamped, a wrong type or name leaves the state alone, and a bad transfer entry resets
 * to the default.
 */
#include <gtest/gtest.h>

#include "../GLOB/GLOB_TestUtil.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "GLOB/GLOB_Memory_Impl.h"

namespace {
class CPDF_ExtGStateTest : public ::testing::Test {
protected:
    GLOB_Doc m_doc = GLOB_Memory_Impl::NewDoc();
    // Not named again in the tests: the captured lines are read through the static Lines().
    GLOB_TraceCapture m_trace;
    // The state comes in by value, so the caller's object stays as it was and can seed several
    // calls. Without a second argument the entry meets a fresh state.
    CPDF_GraphicsState Apply(const std::string& dict, CPDF_GraphicsState gs = CPDF_GraphicsState()) {
        GLOB_TraceCapture::Lines().clear();
        gs.ApplyExtGState(m_doc.ParseObject(dict));
        return gs;
    }
    // Keeps the text of warning lines only, in traced order. An empty result therefore means no
    // warnings, not that nothing was traced.
    std::vector<std::string> Warnings() const {
        std::vector<std::string> w;
        for (const auto& l : GLOB_TraceCapture::Lines())
            if (l.first == GLIB_TRACE_WARNING) w.push_back(l.second);
        return w;
    }
};
}  // namespace

TEST_F(CPDF_ExtGStateTest, OverprintPair) {
    // OP alone sets the fill flag too, although op is absent.
    EXPECT_TRUE(Apply("<< /OP true >>").GetFillOverprint());
    CPDF_GraphicsState on;
    on.SetStrokeOverprint(true);
    // A wrong OP still hands the unchanged OP on to op.
    CPDF_GraphicsState gs = Apply("<< /OP 1 >>", on);
    EXPECT_TRUE(gs.GetStrokeOverprint());
    EXPECT_TRUE(gs.GetFillOverprint());
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Non boolean value found for 'OP' extended graphics state entry"});
    // Starts from a fresh state, not from the gs above, so the false stroke flag shows that op
    // does not reach back to OP.
    gs = Apply("<< /op true >>");
    EXPECT_TRUE(gs.GetFillOverprint());
    EXPECT_FALSE(gs.GetStrokeOverprint());
    // An op of its own overrides the value that OP would pass on.
    gs = Apply("<< /OP true /op false >>");
    EXPECT_TRUE(gs.GetStrokeOverprint());
    EXPECT_FALSE(gs.GetFillOverprint());
}

TEST_F(CPDF_ExtGStateTest, ClampedNumbers) {
    struct Case {
        const char* dict;
        // A pointer to the getter lets one loop check entries that land in different fields.
        double (CPDF_GraphicsState::*get)() const;
        double value;
        // Null when the value is legal and must be taken without a warning.
        const char* warning;
    } cases[] = {
        {"<< /FL 150 >>", &CPDF_GraphicsState::GetFlatness, 100,
         "Illegal value '150' for 'FL' extended graphics state entry, set to closest supported value '100'"},
        {"<< /FL -1 >>", &CPDF_GraphicsState::GetFlatness, 0,
         "Illegal value '-1' for 'FL' extended graphics state entry, set to closest supported value '0'"},
        {"<< /LW -2 >>", &CPDF_GraphicsState::GetLineWidth, 0,
         "Illegal value '-2' for 'LW' extended graphics state entry, set to minimum value '0'"},
        {"<< /ML 0.5 >>", &CPDF_GraphicsState::GetMiterLimit, 1,
         "Illegal value '0.5' for 'ML' extended graphics state entry, set to minimum value '1'"},
        {"<< /SM 2 >>", &CPDF_GraphicsState::GetSmoothness, 1,
         "Illegal value '2' for 'SM' extended graphics state entry, set to closest supported value '1'"},
        {"<< /CA -0.5 >>", &CPDF_GraphicsState::GetStrokeAlpha, 0,
         "Illegal value '-0.5' for 'CA' extended graphics state entry, set to closest supported value '0'"},
        {"<< /ca 0.25 >>", &CPDF_GraphicsState::GetFillAlpha, 0.25, nullptr},
        {"<< /LW 0 >>", &CPDF_GraphicsState::GetLineWidth, 0, nullptr},
        {"<< /LW (x) >>", &CPDF_GraphicsState::GetLineWidth, 1,
         "Non numeric value found for 'LW' extended graphics state entry"},
    };
    for (const Case& c : cases) {
        CPDF_GraphicsState gs = Apply(c.dict);
        // Exact comparison is fine here: 0, 0.25, 1 and 100 have exact double forms. The case (x)
        // expects 1 because a refused width leaves the fresh state's value in place.
        EXPECT_EQ((gs.*c.get)(), c.value) << c.dict;
        if (c.warning)
            EXPECT_EQ(Warnings(), std::vector<std::string>{c.warning}) << c.dict;
        else
            EXPECT_TRUE(Warnings().empty()) << c.dict;
    }
}

// Nothing is clamped here: each entry is dropped whole with one warning. BG2 and HT2 are reported
// as 'BG' and 'HT', so the message does not tell which of the two keys was in the dictionary. LJ
// 1.0 is refused for its type, though its value is whole.
TEST_F(CPDF_ExtGStateTest, RefusedValuesChangeNothing) {
    struct Case {
        const char* dict;
        const char* warning;
    } cases[] = {
        {"<< /LC 3 >>", "Illegal value '3' found for 'LC' extended graphics state entry"},
        {"<< /LJ 1.0 >>", "Non integer value found for 'LJ' extended graphics state entry"},
        {"<< /OPM 2 >>", "Illegal value '2' found for 'OPM' extended graphics state entry"},
        {"<< /Type /Pattern >>", "Unexpected value 'Pattern' found for 'Type' extended graphics state entry"},
        {"<< /Type 1 >>", "Non name value found for 'Type' extended graphics state entry"},
        {"<< /BG2 /Foo >>", "Invalid name value 'Foo' found for 'BG' extended graphics state entry"},
        {"<< /UCR 5 >>", "Non dictionary/stream found for 'UCR' extended graphics state entry"},
        {"<< /HT2 /Foo >>", "Invalid name value 'Foo' found for 'HT' extended graphics state entry"},
        {"<< /HT [1] >>", "Non dictionary or stream found for 'HT' extended graphics state entry"},
        {"<< /HTP 1 >>", "Non array value found for 'HTP' extended graphics state entry"},
        {"<< /HTP [1 2 3] >>", "Invalid array length '3' found for 'HTP' extended graphics state entry"},
        {"<< /HTP [1 2.5] >>", "Non integer array values found for 'HTP' extended graphics state entry"},
        {"<< /D [[3] /x] >>", "Non numeric phase value found for 'D' extended graphics state entry"},
        {"<< /D [3 0] >>", "Non array array value found for 'D' extended graphics state entry"},
        {"<< /D [[3 /x] 0] >>", "Non numeric value found for 'D' extended graphics state entry"},
        {"<< /Font 3 >>", "Non array value found for 'Font' extended graphics state entry"},
        {"<< /Font [<< >>] >>", "Invalid array length '1' found for 'Font' extended graphics state entry"},
        {"<< /Font [/F1 12] >>", "Non Dict font object found for 'Font' extended graphics state entry"},
        {"<< /Font [<< >> /x] >>", "Non numeric font size found for 'Font' extended graphics state entry"},
        {"<< /SA 1 >>", "Non boolean value found for 'SA' extended graphics state entry"},
        {"<< /RI 1 >>", "Non name value found for 'RI' extended graphics state entry"},
        {"<< /BM /Dissolve >>", "Invalid name value 'Dissolve' found for 'BM' extended graphics state entry"},
        {"<< /BM [/Multiply 1] >>", "Non name value found for 'BM' extended graphics state entry"},
        {"<< /BM 1 >>", "Non name/array found for 'BM' extended graphics state entry"},
        {"<< /SMask /Other >>", "Non dictionary/name found for 'SMask' extended graphics state entry"},
    };
    for (const Case& c : cases) {
        CPDF_GraphicsState before;
        CPDF_GraphicsState gs = Apply(c.dict, before);
        // Compares whole states rather than one getter, so that half-applied arrays count as well:
        // [1 2.5] must not leave 1 behind as the x phase.
        EXPECT_TRUE(gs.IsEqual(before)) << c.dict;
        EXPECT_EQ(Warnings(), std::vector<std::string>{c.warning}) << c.dict;
    }
}

TEST_F(CPDF_ExtGStateTest, AcceptedEntries) {
    // Two entries look wrong but must stay silent: the unknown key Foo, and the unknown name
    // Whatever inside the BM array. The latter differs from a lone unknown BM name, which is
    // refused with a warning.
    CPDF_GraphicsState gs = Apply(
        "<< /Type /ExtGState /LC 2 /LJ 1 /OPM 1 /HTP [3 4] /D [[3 2] 1] /RI /Perceptual /SA true /AIS true "
        "/TK false /BM [/Multiply /Whatever] /SMask << /S /Luminosity >> /HT << /HalftoneType 1 >> /Foo 1 >>");
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(gs.GetLineCap(), 2);
    EXPECT_EQ(gs.GetLineJoin(), 1);
    EXPECT_EQ(gs.GetOverprintMode(), 1);
    EXPECT_EQ(gs.GetHalftonePhaseX(), 3);
    EXPECT_EQ(gs.GetHalftonePhaseY(), 4);
    // The dictionary puts the dash array before the phase, while the constructor takes the phase
    // first: [[3 2] 1] becomes (1, {3, 2}).
    EXPECT_EQ(gs.GetDashPattern(), CPDF_DashPattern(1, {3, 2}));
    EXPECT_EQ(gs.GetRenderingIntent(), "Perceptual");
    EXPECT_TRUE(gs.GetStrokeAdjustment());
    EXPECT_TRUE(gs.GetAlphaIsShape());
    EXPECT_FALSE(gs.GetTextKnockout());
    // The array is kept as given, not reduced to the first mode in it.
    EXPECT_EQ(gs.GetBlendMode().GetType(), GLOB_TypeArray);
    EXPECT_EQ(gs.GetSoftMask().GetType(), GLOB_TypeDict);
    EXPECT_EQ(gs.GetHalftone().GetType(), GLOB_TypeDict);
    // Applied on top of the state above, so the dictionaries stored for HT and SMask have to be
    // replaced, not just left unset.
    gs = Apply("<< /HT /Default /SMask /None /BM /Screen >>", gs);
    // Default for HT is stored as a null object, whereas None for SMask stays a name.
    EXPECT_EQ(gs.GetHalftone().GetType(), GLOB_TypeNull);
    EXPECT_EQ(gs.GetSoftMask().GetName(), "None");
    EXPECT_EQ(gs.GetBlendMode().GetName(), "Screen");
}

TEST_F(CPDF_ExtGStateTest, TransferFallsBackToTheDefault) {
    CPDF_GraphicsState own;
    // A function that is not the default. With it in place, a default result proves that the entry
    // replaced the old transfer instead of leaving it, as other refused entries do.
    own.SetTransfer(m_doc.ParseObject("<< /FunctionType 2 /Domain [0 1] /N 2 >>"));
    for (const char* dict : {"<< /TR /Foo >>", "<< /TR (s) >>", "<< /TR2 /Identity >>"}) {
        CPDF_GraphicsState gs = Apply(dict, own);
        EXPECT_TRUE(CPDF_GraphicsState::IsDefaultObject(gs.GetTransfer(), CPDF_GraphicsState::DefaultTransfer()))
            << dict;
    }
    // Applied again because the loop looked at states only, and its last Apply has cleared the
    // earlier warnings.
    Apply("<< /TR /Foo >>", own);
    EXPECT_EQ(Warnings(), std::vector<std::string>{
                              "Invalid name value 'Foo' found for 'TR' extended graphics state entry. Using "
                              "/Default instead."});
    Apply("<< /TR (s) >>", own);
    EXPECT_EQ(Warnings(), std::vector<std::string>{"Non dictionary/array/stream found for 'TR' extended graphics "
                                                   "state entry. Using /Default instead."});
    // An array passes even with a single function in it, and is stored as an array.
    CPDF_GraphicsState arr = Apply("<< /TR [<< /FunctionType 2 /Domain [0 1] /N 1 >>] >>");
    EXPECT_EQ(arr.GetTransfer().GetType(), GLOB_TypeArray);
}

TEST_F(CPDF_ExtGStateTest, EntriesApplyInTheDictionarysOrder) {
    // Of two entries that share a reader, the later one decides.
    CPDF_GraphicsState a = Apply("<< /BG << /FunctionType 2 /N 1 >> /BG2 /Default >>");
    EXPECT_TRUE(CPDF_GraphicsState::IsDefaultObject(a.GetBlackGeneration(), CPDF_GraphicsState::DefaultBlackGeneration()));
    // The same entries swapped: the function now comes last and stays. This relies on the parsed
    // dictionary keeping its keys in written order.
    CPDF_GraphicsState b = Apply("<< /BG2 /Default /BG << /FunctionType 2 /N 1 >> >>");
    EXPECT_EQ(b.GetBlackGeneration().GetType(), GLOB_TypeDict);
}

TEST_F(CPDF_ExtGStateTest, WhatIsIgnoredSilently) {
    CPDF_GraphicsState gs;
    // Calls ApplyExtGState directly, so the trace is not cleared in between and the check at the
    // end covers all three calls: a null object, an array and an unknown key.
    gs.ApplyExtGState(GLOB_Object());
    gs.ApplyExtGState(m_doc.ParseObject("[/LW 3]"));
    gs.ApplyExtGState(m_doc.ParseObject("<< /Foo 3 >>"));
    EXPECT_TRUE(gs.IsEqual(CPDF_GraphicsState()));
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(CPDF_ExtGStateTest, MakeExtGState) {
    CPDF_GraphicsState a, b;
    a.SetLineWidth(3);
    a.SetStrokeOverprint(true);
    a.SetFillOverprint(true);
    a.SetRenderingIntent("Saturation");
    // With false, only entries that differ from b are written, after Type.
    GLOB_Object d = a.MakeExtGState(false, b);
    EXPECT_TRUE(d.IsIndirect());
    GLOB_KeyList keys;
    d.GetKeys(keys, true);
    // No op, though the fill flag differs from b as well: reading OP true back sets both flags.
    EXPECT_EQ(keys, (GLOB_KeyList{"Type", "OP", "LW", "RI"}));
    EXPECT_EQ(d.GetReal("LW"), 3.0);
    EXPECT_EQ(d.GetName("RI"), "Saturation");

    b.SetFillOverprint(true);
    // Stroke on and fill off cannot be told by OP alone, which would switch fill on when read, so
    // op must now appear.
    a.SetFillOverprint(false);
    d = a.MakeExtGState(false, b);
    d.GetKeys(keys, true);
    EXPECT_EQ(keys, (GLOB_KeyList{"Type", "OP", "op", "LW", "RI"}));

    // With true, entries are written even where the two states agree.
    GLOB_Object all = CPDF_GraphicsState().MakeExtGState(true, CPDF_GraphicsState());
    // The default functions go out as the name Default under BG2 and TR2, not under BG and TR.
    EXPECT_EQ(all.GetName("BG2"), "Default");
    EXPECT_EQ(all.GetName("TR2"), "Default");
    EXPECT_EQ(all.GetName("HT"), "Default");
    // A solid line is written as an empty dash array, the first element of D.
    EXPECT_EQ(all.Get("D").GetAt(0).Length(), 0);
    EXPECT_TRUE(all.Known("op"));
    EXPECT_EQ(all.CountKeys(), 18);

    // What MakeExtGState writes, ApplyExtGState reads back.
    CPDF_GraphicsState c;
    // Values unlike those of a fresh state, so an entry lost in writing or reading would make the
    // final comparison fail.
    c.SetDashPattern(CPDF_DashPattern(2, {4, 1}));
    c.SetHalftonePhase(1, 2);
    c.SetMiterLimit(4);
    CPDF_GraphicsState back;
    back.ApplyExtGState(c.MakeExtGState(true, CPDF_GraphicsState()));
    EXPECT_TRUE(back.IsEqual(c));
}
