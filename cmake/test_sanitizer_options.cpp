// Sanitizer defaults for the test programs: a huge request returns null (or
// throws std::bad_alloc) instead of aborting, so that the out-of-memory paths
// of the code can be tested.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

// Drawing text in a font that the file does not embed makes the page renderer
// load the system font configuration; the font-configuration library keeps
// what it parsed for the life of the process and never frees it. That is not
// a leak of this system's code, so the leak checker leaves it out.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
