#pragma once
#include "GLIB/GLIB_OStringStream.h"
