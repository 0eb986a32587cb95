#pragma once
// The "DocWarnings" table: what the host noticed while it read a document's
// file. qpdf reads objects when they are first used and recovers what it can
// (a stream whose /Length is wrong, a broken cross-reference table); the
// host keeps its warnings, and an impossible page count it repaired, per Cos
// document, so that the caller can read them instead of losing them. The
// list grows as objects are read; texts stay until the document closes.
//
// Not one of the host editor's own tables: a plug-in imports it when the host
// offers it and reads no warnings otherwise.
#include "HOST/HOST_Table.h"

enum : ASUns32 {
    HOST_SEL_CosDocGetWarningCount = 1,
    HOST_SEL_CosDocGetWarning = 2,
    HOST_DOCWARNINGS_COUNT = 3
};

constexpr ASUns32 HOST_DOCWARNINGS_VERSION = 0x10000;

typedef ASInt32 (*HOST_PROC_CosDocGetWarningCount)(CosDoc doc);
typedef ASInt32 (*HOST_PROC_CosDocGetWarning)(CosDoc doc, ASInt32 index, char* buffer, ASInt32 size);

class HOST_DocWarnings {
public:
    static const HOST_Table& GetTable();

    // Number of warnings noticed so far in the document.
    static ASInt32 CosDocGetWarningCount(CosDoc doc);
    // Copies warning index (UTF-8, at most size - 1 bytes, NUL-terminated)
    // into buffer and returns the length of the whole text; with a null
    // buffer only the length. An index outside the list is a bad parameter.
    static ASInt32 CosDocGetWarning(CosDoc doc, ASInt32 index, char* buffer, ASInt32 size);
};
