#pragma once
// The pages of a document in page order, found as they are asked for.
//
// Opening a long document must not read every page object: the number of
// pages comes from the root's /Count and the tree is walked in page order
// only as far as the page asked for. (A small document is read whole at
// once, which counts its pages exactly.) While the tree is regular (every node
// and page an indirect dictionary met once, pages typed /Page, the pages
// found agreeing with the root's /Count) the walk reads nothing else and
// changes nothing. Anything else hands over to the full reading of the tree
// (qpdf's, which mends what it can): the reader given at construction.
#include <functional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "HOST/HOST_QPDF.h"

class HOST_PageList {
public:
    // readTree reads the whole tree (and may mend it) so that
    // q.getAllPages() is current; it is called at most once. nodes, when
    // given, receives the tree's nodes and their Kids arrays as the walk
    // meets them (so that a change made to them later can be noticed).
    HOST_PageList(QPDF& q, std::function<void()> readTree, std::unordered_set<const QPDFObject*>* nodes = nullptr);

    // The number of pages.
    long long Count();
    // Page index (0-based); a null handle past the last page.
    QPDFObjectHandle At(long long index);
    // The index of the page object, or -1.
    long long IndexOf(QPDFObjGen page);
    // True once the whole tree was read through the reader (the tree was not
    // regular or was asked for whole).
    bool ReadWhole() const { return m_whole; }
    // Reads the whole tree now.
    void ReadAll();
    // The page was added after the last page (and the root's /Count went
    // up by one); false when the list cannot follow (then read it again).
    bool Appended(const QPDFObjectHandle& page);

private:
    struct Frame {
        QPDFObjectHandle kids;
        int next = 0;
    };
    // Walks on until page index is found or the tree ends; false when the
    // tree is not regular (the caller then reads it whole).
    bool WalkTo(long long index);
    bool Step();
    void Found(const QPDFObjectHandle& page);
    void Note(const QPDFObjectHandle& h) {
        if (m_nodes) m_nodes->insert(h.getObjectPtr());
    }

    QPDF& m_q;
    std::function<void()> m_readTree;
    bool m_whole = false;
    bool m_ended = false;
    bool m_started = false;
    long long m_count = -1;
    std::unordered_set<const QPDFObject*>* m_nodes;
    std::vector<QPDFObjectHandle> m_pages;
    // The index of each page found (its first place, should a page be listed twice).
    struct ObjGenHash {
        size_t operator()(const QPDFObjGen& og) const {
            return std::hash<long long>()((static_cast<long long>(og.getObj()) << 16) ^ og.getGen());
        }
    };
    std::unordered_map<QPDFObjGen, long long, ObjGenHash> m_index;
    std::vector<Frame> m_stack;
    std::set<QPDFObjGen> m_seen;
};
