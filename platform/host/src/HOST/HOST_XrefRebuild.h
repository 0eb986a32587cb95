#pragma once
// Rebuilding the cross-reference of a PDF file from the objects found in it,
// for files that qpdf's own recovery gives up on because it finds no trailer.
// A file written with a cross-reference stream and object streams and then
// cut short loses its trailer (the stream's dictionary) and its
// cross-reference, while the objects before the cut, and those kept inside
// the object streams among them, are all still there. qpdf indexes only the
// objects of the file's top level when it scans; this index also holds the
// objects of the object streams, and the document catalog is found among
// them.
#include <memory>
#include <string>

#include "HOST/HOST_QPDF.h"

struct HOST_RebuiltFile {
    // The file's bytes followed by a new cross-reference stream; the
    // document reads them (qpdf keeps a pointer into them).
    std::shared_ptr<std::string> bytes;
    std::shared_ptr<QPDF> qpdf;
    size_t objects = 0;           // objects indexed
    size_t inObjectStreams = 0;   // of which inside object streams
};

// Object numbers above this are not taken from a scan.
constexpr int kHOST_MaxRebuiltObject = 8388607;
// At most this many bytes of one object stream are decoded to read its
// table of objects.
constexpr size_t kHOST_MaxObjectStreamBytes = 64u << 20;

// Scans `file` (the whole file) for object headers "N G obj" at the start of
// a line and for the object streams among them, and opens the file with a
// cross-reference made from what was found, the catalog set as the root.
// False when no document catalog is found; qpdf's errors while reading the
// rebuilt file propagate.
bool HOST_RebuildXref(const std::string& name, const std::string& file, const std::string& password,
                      HOST_RebuiltFile& out);
