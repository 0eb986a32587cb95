#pragma once
// The trap engine's interface for one page: a small handle sharing one
// engine-side core by reference count. Through its virtual operations a
// client builds the engine's model of the page from an element parser and
// asks which objects lie where, what they are and how they look, flags
// overprint, keeps the borders that carry traps and has traps made.
// Trapping goes through TrapRecords, AdjustTraps and TrapNewBorders.
#include <bitset>
#include <cstdint>
#include <vector>

#include "GLOB/GLOB_Object.h"
#include "TENG/TENG_InkValue.h"
#include "TPDF/TPDF_BoundaryID.h"

class CPDE_Element;
class CPDE_ElementParser;
class CPDE_ElementWriter;
class CPDF_Path;
class GNRC_CancelCallback;
class GRPH_Point;
class GRPH_Rect;
class TPDF_ObjectProperties;
class TPDF_TrapRecord;
class TPDF_TrappingParameters;
class iTENG_DisplayListCore;

// Options of hit tests: bit 0 with the tolerance (t when t >= 0, else -1)
// when the second flag is set, bit 1 for the third flag, bit 2 for the first;
// and the position the query is about (page space; the origin unless given).
struct TENG_HitTestOptions {
    TENG_HitTestOptions(std::int32_t value, bool first, bool second, double t, bool third);
    TENG_HitTestOptions(double x, double y, std::int32_t value, bool first, bool second, double t, bool third);
    std::int32_t value = 0;
    std::int32_t bits = 0;
    double tolerance = -1.0;
    double x = 0.0;
    double y = 0.0;
    // The tolerance when bit 0 gave one, else -1.
    double GivenTolerance() const { return (bits & 1) && tolerance >= 0 ? tolerance : -1.0; }
};

class TENG_DisplayList {
public:
    TENG_DisplayList();
    TENG_DisplayList(const double pageBox[4], const GLOB_Object& colorantDetails, int bitmapMode,
                     double bitmapTimeLimit);
    TENG_DisplayList(const TENG_DisplayList& other);
    TENG_DisplayList& operator=(const TENG_DisplayList& other);
    virtual ~TENG_DisplayList();

    virtual bool IsEmpty() const;
    virtual void UpdateSettings(const GLOB_Object& colorantDetails);
    virtual void Build(CPDE_ElementParser& parser, GNRC_CancelCallback* cancel);
    // Builds the objects of the page (their outlines, boxes and colours) and
    // leaves their arrangement, the costly part that point queries, borders
    // and trapping need, until the first such query or Arrange: a list that
    // is only asked for the objects in a box or their outlines never makes
    // it. Every answer is the one the list built by Build gives. With
    // lazyOutlines, for a list that is only asked for the objects in boxes
    // (one that nobody looks at): strings whose glyphs meet are not merged
    // into one outline while their glyphs' box decides a box's answer; the
    // first other query (or a box across such a string's edge) builds the
    // list whole from the page's elements, kept until then.
    void BuildObjects(CPDE_ElementParser& parser, GNRC_CancelCallback* cancel, bool lazyOutlines = false);
    // The objects in the box would need the strings' outlines first (a
    // waiting string may lie across the box's edge).
    bool BoxNeedsOutlines(const GRPH_Rect& box) const;
    // Builds the list whole when its strings wait, with the cancel callback
    // (the arrangement still waits). A cancelled build leaves the list not
    // built.
    void MakeOutlines(GNRC_CancelCallback* cancel) const;
    // Finishes the arrangement of a list built by BuildObjects, with the
    // cancel callback (queries that need it finish it without one). A
    // cancelled arrangement leaves the list not built.
    void Arrange(GNRC_CancelCallback* cancel) const;
    // Built, and no arrangement waiting.
    bool IsArranged() const;
    virtual std::bitset<9> GetObjectClasses() const;
    virtual void GetObjectProperties(int id, TPDF_ObjectProperties& out) const;
    virtual bool AppendObjectOutline(int id, CPDF_Path& path) const;
    virtual bool AppendObjectsOutline(const std::vector<int>& ids, CPDF_Path& path) const;
    // The one-sided ids of the trap objects among the ids, as registered
    // (carrying a known trap) and unregistered ones; either list may be left out.
    virtual void SplitTrapObjects(const std::vector<int>& ids, std::vector<TPDF_BoundaryID>* registered,
                                  std::vector<TPDF_BoundaryID>* unregistered) const;
    // The borders of what the objects show, as registered and unregistered
    // ones (the second list may be left out).
    virtual void VisibleBounds(const std::vector<int>& ids, std::vector<TPDF_BoundaryID>& registered,
                               std::vector<TPDF_BoundaryID>* unregistered) const;
    virtual bool VisibleBoundsPath(const std::vector<int>& ids, CPDF_Path& path) const;
    virtual void FlagObjects(const std::vector<int>& on, const std::vector<int>& off) const;
    // Every object under the options' position, covered ones too, largest
    // id first.
    virtual bool HitTestObjects(const TENG_HitTestOptions& options, std::vector<int>& ids) const;
    virtual bool ObjectsInBox(const GRPH_Rect& box, std::vector<int>& ids) const;
    virtual bool QueryObjects(const TPDF_ObjectProperties& filter, std::vector<int>& ids) const;
    virtual bool QueryObjectsInRange(bool colour, bool type, bool overprint, bool keepTransparent,
                                     const TPDF_ObjectProperties& filter, std::vector<int>& ids) const;
    // The objects visible at the point, topmost first; objects excluded from
    // selection (flag 0x20) are left out unless keepFlagged is set.
    virtual bool SelectObject(const GRPH_Point& at, int keepFlagged, std::vector<int>& ids) const;
    virtual bool SelectObjects(const GRPH_Rect& box, int flag, std::vector<int>& ids) const;
    virtual void BorderColours(const TPDF_BoundaryID& id, TENG_ColourEntries& a, TENG_ColourEntries& b,
                               bool decide) const;
    virtual bool IsKnownTrap(const TPDF_BoundaryID& id) const;
    virtual bool HasTrapIds() const;
    virtual void ClearTrapIds() const;
    virtual void AddTrapIds(const std::vector<TPDF_BoundaryID>& ids) const;
    virtual bool ObjectsAlongBorders(const std::vector<TPDF_BoundaryID>& ids, CPDF_Path& path) const;
    // The border nearest to the options' position within the rectangle and
    // maxDistance (a negative maxDistance: the options' tolerance when they
    // give one, else anywhere in the rectangle); registered and unregistered
    // borders, or registered ones only when the second list is left out.
    virtual bool BoundaryNearestTo(const TENG_HitTestOptions& options, const GRPH_Rect& rect, double maxDistance,
                                   std::vector<TPDF_BoundaryID>& registered,
                                   std::vector<TPDF_BoundaryID>* unregistered) const;
    // The borders whose arcs cross the rectangle (x0, y0, x1, y1).
    virtual bool BordersInBox(const GRPH_Rect& box, std::vector<TPDF_BoundaryID>& registered,
                              std::vector<TPDF_BoundaryID>* unregistered) const;
    virtual bool GetTrapRecords(const TPDF_BoundaryID& id, bool allInks, std::vector<TPDF_BoundaryID>* trapped,
                                std::vector<TPDF_BoundaryID>* untrapped) const;

