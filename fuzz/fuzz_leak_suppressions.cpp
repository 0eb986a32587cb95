// Leak-checker defaults of the libFuzzer programs. Drawing text in a font
// that the file does not embed makes the page renderer load the system font
// configuration, which the font-configuration library keeps for the life of
// the process and never frees: not a leak of this system's code, so the
// check at the end of a run leaves it out (as the test programs do).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
