#pragma once
// The private marked-content marks by which painted objects and traps are
// recognised in page content after it has been written and read back:
//   object marks     "VORN_o", "VORN_obe" or "VORN_obl" and the object's
//                    identifier, no properties;
//   trap marks       "VORN_t" and the identifier lists of the border, with a
//                    properties dictionary whose "P" holds the trap settings;
//   screening marks  "VORN_ElementScreened" (read also "VORN_PageScreened")
//                    with properties naming the element's screen.
// Every operation reads the element's marks, changes a copy of the shared
// list and stores it back only when something changed. Nothing here throws on
// bad data: unreadable tags give 0 or an empty boundary, unreadable trap
// settings the default trap record.
#include <cstdint>
#include <string>
#include <vector>

#include "CPDF/CPDF_Mark.h"
#include "GLOB/GLOB_Object.h"
#include "TPDF/TPDF_BoundaryID.h"
#include "TPDF/TPDF_TrapRecord.h"

class CPDE_Element;

// Object marks. Kind 0 is a whole object, 1 a part of an object painted in
// several elements ("VORN_obe"), 2 the last such part ("VORN_obl").
std::string TPDF_MakeObjectMarkName(std::int32_t id, int kind);
bool TPDF_IsObjectMarkName(const std::string& tag);
// The identifier, or 0; kind is written only when digits were found.
std::int32_t TPDF_ParseObjectMarkName(const std::string& tag, int* kind = nullptr);
bool TPDF_HasObjectMark(const CPDE_Element& element);
// The identifier of the first mark that names a non-zero one, or 0; kind is
// set to 0 first, then to that mark's kind.
std::int32_t TPDF_GetObjectID(const CPDE_Element& element, int* kind = nullptr);
// Puts an object mark with this tag on the element: replaces its first
// object mark (dropping later ones) or appends one. Refuses, leaving the
// element as it was, when a trap mark stands before or after the object mark.
bool TPDF_SetObjectMark(const std::string& tag, CPDE_Element& element);

// Trap marks.
std::string TPDF_MakeTrapMarkName(const TPDF_BoundaryID& boundary);
std::string TPDF_FormatTrapIds(const TPDF_BoundaryID& boundary);
bool TPDF_IsTrapMarkName(const std::string& tag);
bool TPDF_IsTrapElement(const CPDE_Element& element);
TPDF_BoundaryID TPDF_ParseTrapMarkName(const std::string& tag);
// The identifier lists after "VORN_t".
TPDF_BoundaryID TPDF_ParseTrapIds(const std::string& text);
TPDF_BoundaryID TPDF_GetTrapBoundaryID(const CPDE_Element& element);
// A trap whose border has objects on both of its sides.
bool TPDF_IsCommonBorderTrap(const CPDE_Element& element);
// The trap settings in their text form, as "P" holds them.
std::string TPDF_FormatTrapText(const TPDF_TrapRecord& record);
CPDF_Mark TPDF_MakeTrapMark(const TPDF_TrapRecord& record);
TPDF_TrapRecord TPDF_ReadTrapMark(const CPDF_Mark& mark);
TPDF_TrapRecord TPDF_GetTrapRecord(const CPDE_Element& element);
// Puts the record's trap mark on the element in place of its first trap
// mark (removing object marks before it and every later trap and object
// mark), or appends it; returns the new mark.
CPDF_Mark TPDF_WriteTrapMark(const TPDF_TrapRecord& record, CPDE_Element& element);
void TPDF_RemoveTrapMarks(CPDE_Element& element);
void TPDF_RemoveObjectAndTrapMarks(CPDE_Element& element);
std::int32_t TPDF_GetTrapPaintAfter(const CPDF_Mark& mark);
std::int32_t TPDF_GetPaintAfterId(const CPDE_Element& element);
std::int32_t TPDF_MaxIdInTrapMarkName(const std::string& tag);
std::int32_t TPDF_MaxTrapObjectId(const CPDE_Element& element);
// The one identifier of a boundary that holds exactly one, else 0.
std::int32_t TPDF_GetSingleObjectId(const TPDF_BoundaryID& boundary);
// The single identifier of a trap of kind 1 or 2 (kind written when given),
// else 0.
std::int32_t TPDF_GetTrapObject(const CPDE_Element& element, int* kind = nullptr);
bool TPDF_IsObjectTrap(const CPDE_Element& element);

// Screening marks.
bool TPDF_GetElementScreenName(const CPDE_Element& element, std::string* screenName);
void TPDF_SetElementScreenMark(CPDE_Element& element, const GLOB_Object& properties);
void TPDF_RemoveElementScreenMarks(CPDE_Element& element);
