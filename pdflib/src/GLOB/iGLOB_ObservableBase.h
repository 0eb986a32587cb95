#pragma once
// Base of the document back end: the observable of the base library, through
// whose dispatcher document messages are sent and observers registered.
#if __has_include("GLIB/GLIB_Observable.h")
#include "GLIB/GLIB_Observable.h"
#define GLOB_HAVE_OBSERVABLE 1
using iGLOB_ObservableBase = GLIB_Observable;
#else
class iGLOB_ObservableBase {
public:
    virtual ~iGLOB_ObservableBase() = default;
};
#endif
