#pragma once
// The engine state of the calls under way: the coordinate tolerance of the
// context, the retry state of the path simplification, the current cancel
// callback, the clock and the random generator of the labelling, and the
// settings tests change. Every engine context holds one (TENG_Context::engine);
// a thread works with the state bound to it last (TENG_Engine), so that two
// contexts can run side by side on two threads. All of it lives in one
// object so that tests can put it back to its start with Reset.
#include <cstdint>

class GNRC_CancelCallback;

class TENG_EngineState {
public:
    using Clock = std::int64_t (*)();

    // Values as after loading the engine; the clock back to the default.
    void Reset();

    // Smallest length the geometry treats as non-zero (set with a page box).
    double coordinateTolerance = 1e-10;
    // 1 during the second attempt of simplify_path, with the tolerance it saved.
    int retryFlag = 0;
    double savedTol = 0.0;
    // The cancel callback of the engine call under way, or none.
    GNRC_CancelCallback* cancel = nullptr;
    // Milliseconds; the steady clock unless a test installs another.
    Clock clock = nullptr;

    std::int64_t NowMilliseconds() const;

    // Called at the start of every attempt of the path analysis (tests use it
    // to stand for a broken invariant deep in the analysis).
    void (*analysisProbe)(int attempt) = nullptr;

    // Most crossing records one detection may make: a stack of identical
    // segments makes the square of their number. Beyond it the detection fails
    // with a coded error instead of taking memory without bound.
    int crossingRecordLimit = 1 << 21;
    // When above 0: the crossing detection under way may stop as soon as it
    // holds this many records of more than one crossing (overlaps) and more than
    // 1000 records in all, because the analysis then drops its records and
    // detects again with smaller side tolerances whatever the rest would be.
    int crossingOverlapStop = 0;

    // The winding labelling first carries the windings of its group rays across
    // every node and checks that they agree; off, it labels by rays with windings
    // carried around single crossings only (tests compare the two).
    bool labelsAcrossNodes = true;

    // Work of the stroker, counted for tests that bound it: the steps of the
    // dash walks (through the phase and along the path) and the spath records
    // compact_spaths looked at.
    struct Work {
        long dashSteps = 0;
        long compactedRecords = 0;
    } work;

    // The engine's own generator with 15-bit results, so that results do not
    // depend on the C library.
    void Seed(unsigned seed) { m_rand = seed; }
    int Rand15() {
        m_rand = m_rand * 214013u + 2531011u;
        return static_cast<int>((m_rand >> 16) & 0x7FFFu);
    }

    // Time spent in the path simplifier and in the Voronoi solver, counted
    // only while profiling is on (benchmarks); nested calls count once.
    struct Profile {
        bool on = false;
        double simplifySeconds = 0, voronoiSeconds = 0;
        long simplifyCalls = 0, voronoiCalls = 0;
        int simplifyDepth = 0, voronoiDepth = 0;
    } profile;

private:
    unsigned m_rand = 1;
};

// Adds the time of its scope to one of the profile's counters when
// profiling is on and no enclosing scope counts the same one.
class TENG_ProfileScope {
public:
    TENG_ProfileScope(double& seconds, long& calls, int& depth);
    ~TENG_ProfileScope();
    TENG_ProfileScope(const TENG_ProfileScope&) = delete;
    TENG_ProfileScope& operator=(const TENG_ProfileScope&) = delete;

private:
    double* m_seconds = nullptr;
    int* m_depth = nullptr;
    std::int64_t m_start = 0;
};

// The engine state this thread works with: the one bound to it last that is
// still bound (a context binds its own for its lifetime, and each engine call
// on a context for the call), else the thread's own state, which calls on
// spath sets outside any context use.
TENG_EngineState& TENG_Engine();

// Binds a state to this thread for the scope's lifetime (TENG_Engine gives it
// while it is the last binding in force). Bindings may end in any order; a
// binding ends on the thread that made it.
class TENG_EngineBinding {
public:
    explicit TENG_EngineBinding(TENG_EngineState& state);
    ~TENG_EngineBinding();
    TENG_EngineBinding(const TENG_EngineBinding&) = delete;
    TENG_EngineBinding& operator=(const TENG_EngineBinding&) = delete;

private:
    TENG_EngineState* m_state;
    // The bindings of the thread in the order made.
    TENG_EngineBinding* m_previous;
    TENG_EngineBinding* m_next = nullptr;
    friend TENG_EngineState& TENG_Engine();
};

// Re-reports the current progress of the installed cancel callback, so that a
// pending cancel request throws "Cancel requested"; nothing without one.
void TENG_PollCancel();

// Makes a callback the current one of a state (the thread's current state when
// none is given) for the scope's lifetime; the end of the scope sets that
// state's callback to none (scopes do not nest).
class TENG_CancelScope {
public:
    explicit TENG_CancelScope(GNRC_CancelCallback* cb) : TENG_CancelScope(TENG_Engine(), cb) {}
    TENG_CancelScope(TENG_EngineState& state, GNRC_CancelCallback* cb) : m_state(&state) { m_state->cancel = cb; }
    ~TENG_CancelScope() { m_state->cancel = nullptr; }
    TENG_CancelScope(const TENG_CancelScope&) = delete;
    TENG_CancelScope& operator=(const TENG_CancelScope&) = delete;

private:
    TENG_EngineState* m_state;
};
