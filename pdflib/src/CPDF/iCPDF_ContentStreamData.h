#pragma once
// A page's /Contents, one stream or an array of streams, presented as one
// stream: the decoded data of the streams in order with one space between
// two streams, so that no operator or operand runs on from one stream into
// the next.
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_StreamData.h"

class iCPDF_ContentStreamData : public GLOB_StreamData {
public:
    explicit iCPDF_ContentStreamData(const GLOB_Object& contents);
    ~iCPDF_ContentStreamData() override;

    // A stream, or an array of streams only (an empty one included).
    static bool IsValidContents(const GLOB_Object& contents);
};
