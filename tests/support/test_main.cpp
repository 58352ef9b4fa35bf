// Every test program runs headless, whether started by ctest or by hand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "diag/dbg_output.h"
#include "leak_check.h"

namespace {

// Sites report once a run; ctest runs every test as a run of its own, and a whole program run
// by hand must see each test the same way.
class FreshReportSites : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { DbgReportOnceForgetAll(); }
};

}  // namespace

int main(int argc, char** argv) {
  setenv("VDR3_HEADLESS", "1", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  testing::InitGoogleMock(&argc, argv);
  test::install_leak_check();
  testing::UnitTest::GetInstance()->listeners().Append(new FreshReportSites);
  return RUN_ALL_TESTS();
}
