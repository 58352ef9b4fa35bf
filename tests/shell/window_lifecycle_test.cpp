// The window procedure with a real window and device (SDL's offscreen driver): creation, the
// paused-frame paint, closing, and the cursor on activation.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "leak_check.h"
#include "shell/app_device_callbacks.h"
#include "shell/framework_main_loop.h"
#include "shell_messages.h"

// Mesa's driver library is unloaded before the leak check runs, so the few blocks it keeps show
// up with no module to tell them from ours.
VDR3_SKIP_LEAK_CHECK_FOR_THIS_FILE();

namespace {

using test::send_message;
using test::set_windowed;

// Two different colours, so that a single pixel tells whether a frame was drawn since the last
// clear.
constexpr uint32_t kPainted = 0xFF3366CC;
constexpr uint32_t kCleared = 0xFF000000;

struct Frames {
  int renders = 0;
  int close_at = -1;  // the frame render of this frame closes the window, as the game's exit does
};

// The count is compared before it is raised, so close_at = 3 closes the window during the fourth
// render and leaves renders at 4, while -1 matches no frame. The clear after the close still needs
// a working device.
void frame_render(gpu::Device* device, double, float, void* context) {
  auto* f = static_cast<Frames*>(context);
  if (f->renders++ == f->close_at) {
    ShellMessage close;
    close.msg = ShellMsg::Close;
    ShellWndProc(close);
  }
  device->clear(0, nullptr, gpu::clear::kTarget, kPainted, 1.0f, 0);
}

// Global because the callback is registered without a context; SetUp empties it. The callback
// leaves the stop flag alone, so the framework goes on to handle each message it logs.
std::vector<ShellMsg> g_messages;
intptr_t log_msg(const ShellMessage& m, bool*, void*) {
  g_messages.push_back(m.msg);
  return 0;
}

// The top-left pixel of the last presented frame (back buffer 1).
uint32_t shown_pixel() {
  gpu::Device* d = ShellGetDevice();
  gpu::Surface* shown = d->get_back_buffer(1);
  const gpu::SurfaceDesc desc = shown->desc();
  auto mem =
      d->create_offscreen_plain_surface(desc.width, desc.height, desc.format, gpu::Pool::SystemMem);
  // The frame is copied into a system-memory surface of the same size and format, and the copy is
  // locked to read the pixel. The value is taken before the unlock, after which the pointer must
  // not be used.
  EXPECT_EQ(d->get_render_target_data(shown, mem.get()), gpu::kOk);
  gpu::LockedRect lr;
  EXPECT_EQ(mem->lock_rect(&lr, nullptr, 0), gpu::kOk);
  const uint32_t p = *static_cast<const uint32_t*>(lr.bits);
  mem->unlock_rect();
  return p;
}

class WindowLifecycleTest : public testing::Test {
 protected:
  void SetUp() override {
    ShellResetState();
    AppResetDeviceState();
    SkipPresent = 0;
    g_messages.clear();
    setenv("VDR3_FRAMES", "1000", 1);  // ends a loop that misses the close, so the test fails
    register_callbacks();
  }
  // Kept apart from SetUp because the main loop test resets the shell's state for each case and
  // has to register again. The render callback holds the address of frames_, so a test may assign
  // a new value to it but the object must stay in place.
  void register_callbacks() {
    ShellSetCallbackMsgProc(log_msg, nullptr);
    ShellSetCallbackDeviceCreated(AppOnCreateDevice, nullptr);
    ShellSetCallbackDeviceReset(AppOnResetDevice, nullptr);
    ShellSetCallbackDeviceLost(AppOnLostDevice, nullptr);
    ShellSetCallbackDeviceDestroyed(AppOnDestroyDevice, nullptr);
    ShellSetCallbackFrameRender(frame_render, &frames_);
  }
  // The skip flag and the environment variable belong to the whole process, so they are put back
  // for the tests that follow.
  void TearDown() override {
    ShellShutdown(0);
    SkipPresent = 0;
    unsetenv("VDR3_FRAMES");
  }
  // An ASSERT that fails in this helper returns from the helper alone, and the calling test runs
  // on.
  void open_window() {
    ASSERT_EQ(ShellInit(true, true), S_OK) << "no OpenGL context (SDL_VIDEODRIVER=offscreen)";
    ASSERT_EQ(ShellCreateWindow("vdr3"), S_OK);
  }
  void open_device() {
    open_window();
    ASSERT_EQ(ShellCreateDevice(0, true, 320, 240, AppIsDeviceAcceptable, AppModifyDeviceSettings,
                                nullptr),
              S_OK);
  }
  // Clears the shown frame so that a later present is seen.
  static void show_cleared() {
    // Presents through the device itself, which shows the cleared frame even while SkipPresent is
    // set.
    gpu::Device* d = ShellGetDevice();
    d->clear(0, nullptr, gpu::clear::kTarget, kCleared, 1.0f, 0);
    ASSERT_EQ(d->present(), gpu::kOk);
    ASSERT_EQ(shown_pixel(), kCleared);
  }