    // Destroys a shared core's context (every handle sees it) and takes the
    // new values, or makes a new core.
    void Reinitialise(const double pageBox[4], const GLOB_Object& colorantDetails, int bitmapMode,
                      double bitmapTimeLimit);
    void GetPageBox(double out[4]) const;
    GLOB_Object GetTrapSettings() const;
    int GetMode() const;
    double GetLimit() const;
    // The time limit given as the two 32-bit halves of a double.
    void SetParams(std::uint32_t low, std::uint32_t high);
    bool IsBuilt() const;
    iTENG_DisplayListCore* GetCore();
    const iTENG_DisplayListCore* GetCore() const;
    // The id of the top object at a point (0 paper); false when the query failed.
    bool ObjectAtPoint(double x, double y, int& id) const;

    // Queries by the position the user pointed at. Each empties its out
    // lists first and is true when they hold something.
    // Every object under the point, covered ones too, largest id first.
    bool HitTestObjects(const GRPH_Point& at, std::vector<int>& ids) const;
    // Draws the given borders; true when the path holds something.
    bool AppendBordersOutline(const std::vector<TPDF_BoundaryID>& borders, CPDF_Path& path) const;
    // The borders whose arcs cross the box {xmin, xmax, ymin, ymax}.
    bool BordersInBox(const double box[4], std::vector<TPDF_BoundaryID>& registered,
                      std::vector<TPDF_BoundaryID>* unregistered) const;
    // The border nearest to the point within maxDistance and the rectangle.
    bool BoundaryNearestTo(const GRPH_Point& at, const GRPH_Rect& rect, double maxDistance,
                           std::vector<TPDF_BoundaryID>& registered,
                           std::vector<TPDF_BoundaryID>* unregistered) const;
    // Takes the listed borders out of the trap-id table for good.
    void RemoveTrapIds(const std::vector<TPDF_BoundaryID>& sorted) const;

    // Trapping through the trap decisions.
    void TrapRecords(const std::vector<TPDF_TrapRecord>& records, CPDE_ElementWriter& writer,
                     GNRC_CancelCallback* cancel);
    int AdjustTraps(const std::vector<TPDF_TrapRecord>& newRecords, const std::vector<TPDF_TrapRecord>& existing,
                    const std::vector<std::vector<CPDE_Element>>& existingElements, CPDE_ElementWriter& writer,
                    GNRC_CancelCallback* cancel);
    int TrapNewBorders(const TPDF_TrappingParameters& parameters, CPDE_ElementWriter& writer,
                       GNRC_CancelCallback* cancel);

private:
    struct Block {
        std::int32_t count;
        iTENG_DisplayListCore* core;
    };
    void Release();
    iTENG_DisplayListCore& Core() const;
    Block* m_block = nullptr;
};
