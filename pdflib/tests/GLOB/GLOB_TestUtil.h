#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_StreamData.h"

// A direct cycle without any indirect object: the array [7 d] in doc, whose
// dictionary d holds the array again under /Back.
inline GLOB_Object GLOB_MakeDirectCycle(GLOB_Doc& doc) {
    GLOB_Object a = doc.NewArray(2);
    GLOB_Object d = doc.NewDict(1);
    a.PutAt(0, doc.NewInteger(7));
    a.PutAt(1, d);
    d.PutKey("Back", a);
    return a;
}

// Reads `upTo` raw bytes of a stream through a handle of its own (all when
// negative); closes the read when asked.
inline void GLOB_ReadStreamRaw(const GLOB_Object& stream, std::int64_t upTo, bool close) {
    GLOB_StreamData data = stream.GetStreamData();
    GLOB_StreamReadState r = data.OpenRead(1);
    std::int64_t done = 0;
    for (;;) {
        FILT_FilterBuffer& b = data.Read(r);
        if (b.DataAvailable() == 0 || (upTo >= 0 && done >= upTo)) break;
        unsigned n = b.DataAvailable();
        if (upTo >= 0) n = static_cast<unsigned>(std::min<std::int64_t>(n, upTo - done));
        b.Consume(n);
        done += n;
    }
    if (close) data.CloseRead(r);
}

// Runs f and returns the code of the GLIB_Exception it throws (0 when none),
// with its developer message.
template <class F>
int ThrownCode(F f, std::string* message = nullptr) {
    try {
        f();
    } catch (const GLIB_Exception& e) {
        if (message) *message = e.GetDeveloperMessageNarrow();
        return e.GetCode();
    }
    return 0;
}

// Collects trace lines instead of printing them, for the life of the object.
class GLOB_TraceCapture {
public:
    GLOB_TraceCapture() : m_old(GLIB_SetTraceHandler(&Handler)) { Lines().clear(); }
    ~GLOB_TraceCapture() { GLIB_SetTraceHandler(m_old); }
    static std::vector<std::pair<int, std::string>>& Lines() {
        static std::vector<std::pair<int, std::string>> lines;
        return lines;
    }
    static bool Contains(int level, const std::string& text) {
        for (const auto& l : Lines())
            if (l.first == level && l.second.find(text) != std::string::npos) return true;
        return false;
    }

private:
    static void Handler(int level, const wchar_t* text, const char*, int) {
        Lines().emplace_back(level, GLIB_ToNarrow(text ? text : L""));
    }
    GLIB_TraceHandler m_old;
};

// The code and developer message of the GLIB_Exception a statement throws.
#define GLOB_EXPECT_THROW_MSG(stmt, code, message)                                  \
    do {                                                                             \
        bool glob_thrown_ = false;                                                   \
        try {                                                                        \
            stmt;                                                                    \
        } catch (const GLIB_Exception& glob_e_) {                                    \
            glob_thrown_ = true;                                                     \
            EXPECT_EQ(glob_e_.GetCode(), (code));                                    \
            EXPECT_EQ(glob_e_.GetDeveloperMessageNarrow(), std::string(message));    \
        }                                                                            \
        EXPECT_TRUE(glob_thrown_) << "no GLIB_Exception from " #stmt;                \
    } while (0)

// A statement that ends in a fatal trace whose text contains `text`.
#define GLOB_EXPECT_FATAL(stmt, text)                                               \
    do {                                                                             \
        GLOB_TraceCapture glob_capture_;                                             \
        EXPECT_THROW(stmt, GLIB_FatalException);                                     \
        EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_FATAL, text)) << text;    \
    } while (0)
