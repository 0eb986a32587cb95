/*
 * Bytes written through the inherited object writer collect in its stream data, which the
 * constructors set up as the caller's own, as new data in memory or as data bound to a named file.
 * Finish closes that writer first, then has the data wrapped in a stream object of the page's
 * document and passes it to Install. Install either makes the stream the sole content or places it
 * beside the old parts in a new array.
 */
#include "CPDF/CPDF_ContentWriter.h"

#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "GLOB/GLOB_Doc.h"

CPDF_ContentWriter::CPDF_ContentWriter(const GLOB_StreamData& stream)
    : GLOB_ObjectWriter(stream), m_placement(kNone) {}

CPDF_ContentWriter::CPDF_ContentWriter(const CPDF_Page& page, int32_t placement, const GLOB_Object& filter,
                                       const GLOB_Object& filterParms, const GLOB_Object& streamDict)
    : GLOB_ObjectWriter(GLOB_StreamData(filter, filterParms, 1)),
      m_placement(placement),
      m_page(page),
      m_dict(streamDict) {}

CPDF_ContentWriter::CPDF_ContentWriter(const CPDF_Page& page, const GFIL_FileSpec& file, int32_t placement,
                                       const GLOB_Object& filter, const GLOB_Object& filterParms,
                                       const GLOB_Object& streamDict)
    : GLOB_ObjectWriter(GLOB_StreamData(file, filter, filterParms, 1)),
      m_placement(placement),
      m_page(page),
      m_file(file),
      m_dict(streamDict) {}

// The base class's destructor hands bytes still buffered to the stream; the
// members go after it in reverse order.
CPDF_ContentWriter::~CPDF_ContentWriter() = default;

void CPDF_ContentWriter::Finish() {
    // The test has to come before the base class ends the writing: a repeated call leaves here and
    // does not install a second stream.
    if (!CanWrite()) return;
    GLOB_ObjectWriter::Finish();
    if (m_placement == kNone) return;
    GLOB_Doc doc = m_page.GetObject().GetDoc();
    Install(NewContentStream(doc));
}

GLOB_Object CPDF_ContentWriter::NewContentStream(GLOB_Doc& doc) const {
    GLOB_StreamData data = GetStream();
    if (!m_file.IsNull() && GFIL_HasPath(m_file)) {
        // The file is named relative to the document when the document has a
        // file of its own, so that the two can move together.
        return doc.NewExternalStream(m_file, !doc.HasFile(), data.GetFilter(), data.GetDecodeParms(), m_dict);
    }
    return doc.NewStream(data, m_dict);
}

void CPDF_ContentWriter::Install(const GLOB_Object& stream) {
    GLOB_Object old = m_page.GetContents();
    int type = iCPDF_TypeOf(old);
    bool hasContent = type == GLOB_TypeStream || type == GLOB_TypeArray;
    // A page whose old content is neither a stream nor an array has nothing to combine with, so
    // prepending and appending then act as a replacement.
    if ((m_placement != kPrepend && m_placement != kAppend) || !hasContent) {
        m_page.SetContents(stream);
        return;
    }
    GLOB_Doc doc = m_page.GetObject().GetDoc();
    // A single old stream counts as one part. Appending to an array of 2 parts builds an array of
    // 3, with the old parts at 0 and 1 and the new stream at 2; prepending puts the new stream at
    // 0 and moves the old parts to 1 and 2.
    int oldCount = type == GLOB_TypeArray ? old.Length() : 1;
    GLOB_Object contents = doc.NewArray(oldCount + 1, false);
    int at = 0;
    if (m_placement == kPrepend) contents.PutAt(at++, stream);
    for (int i = 0; i < oldCount; ++i) {
        GLOB_Object part = type == GLOB_TypeArray ? old.GetAt(i) : old;
        contents.PutAt(at++, iCPDF_OwnedBy(doc, part));
    }
    if (m_placement == kAppend) contents.PutAt(at++, stream);
    m_page.SetContents(contents);
}
