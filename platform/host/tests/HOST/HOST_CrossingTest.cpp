/*
 * Runs the host from a plug-in's side: function tables are looked up by name, calls go through
 * Plugin::Call, and callbacks handed to the host run inside Plugin::Guard. A plug-in exception
 * crosses the host as a registered error code while a copy waits in Plugin::held; Call recognises
 * the code and throws the copy. The test nests two enumerations to drive this path twice and
 * checks that the frame depth is balanced afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Cos.h"
#include "HOST/HOST_Exception.h"
#include "HOST/HOST_Kernel.h"

// A plug-in's view of the host: tables imported by name, every call made
// inside an exception frame, host errors turned into the plug-in's own
// exceptions, and exceptions of callbacks carried across the host by a
// registered code, as the plug-ins' binding does it.
namespace {

struct PluginError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Plugin {
    const HOST_Table* core = HOST_Kernel::FindTable("Core", 0x50000);
    const HOST_Table* cos = nullptr;
    const HOST_Table* as = nullptr;
    ASErrorCode crossing = 0;
    // Filled by Guard and emptied by Call; the host itself carries only the crossing code.
    std::optional<PluginError> held;

    Plugin() {
        auto atom = core->GetAs<HOST_PROC_ASAtomFromString>(HOST_SEL_ASAtomFromString);
        auto hft = core->GetAs<HOST_PROC_ASExtensionMgrGetHFT>(HOST_SEL_ASExtensionMgrGetHFT);
        cos = hft(atom("Cos"), 0x70000);
        as = hft(atom("AcroSupport"), 0x70000);
        crossing = as->GetAs<HOST_PROC_ASRegisterErrorString>(HOST_SEL_ASRegisterErrorString)(4, "crossing");
    }

    template <class Proc, class... Args>
    auto Call(const HOST_Table* t, ASUns32 selector, Args... args) {
        core->GetAs<HOST_PROC_ASPushExceptionFrame>(HOST_SEL_ASPushExceptionFrame)(nullptr, nullptr);
        try {
            // A void result cannot be stored, hence two branches. On each way out, by return or by
            // throw, one pop matches the push above.
            if constexpr (std::is_void_v<decltype(t->GetAs<Proc>(selector)(args...))>) {
                t->GetAs<Proc>(selector)(args...);
                core->GetAs<HOST_PROC_ASPopExceptionFrame>(HOST_SEL_ASPopExceptionFrame)();
            } else {
                auto result = t->GetAs<Proc>(selector)(args...);
                core->GetAs<HOST_PROC_ASPopExceptionFrame>(HOST_SEL_ASPopExceptionFrame)();
                return result;
            }
        } catch (const HOST_Exception&) {
            core->GetAs<HOST_PROC_ASPopExceptionFrame>(HOST_SEL_ASPopExceptionFrame)();
            ASErrorCode code = core->GetAs<HOST_PROC_ASGetExceptionErrorCode>(HOST_SEL_ASGetExceptionErrorCode)();
            if (code == crossing && held) {
                // Copied out before the reset, so a later error cannot pick up a stale exception.
                PluginError e = *held;
                held.reset();
                throw e;
            }
            throw PluginError("host error " + std::to_string(code));
        } catch (...) {
            core->GetAs<HOST_PROC_ASPopExceptionFrame>(HOST_SEL_ASPopExceptionFrame)();
            throw;
        }
    }

    // The guard around a procedure the host calls.
    template <class F>
    ASBool Guard(F f) {
        try {
            return f();
        } catch (const PluginError& e) {
            // Stored before the raise, because ASRaise leaves by an exception and does not come
            // back here.
            held = e;
            core->GetAs<HOST_PROC_ASRaise>(HOST_SEL_ASRaise)(crossing);
        }
        return 0;
    }
};

// The host calls plain function pointers, and data already carries the object to enumerate, so the
// callbacks find their plug-in here.
Plugin* g_plugin = nullptr;
int g_depth = 0;

ASBool Inner(CosObj key, CosObj value, void*) {
    return g_plugin->Guard([&]() -> ASBool {
        // The test starts the depth at 1 and Outer raises it to 2, so the first nested call
        // throws.
        if (g_depth == 2) throw PluginError("thrown two callbacks deep");
        return 1;
    });
}

ASBool Outer(CosObj key, CosObj value, void* data) {
    return g_plugin->Guard([&]() -> ASBool {
        ++g_depth;
        CosObj inner = *static_cast<CosObj*>(data);
        // The inner error comes out of Call as a PluginError again; Guard then stores and raises
        // it a second time for the outer enumeration.
        g_plugin->Call<HOST_PROC_CosObjEnum>(g_plugin->cos, HOST_SEL_CosObjEnum, inner, &Inner, nullptr);
        return 1;
    });
}

TEST(HOST_Crossing, AnExceptionOfANestedCallbackComesOutOfTheOuterCallUnchanged) {
    Plugin plugin;
    g_plugin = &plugin;
    ASSERT_NE(plugin.cos, nullptr);
    CosDoc doc = plugin.Call<HOST_PROC_CosDocCreate>(plugin.cos, HOST_SEL_CosDocCreate, 0u);
    CosObj d = HOST_Cos::CosNewDict(doc, 1, 0);
    HOST_Cos::CosDictPut(d, HOST_Core::ASAtomFromString("K"), HOST_Cos::CosNewInteger(doc, 0, 1));
    int frames = HOST_Core::GetFrameDepth();

    g_depth = 1;  // the inner enumeration throws
    try {
        plugin.Call<HOST_PROC_CosObjEnum>(plugin.cos, HOST_SEL_CosObjEnum, d, &Outer, &d);
        FAIL();
    } catch (const PluginError& e) {
        EXPECT_STREQ(e.what(), "thrown two callbacks deep");
    }
    EXPECT_EQ(HOST_Core::GetFrameDepth(), frames);

    // A host error inside a call becomes the plug-in's error with the code.
    try {
        // d is a dictionary, so the host raises. Its code is not the crossing one, and Call turns
        // it into a "host error" text.
        plugin.Call<HOST_PROC_CosArrayLength>(plugin.cos, HOST_SEL_CosArrayLength, d);
        FAIL();
    } catch (const PluginError& e) {
        EXPECT_NE(std::string(e.what()).find("host error"), std::string::npos);
    }
    EXPECT_EQ(HOST_Core::GetFrameDepth(), frames);
    plugin.Call<HOST_PROC_CosDocClose>(plugin.cos, HOST_SEL_CosDocClose, doc);
    g_plugin = nullptr;
}

}  // namespace
