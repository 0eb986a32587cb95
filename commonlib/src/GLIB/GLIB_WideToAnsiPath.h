#pragma once
// Narrow form of a wide path for interfaces that take narrow file names. On
// this platform the narrow form of a file name is its UTF-8 bytes, which every
// path has, so no component needs a substitute name. Separators become "/".
#include <cstddef>

// Fills out (capacity bytes, terminator included) with the narrow path or
// throws GLIB_Exception 1125006 "WideCharToMultiByte() failed" with the
// parameters path, the component concerned and the system's error text: when a
// component holds a unit with no narrow form, or when the path does not fit.
// A path is never cut. Returns out.
char* GLIB_WideToAnsiPath(char* out, const wchar_t* path, std::size_t capacity);
