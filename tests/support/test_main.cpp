// Every test program runs headless, whether started by ctest or by hand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "leak_check.h"

int main(int argc, char** argv) {
  setenv("VDR3_HEADLESS", "1", 0);
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  testing::InitGoogleMock(&argc, argv);
  test::install_leak_check();
  return RUN_ALL_TESTS();
}
