#pragma once
// The object writer through which new page content is written. Operands,
// operators and inline data go through the object writer's own formatting;
// when the writer is finished it turns the written bytes into a stream object
// of the page's document and installs it as the page's content: in place of
// the old content, before it or after it. With placement kNone the written
// stream data is left to the caller and no page is touched.
#include <cstdint>

#include "CPDF/CPDF_Page.h"
#include "GFIL/GFIL_FileSpec.h"
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_ObjectWriter.h"
#include "GLOB/GLOB_StreamData.h"

class CPDF_ContentWriter : public GLOB_ObjectWriter {
public:
    enum Placement : int32_t {
        kReplace = 0,  // the new stream becomes the page's content
        kPrepend = 1,  // before the page's content
        kAppend = 2,   // after the page's content
        kNone = 3,     // nothing is installed
    };

    // Writes into the caller's stream data; placement kNone.
    explicit CPDF_ContentWriter(const GLOB_StreamData& stream);
    // Writes into new stream data in memory, encoded through `filter` with
    // `filterParms`; the new stream takes the entries of `streamDict`.
    CPDF_ContentWriter(const CPDF_Page& page, int32_t placement, const GLOB_Object& filter,
                       const GLOB_Object& filterParms, const GLOB_Object& streamDict);
    // The same, the encoded bytes going to the named file; the page's new
    // stream is then an external-file stream that refers to it.
    CPDF_ContentWriter(const CPDF_Page& page, const GFIL_FileSpec& file, int32_t placement,
                       const GLOB_Object& filter, const GLOB_Object& filterParms, const GLOB_Object& streamDict);
    ~CPDF_ContentWriter() override;

    // Ends writing and installs the content; nothing happens once the stream
    // has been finished. The page's /Contents is set last, so a failure on
    // the way leaves the page as it was.
    void Finish() override;

    int32_t GetPlacement() const { return m_placement; }
    const CPDF_Page& GetPage() const { return m_page; }

private:
    GLOB_Object NewContentStream(GLOB_Doc& doc) const;
    void Install(const GLOB_Object& stream);

    int32_t m_placement;
    CPDF_Page m_page;
    GFIL_FileSpec m_file;
    GLOB_Object m_dict;
};
