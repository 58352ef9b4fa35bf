// The full-screen toggle and the sizes of the two modes, on a recording adapter object.
#include <gtest/gtest.h>

#include "recording_shell.h"

namespace {

using namespace recording_shell;

class FullScreen : public RecordingShell {};

TEST_F(FullScreen, EntersTheDisplayModeNearestToTheChosenSize) {
  struct Case {
    int32_t want_w, want_h;
    uint32_t got_w, got_h;
  };
  const Case cases[] = {
      {1280, 720, 1280, 768},    // no such mode: smallest |dw| + |dh| (48; 1360 x 768 is 128)
      {800, 600, 800, 600},      // exact
      {1300, 1000, 1280, 1024},  // 44 against 1360 x 768's 292
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.want_w) + "x" + std::to_string(c.want_h));
    SetUp();
    FullScreenSize = {c.want_w, c.want_h};
    open();
    ASSERT_EQ(ShellToggleFullScreen(), S_OK);
    EXPECT_FALSE(ShellIsWindowed());
    EXPECT_EQ(back_buffer().width, c.got_w);
    EXPECT_EQ(back_buffer().height, c.got_h);
    EXPECT_TRUE(window_full_screen());
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetWindowDisplayMode(window(), &mode), 0);
    EXPECT_EQ(uint32_t(mode.w), c.got_w);
    EXPECT_EQ(uint32_t(mode.h), c.got_h);
    // The same adapter, device type and behaviour: the device was reset, not made again.
    EXPECT_EQ(gpu_->calls().size(), 1u);
    TearDown();
  }
}

TEST_F(FullScreen, LeavingRestoresTheWindowedSizeAndPlaceOfWhenItWasEntered) {
  FullScreenSize = {1280, 720};
  open();
  // A windowed size other than the start's, through the device settings.
  ShellDeviceSettings resized = ShellGetDeviceSettings();
  resized.pp.back_buffer_width = 900;
  resized.pp.back_buffer_height = 650;
  ASSERT_EQ(ShellChangeDevice(resized, false, false), S_OK);
  SDL_SetWindowPosition(window(), 40, 30);

  ASSERT_EQ(ShellToggleFullScreen(), S_OK);
  ASSERT_FALSE(ShellIsWindowed());
  ASSERT_EQ(ShellToggleFullScreen(), S_OK);

  EXPECT_TRUE(ShellIsWindowed());
  EXPECT_FALSE(window_full_screen());
  EXPECT_EQ(back_buffer().width, 900u);
  EXPECT_EQ(back_buffer().height, 650u);
  EXPECT_EQ(client_size(), std::make_pair(900, 650));
  int x = 0, y = 0;
  SDL_GetWindowPosition(window(), &x, &y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 30);
  EXPECT_FALSE(SDL_GetWindowFlags(window()) & SDL_WINDOW_HIDDEN);

  // And in again: the full-screen size follows the options, not the size last left.
  FullScreenSize = {800, 600};
  ASSERT_EQ(ShellToggleFullScreen(), S_OK);
  EXPECT_EQ(back_buffer().width, 800u);
  EXPECT_EQ(back_buffer().height, 600u);
  EXPECT_FALSE(ShellIsRenderingPaused());
}

TEST_F(FullScreen, AWindowedBackBufferIsNeverSnappedToADisplayMode) {
  open(0, 900, 650);
  EXPECT_EQ(back_buffer().width, 900u);
  EXPECT_EQ(back_buffer().height, 650u);
  EXPECT_EQ(client_size(), std::make_pair(900, 650));
  EXPECT_FALSE(SDL_GetWindowFlags(window()) & SDL_WINDOW_HIDDEN);
}

