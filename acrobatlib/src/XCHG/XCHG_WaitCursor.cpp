#include "XCHG/XCHG_WaitCursor.h"

#include "XCHG/XCHG_AVCalls7.h"

XCHG_WaitCursor::XCHG_WaitCursor(bool on) : m_waitCursorOn(on ? 1 : 0), m_savedCursor(XCHG_AVSysGetCursor()) {
    XCHG_AVSysSetWaitCursor(on ? 1 : 0, 0);
}

XCHG_WaitCursor::~XCHG_WaitCursor() {
    // A destructor must not throw: a host error here leaves the cursor as it is.
    try {
        if (m_waitCursorOn) XCHG_AVSysSetWaitCursor(0, 0);
        XCHG_AVSysSetCursor(m_savedCursor);
    } catch (...) {
    }
}
