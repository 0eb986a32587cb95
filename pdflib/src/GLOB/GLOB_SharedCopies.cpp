/*
 * Registers an open scope per target back end in one table, through which GLOB_CopyShared finds it
 * without being handed the scope. Copy keeps one object map per source back end, so a later copy
 * from the same source meets the earlier results. Without an open scope the plain copy of the
 * target document does the work.
 */
#include "GLOB/GLOB_SharedCopies.h"

namespace {
// The open scope of each target back end. Documents are used on one thread.
std::map<const GLOB_Impl*, GLOB_SharedCopies*>& OpenScopes() {
    static std::map<const GLOB_Impl*, GLOB_SharedCopies*> scopes;
    return scopes;
}
}  // namespace

GLOB_SharedCopies::GLOB_SharedCopies(const GLOB_Doc& target) : m_target(target) {
    const GLOB_Impl* impl = m_target.GetImpl();
    if (impl == nullptr) return;
    // emplace leaves an existing entry alone and returns false, so a second scope on this target
    // stays closed and its destructor keeps the first one's entry.
    m_open = OpenScopes().emplace(impl, this).second;
}

GLOB_SharedCopies::~GLOB_SharedCopies() {
    if (m_open) OpenScopes().erase(m_target.GetImpl());
}

GLOB_SharedCopies* GLOB_SharedCopies::Of(const GLOB_Impl* target) {
    if (target == nullptr) return nullptr;
    const auto& scopes = OpenScopes();
    auto it = scopes.find(target);
    return it == scopes.end() ? nullptr : it->second;
}

GLOB_Object GLOB_SharedCopies::Copy(const GLOB_Object& source, int deep) {
    GLOB_Impl* from = source.GetImpl();
    GLOB_Impl* to = m_target.GetImpl();
    if (!m_open || from == nullptr || from == to || from->GetImplType() == GLOB_ImplMemory)
        return m_target.Copy(source, deep);
    auto it = m_sources.find(from);
    if (it == m_sources.end()) it = m_sources.emplace(from, Source{from->GetDoc(), {}}).first;
    GLOB_ObjectMap& copies = it->second.copies;
    try {
        // The caller's deep counts for the plain copy above; the shared path passes 1.
        return to->CopyWithMap(source, copies, 1);
    } catch (...) {
        copies.clear();
        throw;
    }
}

std::size_t GLOB_SharedCopies::CopiedCount() const {
    std::size_t n = 0;
    for (const auto& s : m_sources) n += s.second.copies.size();
    return n;
}

GLOB_Object GLOB_SharedCopies::Made(const std::string& key) const {
    auto it = m_made.find(key);
    return it == m_made.end() ? GLOB_Object() : it->second;
}

void GLOB_SharedCopies::KeepMade(const std::string& key, const GLOB_Object& object) {
    // Objects that do not qualify are dropped without an error, so Made can still give a null
    // handle afterwards.
    if (!m_open || object.IsNullHandle() || object.GetImpl() != m_target.GetImpl() || !object.IsIndirect()) return;
    m_made[key] = object;
}

GLOB_Object GLOB_CopyShared(GLOB_Doc& target, const GLOB_Object& source, int deep) {
    if (GLOB_SharedCopies* shared = GLOB_SharedCopies::Of(target.GetImpl())) return shared->Copy(source, deep);
    return target.Copy(source, deep);
}
