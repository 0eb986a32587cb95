/*
 * Throws exception 1227001 with the refused operation's name in its message text.
 */
#include "TENG/TENG_Unavailable.h"

#include "GLIB/GLIB_Exception.h"

void TENG_TrapDecisionsUnavailable(const char* operation) {
    GLIB_THROW(TENG_Exception, 1227001,
               "The trap decisions are not part of this build: " << operation << " is not available.");
}
