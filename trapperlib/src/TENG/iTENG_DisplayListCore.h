#pragma once
// The engine side of a display list: what a page's engine context is built
// from (page box, colorant details, bitmap mode and time limit) and, once
// built, the context itself. Display-list handles share one core.
#include <bitset>
#include <vector>

#include "GLOB/GLOB_Object.h"
#include "TENG/TENG_InkValue.h"
#include "TENG/TENG_TrapParams.h"
#include "TPDF/TPDF_BoundaryID.h"

class CPDE_Element;
class CPDE_ElementParser;
class CPDE_ElementWriter;
class GNRC_CancelCallback;
class GRPH_Path;
class TENG_Context;
class TPDF_ObjectProperties;
class TPDF_TrapRecord;
class TPDF_TrappingParameters;

class iTENG_DisplayListCore {
public:
    iTENG_DisplayListCore(const double pageBox[4], const GLOB_Object& colorantDetails, int bitmapMode,
                          double bitmapTimeLimit);
    // Destroys the context; an exception on the way is traced, not thrown.
    ~iTENG_DisplayListCore();
    iTENG_DisplayListCore(const iTENG_DisplayListCore&) = delete;
    iTENG_DisplayListCore& operator=(const iTENG_DisplayListCore&) = delete;

    // Destroys the context and takes the new values.
    void Reinitialise(const double pageBox[4], const GLOB_Object& colorantDetails, int bitmapMode,
                      double bitmapTimeLimit);
    void UpdateSettings(const GLOB_Object& colorantDetails);
    // With deferArrangement the objects are entered now and arranged when
    // something first needs the arrangement (Built or Arrange).
    void Build(CPDE_ElementParser& parser, GNRC_CancelCallback* cancel, bool deferArrangement = false);

    TENG_Context* Context() const { return m_context; }
    // The whole context, its arrangement finished first when it waits (no
    // cancel); throws 1227001 "Invalid display list." when not built.
    TENG_Context& Built() const;
    // The context as far as it is built: its objects, their outlines, boxes
    // and colours always; the arrangement only when no longer waiting.
    TENG_Context& Objects() const;
    // Finishes a waiting arrangement with the cancel callback. A cancelled
    // or failed arrangement destroys the context (the list is then not
    // built) and throws on.
    void Arrange(GNRC_CancelCallback* cancel) const;
    bool IsArranged() const { return m_context && !m_arrangementWaits; }

    std::bitset<9> ObjectClasses() const;
    void ObjectProperties(int id, TPDF_ObjectProperties& out) const;
    void FlagObjects(const std::vector<int>& on, const std::vector<int>& off) const;
    void QueryObjects(const TPDF_ObjectProperties& filter, std::vector<int>& out) const;
    void QueryObjectsInRange(bool colour, bool type, bool overprint, bool keepTransparent,
                             const TPDF_ObjectProperties& filter, std::vector<int>& out) const;
    void BorderColours(const TPDF_BoundaryID& id, TENG_ColourEntries& a, TENG_ColourEntries& b, bool decide) const;
    bool FindLikeBorders(const TPDF_BoundaryID& id, bool allInks, std::vector<TPDF_BoundaryID>* trapped,
                         std::vector<TPDF_BoundaryID>* untrapped) const;
    void TrappableObjects(std::vector<int>& out) const;
    // Id of the top object at a point (0 paper); false when the query failed.
    bool ObjectAtPoint(double x, double y, int& id) const;

    // Trap entries that no handle operation uses. Each needs the context
    // built (else 1227001 "Invalid display list.").
    // The new borders but the listed ones, with the engine parameter record
    // filled from the parameters and the colorant details.
    int TrapNewBordersExcept(const TPDF_TrappingParameters& parameters, const std::vector<TPDF_BoundaryID>& except,
                             CPDE_ElementWriter& writer, GNRC_CancelCallback* cancel);
    // The borders along the path within the box {xmin, xmax, ymin, ymax},
    // with the record as given.
    bool TrapFromPath(double maxDistance, const GRPH_Path& path, const double box[4], const TENG_TrapParams& record,
                      CPDE_ElementWriter& writer, GNRC_CancelCallback* cancel);
    // The new borders with the record made for the colorant details first.
    int TrapWithRecord(const TENG_TrapParams& record, CPDE_ElementWriter& writer, GNRC_CancelCallback* cancel);

    double pageBox[4];
    GLOB_Object colorantDetails;
    int bitmapMode;
    double bitmapTimeLimit;

private:
    void DestroyContext();
    // Mutable: a query on a const list may finish the arrangement.
    mutable TENG_Context* m_context = nullptr;
    mutable bool m_arrangementWaits = false;
};
