#pragma once
// Shows the host's wait cursor (or hides it) for the life of a scope and
// puts the previous cursor back afterwards.
#include "UI/UI_Types.h"

class XCHG_WaitCursor {
public:
    explicit XCHG_WaitCursor(bool on);
    ~XCHG_WaitCursor();
    XCHG_WaitCursor(const XCHG_WaitCursor&) = delete;
    XCHG_WaitCursor& operator=(const XCHG_WaitCursor&) = delete;

private:
    unsigned char m_waitCursorOn;
    AVCursor m_savedCursor;
};
