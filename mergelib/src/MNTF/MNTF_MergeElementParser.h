#pragma once
// The plain element parser of the merge: every element of a page, text
// strings split as the parser base does. Used to re-read pages that already
// carry object identifiers.
#include "MERG/MERG_ElementParserBase.h"

class MNTF_MergeElementParser : public MERG_ElementParserBase {
public:
    MNTF_MergeElementParser(const CPDF_Page& page, const FONT_ResourceContext& context)
        : MERG_ElementParserBase(page, context) {}

protected:
    void Begin(CPDE_ElementParser&) override {}
    void End(CPDE_ElementParser&) override {}
};
