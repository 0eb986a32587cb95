/*
 * Creates and releases the embedded dispatcher handle through the defaulted constructor and
 * destructor.
 */
#include "GLIB/GLIB_Observable.h"

GLIB_Observable::GLIB_Observable() = default;

GLIB_Observable::~GLIB_Observable() = default;
