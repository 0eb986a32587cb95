#pragma once
// The colour value that recolouring takes and gives. The document model's
// colour class is used when it is present; until then a small stand-in with
// the same operations (components as doubles, shared until written) is used.
#if __has_include("CPDF/CPDF_Color.h")
#include "CPDF/CPDF_Color.h"
#else
#include <memory>
#include <vector>

class CPDF_Color {
public:
    explicit CPDF_Color(int components = 0)
        : m_values(std::make_shared<std::vector<double>>(static_cast<std::size_t>(components < 0 ? 0 : components))) {}
    int GetNumComponents() const { return static_cast<int>(m_values->size()); }
    double GetComponent(int i) const { return m_values->at(static_cast<std::size_t>(i)); }
    void SetComponent(int i, double v) {
        if (m_values.use_count() > 1) m_values = std::make_shared<std::vector<double>>(*m_values);
        m_values->at(static_cast<std::size_t>(i)) = v;
    }

private:
    std::shared_ptr<std::vector<double>> m_values;
};
#endif
