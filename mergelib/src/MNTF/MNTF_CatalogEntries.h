#pragma once
// The catalog entries of a job that a merged document and its output carry
// over from the document they are made from: the output intents (the
// printing condition and profile a PDF/X job was approved for) and the
// interactive form, whose fields must stay the parents of the widgets on
// the copied pages.
#include <utility>
#include <vector>

#include "CPDF/CPDF_Doc.h"

bool MNTF_HasOutputIntents(const CPDF_Doc& document);
// The source's /OutputIntents, copied into the target's catalog (nothing
// when the source has none).
void MNTF_CopyOutputIntents(const CPDF_Doc& source, CPDF_Doc& target);

// The source's /AcroForm, copied into the target's catalog once its pages
// are there: each pair names a source page and the target page copied from
// it (page indices). The widgets of those pages, and the fields above them,
// are not copied again: the form names the copies the page copy made. Other
// pages of the source become null, not copies.
void MNTF_CopyAcroForm(const CPDF_Doc& source, CPDF_Doc& target,
                       const std::vector<std::pair<unsigned, unsigned>>& copiedPages);
