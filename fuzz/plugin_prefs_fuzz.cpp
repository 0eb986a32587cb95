// Reads fuzz input as a preferences file of the two plug-ins, the way they
// read theirs at start-up: the file is opened as a Cos document (no repair),
// its root's VORN_Preferences is copied deep into an in-memory store, and
// the merge plug-in's ("VORN_Merge") and the compare plug-in's
// ("VORN_Compare") private dictionaries are attached to it; a root entry or
// private entry that is not a dictionary is replaced by an empty one, as the
// framework does after its corrupt-file alert. Each plug-in's reads follow:
// the highlight colour under User, the dialogs' placements (PosX, PosY,
// SizeX, SizeY) and settings (Retrap; IgnoreTraps, GenerateInkDifferences,
// InkDifferenceColor), by key and by path, each value's type checked first
// as the plug-ins check it. Every run ends with answers or an
// error exception, never a crash, a hang or a fatal trace.
//
// Seeds: fuzz/seeds/plugin_prefs_fuzz/ (written by
// fuzz/seeds/make_prefs_seeds.sh).
#include <cstdint>
#include <string>

#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_PreferencesDoc.h"
#include "FUZZ_HostDoc.h"

namespace plugin_prefs_fuzz {

const char kRootKey[] = "VORN_Preferences";

// The reads of one plug-in's private dictionary.
void ReadEntry(const GLOB_PreferencesDoc& prefs, const char* const* sections) {
    const GLOB_Object entry = prefs.GetPrivateDict();
    FUZZ_Ask([&] {
        GLOB_Object found;
        if (entry.FindByPath("/User/HighlightColor", &found) && found.GetType() == GLOB_TypeArray)
            for (int i = 0; i < 3 && i < found.Length(); ++i)
                FUZZ_Ask([&] {
                    if (found.GetAt(i).GetType() == GLOB_TypeInteger) found.GetAt(i).GetInteger();
                });
    });
    FUZZ_Ask([&] {
        GLOB_Object user = entry.Get("User");
        if (user.IsNullHandle() || user.GetType() != GLOB_TypeDict || !user.Known("HighlightColor")) return;
        GLOB_Object color = user.Get("HighlightColor");
        // As the merge plug-in reads it: three integers or the default.
        bool usable = color.GetType() == GLOB_TypeArray && color.Length() >= 3;
        for (int i = 0; usable && i < 3; ++i) usable = color.GetAt(i).GetType() == GLOB_TypeInteger;
        if (usable)
            for (int i = 0; i < 3; ++i) color.GetAt(i).GetInteger();
    });
    for (const char* const* s = sections; *s; ++s) {
        FUZZ_Ask([&] {
            GLOB_Object found;
            if (!entry.FindByPath(*s, &found) || found.GetType() != GLOB_TypeDict) return;
            for (const char* key : {"PosX", "PosY", "SizeX", "SizeY"})
                FUZZ_Ask([&] {
                    if (found.Known(key)) found.GetInteger(key);
                });
            for (const char* key : {"Retrap", "IgnoreTraps", "GenerateInkDifferences"})
                FUZZ_Ask([&] {
                    if (found.Known(key)) found.GetBoolean(key, false);
                });
            FUZZ_Ask([&] {
                GLOB_Object color = found.Get("InkDifferenceColor");
                if (color.IsNullHandle() || color.GetType() != GLOB_TypeArray) return;
                for (int i = 0; i < 3 && i < color.Length(); ++i) FUZZ_Ask([&] { color.GetAt(i).GetType(); });
            });
        });
    }
}

// Attaches owner's entry; a damaged root or entry is replaced and attached
// again.
void Attach(GLOB_Doc& store, const char* owner, const char* const* sections) {
    GLOB_PreferencesDoc prefs;
    try {
        prefs.Attach(store, owner, nullptr, 0);
    } catch (const GLIB_Exception& e) {
        if (e.GetCode() != 1151015 && e.GetCode() != 1151016) return;
        GLOB_Object root = store.GetRoot();
        if (e.GetCode() == 1151016)
            root.Get(kRootKey).PutKey(owner, store.NewDict(0, false));
        else
            root.PutKey(kRootKey, store.NewDict(0, false));
        prefs.Attach(store, owner, nullptr, 0);
    }
    ReadEntry(prefs, sections);
}

int Run(const uint8_t* data, size_t size) {
    GLOB_Doc file;
    if (!FUZZ_HostDoc::Get().OpenCos(data, size, file)) return 0;
    GLOB_Doc store = GLOB_Memory_Impl::NewDoc();
    FUZZ_Ask([&] {
        GLOB_Object stored;
        if (file.GetRoot().Lookup(kRootKey, stored)) store.GetRoot().PutKey(kRootKey, store.Copy(stored, 1));
    });
    FUZZ_Ask([&] {
        if (file.IsOpen()) file.Close();
    });
    static const char* const kMergeSections[] = {"Merge", "Output", "Progress", "/Output", nullptr};
    static const char* const kCompareSections[] = {"Compare", "/Compare", nullptr};
    FUZZ_Ask([&] { Attach(store, "VORN_Merge", kMergeSections); });
    FUZZ_Ask([&] { Attach(store, "VORN_Compare", kCompareSections); });
    return 0;
}

}  // namespace plugin_prefs_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return plugin_prefs_fuzz::Run(data, size); }
