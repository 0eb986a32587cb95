#pragma once
// Which of the twelve merge layers of a merged document the host shows
// (bit k for the layer of kind k: 0 input 1, 1 input 2, 2 the Output folder,
// 3 to 6 output from input 1, from input 2, common, traps, 7 the Discarded
// folder, 8 to 11 the same four discarded), and the draw types of the
// display list that are visible under them. A merged document made without
// trap layers has ten groups; the trap bits then stay clear.
#include <cstdint>
#include <vector>

#include "HOST/HOST_Types.h"
#include "UI/UI_Types.h"

class DMRG_LayerSet {
public:
    // No layer on.
    DMRG_LayerSet() = default;
    // The groups of a merged document in the host's order and its context;
    // any count but 12 or 10 throws 1560002.
    DMRG_LayerSet(const std::vector<PDOCG>& groups, PDOCContext context);
    // From the layer states themselves, bit k for kind k (tests and callers
    // that read the states elsewhere).
    static DMRG_LayerSet FromBits(std::uint32_t bits);

    std::uint32_t GetBits() const { return m_bits; }
    bool IsOn(int kind) const { return kind >= 0 && kind < 32 && (m_bits >> kind & 1u) != 0; }
    // Bit d set for every visible draw type d (never 4 or 9).
    std::uint16_t GetVisibleDrawTypes() const;

private:
    std::uint32_t m_bits = 0;
};

// The layer set of a document the host shows; the empty set for none.
DMRG_LayerSet DMRG_LayerSetOfDoc(AVDoc doc);
// The document's optional-content groups in the host's order.
std::vector<PDOCG> DMRG_CollectOCGs(PDDoc doc);
