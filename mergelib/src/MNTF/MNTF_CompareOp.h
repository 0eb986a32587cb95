#pragma once
// Compares two documents object by object. For every page pair it reads the
// elements of both pages in content order, matches them, and writes every
// element once into the output page of the pair, inside the optional-content
// layer it belongs to: unique to document A, unique to document B, or common
// (a common element is written once, in the form it has in A). With the
// objects-only setting it also outlines every unique element in the highlight
// colour, on a fourth layer drawn after the page content. Per pair it sends
// user messages with the counts of unique and common elements.
//
// The common case of nearly equal pages is a walk that compares elements in
// order; only from the first difference on are the elements given shared
// identifiers and the shortest edit script between the two sequences
// searched.
#include <cstdint>
#include <string>
#include <vector>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_FontCache.h"
#include "CPDF/CPDF_MarksList.h"
#include "CPDF/CPDF_Page.h"
#include "FONT/FONT_ResourceContext.h"
#include "GLOB/GLOB_StreamReadOperation.h"
#include "MNTF/MNTF_CompareSettings.h"
#include "MNTF/MNTF_Encoding.h"
#include "MNTF/MNTF_PagePair.h"

class MERG_ElementIDGenerator;
class MERG_ElementParserBase;
class MERG_RegroupingWriter;

// The page-pair index as decimal text, the first parameter of every message.
std::wstring MNTF_PageIndexText(unsigned index);

// The marks lists of the four compare layers.
struct MNTF_CompareMarks {
    CPDF_MarksList uniqueA;
    CPDF_MarksList uniqueB;
    CPDF_MarksList common;
    CPDF_MarksList outline;
};

class MNTF_CompareOp : public GLOB_StreamReadOperation {
public:
    // The message codes of the operation.
    enum Message : int {
        kDifferentMediaBoxes = 1566001,
        kOutOfMemory = 1566002,
        kFontNotFound = 1566003,
        kAllUnique = 1566004,
        kAllCommon = 1566005,
        kUniqueCount = 1566006,
        kCommonCount = 1566007,
        kIgnoredTraps = 1566008,
        kDifferentInks = 1566009,
        // Parameters: the page, the input ("0" or "1"), what is damaged.
        kDamagedResources = 1566040,
        // Pages of one size shown turned differently (their /Rotate).
        kDifferentRotations = 1566051,
    };

    // The title becomes the operation's name and the cancel label its text.
    // The highlight colour space is made here, in the output document.
    MNTF_CompareOp(const std::wstring& title, const std::wstring& cancelLabel, const MNTF_Encoding& encoding,
                   const FONT_ResourceContext& context, const CPDF_Doc& inputA, const CPDF_Doc& inputB,
                   const std::vector<MNTF_PagePair>& pairs, const MNTF_CompareSettings& settings,
                   const CPDF_Doc& output);

    // False when the user cancelled, true otherwise.
    bool Run(void* argument) override;

    // Compares two pages into the output page (warning on the page, named
    // by pageText, when they print different annotations); true when they
    // print different inks.
    bool ComparePagePair(double lo, double hi, const std::wstring& pageText, const CPDF_Page& pageA,
                         const CPDF_Page& pageB, const MNTF_CompareMarks& marks, CPDF_Page& output, std::int32_t& nA,
                         std::int32_t& nB, std::int32_t& nC);
    // From the current elements of both parsers on: orders and writes
    // everything to the end of both pages.
    void ResolveDifferences(double lo, double hi, const MNTF_CompareMarks& marks, MERG_ElementIDGenerator& table,
                            MERG_ElementParserBase& parserA, MERG_ElementParserBase& parserB,
                            MERG_RegroupingWriter& writer, std::int32_t& nA, std::int32_t& nB, std::int32_t& nC);
    // Copies a page without partner into the output page, every element in
    // the unique layer given; the count of elements written. What could not
    // be read is added to unread.
    std::int32_t CompareSinglePage(double lo, double hi, const CPDF_Page& page, const CPDF_MarksList& unique,
                                   const CPDF_MarksList& outline, CPDF_Page& output, std::vector<std::string>& unread);
    void ReportPageCounts(const std::wstring& pageText, std::int32_t nA, std::int32_t nB, std::int32_t nC);

    const CPDF_ColorSpace& HighlightColorSpace() const { return m_highlightSpace; }

private:
    void ComparePair(std::size_t index, double lo, double hi, const MNTF_CompareMarks& marks);
    void SetProgressRange(double lo, double hi) { RestartProgress(lo, hi); }
    void MonitorContents(const CPDF_Page& page);
    // The page writer of an output page, and with outlines the outline
    // processor in its chain over a new stream and resource dictionary.
    struct OutlineTarget {
        GLOB_StreamData stream;
        GLOB_Object resources;
    };
    void AddOutlineProcessor(MERG_RegroupingWriter& writer, const CPDF_MarksList& unique, const CPDF_Page& output,
                             OutlineTarget& target);
    // The outline stream as one form on the outline layer, after the page content.
    void PlaceOutlineForm(const OutlineTarget& target, const CPDF_MarksList& outline, CPDF_Page& output);

    MNTF_Encoding m_encoding;
    FONT_ResourceContext m_context;
    CPDF_Doc m_inputA, m_inputB;
    // The fonts of each input, built once for all its pages (and with them
    // the glyph outlines their programs keep).
    CPDF_FontCache m_fontsA = CPDF_FontCache::ForDocument(), m_fontsB = CPDF_FontCache::ForDocument();
    std::vector<MNTF_PagePair> m_pairs;
    MNTF_CompareSettings m_settings;
    CPDF_Doc m_output;
    CPDF_ColorSpace m_highlightSpace;
    CPDF_Color m_highlightColor;
    // What could not be read on the pages of the pair being compared, of
    // input A and of input B.
    std::vector<std::string> m_unreadA, m_unreadB;
};
