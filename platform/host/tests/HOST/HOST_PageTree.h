#pragma once
// Long documents with page trees of a chosen shape, for the page-list and
// drawing tests: page i is 100 + i units wide and paints a full-page
// rectangle whose colour follows i (see HOST_PageTreeColour).
#include <algorithm>
#include <string>
#include <vector>

#include "HOST_DrawTestPdf.h"

struct HOST_PageTreeShape {
    int pages = 1200;
    int fanout = 0;           // kids per node; 0: every page under the root
    long long rootCount = -1;  // the root's /Count; -1: the true count
    bool repeatFirstKid = false;  // the root lists its first kid again at the end
    bool untypedLastPage = false;  // the last page has no /Type (qpdf adds it, with a warning)
};

// 0xRRGGBB of page i's rectangle: red, green or blue by i % 3.
inline unsigned HOST_PageTreeColour(int i) {
    const unsigned colours[] = {0xFF0000u, 0x00FF00u, 0x0000FFu};
    return colours[i % 3];
}

inline std::string HOST_PageTreePdf(const HOST_PageTreeShape& shape) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    // Three shared content streams, one per colour.
    objects.push_back(HOST_Stream("1 0 0 rg 0 0 2000 2000 re f"));
    objects.push_back(HOST_Stream("0 1 0 rg 0 0 2000 2000 re f"));
    objects.push_back(HOST_Stream("0 0 1 rg 0 0 2000 2000 re f"));
    // objects[1] becomes the root below; the streams are 3, 4 and 5 once
    // the root is put in front of them.
    objects.insert(objects.begin() + 1, std::string());
    auto add = [&] {
        objects.emplace_back();
        return static_cast<int>(objects.size());
    };
    auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
    int page = 0;
    // Builds the node numbered me holding n pages; returns its kid list.
    auto build = [&](auto&& self, int me, int n) -> std::string {
        std::string kids;
        if (shape.fanout == 0 || n <= shape.fanout) {
            for (int k = 0; k < n; ++k, ++page) {
                int p = add();
                objects[static_cast<std::size_t>(p - 1)] =
                    "<< /Type /Page /Parent " + ref(me) + " /MediaBox [0 0 " + std::to_string(100 + page) +
                    " 100] /Contents " + ref(3 + page % 3) + " >>";
                kids += " " + ref(p);
            }
            return kids;
        }
        int per = (n + shape.fanout - 1) / shape.fanout;
        for (int first = 0; first < n; first += per) {
            int count = std::min(per, n - first);
            int node = add();
            std::string sub = self(self, node, count);
            objects[static_cast<std::size_t>(node - 1)] = "<< /Type /Pages /Parent " + ref(me) + " /Kids [" + sub +
                                                          " ] /Count " + std::to_string(count) + " >>";
            kids += " " + ref(node);
        }
        return kids;
    };
    std::string kids = build(build, 2, shape.pages);
    if (shape.untypedLastPage) {
        std::string& last = objects.back();
        last.replace(last.find("/Type /Page "), 12, "");
    }
    if (shape.repeatFirstKid) kids += " " + kids.substr(1, kids.find(" R") + 1);
    long long count = shape.rootCount < 0 ? shape.pages : shape.rootCount;
    objects[1] = "<< /Type /Pages /Kids [" + kids + " ] /Count " + std::to_string(count) + " >>";
    return HOST_MakePdf(objects);
}
