/*
 * Serves where the vertex values are already colour components and need no function.
 */
#pragma once
// n parameters copied unchanged to n components.
#include "REND/REND_ColorMap.h"

class REND_TrivialColorMap : public REND_ColorMap {
public:
    REND_TrivialColorMap() = default;
    ~REND_TrivialColorMap() override;

    // Sets both counts at once; n must stay within REND_Vertex::kMaxValues.
    void SetNumComponents(int n) { m_count = n; }
    void Map(const REND_Fixed* params, REND_Fixed* components) const override;
    int NumParameters() const override { return m_count; }
    int NumComponents() const override { return m_count; }

private:
    int m_count = 1;
};
