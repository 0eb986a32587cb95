/*
 * Turns the optional content groups of a merged document into a bit set of visible layer kinds,
 * and that set into a mask of visible draw types. A group's kind comes only from its position in
 * the enumeration, so the order of the groups matters.
 */
#include "DMRG/DMRG_LayerSet.h"

#include "GLIB/GLIB_Exception.h"
#include "PDFL/PDFL_PDCalls7.h"
#include "XCHG/XCHG_AVCalls7.h"

namespace {
constexpr int kDmrgLayerSetError = 1560002;
}  // namespace

DMRG_LayerSet::DMRG_LayerSet(const std::vector<PDOCG>& groups, PDOCContext context) {
    const size_t n = groups.size();
    if (n != 12 && n != 10)
        GLIB_THROW(DMRG_Exception, kDmrgLayerSetError, "Document has " << n << " layers, expected " << 12 << " or " << 10 << ".");
    for (size_t i = 0; i < n; ++i) {
        if (!PDFL_PDOCGGetCurrentState(groups[i], context)) continue;
        // Without trap layers the groups after the output traps move up one kind.
        const size_t kind = n == 12 || i < 6 ? i : i + 1;
        m_bits |= 1u << kind;
    }
}

DMRG_LayerSet DMRG_LayerSet::FromBits(std::uint32_t bits) {
    DMRG_LayerSet set;
    set.m_bits = bits;
    return set;
}

std::uint16_t DMRG_LayerSet::GetVisibleDrawTypes() const {
    std::uint16_t mask = 0;
    auto add = [&](std::initializer_list<int> drawTypes) {
        for (int d : drawTypes) mask = static_cast<std::uint16_t>(mask | (1u << d));
    };
    if (IsOn(0)) add({0, 2, 3, 5, 7, 8});
    if (IsOn(1)) add({1, 2, 3, 6, 7, 8});
    // Kind 2 gates kinds 3 to 5, as kind 7 gates 8 to 10: kinds 2 and 4 give mask 2, kind 4 alone
    // gives 0.
    if (IsOn(2)) {
        if (IsOn(3)) add({0});
        if (IsOn(4)) add({1});
        if (IsOn(5)) add({2, 3});
    }
    if (IsOn(7)) {
        if (IsOn(8)) add({5});
        if (IsOn(9)) add({6});
        if (IsOn(10)) add({7, 8});
    }
    return mask;
}

std::vector<PDOCG> DMRG_CollectOCGs(PDDoc doc) {
    std::vector<PDOCG> groups;
    if (!doc) return groups;
    PDFL_PDDocEnumOCGs(
        doc,
        [](PDOCG group, void* data) -> ASBool {
            static_cast<std::vector<PDOCG>*>(data)->push_back(group);
            // A nonzero result keeps the enumeration going.
            return 1;
        },
        &groups);
    return groups;
}

DMRG_LayerSet DMRG_LayerSetOfDoc(AVDoc doc) {
    // Without a document, the constructor would throw on the empty group list.
    if (!doc) return DMRG_LayerSet();
    PDDoc pdDoc = XCHG_AVDocGetPDDoc(doc);
    return DMRG_LayerSet(DMRG_CollectOCGs(pdDoc), PDFL_PDDocGetOCContext(pdDoc));
}
