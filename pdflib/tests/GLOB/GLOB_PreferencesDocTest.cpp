/*
 * Checks how preferences are attached to a document. Attach finds or creates the VORN_Preferences
 * dictionary in the document root, and inside it a private dictionary under the owner's name, into
 * which it merges defaults given as PDF syntax. Stored values win over defaults, and the last
 * argument decides how deep the merge goes. Saving and reloading is imitated by writing the
 * dictionary to a stream and parsing it into a new document.
 */
#include <gtest/gtest.h>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectWriter.h"
#include "GLOB/GLOB_PreferencesDoc.h"
#include "GLOB/GLOB_StreamData.h"
#include "GLOB_TestUtil.h"

namespace {

const char* kDefaults = "<< /User << /HighlightColor [0 0 1] /PosX 10 >> /Merge << >> >>";

GLOB_Doc DocWithStoredUser() {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    // The stored User has a colour but no PosX, which is the gap that tells the merge modes apart.
    // Its first colour component is 1, against 0 in the defaults.
    doc.GetRoot().PutKey("VORN_Preferences",
                         doc.ParseObject("<< /Tarvik << /User << /HighlightColor [1 0 0] >> >> >>"));
    return doc;
}

// Writes the preferences dictionary as PDF syntax, the way a preferences
// file holds it, and reads it into a new memory document.
GLOB_Doc SaveAndReload(GLOB_Doc& doc) {
    GLOB_StreamData out;
    {
        // The block ends the writer before its output is read; Finish has to come before
        // ReadDecoded.
        GLOB_ObjectWriter writer(out);
        writer.WriteObject(doc.GetRoot().Get("VORN_Preferences"));
        writer.Finish();
    }
    GLOB_Doc reloaded = GLOB_Memory_Impl::NewDoc();
    // Parsed by the new document itself, so that the dictionary belongs to the document that
    // stores it.
    reloaded.GetRoot().PutKey("VORN_Preferences", reloaded.ParseObject(out.ReadDecoded()));
    return reloaded;
}

TEST(GLOB_PreferencesDoc, CreatesAndMergesDefaults) {
    GLOB_ObjectFactory factory;
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_PreferencesDoc prefs;
    EXPECT_FALSE(prefs.IsAttached());
    prefs.Attach(doc, "Tarvik", kDefaults, 1);
    EXPECT_TRUE(prefs.IsAttached());
    GLOB_Object priv = prefs.GetRootDict().Get("Tarvik");
    EXPECT_EQ(priv.Get("User").Get("PosX").GetInteger(), 10);
    EXPECT_EQ(priv.CountKeys(), 2);
    // A change is kept through a save and a reload; the defaults fill only gaps.
    prefs.GetPrivateDict().Get("User").PutInteger("PosX", 42);
    GLOB_Doc reloaded = SaveAndReload(doc);
    GLOB_PreferencesDoc again;
    again.Attach(reloaded, "Tarvik", kDefaults, 1);
    EXPECT_EQ(again.GetPrivateDict().Get("User").Get("PosX").GetInteger(), 42);
    EXPECT_EQ(again.GetPrivateDict().Get("User").Get("HighlightColor").GetAt(2).GetInteger(), 1);
    // A second owner gets its own dictionary beside the first.
    GLOB_PreferencesDoc other;
    other.Attach(reloaded, "Selmor", nullptr, 0);
    // Null defaults leave the new private dictionary empty. The count of 2 below is the two owners
    // side by side.
    EXPECT_EQ(other.GetPrivateDict().CountKeys(), 0);
    EXPECT_EQ(other.GetRootDict().CountKeys(), 2);
}

TEST(GLOB_PreferencesDoc, MergeModes) {
    GLOB_ObjectFactory factory;
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        GLOB_Doc doc = DocWithStoredUser();
        GLOB_PreferencesDoc prefs;
        prefs.Attach(doc, "Tarvik", kDefaults, mode);
        GLOB_Object user = prefs.GetPrivateDict().Get("User");
        EXPECT_TRUE(prefs.GetPrivateDict().Known("Merge"));
        // Mode 0 adds missing top entries such as Merge but leaves a stored User as it is. Mode 1
        // also goes into User and adds PosX. The stored colour survives in both.
        EXPECT_EQ(user.Known("PosX"), mode == 1);
        EXPECT_EQ(user.Get("HighlightColor").GetAt(0).GetInteger(), 1);
    }
}

TEST(GLOB_PreferencesDoc, WrongTypes) {
    GLOB_ObjectFactory factory;
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    doc.GetRoot().PutInteger("VORN_Preferences", 3);
    GLOB_PreferencesDoc prefs;
    GLOB_EXPECT_THROW_MSG(prefs.Attach(doc, "Tarvik", kDefaults, 1), 1151015,
                          "the root GLOB_KeyVornPrefs value isn't a dict");
    // A failed Attach leaves the object unattached, and the same object serves for the next
    // attempt.
    EXPECT_FALSE(prefs.IsAttached());
    GLOB_Doc doc2 = GLOB_Memory_Impl::NewDoc();
    doc2.GetRoot().PutKey("VORN_Preferences", doc2.ParseObject("<< /Tarvik (x) >>"));
    GLOB_EXPECT_THROW_MSG(prefs.Attach(doc2, "Tarvik", nullptr, 0), 1151016, "the private prefs value isn't a dict");
    // A defaults text that is not PDF syntax fails as parsing fails.
    GLOB_Doc doc3 = GLOB_Memory_Impl::NewDoc();
    EXPECT_THROW(prefs.Attach(doc3, "Tarvik", "<< /A ", 0), GLIB_Exception);
}

}  // namespace
