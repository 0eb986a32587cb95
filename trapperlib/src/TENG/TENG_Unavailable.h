#pragma once
// The display-list operations that hand their work to the trap decisions
// (hit tests, selections, outlines and borders of objects, trapping) fail
// with this coded error while the trap decisions are not part of the build.
[[noreturn]] void TENG_TrapDecisionsUnavailable(const char* operation);
