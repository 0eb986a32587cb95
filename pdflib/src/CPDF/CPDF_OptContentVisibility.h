#pragma once
// What a reader shows of a document's optional content when it opens it: the
// state of each group its default configuration gives (/BaseState, then /ON,
// then /OFF, for the groups /OCGs lists), and from those states whether a
// group, a membership dictionary (its visibility expression, else its policy
// over its groups) or a run of marked content is visible. A group that
// /OCGs does not list, and anything that is neither a group nor a
// membership dictionary, is visible; so is everything of a document without
// optional content or whose optional-content properties cannot be read. A
// group copied out of the document (as parsers copy resources they change)
// has the state of the listed groups equal to it, when they agree.
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "CPDF/CPDF_MarksList.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"

class CPDF_OptContentVisibility {
public:
    // Shows everything.
    CPDF_OptContentVisibility() = default;
    // The states of the document's default configuration.
    explicit CPDF_OptContentVisibility(const GLOB_Doc& doc);

    // Whether some group is off, so that some content may be hidden.
    bool HidesAnything() const { return !m_off.empty(); }
    // Whether a group or membership dictionary (the properties of an "OC"
    // mark, or the /OC entry of an XObject) lets its content show.
    bool IsVisible(const GLOB_Object& property) const;
    // Whether every "OC" mark of the list lets the content show.
    bool ShowsMarks(const CPDF_MarksList& marks) const;
    // Whether an XObject's own /OC entry lets it show.
    bool ShowsXObject(const GLOB_Object& xobject) const;

    // A visibility expression nested deeper than this counts as visible.
    static constexpr int kMaxExpressionDepth = 32;

private:
    using Key = std::pair<std::int32_t, std::int32_t>;
    bool IsOn(const GLOB_Object& group) const;
    bool IsCopyOn(const GLOB_Object& group) const;
    bool Expression(const GLOB_Object& expression, int depth, bool& tooDeep) const;
    bool Membership(const GLOB_Object& membership) const;

    const void* m_impl = nullptr;
    std::set<Key> m_off;
    // The listed groups and whether each is on, for groups met as copies.
    std::vector<std::pair<GLOB_Object, bool>> m_listed;
};
