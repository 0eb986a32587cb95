#pragma once
// Trace capture and host tables for the page-rendering tests.
#include <string>
#include <vector>

#include "GLIB/GLIB_Trace.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Kernel.h"
#include "PDFL/PDFL_HostTables.h"

// The binding's tables imported from the substitute host, as the handshake
// imports them; with a table given, the binding's PDModel table is that one
// for the life of the object.
class PRND_HostTables {
public:
    explicit PRND_HostTables(const HOST_Table* pdModel = nullptr) {
        HOST_Kernel::Initialize();
        PDFL_HostTables::ImportFrom(&HOST_Core::GetTable());
        m_saved = PDFL_HostTables::s_pdModel;
        if (pdModel) PDFL_HostTables::s_pdModel = pdModel;
    }
    ~PRND_HostTables() { PDFL_HostTables::s_pdModel = m_saved; }
    PRND_HostTables(const PRND_HostTables&) = delete;
    PRND_HostTables& operator=(const PRND_HostTables&) = delete;

private:
    const HOST_Table* m_saved;
};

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