  Frames frames_;
};

TEST_F(WindowLifecycleTest, ASecondCreateWindowChangesNothing) {
  open_window();
  SDL_Window* w = ShellGetWindow();
  ASSERT_NE(w, nullptr);
  int min_w = 0, min_h = 0;
  SDL_GetWindowMinimumSize(w, &min_w, &min_h);
  EXPECT_EQ(min_w, 200);
  EXPECT_EQ(min_h, 200);
  // The second call reports success, yet the first window and its title stay.
  EXPECT_EQ(ShellCreateWindow("other"), S_OK);
  EXPECT_EQ(ShellGetWindow(), w);
  EXPECT_STREQ(SDL_GetWindowTitle(w), "vdr3");
  EXPECT_EQ(ShellGetWindowTitle(), "vdr3");
}

TEST_F(WindowLifecycleTest, PaintShowsTheFrameOnlyWhileRenderingIsPaused) {
  open_device();
  SkipPresent = 1;  // the game's last frame was a skipped one: the paint shows it all the same

  show_cleared();
  EXPECT_EQ(send_message(ShellMsg::Paint), std::nullopt);
  EXPECT_EQ(frames_.renders, 0) << "frames render themselves while not paused";
  EXPECT_EQ(shown_pixel(), kCleared);

  ShellPause(true, true);
  EXPECT_EQ(send_message(ShellMsg::Paint), std::nullopt);
  EXPECT_EQ(frames_.renders, 1);
  EXPECT_EQ(shown_pixel(), kPainted);

  // Without device objects (between a lost and the next reset) nothing is drawn.
  show_cleared();
  // Each flag is cleared in turn while the other stays set, which proves that either one is enough
  // to stop the paint.
  ShellGetState().device_objects_reset = false;
  send_message(ShellMsg::Paint);
  ShellGetState().device_objects_reset = true;
  ShellGetState().device_objects_created = false;
  send_message(ShellMsg::Paint);
  ShellGetState().device_objects_created = true;
  EXPECT_EQ(frames_.renders, 1);
  EXPECT_EQ(shown_pixel(), kCleared);
  EXPECT_FALSE(ShellGetState().device_lost);
}

TEST_F(WindowLifecycleTest, PaintWithoutADeviceDoesNothing) {
  open_window();
  ShellPause(true, true);
  // Both flags are forced on so that the missing device is the one thing left to prevent drawing.
  ShellGetState().device_objects_created = ShellGetState().device_objects_reset = true;
  EXPECT_EQ(send_message(ShellMsg::Paint), std::nullopt);
  EXPECT_EQ(frames_.renders, 0);
}

TEST_F(WindowLifecycleTest, ClosingWithoutADeviceDestroysTheWindowAndPostsTheQuit) {
  open_window();
  // The id is kept because the window pointer is no longer valid once the window is destroyed,
  // whereas SDL can be asked about an unknown id and answers null.
  const uint32_t id = SDL_GetWindowID(ShellGetWindow());
  EXPECT_EQ(g_messages, std::vector<ShellMsg>{ShellMsg::GetMinMaxInfo}) << "asked at creation";
  g_messages.clear();
  EXPECT_EQ(send_message(ShellMsg::Close), 0);
  EXPECT_EQ(ShellGetWindow(), nullptr);
  EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
  EXPECT_TRUE(ShellGetState().quit_posted);
  EXPECT_EQ(g_messages, (std::vector<ShellMsg>{ShellMsg::Close, ShellMsg::Destroy}));
  EXPECT_EQ(send_message(ShellMsg::Close), 0) << "no window left: nothing to close";
}

// The shell forgets its window at once, but SDL's window lives on hidden because the device still
// presents to it. ShellShutdown is what finally destroys it, so the close must not do so earlier.
TEST_F(WindowLifecycleTest, ClosingHidesTheWindowUntilTheDeviceIsReleased) {
  open_device();
  SDL_Window* w = ShellGetWindow();
  const uint32_t id = SDL_GetWindowID(w);
  EXPECT_EQ(send_message(ShellMsg::Close), 0);
  EXPECT_EQ(ShellGetWindow(), nullptr);
  EXPECT_TRUE(ShellGetState().quit_posted);
  ASSERT_EQ(SDL_GetWindowFromID(id), w);
  EXPECT_NE(SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN, 0u);
  EXPECT_EQ(ShellGetDevice()->present(), gpu::kOk) << "the device still has its window";
  ShellShutdown(0);
  EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
}

TEST_F(WindowLifecycleTest, ClosingTheWindowEndsTheMainLoop) {
  struct Case {
    const char* what;
    bool from_frame;  // the game's own exit closes the window during a frame render
  } cases[] = {{"window system's close", false}, {"close from the frame render", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp and the previous case leave state behind, so each case shuts down, resets and
    // registers anew before opening its device.
    ShellShutdown(0);
    ShellResetState();
    register_callbacks();
    frames_ = {};
    open_device();
    // Frames are counted from here, so the test does not depend on the counter's starting value.
    const uint64_t first = ShellGetFrameNumber();
    if (c.from_frame) {
      frames_.close_at = 3;
    } else {
      // The event is queued before the loop starts, so the loop must see it before its first
      // frame: no render and no counted frame.
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_CLOSE;
      e.window.windowID = SDL_GetWindowID(ShellGetWindow());
      ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    EXPECT_EQ(ShellMainLoop(), S_OK);
    // The frame that closes the window is still completed and counted, which gives 4 for close_at
    // = 3, and no fifth frame follows.
    EXPECT_EQ(frames_.renders, c.from_frame ? 4 : 0);
    EXPECT_EQ(ShellGetFrameNumber() - first, c.from_frame ? 4u : 0u);
    EXPECT_EQ(ShellGetWindow(), nullptr);
  }
}

TEST_F(WindowLifecycleTest, ActivationInFullScreenConfinesTheCursorOnlyWhenItIsShown) {
  open_window();
  SDL_Window* w = ShellGetWindow();
  auto grabbed = [&] { return (SDL_GetWindowFlags(w) & SDL_WINDOW_MOUSE_GRABBED) != 0; };
  // Only the settings say full screen; no device is made, and the cursor handling goes by the
  // settings.
  set_windowed(false);

  ShellSetCursorSettings(false, true);  // the game's settings
  send_message(ShellMsg::ActivateApp, 0);
  send_message(ShellMsg::ActivateApp, 1);
  EXPECT_FALSE(grabbed()) << "the cursor is left to the system";

  ShellSetCursorSettings(true, false);
  send_message(ShellMsg::ActivateApp, 0);
  send_message(ShellMsg::ActivateApp, 1);
  EXPECT_TRUE(grabbed());
  send_message(ShellMsg::ActivateApp, 0);
  EXPECT_FALSE(grabbed()) << "deactivation releases it";

  // The grab is set by hand here, so the check shows that ShellSetupCursor itself releases it when
  // the settings say windowed.
  SDL_SetWindowGrab(w, SDL_TRUE);
  ShellGetState().current_settings->pp.windowed = true;
  ShellSetupCursor();
  EXPECT_FALSE(grabbed()) << "windowed, the cursor goes free";
}

}  // namespace
