/*
 * Works out once, in the constructor, which optional-content groups are off, and answers
 * visibility questions from that result. The queries for marks and XObjects lead to IsVisible,
 * which sends membership dictionaries to Membership and other dictionaries to IsOn; Membership in
 * turn asks Expression or counts its groups with IsOn. The set m_off is the shared state: while it
 * is empty, the public queries return true before reading any object. Doubtful input leans towards
 * visible throughout, and a GLIB_Exception while reading a property has the same outcome.
 */
#include "CPDF/CPDF_OptContentVisibility.h"

#include <vector>

#include "CPDF/CPDF_Mark.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_ObjectType.h"

namespace {

bool IsDict(const GLOB_Object& o) { return !o.IsNullHandle() && o.GetType() == GLOB_TypeDict; }

bool IsName(const GLOB_Object& o, const char* name) {
    return !o.IsNullHandle() && o.GetType() == GLOB_TypeName && o.GetName() == name;
}

// The groups of an array (or a single group), by their object identity.
template <class Key>
void CollectKeys(const GLOB_Object& groups, std::set<Key>& out) {
    // Direct objects are skipped because the key is the object number and generation, which only
    // an indirect object has.
    auto add = [&out](const GLOB_Object& g) {
        if (!g.IsNullHandle() && g.IsIndirect()) {
            const GLOB_ObjectID id = g.GetObjectID();
            out.insert(Key(id.GetNumber(), id.GetGeneration()));
        }
    };
    if (groups.IsNullHandle()) return;
    if (groups.GetType() == GLOB_TypeArray) {
        for (int i = 0; i < groups.Length(); ++i) add(groups.GetAt(i));
    } else if (groups.GetType() == GLOB_TypeDict) {
        add(groups);
    }
}

}  // namespace

CPDF_OptContentVisibility::CPDF_OptContentVisibility(const GLOB_Doc& doc) {
    try {
        const GLOB_Object props = doc.GetRoot().Get("OCProperties");
        if (!IsDict(props)) return;
        const GLOB_Object config = props.Get("D");
        if (!IsDict(config)) return;
        std::set<Key> listed, on, off;
        CollectKeys(props.Get("OCGs"), listed);
        CollectKeys(config.Get("ON"), on);
        CollectKeys(config.Get("OFF"), off);
        const bool baseOff = IsName(config.Get("BaseState"), "OFF");
        // OFF is applied last and wins over ON. With BaseState OFF and ON naming groups 5 and 7,
        // OFF naming 7, group 5 is shown and 7 goes into m_off. Groups named in ON or OFF but not
        // in OCGs never enter this loop.
        for (const Key& k : listed) {
            bool shown = !baseOff;
            if (on.count(k)) shown = true;
            if (off.count(k)) shown = false;
            if (!shown) m_off.insert(k);
        }
        const GLOB_Object groups = props.Get("OCGs");
        // A non-empty m_off proves that OCGs yielded groups, so the handle is not null when its
        // type is asked; the order of the two tests matters.
        if (!m_off.empty() && groups.GetType() == GLOB_TypeArray)
            for (int i = 0; i < groups.Length(); ++i) {
                const GLOB_Object g = groups.GetAt(i);
                if (!IsDict(g) || !g.IsIndirect()) continue;
                const GLOB_ObjectID id = g.GetObjectID();
                m_listed.emplace_back(g, m_off.count(Key(id.GetNumber(), id.GetGeneration())) == 0);
            }
        // Left null by the early returns above, which also leave m_off empty, so the queries end
        // before comparing against it.
        m_impl = doc.GetImpl();
    } catch (const GLIB_Exception&) {
        // Properties that cannot be read hide nothing.
        m_off.clear();
        m_listed.clear();
    }
}

bool CPDF_OptContentVisibility::IsOn(const GLOB_Object& group) const {
    if (group.IsNullHandle()) return true;
    // Object numbers mean something only within one document, so a group from another
    // implementation is matched by content instead of by key.
    if (group.GetImpl() != m_impl) return IsCopyOn(group);
    if (!group.IsIndirect()) return true;
    const GLOB_ObjectID id = group.GetObjectID();
    return m_off.count(Key(id.GetNumber(), id.GetGeneration())) == 0;
}

