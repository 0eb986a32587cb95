/*
 * Moves chosen objects of a merged page between the output and the discarded layers by giving
 * their elements other membership marks. Run saves the display list's entries and calls Rewrite,
 * which updates the entries, sends the page's elements through a regrouping writer into a new
 * stream and then installs that stream with its resources. Traps are not chosen by the caller:
 * they follow the objects they lie between. If the rewrite fails or is cancelled, the saved
 * entries are put back.
 */
#include "MNTF/MNTF_ChangeLayerOp.h"

#include <algorithm>

#include "CPDE/CPDE_ElementWriter.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_StreamData.h"
#include "GNRC/GNRC_AtomDict.h"
#include "MERG/MERG_RegroupingWriter.h"
#include "MNTF/MNTF_MergeElementParser.h"
#include "MNTF/MNTF_MergeLayers.h"
#include "TPDF/TPDF_MarkUtils.h"

MNTF_ChangeLayerOp::MNTF_ChangeLayerOp(const std::wstring& title, const std::wstring& cancelLabel,
                                       const MNTF_Encoding& encoding, const FONT_ResourceContext& context,
                                       const std::vector<std::int32_t>& objectIds, std::int32_t operationKind,
                                       const MNTF_DisplayList& list, const CPDF_Page& page, const CPDF_Doc& document)
    : GLOB_StreamReadOperation(title, cancelLabel, nullptr, 0.5),
      m_encoding(encoding),
      m_context(context),
      m_objectIds(objectIds),
      m_sortedIds(objectIds),
      m_operationKind(operationKind),
      m_list(list),
      m_page(page),
      m_document(document) {
    std::sort(m_sortedIds.begin(), m_sortedIds.end());
}

// Draw types 0 to 4 and 5 to 9 are paired five apart: discarding turns 2 into 7, and sending back
// turns 7 into 2. A type already on the wanted side is returned unchanged, so applying the same
// move twice does no harm.
int MNTF_ChangeLayerOp::TargetDrawType(int drawType) const {
    if (m_operationKind == kSendToDiscarded) return drawType >= 0 && drawType <= 4 ? drawType + 5 : drawType;
    if (m_operationKind == kSendToOutput) return drawType >= 5 && drawType <= 9 ? drawType - 5 : drawType;
    return DrawNone;
}

int MNTF_ChangeLayerOp::DrawTypeFromMarks(const MNTF_MembershipIds& ids, const CPDF_MarksList& marks) {
    return MNTF_DrawTypeFromMarks(ids, marks);
}

CPDF_MarksList MNTF_ChangeLayerOp::ReplaceMembershipMarks(int drawType,
                                                          const std::vector<CPDF_MarksList>& membershipMarks,
                                                          const CPDF_MarksList& marks) {
    CPDF_MarksList memberships;
    // A draw type outside the table leaves memberships empty, and the element then loses its old
    // membership marks without getting new ones.
    if (drawType >= 0 && static_cast<std::size_t>(drawType) < membershipMarks.size())
        memberships = membershipMarks[static_cast<std::size_t>(drawType)];
    // The new membership marks stand where the element's first membership
    // mark stood (in front when it had none), so that marks the merge put
    // before them, such as the input tag of a trap, stay before them and a
    // move there and back gives the element's marks unchanged.
    unsigned at = 0;
    while (at < marks.Count() && !MNTF_IsMergeMembership(marks.At(at))) ++at;
    if (at == marks.Count()) at = 0;
    CPDF_MarksList out;
    for (unsigned m = 0; m < at; ++m) out.Append(marks.At(m));
    out.AppendAll(memberships);
    // With T and X as other marks and M1 and M2 as old memberships, the list T, M1, X, M2 becomes
    // T, N, X for a new membership N, and X alone becomes N, X.
    for (unsigned m = at; m < marks.Count(); ++m)
        if (!MNTF_IsMergeMembership(marks.At(m))) out.Append(marks.At(m));
    return out;
}

// Asked for each object element on the page, hence the binary search, which relies on the
// constructor having sorted m_sortedIds.
bool MNTF_ChangeLayerOp::Moves(std::int32_t id) const {
    return std::binary_search(m_sortedIds.begin(), m_sortedIds.end(), id);
}

bool MNTF_ChangeLayerOp::Run(void* argument) {
    // With nothing to move this counts as success, but the result dictionary stays without an undo
    // record.
    if (m_objectIds.empty()) return true;
    auto* result = static_cast<GNRC_AtomDict*>(argument);
    RestartProgress(0.0, 1.0);
    const GLOB_Object contents = m_page.GetContents();
    if (!contents.IsNullHandle()) AddStreams(contents);

    // Must be taken before Rewrite, which changes the entries before it parses the first element.
    MNTF_EntryTablePtr snapshot;
    m_list.GetEntryTable(snapshot);
    try {
        Rewrite();
    } catch (...) {
        // The page changes only once its new content is complete, so the
        // records are put back to match it.
        m_list.SetEntryTable(snapshot);
        try {
            // Rethrows the exception being handled so that it can be sorted by type: a cancel
            // request becomes a false return, and anything else goes on to the caller.
            throw;
        } catch (const GLIB_Exception& e) {
            if (e.GetCode() == GNRC_CancelCallback::kCancelRequestedCode) return false;
            throw;
        }
    }
    // The undo record describes a change that was made.
    if (result && (m_operationKind == kSendToDiscarded || m_operationKind == kSendToOutput)) {
        (*result)["OpType"] = GNRC_Atom(static_cast<std::int32_t>(m_operationKind == kSendToDiscarded ? 4 : 5));
        (*result)["IsUndoable"] = GNRC_Atom(true);
    }
    return true;
}

