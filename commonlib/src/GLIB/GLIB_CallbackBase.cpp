/*
 * Anchors the callback base class by defining its virtual destructor out of line.
 */
#include "GLIB/GLIB_CallbackBase.h"

GLIB_CallbackBase::~GLIB_CallbackBase() = default;
