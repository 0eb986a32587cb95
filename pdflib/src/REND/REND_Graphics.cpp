/*
 * Holds just the painting interface's destructor, defined out of line.
 */
#include "REND/REND_Graphics.h"

REND_Graphics::~REND_Graphics() = default;
