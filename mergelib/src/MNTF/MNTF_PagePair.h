#pragma once
// Pairs the pages of two documents for a merge or a compare, and answers
// which inks a page prints. A printed page is one composite page or a set of
// separated pages, one per ink; the documents must have the same number of
// printed pages, each composite in both or separated in both, and
// separations are paired by ink.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_Page.h"

constexpr std::int32_t MNTF_InvalidPage = -1;

struct MNTF_PagePair {
    MNTF_PagePair() = default;
    MNTF_PagePair(std::int32_t a, std::int32_t b) : pageA(a), pageB(b) {}
    bool operator==(const MNTF_PagePair& o) const { return pageA == o.pageA && pageB == o.pageB; }
    // "(" a "," b ")" with "Invalid" for -1.
    std::string Text() const;

    std::int32_t pageA = MNTF_InvalidPage;
    std::int32_t pageB = MNTF_InvalidPage;
};

std::string MNTF_PagePairsText(const std::vector<MNTF_PagePair>& pairs);

// Throws 1566501 (different numbers of printed pages) or 1566502 (a printed
// page composite in one document and separated in the other).
void MNTF_MatchPages(const CPDF_Doc& a, const CPDF_Doc& b, std::vector<MNTF_PagePair>& pairs);
// Whether two media boxes agree: each corner within 0.015 of the other's.
bool MNTF_SameMediaBox(const GRPH_Rect& a, const GRPH_Rect& b);
// A pair of pages that cannot be laid one over the other: their media boxes
// or their rotations differ.
struct MNTF_UnequalPair {
    MNTF_PagePair pair;
    GRPH_Rect boxA, boxB;
    int rotateA = 0, rotateB = 0;
};
// The pairs (of two pages each) that differ so, in order; at most `limit`.
std::vector<MNTF_UnequalPair> MNTF_UnequalPairs(const CPDF_Doc& a, const CPDF_Doc& b,
                                                const std::vector<MNTF_PagePair>& pairs, std::size_t limit);
void MNTF_RebuildSeparationInfo(const CPDF_Doc& a, const CPDF_Doc& b, const std::vector<MNTF_PagePair>& pairs,
                                CPDF_Doc& result);
// The steps MNTF_RebuildSeparationInfo took on this thread since the start
// (a step: a page of a group, a pair, or a page of a set looked at); tests
// read it to see the work grow with the pages, not with their square.
std::size_t MNTF_CountSeparationInfoSteps();
void MNTF_PageInks(const CPDF_Page& page, std::vector<std::string>& names);
bool MNTF_PagesPrintDifferentInks(const CPDF_Page& a, const CPDF_Page& b, std::vector<std::string>& names);
bool MNTF_ReadNameList(const std::string& key, const GLOB_Object& dictionary, std::vector<std::string>& names);
void MNTF_WriteNameList(const std::vector<std::string>& names, const std::string& key, GLOB_Object& dictionary);

// Whether two objects, of one document or of two, hold the same thing in
// the same form: the same types and values (numbers exactly; a real of an
// integral value is the integer it is written as), the same keys and
// elements, direct where the other is direct and indirect where it is
// indirect. Putting one in place of the other changes nothing that a reader
// of the file sees. Streams are the same only as the same object.
bool MNTF_IsSameForm(const GLOB_Object& a, const GLOB_Object& b);

class TPDF_TrappingInfo;
// Writes the colorants of the trapping information into the page's
// "HDAG_Tools" ("CD", "TO" and the process inks used under "ColorMatch"),
// so that the Heidelberg trapper's view of the page agrees with ours. An
// entry that already holds what would be written is left as it is.
void MNTF_WriteHdagColorants(const TPDF_TrappingInfo& trapping, CPDF_Page& page);
