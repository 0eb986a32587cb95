/*
 * Defines the base destructor out of line, which anchors the message class's vtable here.
 */
#include "GLIB/GLIB_Message.h"

GLIB_Message::~GLIB_Message() = default;
