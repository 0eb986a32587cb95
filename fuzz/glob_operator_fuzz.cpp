// Content-stream syntax through the operator parser: the first byte picks how
// the bytes reach the parser (a text, an unfiltered stream body, or a body
// stored ASCIIHex-encoded and decoded on the way), the rest is the content.
// Every run ends at end of data or with one of the object layer's codes
// (1151xxx); each operator's operands are written out again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FILT/FILT_ASCIIHexEncode.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectWriter.h"
#include "GLOB/GLOB_OperatorParser.h"
#include "GLOB/GLOB_StreamData.h"

namespace {

bool ExpectedOperatorError(int code) { return code / 1000 == 1151; }

GLOB_StreamData HexBody(const std::string& content) {
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    GLOB_StreamData s(scratch.NewName("ASCIIHexDecode"), GLOB_Object(), 1);
    s.Write(content.data(), static_cast<std::int64_t>(content.size()));
    s.FinishWriting();
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int how = data[0] % 3;
    const std::string content(reinterpret_cast<const char*>(data + 1), size - 1);
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    try {
        GLOB_OperatorParser parser(doc, (data[0] & 4) ? 1 | 2 | 16 | 32 : 0);
        if (how == 0)
            parser.SetText(content);
        else if (how == 1)
            parser.SetStream(GLOB_StreamData(content));
        else
            parser.SetStream(HexBody(content));
        GLOB_StreamData out;
        GLOB_ObjectWriter writer(out);
        int operators = 0;
        while (parser.ParseNext()) {
            if (++operators > 100000) std::abort();  // more operators than bytes: a loop
            writer.WriteOperands(parser.GetOperands());
            writer.WriteOperator(parser.GetOperator());
        }
        writer.Finish();
    } catch (const GLIB_Exception& e) {
        if (!ExpectedOperatorError(e.GetCode())) std::abort();
    }
    return 0;
}
