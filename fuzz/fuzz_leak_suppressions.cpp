// Leak-checker defaults of the libFuzzer programs. Drawing text in a font
// that the file does not embed makes the page renderer load the system font
// configuration, which the font-configuration library keeps for the life of
// the process and never frees: not a leak of this system's code, so the
// check at the end of a run leaves it out (as the test programs do).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// Address-checker defaults of the libFuzzer programs: the allocator keeps the
// pages it has freed instead of handing them back to the system every few
// seconds. A fuzz run allocates the same sizes over and over; pages handed
// back fault in again, zeroed, at the next input (a tenth of the time of the
// whole-document targets). What is checked stays the same; ASAN_OPTIONS
// still overrides it.
extern "C" const char* __asan_default_options() { return "allocator_release_to_os_interval_ms=-1"; }
