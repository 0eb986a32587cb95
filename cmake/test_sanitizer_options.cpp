// Sanitizer defaults for the test programs: a huge request returns null (or
// throws std::bad_alloc) instead of aborting, so that the out-of-memory paths
// of the code can be tested.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
