/*
 * Checks the order in which a dispatcher calls its callbacks and what happens when callbacks,
 * targets or senders come and go, above all while a pass is running. Receivers append each call to
 * one log, then run an optional hook, so a test can register, unregister, destroy or dispatch
 * again from inside a callback and compare the log with the expected sequence. Share counts are
 * the second measure: handles and registered targets hold shares of one common state, so a lone
 * dispatcher with two registered targets counts 3. Receivers keep a reference to the log, which
 * therefore has to be declared before them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "GLIB/GLIB_Callback.h"
#include "GLIB/GLIB_Message.h"
#include "GLIB/GLIB_MessageDispatcher.h"
#include "GLIB/GLIB_MessageTarget.h"
#include "GLIB/GLIB_Observable.h"

namespace {

struct MsgA : GLIB_Message {
    std::string Describe() const override { return "MsgA"; }
};
// A MsgA to the C++ type system, but of another dynamic class. OrderAndExactClass uses it to show
// that a callback for MsgA is not given derived messages.
struct MsgDerivedA : MsgA {
    std::string Describe() const override { return "MsgDerivedA"; }
};
struct MsgB : GLIB_Message {
    std::string Describe() const override { return "MsgB"; }
};

using Log = std::vector<std::string>;

// A receiver that logs its calls and can run a hook inside each of them.
class Recorder : public GLIB_MessageTarget {
public:
    Recorder(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}
    void OnA(MsgA*) { Hit("A"); }
    void OnA2(MsgA*) { Hit("A2"); }
    void OnB(const MsgB*) { Hit("B"); }
    // The returned 7 is read by no test; what counts is that a member with a non-void result can
    // be registered and is called in its turn like the others.
    int OnAReturningInt(MsgA*) {
        Hit("Aint");
        return 7;
    }
    void RegisterA(GLIB_MessageDispatcher& d) { d.Register(GLIB_NewCallback(this, &Recorder::OnA)); }
    void RegisterB(GLIB_MessageDispatcher& d) { d.Register(GLIB_NewCallback(this, &Recorder::OnB)); }

    // Runs after the call is logged and receives the logged suffix, such as "A" or "B". The
    // recorder owns this function, so a hook that destroys its own recorder also destroys its own
    // captures and must use none of them afterwards.
    std::function<void(const std::string&)> hook;

private:
    void Hit(const std::string& what) {
        // The entry is written before the hook runs, because the hook may destroy this recorder.
        // For the same reason no member may be used after the hook returns.
        m_log.push_back(m_name + "." + what);
        if (hook) hook(what);
    }
    std::string m_name;
    // One log is shared by all recorders of a test, so it shows the order of calls across
    // receivers and not only within one.
    Log& m_log;
};

class Sender : public GLIB_Observable {
public:
    // A hook may destroy this Sender while Dispatch is still running, so nothing here may touch a
    // member after that call.
    void Send(GLIB_Message& m) { GetDispatcher().Dispatch(m); }
};

TEST(GLIB_MessageDispatcher, OrderAndExactClass) {
    Log log;
    GLIB_MessageDispatcher d;
    Recorder t1("t1", log), t2("t2", log);
    t1.RegisterA(d);
    // A second callback of the same target for the same class is an entry of its own. It is called
    // right after t1.A because entries run in the order of registration, not grouped by target.
    d.Register(GLIB_NewCallback(&t1, &Recorder::OnA2));
    t2.RegisterB(d);
    t2.RegisterA(d);
    d.Register(GLIB_NewCallback(&t2, &Recorder::OnAReturningInt));

    d.Dispatch(MsgA());
    EXPECT_EQ(log, (Log{"t1.A", "t1.A2", "t2.A", "t2.Aint"}));
    log.clear();
    d.Dispatch(MsgDerivedA());  // a derived class is not the class a callback names
    d.Dispatch(static_cast<GLIB_Message*>(nullptr));
    EXPECT_TRUE(log.empty());
    d.Dispatch(MsgB());
    EXPECT_EQ(log, (Log{"t2.B"}));

    // One share per target, however many callbacks it has here.
    EXPECT_EQ(t1.GetDispatcherCount(), 1);
    // One share for d itself and one each for t1 and t2 make 3, while the five registrations give
    // five callbacks.
    EXPECT_EQ(d.GetShareCount(), 3);
    EXPECT_EQ(d.GetCallbackCount(), 5);
    EXPECT_TRUE(d.IsRegistered(&t1));
}

TEST(GLIB_MessageDispatcher, RegisteredDuringPassIsCalledLaterInSamePass) {
    Log log;
    GLIB_MessageDispatcher d;
    Recorder t1("t1", log), t2("t2", log), late("late", log);
    t1.RegisterA(d);
    t2.RegisterA(d);
    t1.hook = [&](const std::string&) {
        // The check keeps a further call of the hook from adding late twice. The new entry goes to
        // the end of the list, which the running pass has not reached yet, so late is called after
        // t2.
        if (!d.IsRegistered(&late)) late.RegisterA(d);
    };
    d.Dispatch(MsgA());
    EXPECT_EQ(log, (Log{"t1.A", "t2.A", "late.A"}));
}

// Each row removes something from inside t2's callback; entries t1..t4 are
// registered in order and every one is called at most once.
struct RemovalCase {
    const char* name;
    // Runs inside t2's callback with the dispatcher and the four owners; t[0] is t1, so t[1] is
    // the target being called.
    std::function<void(GLIB_MessageDispatcher&, std::vector<std::unique_ptr<Recorder>>&)> action;
    // Calls expected in the pass during which the action runs. A target removed after its turn
    // still appears here, one removed before its turn does not.
    Log firstPass;
    // Calls expected in the next pass, when the action does not run again. Its length is also the
    // number of targets that must still hold a share.
    Log secondPass;
};

TEST(GLIB_MessageDispatcher, RemovalDuringPass) {
    const std::vector<RemovalCase> cases = {
        {"itself", [](GLIB_MessageDispatcher& d, auto& t) { d.Unregister(t[1].get()); },
         {"t1.A", "t2.A", "t3.A", "t4.A"}, {"t1.A", "t3.A", "t4.A"}},
        {"a later target", [](GLIB_MessageDispatcher& d, auto& t) { d.Unregister(t[2].get()); },
         {"t1.A", "t2.A", "t4.A"}, {"t1.A", "t2.A", "t4.A"}},
        {"an earlier target", [](GLIB_MessageDispatcher& d, auto& t) { d.Unregister(t[0].get()); },
         {"t1.A", "t2.A", "t3.A", "t4.A"}, {"t2.A", "t3.A", "t4.A"}},
        {"its own class only", [](GLIB_MessageDispatcher& d, auto& t) { d.Unregister(MsgA(), t[1].get()); },
         {"t1.A", "t2.A", "t3.A", "t4.A"}, {"t1.A", "t3.A", "t4.A"}},
        {"destroys itself", [](GLIB_MessageDispatcher&, auto& t) { t[1].reset(); },
         {"t1.A", "t2.A", "t3.A", "t4.A"}, {"t1.A", "t3.A", "t4.A"}},
        {"destroys a later target", [](GLIB_MessageDispatcher&, auto& t) { t[2].reset(); },
         {"t1.A", "t2.A", "t4.A"}, {"t1.A", "t2.A", "t4.A"}},
        {"destroys all others",
         [](GLIB_MessageDispatcher&, auto& t) {
             t[0].reset();
             t[2].reset();
             t[3].reset();
         },
         {"t1.A", "t2.A"}, {"t2.A"}},
        {"unregisters all",
         [](GLIB_MessageDispatcher& d, auto& t) {
             for (auto& r : t)
                 if (r) d.Unregister(r.get());
         },
         {"t1.A", "t2.A"}, {}},
    };
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        // Every row gets a new dispatcher and new targets, so a removal in one row cannot affect
        // the next. The targets are declared after the dispatcher and are destroyed first.
        GLIB_MessageDispatcher d;
        std::vector<std::unique_ptr<Recorder>> t;
        for (int i = 1; i <= 4; ++i) {
            t.push_back(std::make_unique<Recorder>(std::string(1, 't') += std::to_string(i), log));
            t.back()->RegisterA(d);
        }
        bool done = false;
        t[1]->hook = [&](const std::string&) {
            // t2 is still registered in the second pass of several rows, so its hook is called
            // again. The flag limits the action to the first pass and leaves the second as a plain
            // delivery.
            if (done) return;
            done = true;
            // This has to stay the last statement: when t[1] is destroyed, this closure and its
            // captured references go with it.
            c.action(d, t);  // may destroy t[1] while its callback runs
        };
        d.Dispatch(MsgA());
        EXPECT_EQ(log, c.firstPass);
        log.clear();
        d.Dispatch(MsgA());
        EXPECT_EQ(log, c.secondPass);
        // The dispatcher's own share plus one per target still registered.
        EXPECT_EQ(d.GetShareCount(), 1 + static_cast<int>(c.secondPass.size()));
    }
}

TEST(GLIB_MessageDispatcher, NestedDispatchRunsFullPassThenOuterGoesOn) {
    Log log;
    GLIB_MessageDispatcher d;
    Recorder t1("t1", log), t2("t2", log), t3("t3", log);
    t1.RegisterA(d);
    t2.RegisterB(d);
    t2.RegisterA(d);
    t3.RegisterA(d);
    int depth = 0;
    t1.hook = [&](const std::string& what) {
        // The nested MsgA pass calls t1 again, and the counter stops that call from nesting
        // further. The first call sees depth 0 and dispatches, the second sees 1 and only logs.
        if (what == "A" && depth++ == 0) {
            d.Dispatch(MsgB());
            d.Dispatch(MsgA());  // a complete pass of its own, the calling entry included
        }
    };
    d.Dispatch(MsgA());
    // After t1.A come the inner MsgB pass (t2.B) and the inner MsgA pass (t1.A, t2.A, t3.A). The
    // outer pass then resumes behind t1 with t2.A and t3.A.
    EXPECT_EQ(log, (Log{"t1.A", "t2.B", "t1.A", "t2.A", "t3.A", "t2.A", "t3.A"}));

    // Passes after a nested one still visit everything, also when the list
    // changes during them.
    log.clear();
    Recorder late("late", log);
    t1.hook = [&](const std::string&) {
        if (!d.IsRegistered(&late)) late.RegisterA(d);
    };
    d.Dispatch(MsgA());
    EXPECT_EQ(log, (Log{"t1.A", "t2.A", "t3.A", "late.A"}));
}

TEST(GLIB_MessageDispatcher, RemovalInsideNestedPassHoldsForOuterPass) {
    Log log;
    GLIB_MessageDispatcher d;
    auto t1 = std::make_unique<Recorder>("t1", log);
    auto t2 = std::make_unique<Recorder>("t2", log);
    auto t3 = std::make_unique<Recorder>("t3", log);
    t1->RegisterA(d);
    t2->RegisterB(d);
    t3->RegisterA(d);
    // t1 is destroyed while this dispatch is running, so the closure is gone when the call returns
    // and nothing may follow it.
    t1->hook = [&](const std::string&) { d.Dispatch(MsgB()); };
    // Inside the inner pass: destroy the outer pass's current target (t1) and
    // a target the outer pass has not reached yet (t3).
    t2->hook = [&](const std::string&) {
        t1.reset();
        t3.reset();
    };
    d.Dispatch(MsgA());
    EXPECT_EQ(log, (Log{"t1.A", "t2.B"}));
    // Only t2's MsgB callback is left. The two shares are those of d and t2.
    EXPECT_EQ(d.GetCallbackCount(), 1);
    EXPECT_EQ(d.GetShareCount(), 2);
}

TEST(GLIB_MessageDispatcher, SenderDestroyedDuringPass) {
    Log log;
    auto sender = std::make_unique<Sender>();
    Recorder t1("t1", log), t2("t2", log);
    t1.RegisterA(sender->GetDispatcher());
    t2.RegisterA(sender->GetDispatcher());
    t1.hook = [&](const std::string&) { sender.reset(); };
    // The message belongs to the test and not to the sender, so it stays valid for t2 after the
    // sender is gone.
    MsgA m;
    sender->Send(m);
    // t2 is still called although the sender's handle was released during t1's call: the pass
    // works on the shared state, not on the Sender object.
    EXPECT_EQ(log, (Log{"t1.A", "t2.A"}));
    // The state lives on for the targets registered with it.
    EXPECT_EQ(t1.GetDispatcherCount(), 1);
}

TEST(GLIB_MessageDispatcher, EverythingDestroyedDuringPass) {
    Log log;
    auto sender = std::make_unique<Sender>();
    auto t1 = std::make_unique<Recorder>("t1", log);
    auto t2 = std::make_unique<Recorder>("t2", log);
    t1->RegisterA(sender->GetDispatcher());
    t2->RegisterA(sender->GetDispatcher());
    t1->hook = [&](const std::string&) {
        // t1 must go last, since its destruction ends the closure through which t2 and sender are
        // reached. With t2 destroyed before its turn, the log stops at t1.A.
        t2.reset();
        sender.reset();
        t1.reset();  // the last share but the pass's own
    };
    MsgA m;
    sender->Send(m);
    EXPECT_EQ(log, (Log{"t1.A"}));
}

// A callback that notes its deletion and uses its own members after the
// receiver's member returned, so a deletion during Invoke would be caught.
class ProbeCallback : public GLIB_CallbackBase {
public:
    ProbeCallback(Log& log, std::function<void()> action) : m_log(log), m_action(std::move(action)) {}
    ~ProbeCallback() override { m_log.push_back("deleted"); }
    void OnRegister(const GLIB_MessageDispatcher&) override {}
    void OnUnregister(const GLIB_MessageDispatcher&) override { m_log.push_back("unregistered"); }
    // Compares the dynamic types, so a MsgDerivedA would be refused here as well.
    bool Accepts(const GLIB_Message& m) const override { return typeid(m) == typeid(MsgA); }
    // The action comes first so that it can unregister this callback; the log entry after it then
    // needs m_log to be still alive.
    void Invoke(GLIB_Message&) override {
        if (m_action) m_action();
        m_log.push_back("invoked");
    }
    // Belongs to no target, which is why Unregister(nullptr) finds this callback. Recorder
    // callbacks do not match null, as UnregisterByClass shows.
    bool IsForTarget(const GLIB_MessageTarget* t) const override { return t == nullptr; }

private:
    Log& m_log;
    std::function<void()> m_action;
};

TEST(GLIB_MessageDispatcher, CallbackRemovedDuringItsInvokeIsDeletedAfterThePass) {
    Log log;
    GLIB_MessageDispatcher d;
    d.Register(GLIB_NEW ProbeCallback(log, [&] {
        d.Unregister(nullptr);
        log.push_back("removed");
    }));
    d.Dispatch(MsgA());
    // "deleted" comes after "invoked", so removal only takes the entry out of use until the pass
    // ends. Unregistering does not call OnUnregister, hence there is no "unregistered" entry.
    EXPECT_EQ(log, (Log{"removed", "invoked", "deleted"}));
    EXPECT_EQ(d.GetCallbackCount(), 0);
}

TEST(GLIB_MessageDispatcher, LastShareTellsRemainingCallbacks) {
    Log log;
    {
        GLIB_MessageDispatcher d;
        GLIB_MessageDispatcher copy(d);
        d.Register(GLIB_NEW ProbeCallback(log, nullptr));
        // The assignment drops the share copy had in d's state and gives it a state of its own.
        // The callback stays untouched because d still holds the old one.
        copy = GLIB_MessageDispatcher();  // one share left
        EXPECT_TRUE(log.empty());
    }
    // When the last share goes, each remaining callback is told through OnUnregister before it is
    // deleted, unlike a callback removed by Unregister.
    EXPECT_EQ(log, (Log{"unregistered", "deleted"}));
}

TEST(GLIB_MessageDispatcher, ExceptionEndsPassAndNextPassStartsClean) {
    Log log;
    GLIB_MessageDispatcher d;
    Recorder t1("t1", log), t2("t2", log), t3("t3", log);
    t1.RegisterA(d);
    t2.RegisterA(d);
    t3.RegisterA(d);
    bool fail = true;
    t2.hook = [&](const std::string&) {
        d.Unregister(&t1);  // removal in a failing pass still holds
        if (fail) throw std::runtime_error("boom");
    };
    EXPECT_THROW(d.Dispatch(MsgA()), std::runtime_error);
    EXPECT_EQ(log, (Log{"t1.A", "t2.A"}));
    // t1's removal was made before the throw and still counts, leaving t2 and t3. The next pass
    // starts from the beginning of the list, not from where the exception struck.
    EXPECT_EQ(d.GetCallbackCount(), 2);
    fail = false;
    log.clear();
    d.Dispatch(MsgA());
    EXPECT_EQ(log, (Log{"t2.A", "t3.A"}));
}

TEST(GLIB_MessageDispatcher, TargetDestructionUnregistersEverywhere) {
    Log log;
    GLIB_MessageDispatcher d1, d2;
    {
        Recorder t("t", log);
        t.RegisterA(d1);
        t.RegisterB(d1);
        t.RegisterA(d2);
        // Counted per dispatcher, not per callback: the three registrations concern only d1 and
        // d2.
        EXPECT_EQ(t.GetDispatcherCount(), 2);
        EXPECT_EQ(d1.GetShareCount(), 2);
        EXPECT_TRUE(d1.IsRegistered(&t));
        EXPECT_TRUE(d2.IsRegistered(&t));
    }
    EXPECT_EQ(d1.GetCallbackCount(), 0);
    EXPECT_EQ(d2.GetCallbackCount(), 0);
    EXPECT_EQ(d1.GetShareCount(), 1);
    EXPECT_EQ(d2.GetShareCount(), 1);
    d1.Dispatch(MsgA());
    EXPECT_TRUE(log.empty());
}

TEST(GLIB_MessageDispatcher, UnregisterByClass) {
    Log log;
    GLIB_MessageDispatcher d;
    Recorder t("t", log), other("other", log);
    t.RegisterA(d);
    t.RegisterB(d);
    other.RegisterA(d);
    EXPECT_TRUE(d.Unregister(MsgA(), &t));  // B remains: the share stays
    EXPECT_TRUE(t.HoldsDispatcher(d));
    EXPECT_TRUE(d.IsRegistered(&t));
    EXPECT_TRUE(d.Unregister(MsgB(), &t));  // the last one: the target forgets d
    EXPECT_FALSE(t.HoldsDispatcher(d));
    EXPECT_FALSE(d.IsRegistered(&t));
    // The result tells whether anything was removed, so repeating a removal is harmless and
    // returns false.
    EXPECT_FALSE(d.Unregister(MsgB(), &t));  // nothing left to forget
    EXPECT_FALSE(d.Unregister(&t));
    EXPECT_FALSE(d.Unregister(nullptr));
    d.Dispatch(MsgA());
    EXPECT_EQ(log, (Log{"other.A"}));
}

TEST(GLIB_MessageDispatcher, HandlesAndObservableCopiesShareState) {
    Log log;
    Sender s;
    Sender copy(s);
    Recorder t("t", log);
    t.RegisterA(s.GetDispatcher());
    MsgA m;
    // Sent through the copy but received by a target registered through the original, since
    // copying a Sender shares the dispatcher state instead of duplicating the list.
    copy.Send(m);
    EXPECT_EQ(log, (Log{"t.A"}));
    EXPECT_TRUE(copy.IsRegistered(&t));
    EXPECT_TRUE(copy.Unregister(&t));
    EXPECT_FALSE(s.IsRegistered(&t));

    GLIB_MessageDispatcher a, b;
    // Self-assignment must neither lose the only share nor add one, so the count stays 1.
    a = a;
    EXPECT_EQ(a.GetShareCount(), 1);
    b = a;
    EXPECT_TRUE(b.SharesStateWith(a));
    EXPECT_EQ(a.GetShareCount(), 2);
}

TEST(GLIB_MessageTarget, AddRemoveDispatcherAndCopies) {
    GLIB_MessageDispatcher d1, d2, d3;
    GLIB_MessageTarget t;
    EXPECT_TRUE(t.AddDispatcher(d2));
    EXPECT_TRUE(t.AddDispatcher(d1));
    EXPECT_TRUE(t.AddDispatcher(d3));
    // The temporary is another handle to d1's state, and it is refused as a duplicate: dispatchers
    // are told apart by their state, not by the address of the handle.
    EXPECT_FALSE(t.AddDispatcher(GLIB_MessageDispatcher(d1)));
    EXPECT_EQ(t.GetDispatcherCount(), 3);
    EXPECT_EQ(d1.GetShareCount(), 2);
    GLIB_MessageTarget copy(t);  // a copy is registered nowhere
    EXPECT_EQ(copy.GetDispatcherCount(), 0);
    EXPECT_TRUE(t.RemoveDispatcher(d2));
    EXPECT_FALSE(t.RemoveDispatcher(d2));
    EXPECT_EQ(d2.GetShareCount(), 1);
    t.UnregisterFromAll();
    EXPECT_EQ(t.GetDispatcherCount(), 0);
    EXPECT_EQ(d1.GetShareCount(), 1);
}

TEST(GLIB_MessageDispatcher, TargetOutlivesSender) {
    Log log;
    Recorder t("t", log);
    {
        Sender s;
        t.RegisterA(s.GetDispatcher());
    }
    // The target's share keeps the state; its destruction frees it (checked
    // by the leak sanitizer).
    EXPECT_EQ(t.GetDispatcherCount(), 1);
}

}  // namespace

namespace {

TEST(GLIB_MessageDispatcher, UnregisterAllTellsEveryTarget) {
    Log log;
    GLIB_MessageDispatcher d;
    Recorder t1("t1", log), t2("t2", log);
    t1.RegisterA(d);
    t1.RegisterB(d);
    t2.RegisterA(d);
    EXPECT_EQ(d.GetShareCount(), 3);
    // Returns the number of callbacks removed: two of t1 and one of t2. The 3 shares above are a
    // different sum, d plus two targets.
    EXPECT_EQ(d.UnregisterAll(), 3);
    EXPECT_EQ(d.GetCallbackCount(), 0);
    EXPECT_EQ(t1.GetDispatcherCount(), 0);
    EXPECT_EQ(t2.GetDispatcherCount(), 0);
    EXPECT_EQ(d.GetShareCount(), 1);
    d.Dispatch(MsgA());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(d.UnregisterAll(), 0);
    // Registering again works as before.
    t2.RegisterA(d);
    d.Dispatch(MsgA());
    EXPECT_EQ(log, (Log{"t2.A"}));
}

TEST(GLIB_MessageDispatcher, UnregisterAllDuringAPass) {
    Log log;
    GLIB_MessageDispatcher d;
    Recorder t1("t1", log), t2("t2", log), t3("t3", log);
    t1.RegisterA(d);
    t2.RegisterA(d);
    t3.RegisterA(d);
    // t2 clears the dispatcher from inside the pass: t3 is not called any more,
    // and the entries of t1 and t2 (t2 is running) are deleted only at the end.
    t2.hook = [&](const std::string&) { EXPECT_EQ(d.UnregisterAll(), 3); };
    d.Dispatch(MsgA());
    // t1 had its turn before the clearing and t2 caused it, so both are logged. The call still
    // reports 3, as the entries already visited were registered until then.
    EXPECT_EQ(log, (Log{"t1.A", "t2.A"}));
    EXPECT_EQ(d.GetCallbackCount(), 0);
    EXPECT_FALSE(d.IsRegistered(&t1));
    EXPECT_EQ(t3.GetDispatcherCount(), 0);
}

}  // namespace
