// The layer set of a merged document. The header comes first: it compiles
// on its own (this source is built outside the unity batches).
#include "DMRG/DMRG_LayerSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLIB/GLIB_Exception.h"

namespace {

// The bit numbers are positions in the list of layers. Sub-layers 3 to 6 count only with folder
// bit 2, and 8 to 11 only with folder bit 7. Both inputs give 429 | 462 = 495.
TEST(DMRG_LayerSetMasks, VisibleDrawTypesFollowTheLayersAndTheirFolders) {
    struct Case {
        const char* what;
        std::uint32_t bits;
        std::uint16_t mask;
    };
    // Turns layer positions into a bit set: {0, 2, 4} gives 1 + 4 + 16 = 21.
    auto bit = [](std::initializer_list<int> kinds) {
        std::uint32_t b = 0;
        for (int k : kinds) b |= 1u << k;
        return b;
    };
    const Case cases[] = {
        {"nothing on", 0, 0},
        {"only Input 1", bit({0}), 429},
        {"only Input 2", bit({1}), 462},
        {"both inputs", bit({0, 1}), 429 | 462},
        {"Output folder and output from input 2", bit({0, 2, 4}), 429 | 2},
        {"output from input 2 without its folder", bit({0, 4}), 429},
        {"the whole Output side", bit({2, 3, 4, 5, 6}), 0x0F},
        {"the whole Discarded side", bit({7, 8, 9, 10, 11}), 0x1E0},
        {"Discarded sub-layers without their folder", bit({8, 9, 10, 11}), 0},
        {"trap layers alone add nothing", bit({2, 6, 7, 11}), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.mask, DMRG_LayerSet::FromBits(c.bits).GetVisibleDrawTypes()) << c.what;
}

// Any other count must throw with the count in the message, as in "Document has 7 layers, expected
// 12 or 10." The group handles are all 0, as only their number matters here.
TEST(DMRG_LayerSetMasks, OnlyTwelveOrTenGroupsMakeALayerSet) {
    for (size_t count : {0u, 7u, 11u, 13u}) {
        std::string message;
        // Remains 0 without an exception, which then fails the comparison with 1560002.
        int code = 0;
        try {
            DMRG_LayerSet set(std::vector<PDOCG>(count, 0), 0);
        } catch (const DMRG_Exception& e) {
            code = e.GetCode();
            message = e.GetDeveloperMessageNarrow();
        }
        EXPECT_EQ(1560002, code);
        EXPECT_EQ("Document has " + std::to_string(count) + " layers, expected 12 or 10.", message);
    }
    EXPECT_EQ(0u, DMRG_LayerSetOfDoc(0).GetBits()) << "no document: no layer on";
}

}  // namespace