void MNTF_ChangeLayerOp::Rewrite() {
    MNTF_MergeElementParser parser(m_page, m_context);
    MNTF_MergeLayers layers(m_document);
    const MNTF_MembershipIds objectIds = MNTF_PageMembershipIds(layers, m_page, false);
    const MNTF_MembershipIds trapIds = MNTF_PageMembershipIds(layers, m_page, true);
    // The membership marks of a draw type are made when an element first
    // goes there, and name the page's own membership dictionaries where it
    // has them: a document keeps every object made in it until it closes,
    // and moves on every page would otherwise leave a set of new
    // dictionaries behind each time.
    std::vector<CPDF_MarksList> objectMarks(10), trapMarks(10);
    std::vector<bool> objectMade(10, false), trapMade(10, false);
    // Returns the whole table for objects or traps, in which only the requested draw types have
    // been filled in; ReplaceMembershipMarks then picks the entry by the same draw type.
    auto marksOf = [&](int drawType, bool isTrap) -> const std::vector<CPDF_MarksList>& {
        std::vector<CPDF_MarksList>& marks = isTrap ? trapMarks : objectMarks;
        std::vector<bool>& made = isTrap ? trapMade : objectMade;
        if (drawType >= 0 && drawType < 10 && !made[static_cast<std::size_t>(drawType)]) {
            marks[static_cast<std::size_t>(drawType)] = layers.MembershipMarks(drawType, isTrap, m_page);
            made[static_cast<std::size_t>(drawType)] = true;
        }
        return marks;
    };

    // Works on a duplicate, because the parser is still to read the old content with the page's
    // present resources, and a cancelled run must leave them as they are.
    GLOB_Object resources = GLOB_Object::Duplicate(m_page.GetResources().GetObject(), false);
    if (resources.GetType() == GLOB_TypeDict) {
        resources.Remove("ExtGState");
        resources.Remove("Properties");
    } else {
        resources = m_document.NewDict(0, false);
    }
    GLOB_StreamData stream(m_encoding.filter, m_encoding.filterParms, 1);
    MERG_RegroupingWriter writer(stream, resources, CPDE_ElementWriter::kIndexAll);

    // The entries change before the elements are read because the trap test below needs the draw
    // types as they will be after the move. A trap can come before its objects in the content.
    for (std::int32_t id : m_objectIds) {
        MNTF_ObjectEntry entry = m_list.GetEntry(id);
        entry.SetDrawType(TargetDrawType(entry.GetDrawType()));
        m_list.SetEntry(id, entry);
    }

    const bool toDiscarded = m_operationKind == kSendToDiscarded;
    while (parser.Next()) {
        CPDE_Element e = parser.Current();
        const std::int32_t id = TPDF_GetObjectID(e);
        if (id != 0) {
            if (Moves(id)) {
                // The element's old draw type is read from its marks, not from the list, whose
                // entry has already been moved.
                const int d = TargetDrawType(MNTF_DrawTypeFromMarks(objectIds, e.Marks()));
                e.SetMarks(ReplaceMembershipMarks(d, marksOf(d, false), e.Marks()));
            }
        } else {
            const TPDF_TrapRecord record = TPDF_GetTrapRecord(e);
            if (!record.boundary.IsEmpty() || !record.inks.empty()) {
                const int t = MNTF_DrawTypeFromMarks(trapIds, e.Marks());
                const bool onOutput = MNTF_IsOutputDrawType(t);
                // Discarding can only affect traps now on the output, and sending back only those
                // off it; other traps keep their marks.
                if (onOutput == toDiscarded) {
                    std::vector<std::int32_t> first, second;
                    record.GetBoundaryID().ToObjects(&first, &second);
                    // Both sides of the boundary are put into one list, as the tests below treat
                    // them alike.
                    first.insert(first.end(), second.begin(), second.end());
                    bool allOutput = true, allCommon = true;
                    for (std::int32_t object : first) {
                        const int d = m_list.GetEntry(object).GetDrawType();
                        allOutput = allOutput && MNTF_IsOutputDrawType(d);
                        allCommon = allCommon && MNTF_IsCommonDrawType(d);
                        if (!allOutput && !allCommon) break;
                    }
                    const bool stays = MNTF_IsUniqueBDrawType(t) && allCommon;
                    // A trap leaves the output as soon as one of its objects is off it, but
                    // returns only when all are on it. If objects 12 and 15 share a trap and both
                    // are discarded, sending back 12 alone leaves the trap discarded; sending back
                    // 15 as well returns it. A unique B trap whose objects are all common stays
                    // where it is.
                    if (!stays && ((onOutput && !allOutput) || (!onOutput && allOutput)))
                        e.SetMarks(ReplaceMembershipMarks(TargetDrawType(t), marksOf(TargetDrawType(t), true),
                                                          e.Marks()));
                }
            }
        }
        writer.Write(e);
        // Stopping here is possible at any element, since the page itself is not touched until the
        // loop is done.
        CheckCancel();
    }
    // Text may still be held in the writer, so it has to be closed before the stream is made into
    // the page's contents.
    writer.Close();
    ReportProgress(1.0);

    GLOB_Object newContents = m_document.NewStream(stream, m_encoding.streamDict);
    // Contents and resources are replaced together because the new content was written against
    // this dictionary.
    m_page.SetContents(newContents);
    m_page.SetResources(resources);
}
