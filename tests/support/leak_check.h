#pragma once
// The leak check at the end of a test program, and the files whose tests skip it. A test that
// opens a real OpenGL context cannot be checked: Mesa, loaded through dlopen and unloaded before
// the check, keeps a few blocks that show up with no module to tell them from ours, so no
// library suppression matches them. A run of the program in which any test of such a file ran
// skips the check; ctest runs one test a run, so the other files' tests stay under it.

namespace test {

// Tests defined in `file` (the path their TEST macros see as __FILE__) skip the leak check.
// Returns true, so that a namespace-scope constant can hold the call.
bool skip_leak_check_for_file(const char* file);

// This run of the test program skips the leak check (for a fixture that opens a real context).
void skip_leak_check_for_run();

// Called by the test programs' main: the check runs once the tests are done, unless a test of a
// marked file ran.
void install_leak_check();

}  // namespace test

#define VDR3_LEAK_CHECK_CAT2(a, b) a##b
#define VDR3_LEAK_CHECK_CAT(a, b) VDR3_LEAK_CHECK_CAT2(a, b)

// At namespace scope in a test source, or in a header that it includes: the tests of that source
// skip the leak check.
#define VDR3_SKIP_LEAK_CHECK_FOR_THIS_FILE()                                        \
  namespace {                                                                       \
  [[maybe_unused]] const bool VDR3_LEAK_CHECK_CAT(skips_leak_check_, __COUNTER__) = \
      ::test::skip_leak_check_for_file(__BASE_FILE__);                              \
  }                                                                                 \
  static_assert(true)