bool CPDF_OptContentVisibility::IsCopyOn(const GLOB_Object& group) const {
    if (!IsDict(group)) return true;
    // Off only when every listed group equal to it is off.
    bool on = false, off = false;
    // With two equal listed groups, one on and one off, both flags become true and the copy is
    // shown; with no equal group both stay false and it is shown too.
    for (const auto& [listed, shown] : m_listed)
        if (GLOB_Object::IsEqual(listed, group)) (shown ? on : off) = true;
    return on || !off;
}

bool CPDF_OptContentVisibility::Expression(const GLOB_Object& e, int depth, bool& tooDeep) const {
    if (depth > kMaxExpressionDepth) {
        // The flag is needed besides the result: a Not further up would turn this true into false,
        // so Membership lets tooDeep override the value.
        tooDeep = true;
        return true;
    }
    if (e.IsNullHandle()) return true;
    if (e.GetType() == GLOB_TypeDict) return IsOn(e);
    if (e.GetType() != GLOB_TypeArray || e.Length() < 2) return true;
    const GLOB_Object op = e.GetAt(0);
    // Only the first operand counts for Not; further elements are ignored.
    if (IsName(op, "Not")) return !Expression(e.GetAt(1), depth + 1, tooDeep);
    const bool all = IsName(op, "And");
    if (!all && !IsName(op, "Or")) return true;
    for (int i = 1; i < e.Length() && !tooDeep; ++i) {
        const bool v = Expression(e.GetAt(i), depth + 1, tooDeep);
        // A deciding operand ends the evaluation, so operands after it are not visited and cannot
        // set tooDeep.
        if (all && !v) return false;
        if (!all && v) return true;
    }
    // Reached without a deciding operand: And found nothing false and gives true, Or found nothing
    // true and gives false.
    return all;
}

bool CPDF_OptContentVisibility::Membership(const GLOB_Object& m) const {
    const GLOB_Object expression = m.Get("VE");
    // An expression that is not an array is passed over, and the policy over the groups decides.
    if (!expression.IsNullHandle() && expression.GetType() == GLOB_TypeArray) {
        bool tooDeep = false;
        const bool visible = Expression(expression, 0, tooDeep);
        return visible || tooDeep;
    }
    std::vector<GLOB_Object> groups;
    const GLOB_Object list = m.Get("OCGs");
    if (IsDict(list)) {
        groups.push_back(list);
    } else if (!list.IsNullHandle() && list.GetType() == GLOB_TypeArray) {
        for (int i = 0; i < list.Length(); ++i)
            if (IsDict(list.GetAt(i))) groups.push_back(list.GetAt(i));
    }
    // A membership of no group has no effect.
    if (groups.empty()) return true;
    std::size_t on = 0;
    for (const GLOB_Object& g : groups)
        if (IsOn(g)) ++on;
    const GLOB_Object policy = m.Get("P");
    // With two of three groups on, AllOn gives false, AnyOff true and AllOff false; the last
    // return, for a missing or other policy, gives true.
    if (IsName(policy, "AllOn")) return on == groups.size();
    if (IsName(policy, "AnyOff")) return on < groups.size();
    if (IsName(policy, "AllOff")) return on == 0;
    return on > 0;
}

bool CPDF_OptContentVisibility::IsVisible(const GLOB_Object& property) const {
    if (m_off.empty() || !IsDict(property)) return true;
    try {
        return IsName(property.Get("Type"), "OCMD") ? Membership(property) : IsOn(property);
    } catch (const GLIB_Exception&) {
        return true;
    }
}

bool CPDF_OptContentVisibility::ShowsMarks(const CPDF_MarksList& marks) const {
    if (m_off.empty()) return true;
    for (unsigned i = 0; i < marks.Count(); ++i) {
        const CPDF_Mark& mark = marks.At(i);
        // Marks combine as a logical and: one hidden "OC" mark hides the content whatever the
        // others say.
        if (mark.Tag() == "OC" && !IsVisible(mark.GetProperties())) return false;
    }
    return true;
}

bool CPDF_OptContentVisibility::ShowsXObject(const GLOB_Object& xobject) const {
    if (m_off.empty() || xobject.IsNullHandle()) return true;
    const int type = xobject.GetType();
    if (type != GLOB_TypeStream && type != GLOB_TypeDict) return true;
    // This lookup happens before IsVisible enters its own try block, so it needs a handler here.
    try {
        return IsVisible(xobject.Get("OC"));
    } catch (const GLIB_Exception&) {
        return true;
    }
}
