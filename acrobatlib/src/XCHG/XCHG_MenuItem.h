/*
 * Routes the host's calls on a menu item through stored member pointers to one target object, with
 * a fallback for each call that has no target or member.
 */
#pragma once
// A menu item bound to member functions of a plug-in class: execute,
// compute-enabled and compute-marked, each optional.
#include "XCHG/XCHG_AVMenuItemObj.h"

template <class T>
class XCHG_MenuItem : public XCHG_AVMenuItemObj {
public:
    using ExecuteMember = void (T::*)();
    using ComputeMember = ASBool (T::*)();

    XCHG_MenuItem() = default;
    XCHG_MenuItem(T* target, ExecuteMember execute, ComputeMember enabled = nullptr, ComputeMember marked = nullptr)
        : m_target(target), m_execute(execute), m_enabled(enabled), m_marked(marked) {}

    void SetTarget(T* target) { m_target = target; }
    void SetExecute(ExecuteMember execute) { m_execute = execute; }
    void SetComputeEnabled(ComputeMember enabled) { m_enabled = enabled; }
    void SetComputeMarked(ComputeMember marked) { m_marked = marked; }

    // An item without a target or member here counts as enabled, while the mark below defaults to
    // off.
    ASBool ComputeEnabled() override { return m_target && m_enabled ? (m_target->*m_enabled)() : 1; }
    ASBool ComputeMarked() override { return m_target && m_marked ? (m_target->*m_marked)() : 0; }
    void Execute() override {
        // Both the target and the member are needed; otherwise the base class handles the click.
        if (m_target && m_execute)
            (m_target->*m_execute)();
        else
            XCHG_AVMenuItemObj::Execute();
    }

private:
    // Held as a plain pointer and not deleted here, so the target must outlive the item's calls.
    T* m_target = nullptr;
    ExecuteMember m_execute = nullptr;
    ComputeMember m_enabled = nullptr;
    ComputeMember m_marked = nullptr;
};
