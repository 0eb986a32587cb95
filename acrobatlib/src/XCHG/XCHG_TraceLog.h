#pragma once
// The trace log: once the plug-in has initialised, every trace line goes to
// the host's debug window (entry 3 of XCHG_DebugWindowHFT, when the host
// offers one) and to the file "Debug.log". The file lies in a folder of the
// plug-in's own: the application-data folder, then the module name
// ("<appdata>/<module>/Debug.log"); it is truncated at the first line of a
// process and kept below a size limit: a file that would pass the limit is
// renamed "Debug.log.1" (replacing the last one) and a new one is begun.
#include <cstddef>
#include <string>

#include "HOST/HOST_Table.h"

// The debug-window table, or null; set at import-replace-and-register.
extern const HOST_Table* XCHG_DebugWindowHFT;

void XCHG_TraceSink(int level, const wchar_t* text, const char* file, int line);
// printf-style into a 512-byte buffer, then the line splitter; does nothing
// without the debug-window table. Formats are always literals of the code.
void XCHG_DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void XCHG_TraceIndentIn();
void XCHG_TraceIndentOut();

// For tests and the host program: the log's path (empty before the first
// line), its size limit in bytes (default 4 MiB), the pending text and a
// reset of the log's state (closes the file).
std::string XCHG_GetDebugLogPath();
void XCHG_SetDebugLogLimit(std::size_t bytes);
std::string XCHG_GetPendingTraceLine();
int XCHG_GetTraceIndent();
void XCHG_ResetTraceLog();
