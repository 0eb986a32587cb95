/*
 * Copies the values straight through, with no scaling or range check.
 */
#include "REND/REND_TrivialColorMap.h"

REND_TrivialColorMap::~REND_TrivialColorMap() = default;

void REND_TrivialColorMap::Map(const REND_Fixed* params, REND_Fixed* components) const {
    for (int i = 0; i < m_count; ++i) components[i] = params[i];
}
