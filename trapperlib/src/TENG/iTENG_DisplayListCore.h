#pragma once
// The engine side of a display list: what a page's engine context is built
// from (page box, colorant details, bitmap mode and time limit) and, once
// built, the context itself. Display-list handles share one core.
#include <bitset>
#include <memory>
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
    // something first needs the arrangement (Built or Arrange). With
    // lazyOutlines as well, the strings whose merged outlines only a box
    // would need are left out until something else than the objects in a
    // box is asked (the page's elements are kept for that).
    void Build(CPDE_ElementParser& parser, GNRC_CancelCallback* cancel, bool deferArrangement = false,
               bool lazyOutlines = false);

    TENG_Context* Context() const { return m_context; }
    // The whole context, its arrangement finished first when it waits (no
    // cancel); throws 1227001 "Invalid display list." when not built.
    TENG_Context& Built() const;
    // The context as far as it is built: its objects, their outlines, boxes
    // and colours always (lazy outlines made first); the arrangement only
    // when no longer waiting.
    TENG_Context& Objects() const;
    // The ids of the objects whose boxes lie in the rectangle {x0, y0, x1,
    // y1}, in their order, as objects_in_box gives them; lazy outlines are
    // made only when a listed string's box may lie across the rectangle's
    // edge. True when there is one.
    bool ObjectsInBox(const double rect[4], std::vector<int>& ids) const;
    // Strings are waiting for their merged outlines.
    bool HasLazyOutlines() const { return m_kept != nullptr; }
    // ObjectsInBox would build the whole context first.
    bool BoxNeedsOutlines(const double rect[4]) const;
    // Builds the whole context when strings wait (the arrangement still
    // waits); cancelled or failed, the list is not built and it throws on.
    void MakeOutlines(GNRC_CancelCallback* cancel) const {
        if (m_context && m_kept) MakeLazyOutlines(cancel);
    }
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
    // Builds the whole context from the kept elements (arrangement waiting).
    // A cancelled or failed build leaves the list not built and throws on.
    void MakeLazyOutlines(GNRC_CancelCallback* cancel) const;
    // Mutable: a query on a const list may finish the arrangement.
    mutable TENG_Context* m_context = nullptr;
    mutable bool m_arrangementWaits = false;
    // The elements of a build whose strings' outlines wait, none otherwise.
    mutable std::unique_ptr<std::vector<CPDE_Element>> m_kept;
};
