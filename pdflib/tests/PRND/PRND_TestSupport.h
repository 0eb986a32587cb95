#pragma once
// Trace capture for the page-rendering tests.
#include <string>
#include <vector>

#include "GLIB/GLIB_Trace.h"

struct PRND_TraceCapture {
    struct Line {
        int level;
        std::wstring text;
    };
    static std::vector<Line>& Lines() {
        static std::vector<Line> lines;
        return lines;
    }
    PRND_TraceCapture() {
        Lines().clear();
        m_old = GLIB_SetTraceHandler([](int level, const wchar_t* text, const char*, int) {
            Lines().push_back({level, text});
        });
    }
    ~PRND_TraceCapture() { GLIB_SetTraceHandler(m_old); }
    GLIB_TraceHandler m_old;
};
