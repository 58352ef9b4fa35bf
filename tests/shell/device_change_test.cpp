// The window checks that change the device: a client area of another size, and a window on the
// monitor of another adapter.
#include <gtest/gtest.h>

#include <cstdlib>

#include "recording_shell.h"

namespace {

using namespace recording_shell;

class DeviceChange : public RecordingShell {
 protected:
  std::vector<gpu::RecordingAdapter> adapters() override {
    gpu::RecordingAdapter a;
    a.modes = test_modes();
    gpu::RecordingAdapter b = a;
    b.description = "second adapter";
    return {a, b};
  }
};

TEST_F(DeviceChange, AResizedClientAreaResetsTheBackBufferToItsSize) {
  open();
  take_log();
  SDL_SetWindowSize(window(), 700, 500);
  ShellCheckForWindowSizeChange();
  EXPECT_EQ(back_buffer().width, 700u);
  EXPECT_EQ(back_buffer().height, 500u);
  EXPECT_EQ(ShellGetDeviceSettings().pp.back_buffer_width, 700u);
  EXPECT_EQ(gpu_->calls().size(), 1u);
  EXPECT_EQ(take_log().size(), 6u);  // lost and reset

  // Nothing to do when the sizes agree, or while a change is running.
  ShellCheckForWindowSizeChange();
  SDL_SetWindowSize(window(), 640, 480);
  ShellGetState().ignore_size_change = true;
  ShellCheckForWindowSizeChange();
  EXPECT_TRUE(take_log().empty());
  EXPECT_EQ(back_buffer().width, 700u);
}

TEST_F(DeviceChange, AWindowOnAnotherAdaptersMonitorMovesTheDeviceThere) {
  open(1);
  ASSERT_EQ(ShellGetDeviceSettings().adapter_ordinal, 1u);
  uint32_t ordinal = 9;
  ASSERT_EQ(ShellGetAdapterOrdinalFromMonitor(SDL_GetWindowDisplayIndex(window()), &ordinal), S_OK);
  ASSERT_EQ(ordinal, 0u) << "the window is expected on the first display";
  EXPECT_EQ(ShellGetAdapterOrdinalFromMonitor(7, &ordinal), E_FAIL);

  ShellCheckForWindowChangingMonitors();
  EXPECT_EQ(ShellGetDeviceSettings().adapter_ordinal, 0u);
  EXPECT_EQ(gpu_->calls(), (std::vector<std::string>{"CreateDevice 1 800x600 windowed",
                                                     "CreateDevice 0 800x600 windowed"}));
  EXPECT_TRUE(ShellIsWindowed());
  EXPECT_EQ(back_buffer().width, 800u);

  // Once there, nothing more happens.
  ShellCheckForWindowChangingMonitors();
  EXPECT_EQ(gpu_->calls().size(), 2u);
}

// The window's move as SDL reports it, through the main loop: the device follows the window onto
// its monitor's adapter, and the move takes no pause, so the frame after it renders.
TEST_F(DeviceChange, AMoveReportedBySdlMovesTheDeviceToTheWindowsMonitor) {
  open(1);
  ASSERT_EQ(SDL_GetWindowDisplayIndex(window()), 0);
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_MOVED;
  e.window.windowID = SDL_GetWindowID(window());
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  setenv("VDR3_FRAMES", "1", 1);
  EXPECT_EQ(ShellMainLoop(), S_OK);
  unsetenv("VDR3_FRAMES");
  EXPECT_EQ(ShellGetDeviceSettings().adapter_ordinal, 0u);
  EXPECT_EQ(gpu_->calls(), (std::vector<std::string>{"CreateDevice 1 800x600 windowed",
                                                     "CreateDevice 0 800x600 windowed"}));
  EXPECT_EQ(ShellGetState().rendering_pause_count, 0);
  EXPECT_EQ(frames_.renders, 1);
}

// A display added, removed or turned may leave the window on another adapter's monitor; a move
// inside a loop the port posted waits for the loop's end, as the loop's own checks follow.
TEST_F(DeviceChange, DisplayChangesCheckTheMonitorAndMovesWaitForTheSizeMoveLoop) {
  open(1);
  SDL_Event e{};
  e.type = SDL_DISPLAYEVENT;
  e.display.event = SDL_DISPLAYEVENT_DISCONNECTED;
  e.display.display = 1;
  ShellWndProc(*ShellTranslateEvent(e));
  EXPECT_EQ(ShellGetDeviceSettings().adapter_ordinal, 0u);

  ASSERT_EQ(ShellChangeDevice(
                [] {
                  ShellDeviceSettings s = ShellGetDeviceSettings();
                  s.adapter_ordinal = 1;
                  return s;
                }(),
                false, false),
            S_OK);
  ASSERT_EQ(ShellGetDeviceSettings().adapter_ordinal, 1u);
  ShellWndProc({.msg = ShellMsg::EnterSizeMove});
  ShellWndProc({.msg = ShellMsg::Move});
  EXPECT_EQ(ShellGetDeviceSettings().adapter_ordinal, 1u);
  ShellWndProc({.msg = ShellMsg::ExitSizeMove});
  EXPECT_EQ(ShellGetDeviceSettings().adapter_ordinal, 0u);
  EXPECT_EQ(ShellGetState().rendering_pause_count, 0);
}

bool g_veto = false;
bool modify_with_veto(ShellDeviceSettings* s, const gpu::Caps& caps, const ShellEnumeration& e,
                      void* context) {
  AppModifyDeviceSettings(s, caps, e, context);
  return !g_veto;
}

TEST_F(DeviceChange, AVetoedMonitorChangeSwitchesTheAutomaticChangeOff) {
  g_veto = false;
  ASSERT_EQ(ShellInit(true, true), S_OK);
  ASSERT_EQ(ShellCreateWindow("vdr3"), S_OK);
  ASSERT_EQ(ShellCreateDevice(1, true, 800, 600, AppIsDeviceAcceptable, modify_with_veto, nullptr),
            S_OK);
  g_veto = true;
  ShellCheckForWindowChangingMonitors();
  g_veto = false;
  EXPECT_FALSE(ShellGetState().automatic_adapter_change);
  EXPECT_EQ(ShellGetDeviceSettings().adapter_ordinal, 1u);
  ShellCheckForWindowChangingMonitors();
  EXPECT_EQ(ShellGetDeviceSettings().adapter_ordinal, 1u);
  EXPECT_EQ(gpu_->calls().size(), 1u);
}

}  // namespace
