#pragma once
// The optional-content structure of a merged document: what each input
// shows, what goes to the output and what is discarded, with the traps of
// either side on layers of their own. A view over one document: it writes
// the structure before the merge writes any page, recognises and checks a
// document that carries it, reads back which files were merged, and at the
// end puts the document's own optional content back. It also turns the draw
// type of an element of a merged page into its optional-content marks.
#include <string>
#include <utility>
#include <vector>

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_Mark.h"
#include "CPDF/CPDF_MarksList.h"
#include "CPDF/CPDF_Page.h"
#include "GFIL/GFIL_FileSpec.h"
#include "GLOB/GLOB_Object.h"
#include "MNTF/MNTF_CompareSettings.h"
#include "MNTF/MNTF_LayerNameSet.h"

// Fixed texts and keys of the merge.
extern const std::string MNTF_kMergeCreator;       // "Vorn Lumeran"
extern const std::string MNTF_kCompanyName;        // creator of the default configuration
extern const std::string MNTF_kMergeConfigName;    // "Merging"
extern const std::string MNTF_kCompareCreator;     // "Vorn Ostrevo"
extern const std::string MNTF_kCompareConfigName;  // "Differences"
extern const std::string MNTF_kCompareSubtype;     // "Artwork"
extern const std::string MNTF_kInkDiffCreator;     // "Vorn Ink Differences"
extern const std::string MNTF_kSavedOCGsKey;       // "VORN_SavedOCGs"
extern const std::string MNTF_kDocFileSpecKey;     // "VORN_DocFileSpec"
extern const std::string MNTF_kPageAColorantsKey;  // "VORN_PageAColorants"
extern const std::string MNTF_kPageBColorantsKey;  // "VORN_PageBColorants"
extern const std::string MNTF_kTrapTagA;           // "VORN_A"
extern const std::string MNTF_kTrapTagB;           // "VORN_B"

// The key of a layer kind 0 to 11; empty for any other kind.
std::string MNTF_LayerKey(int kind);

// The membership kind of an element of a merged page.
enum MNTF_DrawType {
    DrawOutputA = 0,
    DrawOutputB = 1,
    DrawOutputCommon = 2,
    DrawOutputCommonA = 3,
    DrawOutputCommonB = 4,
    DrawDiscardA = 5,
    DrawDiscardB = 6,
    DrawDiscardCommon = 7,
    DrawDiscardCommonA = 8,
    DrawDiscardCommonB = 9,
    DrawNone = 11,
};

bool MNTF_IsValidDrawType(int drawType);
bool MNTF_IsOutputDrawType(int drawType);
bool MNTF_IsDiscardDrawType(int drawType);
bool MNTF_IsCommonDrawType(int drawType);
bool MNTF_IsUniqueADrawType(int drawType);
bool MNTF_IsUniqueBDrawType(int drawType);
// Whether the mark's property is a merge group or a membership of one.
bool MNTF_IsMergeMembership(const CPDF_Mark& mark);

// The default configuration of a compare result's optional content, made
// with the catalog's /OCProperties ("Differences", base state ON) when the
// document has none; its creator becomes the maker's name and its intent
// holds View. `props` receives the /OCProperties dictionary.
GLOB_Object MNTF_CompareLayerConfig(CPDF_Doc& document, GLOB_Object& props);
// The compare layers: four groups (unique to input 1, unique to input 2,
// common, outlines) added to the document's optional content, and one OC
// mark per group appended to the matching marks list.
void MNTF_AddCompareLayers(const MNTF_CompareSettings& settings, CPDF_Doc& document, CPDF_MarksList& marks1,
                           CPDF_MarksList& marks2, CPDF_MarksList& marks3, CPDF_MarksList& marks4);

class MNTF_MergeLayers {
public:
    explicit MNTF_MergeLayers(const CPDF_Doc& doc) : m_doc(doc) {}

    void Begin(const MNTF_LayerNameSet& names, bool withTraps);
    void Finish();
    bool IsMergeDocument() const;
    bool ValidateOCProperties(std::string* text) const;
    static bool ValidateGroupUsage(const GLOB_Object& group, const std::string& key, std::string& text);
    bool HasTrapGroups() const;
    // The file of an input as the document names it. The path comes from
    // the document: it is for showing only, and a file outside the
    // document's folder gives the empty handle.
    GFIL_FileSpec GetInputFileSpec(int input) const;
    std::string GetInputName(int input) const;

    // The group at the position of a layer kind, or a null object.
    GLOB_Object GroupOfKind(int kind) const;
    std::pair<std::vector<GLOB_Object>, std::vector<GLOB_Object>> MembershipGroups(int drawType, bool isTrap) const;
    CPDF_MarksList MembershipMarks(int drawType, bool isTrap) const;
    // The same marks for an element of the page: where the page's
    // properties hold a membership dictionary just like the one that would
    // be made (the same groups in the same order and nothing else), the mark
    // names that one instead of a new dictionary.
    CPDF_MarksList MembershipMarks(int drawType, bool isTrap, const CPDF_Page& page) const;
    CPDF_Mark MakeMembershipMark(const std::vector<GLOB_Object>& groups) const;
    CPDF_Mark FindMembershipMark(const CPDF_Page& page, int drawType, bool isTrap) const;
    // FindMembershipMark of each draw type, in their order, with one read of
    // the page's properties.
    std::vector<CPDF_Mark> FindMembershipMarks(const CPDF_Page& page, const std::vector<int>& drawTypes,
                                               bool isTrap) const;
    CPDF_MarksList MarksReferringTo(const CPDF_Page& page, const std::vector<GLOB_ObjectID>& ids) const;
    CPDF_MarksList MarksOfOutputFolder(const CPDF_Page& page) const;
    CPDF_MarksList MarksOfMergeGroups(const CPDF_Page& page) const;
    static std::vector<GLOB_ObjectID> SortedGroupIds(const std::vector<GLOB_Object>& groups);

private:
    GLOB_Object OCGs() const;
    mutable CPDF_Doc m_doc;
};
