#pragma once
// The decoding parameters of a file's cross-reference streams and object
// streams, checked before qpdf reads them. qpdf makes the buffers of a predictor row as
// wide as /Columns, /Colors and /BitsPerComponent say (capped at two
// gigabytes each): a file of 50 KB whose cross-reference stream gave
// /Columns 9223372036854775807 took 1.6 GB and seconds to open. The rows of
// a cross-reference stream are as wide as its entries (the sum of its /W),
// so a row of another width is damage: the stream is read with the width
// of its entries, one colour and 8 bits, and a warning says so.
#include <string>
#include <vector>

#include "HOST/HOST_QPDF.h"
#include <qpdf/InputSource.hh>

// Bytes of the file read in place of those it has, from `at` on.
struct HOST_BytePatch {
    qpdf_offset_t at = 0;
    std::string bytes;
};

// At most this many cross-reference sections (the last one, and those its
// /Prev and /XRefStm lead to) are checked.
constexpr int kHOST_MaxXrefSections = 64;

// Follows the file's chain of cross-reference sections from its last
// "startxref" and, for each cross-reference stream whose predictor rows are
// not as wide as its entries, adds the patches that give /Columns the width
// of its entries, /Colors 1 and /BitsPerComponent 8 (each new value written
// over the old one's digits, padded with spaces; byte positions stay).
// Returns one warning for each stream repaired. Reads only the file's end
// and the dictionaries of its sections; a chain it cannot follow ends the
// check there (qpdf's own reading judges the rest).
std::vector<std::string> HOST_CheckXrefStreams(InputSource& file, std::vector<HOST_BytePatch>& patches);

// The same for the object streams that a document's cross-reference (as qpdf
// read it, before any object is resolved) names: an object stream's rows
// have no set width, but rows wider than its data could decode to are
// damage, read as rows of one byte (/Columns 1, /Colors 1,
// /BitsPerComponent 8) so that reading its damaged data costs no more than
// its data. Returns one warning for each stream repaired.
std::vector<std::string> HOST_CheckObjectStreams(QPDF& q, InputSource& file, std::vector<HOST_BytePatch>& patches);
