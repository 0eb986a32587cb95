#pragma once
// The body of a stream object of the Cos back end.
#include "GLOB/GLOB_StreamData.h"
#include "HOST/HOST_Types.h"

class GLIB_MessageDispatcher;

class iCOSF_PDFL_StreamData : public GLOB_StreamData {
public:
    // The filter values are kept as scratch-document copies; the stream
    // messages also reach the document's observers through the dispatcher.
    iCOSF_PDFL_StreamData(CosObj stream, const GLOB_Object& filter, const GLOB_Object& decodeParms,
                          const GLIB_MessageDispatcher* dispatcher);
    ~iCOSF_PDFL_StreamData() override;

private:
    struct Parts;
    iCOSF_PDFL_StreamData(const Parts& parts, const GLIB_MessageDispatcher* dispatcher);
};
