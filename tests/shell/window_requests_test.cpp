// The game's two requests to the window, answered at the end of the frame render: a new
// full-screen size, and the end of the program.
#include <SDL.h>
#include <gtest/gtest.h>

#include "leak_check.h"
#include "pacing_fakes.h"
#include "shell/device_settings.h"

// SDL's video driver loads Mesa's EGL.
VDR3_SKIP_LEAK_CHECK_FOR_THIS_FILE();

namespace pacing {
namespace {

int g_toggles = 0;
bool g_paused_while_toggling = true;

HRESULT count_toggle() {
  ++g_toggles;
  g_paused_while_toggling &= ShellIsRenderingPaused() && ShellIsTimePaused();
  return S_OK;
}

class WindowRequestsTest : public PacingTest {
 protected:
  void SetUp() override {
    PacingTest::SetUp();
    ShellResetState();
    g_toggles = 0;
    g_paused_while_toggling = true;
    ShellGetState().toggle_full_screen = count_toggle;
  }
  void TearDown() override {
    ShellResetState();
    PacingTest::TearDown();
  }
  // A device on the framework's record, windowed or full screen.
  void device_running(bool windowed) {
    ShellState& s = ShellGetState();
    s.device = std::make_unique<SceneDevice>();
    s.current_settings = std::make_unique<ShellDeviceSettings>(ShellZeroDeviceSettings());
    s.current_settings->pp.windowed = windowed;
  }
};

TEST_F(WindowRequestsTest, NewResolutionLeavesAndReentersFullScreenOnly) {
  struct Case {
    bool device, windowed;
    int toggles;
  };
  for (const Case& c : {Case{true, false, 2}, Case{true, true, 0}, Case{false, false, 0}}) {
    SCOPED_TRACE(testing::Message() << c.device << c.windowed);
    ShellResetState();
    ShellGetState().toggle_full_screen = count_toggle;
    g_toggles = 0;
    if (c.device) device_running(c.windowed);
    ResolutionChanged = 1;
    run_frame();
    EXPECT_EQ(g_toggles, c.toggles);
    EXPECT_TRUE(g_paused_while_toggling);
    EXPECT_EQ(ResolutionChanged, 0);
    EXPECT_FALSE(ShellIsRenderingPaused());
    EXPECT_FALSE(ShellIsTimePaused());
  }
}

TEST_F(WindowRequestsTest, ExitRequestClosesTheWindowAndEndsTheLoop) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  ShellState& s = ShellGetState();
  s.window = SDL_CreateWindow("vdr3", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  ASSERT_NE(s.window, nullptr) << SDL_GetError();
  run_frame();
  EXPECT_NE(s.window, nullptr);
  ExitRequested = 1;
  run_frame();
  EXPECT_EQ(s.window, nullptr);
  EXPECT_TRUE(s.quit_posted);
  // The title menu keeps the byte set: later frames find no window to close.
  run_frame();
  ShellDestroyClosedWindow();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace pacing
