#pragma once
// Typed view of a form XObject: a stream whose dictionary holds the bounding
// box, the matrix, the resources and optional entries, and whose data is a
// content stream.
#include <ostream>
#include <string>

#include "CPDF/CPDF_ResourcesDict.h"
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_StreamData.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Rect.h"

class CPDF_Form {
public:
    CPDF_Form() = default;
    explicit CPDF_Form(const GLOB_Object& stream) : m_object(stream) {}
    // Makes the stream a form XObject with the box and the matrix.
    CPDF_Form(const GRPH_Rect& bbox, const GRPH_Matrix& matrix, const GLOB_Object& stream);

    GLOB_Object GetObject() const { return m_object; }
    GLOB_StreamData GetStream() const { return m_object.GetStreamData(); }

    GRPH_Rect GetBBox() const;
    void SetBBox(const GRPH_Rect& r);
    GRPH_Matrix GetMatrix() const;
    void SetMatrix(const GRPH_Matrix& m);

    bool HasResources() const { return m_object.Known("Resources"); }
    CPDF_ResourcesDict GetResources() const { return CPDF_ResourcesDict(m_object.Get("Resources"), 0); }
    void SetResources(const CPDF_ResourcesDict& r) { m_object.PutKey("Resources", r.GetObject()); }

#define CPDF_FORM_KEY(Name, Key)                                          \
    bool Has##Name() const { return m_object.Known(Key); }                \
    GLOB_Object Get##Name() const { return m_object.Get(Key); }           \
    void Set##Name(const GLOB_Object& v) { m_object.PutKey(Key, v); }
    CPDF_FORM_KEY(Name, "Name")
    CPDF_FORM_KEY(XUID, "XUID")
    CPDF_FORM_KEY(OPI, "OPI")
    CPDF_FORM_KEY(PieceInfo, "PieceInfo")
    CPDF_FORM_KEY(LastModified, "LastModified")
    CPDF_FORM_KEY(Group, "Group")
    CPDF_FORM_KEY(ViewAlternate, "VORN_ViewAlternate")
#undef CPDF_FORM_KEY

    // XUID, OPI, LastModified and VORN_ViewAlternate of the other form.
    void CopyAttributesFrom(const CPDF_Form& other);
    void Dump(std::ostream& os) const;

    static bool IsValidForm(const GLOB_Object& obj);

private:
    GLOB_Object m_object;
};
