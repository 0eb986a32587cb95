/*
 * Checks a value type that holds a number, a truth value, a text or a pointer, and a dictionary of
 * such values under narrow text keys. The constructor chosen by the argument type fixes the kind,
 * and comparison and the typed getters depend on it. Atoms own copies of their texts, so copying,
 * assigning and clearing must neither share nor lose memory. The dictionary getters return the
 * caller's default when a key is missing or its value does not suit the type asked for.
 */
#include <gtest/gtest.h>

#include "GLIB/GLIB_OStringStream.h"
#include "GNRC/GNRC_Atom.h"
#include "GNRC/GNRC_AtomDict.h"

TEST(GNRC_Atom, KindsCopiesAndEquality) {
    int x = 0;
    EXPECT_EQ(GNRC_Atom(5).GetKind(), GNRC_Atom::kInteger);
    EXPECT_EQ(GNRC_Atom(1.5).GetKind(), GNRC_Atom::kDouble);
    EXPECT_EQ(GNRC_Atom(true).GetKind(), GNRC_Atom::kBoolean);
    EXPECT_EQ(GNRC_Atom("t").GetKind(), GNRC_Atom::kString);
    EXPECT_EQ(GNRC_Atom(L"t").GetKind(), GNRC_Atom::kWideString);
    EXPECT_EQ(GNRC_Atom(static_cast<void*>(&x)).GetKind(), GNRC_Atom::kPointer);
    EXPECT_EQ(GNRC_Atom(static_cast<const char*>(nullptr)).GetString(), nullptr);
    EXPECT_EQ(GNRC_Atom(std::size_t{12}), GNRC_Atom(12));

    // Texts are private copies.
    char text[] = "abc";
    GNRC_Atom a(text);
    text[0] = 'X';
    EXPECT_STREQ(a.GetString(), "abc");
    GNRC_Atom b(a);
    // Different addresses but equal atoms: the copy has its own text, and comparison goes by
    // content.
    EXPECT_NE(a.GetString(), b.GetString());
    EXPECT_EQ(a, b);

    // Doubles compare with a tolerance: a difference of 0.0000005 still counts as equal, 0.000002
    // does not. Equality is therefore not transitive, so do not group values by it.
    EXPECT_EQ(GNRC_Atom(1.0), GNRC_Atom(1.0000005));
    EXPECT_NE(GNRC_Atom(1.0), GNRC_Atom(1.000002));
    EXPECT_NE(GNRC_Atom(1), GNRC_Atom(1.0));  // kinds differ
    EXPECT_EQ(GNRC_Atom(L"w"), GNRC_Atom(L"w"));
    EXPECT_NE(GNRC_Atom("w"), GNRC_Atom(L"w"));
    EXPECT_NE(GNRC_Atom("a"), GNRC_Atom(static_cast<const char*>(nullptr)));
    EXPECT_EQ(GNRC_Atom(static_cast<void*>(&x)), GNRC_Atom(static_cast<void*>(&x)));
}

TEST(GNRC_Atom, AssignmentFreesEachTextOnce) {
    // Run under the address sanitizer: a double free or a leak fails the test.
    GNRC_Atom text("text");
    GNRC_Atom number(3);
    // The assignments switch between number, narrow and wide text. Each must release the text it
    // replaces, and self-assignment must not release the text it is about to keep.
    number = text;
    EXPECT_STREQ(number.GetString(), "text");
    text = GNRC_Atom(L"wide");
    text = text;  // self-assignment keeps the value
    EXPECT_STREQ(text.GetWideString(), L"wide");
    number = GNRC_Atom(2.5);
    EXPECT_EQ(number.GetDouble(), 2.5);
}

TEST(GNRC_Atom, WrittenToStreams) {
    GLIB_OStringStream os;
    os << GNRC_Atom(-4) << '|' << GNRC_Atom(2.5) << '|' << GNRC_Atom(false) << '|' << GNRC_Atom("n\x80") << '|'
       << GNRC_Atom(L"\u20AC\u0394");
    // Texts are converted to suit the stream: the euro sign has the narrow byte 0x80, the Greek
    // delta none, hence '?'. The wide stream below keeps both.
    EXPECT_EQ(os.str(), "-4|2.5|false|n\x80|\x80?");
    GLIB_WOStringStream ws;
    ws << GNRC_Atom(true) << L'|' << GNRC_Atom("\x80") << L'|' << GNRC_Atom(L"\u0394");
    EXPECT_EQ(ws.str(), L"true|\u20AC|\u0394");
}

