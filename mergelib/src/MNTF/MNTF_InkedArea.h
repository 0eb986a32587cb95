#pragma once
// Where a page of grey content carries ink, read from its contents without
// drawing them: the box (in page space) around everything the contents paint
// in a colour other than white. White paint on the white paper of a drawing
// shows nothing, so only the box needs drawing: the page's pixels outside it
// are white. What is not followed here counts as the whole page: shadings,
// forms, inline images, text (its extent is not measured) unless it is
// white, colours of spaces other than the device spaces, and operators not
// known. After an ExtGState, which may change how paint combines with what
// lies beneath, white paint counts as ink too.
#include "CPDF/CPDF_Page.h"
#include "GRPH/GRPH_Rect.h"

struct MNTF_InkedArea {
    enum Kind { kNone, kBox, kWhole };

    // Reads the page's contents; a null page carries no ink.
    static MNTF_InkedArea Of(const CPDF_Page& page);

    // The area of both.
    void Add(const MNTF_InkedArea& other);

    Kind kind = kNone;
    GRPH_Rect box{0, 0, 0, 0};  // page space; meaningful for kBox
};
