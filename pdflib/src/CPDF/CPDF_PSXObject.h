#pragma once
// A handle on a PostScript XObject: a stream with Subtype PS (and Type
// XObject when it has a Type), optionally with a Level1 stream.
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_StreamData.h"

class GLOB_Doc;

class CPDF_PSXObject : public GLOB_Object {
public:
    static bool IsPSXObject(const GLOB_Object& object);

    // A new PostScript XObject in the scratch document holding one blank,
    // stored Flate-encoded.
    CPDF_PSXObject();
    // A new PostScript XObject over the data, in the document (the scratch
    // document when null).
    CPDF_PSXObject(const GLOB_StreamData& data, GLOB_Doc* document);
    // A handle on the given object; no test is made.
    explicit CPDF_PSXObject(const GLOB_Object& object) : GLOB_Object(object) {}

    GLOB_StreamData GetData() const { return GetStreamData(); }
    bool HasLevel1() const;
    GLOB_StreamData GetLevel1Data() const;
    void SetLevel1Data(const GLOB_StreamData& data);
    // Makes this handle name a new PostScript XObject with the data (Level1
    // carried over); the old stream stays as it was.
    void SetData(const GLOB_StreamData& data);
};
