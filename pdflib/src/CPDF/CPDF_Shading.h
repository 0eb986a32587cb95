/*
 * Wraps a shading of whichever type as one small value that can be passed around by copy. The only
 * state is a reference-counted pointer to the core, and a caller either asks the handle for shared
 * properties or moves on to a typed shading for the rest. The private factory functions take the
 * type number beside the object, so the type has to be known before a core can be made.
 */
#pragma once
// The shading handle: a shared core of one of the seven shading types over a
// shading object, or no core (the null shading). The factory picks the type
// from the object's ShadingType and validates the object.
#include <ostream>
#include <string>

#include "CPDF/CPDF_ShadingCore.h"
#include "CPDF/CPDF_ShadingType.h"
#include "GLOB/GLOB_Object.h"
#include "TMPL/TMPL_ReferenceCountPointer.h"

// Declared only, which is enough for the getters below to name them as return types; code that
// calls such a getter must include the full definition of that type.
class CPDF_AxialShading;
class CPDF_CoonsPatchShading;
class CPDF_FunctionBasedShading;
class CPDF_GouraudLatticeShading;
class CPDF_GouraudShading;
class CPDF_MeshShading;
class CPDF_RadialShading;
class CPDF_TensorPatchShading;

class CPDF_Shading {
public:
    CPDF_Shading() = default;
    explicit CPDF_Shading(const GLOB_Object& obj);
    explicit CPDF_Shading(const CPDF_ShadingCore& core);

    bool IsNull() const { return m_core.IsNull(); }
    CPDF_ShadingType GetShadingType() const;
    // The plain pointer carries no share in the core, so keep a handle to it alive while using the
    // pointer.
    CPDF_ShadingCore* GetCore() const { return m_core.Get(); }
    GLOB_Object GetObject() const;
    CPDF_ColorSpace GetColorSpace() const;
    GRPH_Rect GetBBox() const;

    CPDF_FunctionBasedShading GetFunctionBasedShading() const;
    CPDF_AxialShading GetAxialShading() const;
    CPDF_RadialShading GetRadialShading() const;
    CPDF_GouraudShading GetGouraudShading() const;
    CPDF_GouraudLatticeShading GetGouraudLatticeShading() const;
    CPDF_CoonsPatchShading GetCoonsPatchShading() const;
    CPDF_TensorPatchShading GetTensorPatchShading() const;
    CPDF_MeshShading GetMeshShading() const;
    bool IsMeshShading() const;

    void RemoveBBox();
    void RemoveBackground();
    void Dump(std::ostream& os) const;

    static CPDF_ShadingType ReadShadingType(const GLOB_Object& obj);
    static CPDF_ShadingType ShadingTypeFromInteger(int n);
    static bool Validate(const GLOB_Object& obj, std::string& message);

private:
    CPDF_ShadingCore& Core() const;
    static bool CheckType(CPDF_ShadingType type, const GLOB_Object& obj, std::string& reason);
    static CPDF_ShadingCore* CreateCore(CPDF_ShadingType type, const GLOB_Object& obj);
    static CPDF_ShadingCore* CopyCore(CPDF_ShadingType type, const CPDF_ShadingCore& core);

    TMPL_ReferenceCountPointer<CPDF_ShadingCore> m_core;
};

std::ostream& operator<<(std::ostream& os, const CPDF_Shading& shading);