TEST(GNRC_AtomDict, TypedGettersFallBackToTheirDefaults) {
    GNRC_AtomDict d;
    d["int"] = GNRC_Atom(7);
    d["pos"] = GNRC_Atom(2.9);
    d["neg"] = GNRC_Atom(-2.9);
    d["huge"] = GNRC_Atom(1e20);
    d["text"] = GNRC_Atom("3");
    d["flag"] = GNRC_Atom(true);
    int target = 0;
    d.Set("ptr", GNRC_Atom(static_cast<void*>(&target)));

    EXPECT_EQ(d.GetInt("int", -1), 7);
    // Doubles are cut toward zero, so 2.9 gives 2 and -2.9 gives -2, where rounding down would
    // give -3.
    EXPECT_EQ(d.GetInt("pos", -1), 2);
    EXPECT_EQ(d.GetInt("neg", -1), -2);
    EXPECT_EQ(d.GetInt("huge", -1), -1);  // no integer value
    EXPECT_EQ(d.GetInt("text", -1), -1);
    EXPECT_EQ(d.GetInt("missing", -1), -1);
    // An integer serves as a double, but a truth value does not, nor does an integer serve as a
    // truth value.
    EXPECT_DOUBLE_EQ(d.GetDouble("int", 0.5), 7.0);
    EXPECT_DOUBLE_EQ(d.GetDouble("pos", 0.5), 2.9);
    EXPECT_DOUBLE_EQ(d.GetDouble("flag", 0.5), 0.5);
    EXPECT_TRUE(d.GetBool("flag", false));
    EXPECT_FALSE(d.GetBool("int", false));
    EXPECT_STREQ(d.GetString("text", nullptr), "3");
    const char* def = "default";
    // For plain char pointers this compares addresses: the caller's own default comes back, not a
    // copy, so it must live as long as the result is used.
    EXPECT_EQ(d.GetString("missing", def), def);
    EXPECT_EQ(d.GetString("int", def), def);
    EXPECT_EQ(d.GetPointer("ptr", nullptr), &target);
    EXPECT_EQ(d.GetPointer("int", nullptr), nullptr);
    EXPECT_EQ(d.Get("text", GNRC_Atom(0)), GNRC_Atom("3"));
    EXPECT_EQ(d.Get("missing", GNRC_Atom(L"d")), GNRC_Atom(L"d"));

    d.Set("int", GNRC_Atom(8));  // replaces
    EXPECT_EQ(d.GetInt("int", 0), 8);
    EXPECT_TRUE(d.Contains("flag"));
    d.Remove("flag");
    // Removing a key that is no longer there does nothing.
    d.Remove("flag");
    EXPECT_FALSE(d.Contains("flag"));
    GNRC_AtomDict copy(d);
    // The copy must still have its text after the source is emptied.
    d.Clear();
    EXPECT_EQ(d.Size(), 0u);
    EXPECT_STREQ(copy.GetString("text", nullptr), "3");
}

TEST(GNRC_AtomDict, KeysAndOutputInByteOrder) {
    GNRC_AtomDict d;
    d["b"] = GNRC_Atom(2);
    d["a"] = GNRC_Atom(L"x");
    d["ab"] = GNRC_Atom(true);
    d["\xE9"] = GNRC_Atom(1);
    // The old entry shows that the list is replaced, not added to.
    std::vector<std::string> keys{"stale"};
    d.GetKeys(keys);
    // Bytes compare as unsigned, so 0xE9 comes last; as signed values it would come first.
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "ab", "b", "\xE9"}));
    GLIB_OStringStream os;
    os << d;
    EXPECT_EQ(os.str(), "a = x\nab = true\nb = 2\n\xE9 = 1\n");
    GLIB_WOStringStream ws;
    ws << d;
    EXPECT_EQ(ws.str(), L"a = x\nab = true\nb = 2\n\u00E9 = 1\n");
}