TEST_F(FullScreen, AWindowLargerThanTheWorkAreaShrinksAndTheBackBufferTakesTheClientSize) {
  SDL_InitSubSystem(SDL_INIT_VIDEO);
  SDL_Rect area;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &area), 0);
  const uint32_t want_w = uint32_t(area.w) + 200, want_h = uint32_t(area.h) + 100;
  open(0, want_w, want_h);
  const auto [cw, ch] = client_size();
  EXPECT_LE(cw, area.w);
  EXPECT_LE(ch, area.h);
  EXPECT_EQ(back_buffer().width, uint32_t(cw));
  EXPECT_EQ(back_buffer().height, uint32_t(ch));
  EXPECT_EQ(ShellGetDeviceSettings().pp.back_buffer_width, uint32_t(cw));
  // Inside the work area.
  int x = 0, y = 0;
  SDL_GetWindowPosition(window(), &x, &y);
  EXPECT_GE(x, area.x);
  EXPECT_GE(y, area.y);
  EXPECT_LE(x + cw, area.x + area.w);
  EXPECT_LE(y + ch, area.y + area.h);
  EXPECT_FALSE(ShellIsRenderingPaused());
}

// Full screen fails to make its device objects: the toggle goes back to windowed, and when even
// that fails the framework shuts down.
int g_failing_created = 0;  // 1: in full screen only, 2: always
HRESULT created_failing(gpu::Device* d, const gpu::SurfaceDesc& bb, void* context) {
  if (g_failing_created == 2 || (g_failing_created == 1 && !ShellIsWindowed())) return E_FAIL;
  return AppOnCreateDevice(d, bb, context);
}
// Full screen takes a pure device, so the toggle makes a new device instead of a reset.
bool modify_pure_when_full_screen(ShellDeviceSettings* s, const gpu::Caps& caps,
                                  const ShellEnumeration& e, void* context) {
  AppModifyDeviceSettings(s, caps, e, context);
  s->behavior_flags =
      create_flags::kHardwareVertexProcessing | (s->pp.windowed ? 0 : create_flags::kPureDevice);
  return true;
}

TEST_F(FullScreen, AFailedToggleFallsBackToWindowedOrShutsDown) {
  for (int failing : {1, 2}) {
    SCOPED_TRACE(failing == 1 ? "full screen fails" : "both fail");
    SetUp();
    ShellSetCallbackDeviceCreated(created_failing, nullptr);
    g_failing_created = 0;
    ASSERT_EQ(ShellInit(true, true), S_OK);
    ASSERT_EQ(ShellCreateWindow("vdr3"), S_OK);
    ASSERT_EQ(ShellCreateDevice(0, true, 800, 600, AppIsDeviceAcceptable,
                                modify_pure_when_full_screen, nullptr),
              S_OK);
    g_failing_created = failing;
    EXPECT_EQ(ShellToggleFullScreen(), kShellErrCreatingDeviceObjects);
    EXPECT_EQ(ShellGetExitCode(), failing == 1 ? 8 : 0);  // a shutdown stores its own code
    if (failing == 1) {
      ASSERT_NE(ShellGetDevice(), nullptr);
      EXPECT_TRUE(ShellIsWindowed());
      EXPECT_FALSE(window_full_screen());
      EXPECT_EQ(back_buffer().width, 800u);
      EXPECT_EQ(back_buffer().height, 600u);
      EXPECT_FALSE(ShellIsRenderingPaused());
    } else {
      EXPECT_EQ(ShellGetDevice(), nullptr);
      EXPECT_EQ(window(), nullptr);
    }
    TearDown();
  }
}

TEST_F(FullScreen, SkippedFramesMoveAndRenderButPresentNothing) {
  open();
  SkipPresent = 1;
  for (int i = 0; i < 3; ++i) ShellRender3DEnvironment();
  EXPECT_EQ(frames_.moves, 3);
  EXPECT_EQ(frames_.renders, 3);
  EXPECT_EQ(device()->present_count(), 0u);
  SkipPresent = 0;
  ShellRender3DEnvironment();
  EXPECT_EQ(device()->present_count(), 1u);
  EXPECT_EQ(ShellGetFrameNumber(), 4u);
  EXPECT_TRUE(sleeps().empty());
}

TEST_F(FullScreen, WhileRenderingIsPausedFramesMoveAtTheSlowPaceAndNothingRenders) {
  open();
  ShellPause(true, true);
  for (int i = 0; i < 2; ++i) ShellRender3DEnvironment();
  EXPECT_EQ(frames_.moves, 2);
  EXPECT_EQ(frames_.renders, 0);
  EXPECT_EQ(device()->present_count(), 0u);
  EXPECT_EQ(sleeps(), (std::vector<uint32_t>{100, 100}));
}

}  // namespace
