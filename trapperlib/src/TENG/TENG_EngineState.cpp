#include "TENG/TENG_EngineState.h"

#include "GNRC/GNRC_CancelCallback.h"
#include "GNRC/GNRC_Clock.h"

void TENG_EngineState::Reset() { *this = TENG_EngineState(); }

std::int64_t TENG_EngineState::NowMilliseconds() const {
    return clock ? clock() : GNRC_Clock::NowMilliseconds();
}

TENG_EngineState& TENG_Engine() {
    static TENG_EngineState state;
    return state;
}

void TENG_PollCancel() {
    GNRC_CancelCallback* cb = TENG_Engine().cancel;
    if (cb) cb->ReportProgress(cb->GetProgress());
}
