/*
 * Creates, recognises and edits PostScript XObject streams. New objects pass through one helper
 * that writes their Type and Subtype, and replacing the data builds a new object the same way
 * before the handle is switched to it.
 */
#include "CPDF/CPDF_PSXObject.h"

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_ObjectFactory.h"

namespace {
GLOB_Object NewPSStream(const GLOB_StreamData& data, GLOB_Doc* document) {
    GLOB_Object stream = document ? document->NewStream(data, GLOB_Object())
                                  : GLOB_ObjectFactory::NewStream(data, GLOB_Object());
    // Taken from the stream because the document argument may be null.
    GLOB_Doc doc = stream.GetDoc();
    stream.PutKey("Type", doc.NewName("XObject", false));
    stream.PutKey("Subtype", doc.NewName("PS", false));
    return stream;
}
}  // namespace

bool CPDF_PSXObject::IsPSXObject(const GLOB_Object& object) {
    if (object.IsNullHandle() || object.GetType() != GLOB_TypeStream) return false;
    if (object.Known("Type")) {
        if (!object.IsTypeAndSubtype("XObject", "PS")) return false;
    } else if (!object.IsSubtype("PS")) {
        return false;
    }
    GLOB_Object level1;
    // Level1 is optional, but an entry that is not a stream disqualifies the object.
    if (!object.Lookup("Level1", level1)) return true;
    return level1.GetType() == GLOB_TypeStream;
}

CPDF_PSXObject::CPDF_PSXObject()
    : CPDF_PSXObject(GLOB_StreamData(" ", GLOB_StreamSourceMode_Recompress, 4096), nullptr) {}

CPDF_PSXObject::CPDF_PSXObject(const GLOB_StreamData& data, GLOB_Doc* document)
    : GLOB_Object(NewPSStream(data, document)) {}

bool CPDF_PSXObject::HasLevel1() const { return Known("Level1"); }

GLOB_StreamData CPDF_PSXObject::GetLevel1Data() const { return Get("Level1").GetStreamData(); }

void CPDF_PSXObject::SetLevel1Data(const GLOB_StreamData& data) {
    GLOB_Doc doc = GetDoc();
    PutKey("Level1", doc.NewStream(data, GLOB_Object()));
}

void CPDF_PSXObject::SetData(const GLOB_StreamData& data) {
    GLOB_Doc doc = GetDoc();
    CPDF_PSXObject fresh(data, &doc);
    // Level1 is read while this handle still names the old stream; after the assignment below it
    // would be looked up in the new one.
    if (HasLevel1()) fresh.SetLevel1Data(GetLevel1Data());
    GLOB_Object::operator=(fresh);
}
