#include "leak_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define VDR3_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VDR3_LEAK_CHECKED 1
#endif
#endif

#ifdef VDR3_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>

// The check at exit is ours (install_leak_check), so that a run can skip it.
extern "C" const char* __asan_default_options() { return "leak_check_at_exit=0"; }
#endif

namespace test {
namespace {

std::set<std::string>& skipping_files() {
  static std::set<std::string> files;
  return files;
}

bool skip_check = false;

class SkipLeakCheckOfMarkedFiles : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& info) override {
    if (skipping_files().count(info.file())) skip_check = true;
  }
};

}  // namespace

bool skip_leak_check_for_file(const char* file) {
  skipping_files().insert(file);
  return true;
}

void skip_leak_check_for_run() { skip_check = true; }

void install_leak_check() {
  testing::UnitTest::GetInstance()->listeners().Append(new SkipLeakCheckOfMarkedFiles);
#ifdef VDR3_LEAK_CHECKED
  // Registered before any test runs, so it runs after what the tests left to exit handlers and
  // function-local statics has been torn down, as the sanitizer's own check would.
  std::atexit([] {
    if (!skip_check) __lsan_do_leak_check();
  });
#endif
}

}  // namespace test
