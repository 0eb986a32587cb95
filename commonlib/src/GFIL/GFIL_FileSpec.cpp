/*
 * Keeps a file-system object alive while handles point at it, and reads paths through those
 * handles. Copying or assigning a pointer adds a reference, while moving passes the existing one
 * on and leaves the source null. Among the free functions, GFIL_GetParent needs a handle that is
 * not null; the others treat null as having no path.
 */
#include "GFIL/GFIL_FileSpec.h"

#include "GFIL/GFIL_FileSystem.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"

GFIL_FileSpec::GFIL_FileSpec(GFIL_FileSystem* fs) : m_fs(fs) {
    if (m_fs) m_fs->AddReference();
}

GFIL_FileSpec::GFIL_FileSpec(const GFIL_FileSpec& other) : m_fs(other.m_fs) {
    if (m_fs) m_fs->AddReference();
}

GFIL_FileSpec::GFIL_FileSpec(GFIL_FileSpec&& other) noexcept : m_fs(other.m_fs) { other.m_fs = nullptr; }

GFIL_FileSpec& GFIL_FileSpec::operator=(const GFIL_FileSpec& other) {
    if (this == &other) return *this;
    // The pointer overload does the counting, and changes nothing when both handles already share
    // one object.
    return *this = other.m_fs;
}

GFIL_FileSpec& GFIL_FileSpec::operator=(GFIL_FileSpec&& other) noexcept {
    if (this != &other) {
        GFIL_FileSystem* old = m_fs;
        m_fs = other.m_fs;
        other.m_fs = nullptr;
        // Released last, when both handles hold their final values: this may delete the old object
        // and run further destructors.
        if (old) old->ReleaseReference();
    }
    return *this;
}

GFIL_FileSpec& GFIL_FileSpec::operator=(GFIL_FileSystem* fs) {
    if (fs == m_fs) return *this;
    // Take the new reference first: the old object may own the new one.
    if (fs) fs->AddReference();
    GFIL_FileSystem* old = m_fs;
    m_fs = fs;
    if (old) old->ReleaseReference();
    return *this;
}

GFIL_FileSpec::~GFIL_FileSpec() { Release(); }

void GFIL_FileSpec::Release() {
    GFIL_FileSystem* old = m_fs;
    // Cleared before the release, so a second call finds null and drops nothing.
    m_fs = nullptr;
    if (old) old->ReleaseReference();
}

GFIL_FileSystem* GFIL_FileSpec::operator->() const {
    GLIB_ASSERT(m_fs != nullptr);
    return m_fs;
}

GFIL_FileSystem& GFIL_FileSpec::operator*() const {
    GLIB_ASSERT(m_fs != nullptr);
    return *m_fs;
}

std::wstring GFIL_FileSpec::GetName() const { return (*this)->GetName(); }

std::wstring GFIL_GetPath(const GFIL_FileSpec& spec) { return spec ? spec->GetPath() : std::wstring(); }

void GFIL_CopyPath(const GFIL_FileSpec& spec, std::wstring& out) { out = GFIL_GetPath(spec); }

bool GFIL_HasPath(const GFIL_FileSpec& spec) { return spec && spec->HasPath(); }

GFIL_FileSpec GFIL_GetParent(const GFIL_FileSpec& spec) { return spec->GetParent(); }

// Compares text, not objects: two objects made for "/a/b" are the same, "/a/b" and "/a/B" are not.
bool GFIL_IsSameSpec(const GFIL_FileSpec& a, const GFIL_FileSpec& b) {
    bool ha = GFIL_HasPath(a), hb = GFIL_HasPath(b);
    if (!ha && !hb) return true;
    if (ha != hb) return false;
    return a->GetPath() == b->GetPath();
}

std::ostream& operator<<(std::ostream& os, const GFIL_FileSpec& spec) {
    if (GFIL_HasPath(spec)) GLIB_WriteString(os, GLIB_ToNarrow(spec->GetPath()));
    return os;
}

std::wostream& operator<<(std::wostream& os, const GFIL_FileSpec& spec) {
    if (GFIL_HasPath(spec)) {
        const std::wstring& p = spec->GetPath();
        // An unformatted write, so a field width set on the stream does not pad the path.
        os.write(p.data(), static_cast<std::streamsize>(p.size()));
    }
    return os;
}
