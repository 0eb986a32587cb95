/*
 * Keeps a slash-separated name list as one string plus an index of slash positions, so a name is
 * cut out without scanning the text. The index ends with the text length, which makes it one
 * longer than the name count; a change to the text must restore that. Text before the first slash
 * belongs to no name.
 */
#include "CPDF/CPDF_CharSet.h"

#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

CPDF_CharSet::CPDF_CharSet(const std::string& text) : m_text(text) {
    m_positions.reserve(256);
    Reindex();
}

CPDF_CharSet::~CPDF_CharSet() = default;

void CPDF_CharSet::Reindex() {
    m_positions.clear();
    for (std::size_t i = 0; i < m_text.size(); ++i)
        if (m_text[i] == '/') m_positions.push_back(i);
    m_positions.push_back(m_text.size());
}

std::string CPDF_CharSet::GetName(int index) const {
    if (index < 0 || index >= Count()) return std::string();
    std::size_t from = m_positions[static_cast<std::size_t>(index)] + 1;
    std::size_t to = m_positions[static_cast<std::size_t>(index) + 1];
    return m_text.substr(from, to - from);
}

void CPDF_CharSet::Append(const std::string& name) {
    // The last position (the old length) becomes the new name's slash.
    if (name.empty() || name[0] != '/') m_text += '/';
    m_text += name;
    m_positions.push_back(m_text.size());
}

// The old tail is set aside, Append writes the new name at the cut, and Reindex is needed because
// the tail has moved. In /A/B/C, setting name 1 to Dog gives /A/Dog/C, and the positions go from
// 0, 2, 4, 6 to 0, 2, 6, 8.
void CPDF_CharSet::SetName(int index, const std::string& name) {
    if (index < 0 || index >= Count()) return;
    std::string rest = m_text.substr(m_positions[static_cast<std::size_t>(index) + 1]);
    m_text.resize(m_positions[static_cast<std::size_t>(index)]);
    m_positions.resize(static_cast<std::size_t>(index) + 1);
    Append(name);
    m_text += rest;
    Reindex();
}

void CPDF_CharSet::Clear() {
    m_text.clear();
    Reindex();
}

std::ostream& CPDF_CharSet::Write(std::ostream& os) const {
    os << "***Character Set****\n";
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        if (i) os << "\n";
        os << "Glyph[" << (i + 1) << " of " << n << "] = " << GetName(i);
    }
    return os;
}

void CPDF_CharSet::Trace() const {
    GLIB_OStringStream os;
    os << "\n";
    Write(os);
    GLIB_Trace(GLIB_TRACE_INFO, os.str().c_str(), __FILE__, __LINE__);
}
