#pragma once
// The glyph-name list of a font descriptor's CharSet string (/Alpha/Beta):
// name i runs from the i-th "/" up to the next one (or the end).
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

class CPDF_CharSet {
public:
    explicit CPDF_CharSet(const std::string& text = std::string());
    ~CPDF_CharSet();

    int Count() const { return static_cast<int>(m_positions.size()) - 1; }
    std::string GetName(int index) const;
    std::string GetSlashedName(int index) const { return "/" + GetName(index); }
    void Append(const std::string& name);
    void SetName(int index, const std::string& name);
    void Clear();
    void Reindex();
    const std::string& GetText() const { return m_text; }

    std::ostream& Write(std::ostream& os) const;
    void Trace() const;

private:
    std::string m_text;
    // Positions of every "/" and, last, the length of the text. Full-width
    // positions, so texts of any length index correctly.
    std::vector<std::size_t> m_positions;
};
