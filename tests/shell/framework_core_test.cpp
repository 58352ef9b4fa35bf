/*
 * Checks the shell framework's core without a real window or device: the nested pause counts and
 * the timer they stop, the window procedure's handling of messages, the Alt+Enter hot key, the
 * text and exit code of each error, and the windowed query. The code under test keeps its data in
 * the one state object that ShellGetState returns, so the fixture resets it before each test.
 * Messages go straight into ShellWndProc, either built by hand or translated from SDL key events,
 * and the tests then read the counts back from that state.
 */
#include "shell/framework_core.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "box_recorder.h"
#include "shell/device_settings.h"

namespace {

// Counts calls of count_toggle. It is a global because the hook is a plain function that has no
// fixture to reach.
int g_toggles = 0;
HRESULT count_toggle() {
  ++g_toggles;
  // The toggle runs inside the window procedure's pause.
  EXPECT_TRUE(ShellIsRenderingPaused());
  return S_OK;
}

class FrameworkTest : public testing::Test {
 protected:
  // The reset comes first so that the hot-key flag and the counting hook land on the fresh state.
  void SetUp() override {
    ShellResetState();
    ShellGetState().handle_default_hot_keys = true;
    ShellGetState().toggle_full_screen = count_toggle;
    g_toggles = 0;
  }
  // Replaces the current settings with a new object in which this test sets only the windowed
  // flag.
  static void set_windowed(bool windowed) {
    ShellGetState().current_settings = std::make_unique<ShellDeviceSettings>();
    ShellGetState().current_settings->pp.windowed = windowed;
  }
  static void send(ShellMsg msg, uint32_t wparam = 0) {
    ShellMessage m;
    m.msg = msg;
    m.wparam = wparam;
    ShellWndProc(m);
  }
  static int count() { return ShellGetState().rendering_pause_count; }
};

TEST_F(FrameworkTest, PauseCountsNestAndNeverGoBelowZero) {
  // A resume with nothing paused must leave both counts at 0. If they went to -1, the next pause
  // would only bring them back to 0 and would not pause.
  ShellPause(false, false);
  EXPECT_EQ(ShellGetState().time_pause_count, 0);
  EXPECT_EQ(count(), 0);
  EXPECT_FALSE(ShellGetState().timer.stopped());

  // The counts go 0, 1, 2 here and then 1, 0. The timer may run again only at the last step.
  ShellPause(true, true);
  ShellPause(true, true);
  EXPECT_TRUE(ShellGetState().timer.stopped());
  ShellPause(false, false);
  EXPECT_TRUE(ShellIsRenderingPaused()) << "two pauses need two resumes";
  EXPECT_TRUE(ShellIsTimePaused());
  ShellPause(false, false);
  EXPECT_FALSE(ShellIsRenderingPaused());
  EXPECT_FALSE(ShellGetState().timer.stopped());
}

TEST_F(FrameworkTest, StoppedTimerDoesNotAdvance) {
  ShellTimer& t = ShellGetState().timer;
  t.stop();
  t.elapsed_time();  // the span before the stop
  // While the timer is stopped its time is frozen, so the later comparison can ask for exact
  // equality even after a real delay of 5 ms.
  double a = t.time();
  SDL_Delay(5);
  EXPECT_EQ(t.time(), a);
  EXPECT_EQ(t.elapsed_time(), 0.0f);
  t.start();
  SDL_Delay(5);
  EXPECT_GT(t.time(), a);
}

TEST_F(FrameworkTest, WindowMessagesTakeAndGiveBackPauses) {
  // Messages are sent in order to a fresh state, and want is the value both pause counts must have
  // at the end. In a full-screen minimise the deactivation and the size change each take a pause,
  // giving 2, and activation and restore each give one back.
  struct Case {
    const char* what;
    bool windowed;
    std::vector<std::pair<ShellMsg, uint32_t>> messages;
    int want;
  } cases[] = {
      {"minimise", true, {{ShellMsg::Size, kSizeMinimized}}, 1},
      {"minimise then restore",
       true,
       {{ShellMsg::Size, kSizeMinimized}, {ShellMsg::Size, kSizeRestored}},
       0},
      {"minimise then maximise",
       true,
       {{ShellMsg::Size, kSizeMinimized}, {ShellMsg::Size, kSizeMaximized}},
       0},
      {"focus loss windowed takes none", true, {{ShellMsg::ActivateApp, 0}}, 0},
      {"focus loss full screen", false, {{ShellMsg::ActivateApp, 0}}, 1},
      {"focus loss and back full screen",
       false,
       {{ShellMsg::ActivateApp, 0}, {ShellMsg::ActivateApp, 1}},
       0},
      {"full-screen minimise: deactivation and size",
       false,
       {{ShellMsg::ActivateApp, 0}, {ShellMsg::Size, kSizeMinimized}},
       2},
      {"full-screen minimise and restore",
       false,
       {{ShellMsg::ActivateApp, 0},
        {ShellMsg::Size, kSizeMinimized},
        {ShellMsg::ActivateApp, 1},
        {ShellMsg::Size, kSizeRestored}},
       0},
      {"menu loop", true, {{ShellMsg::EnterMenuLoop, 0}}, 1},
      {"menu loop ended", true, {{ShellMsg::EnterMenuLoop, 0}, {ShellMsg::ExitMenuLoop, 0}}, 0},
      {"capture change outside a menu",
       true,
       {{ShellMsg::CaptureChanged, 0}, {ShellMsg::CaptureChanged, 0}},
       0},
      {"size/move loop", true, {{ShellMsg::EnterSizeMove, 0}}, 1},
      // SDL tells of a move or a display change only afterwards: no loop, so no pause.
      {"move", true, {{ShellMsg::Move, 0}}, 0},
      {"display change", true, {{ShellMsg::DisplayChange, 0}}, 0},
      {"move while minimised keeps the minimise's pause",
       true,
       {{ShellMsg::Size, kSizeMinimized}, {ShellMsg::Move, 0}, {ShellMsg::DisplayChange, 0}},
       1},
      {"size/move loop ended",
       true,
       {{ShellMsg::EnterSizeMove, 0}, {ShellMsg::ExitSizeMove, 0}},
       0},
  };
  for (const Case& c : cases) {
    // Without this reset, a case that ends paused, such as "minimise", would add its pause to the
    // next one. The windowed flag is set after it, on the new state.
    ShellResetState();
    set_windowed(c.windowed);
    for (auto [msg, w] : c.messages) send(msg, w);
    EXPECT_EQ(count(), c.want) << c.what;
    EXPECT_EQ(ShellGetState().time_pause_count, c.want) << c.what;
  }
}

// Builds the key event SDL would deliver. Fields not set here are zero.
SDL_Event key(SDL_Keycode sym, uint16_t mod, bool down = true) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

TEST_F(FrameworkTest, AltEnterTogglesAndOtherKeysDoNot) {
  struct Case {
    const char* what;
    SDL_Event event;
    int toggles;
  } cases[] = {
      {"Alt+Enter", key(SDLK_RETURN, KMOD_LALT), 1},
      {"right Alt+keypad Enter", key(SDLK_KP_ENTER, KMOD_RALT), 1},
      {"Enter alone", key(SDLK_RETURN, KMOD_NONE), 0},
      {"Alt+A", key(SDLK_a, KMOD_LALT), 0},
      {"Alt+Enter released", key(SDLK_RETURN, KMOD_LALT, false), 0},
      {"Escape", key(SDLK_ESCAPE, KMOD_NONE), 0},
      {"F3", key(SDLK_F3, KMOD_NONE), 0},
      {"Pause", key(SDLK_PAUSE, KMOD_NONE), 0},
  };
  for (const Case& c : cases) {
    g_toggles = 0;
    auto m = ShellTranslateEvent(c.event);
    ASSERT_TRUE(m) << c.what;
    auto r = ShellWndProc(*m);
    EXPECT_EQ(g_toggles, c.toggles) << c.what;
    // The window procedure returns a value only when it has handled the key itself, which here
    // means only when it toggled.
    EXPECT_EQ(r.has_value(), c.toggles == 1) << c.what;
    EXPECT_EQ(count(), 0) << c.what << ": the toggle's pause is given back";
  }
  // The last case left g_toggles at 0, so a 0 after this Alt+Enter shows that the hook was not
  // called.
  ShellGetState().handle_default_hot_keys = false;
  ShellWndProc(*ShellTranslateEvent(key(SDLK_RETURN, KMOD_LALT)));
  EXPECT_EQ(g_toggles, 0);
}

TEST_F(FrameworkTest, ErrorCodesStoreTheirExitCodeAndShowTheirMessage) {
  // A null message means that the code has no text of its own: no box may appear, and the exit
  // code is the general 1.
  struct Case {
    HRESULT code;
    int32_t exit_code;
    const char* message;
  } cases[] = {
      {kShellErrNoDirect3D, 2, "Could not initialize Direct3D."},
      {kShellErrNoCompatibleDevice, 3, "Could not find any compatible Direct3D devices."},
      {kShellErrMediaNotFound, 4, "Could not find required media."},
      {kShellErrNonZeroRefCount, 5, "The D3D device has a non-zero reference count"},
      {kShellErrCreatingDevice, 6, "Failed creating the Direct3D device."},
      {kShellErrResettingDevice, 7, "Failed resetting the Direct3D device."},
      {kShellErrCreatingDeviceObjects, 8, "Failed creating Direct3D device objects."},
      {kShellErrResettingDeviceObjects, 9, "Failed resetting Direct3D device objects."},
      {kShellErrIncorrectVersion, 10, "Incorrect version of Direct3D and/or D3DX."},
      {E_FAIL, 1, nullptr},
      {HRESULT(0x8004090A), 1, nullptr},
  };
  for (const Case& c : cases) {
    // A new recorder for each case, so its box count covers this one call.
    test::BoxRecorder boxes;
    ShellDisplayErrorMessage(c.code);
    EXPECT_EQ(ShellGetExitCode(), c.exit_code) << std::hex << c.code;
    if (!c.message) {
      EXPECT_EQ(boxes.count(), 0u) << std::hex << c.code;
      continue;
    }
    ASSERT_EQ(boxes.count(), 1u) << std::hex << c.code;
    // rfind with position 0 matches only at the start, so this is a prefix test and the box may
    // carry more text after the message.
    EXPECT_EQ(boxes.boxes()[0].text.rfind(c.message, 0), 0u) << boxes.boxes()[0].text;
    EXPECT_EQ(boxes.boxes()[0].caption, "DirectX Application");
  }

  test::BoxRecorder boxes;
  ShellGetState().window_title = "vdr3";
  ShellDisplayErrorMessage(kShellErrCreatingDevice);
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.boxes()[0].caption, "vdr3");

  // Turning the boxes off must not turn off the exit code: it moves from the previous call's 6 to
  // 7 while the box count stays at 1.
  ShellGetState().show_error_boxes = false;
  ShellDisplayErrorMessage(kShellErrResettingDevice);
  EXPECT_EQ(boxes.count(), 1u) << "error boxes off: nothing shown";
  EXPECT_EQ(ShellGetExitCode(), 7);
}

TEST_F(FrameworkTest, WindowedFollowsTheCurrentSettings) {
  // After the reset no settings have been installed yet, and that reads as not windowed.
  EXPECT_FALSE(ShellIsWindowed());
  set_windowed(true);
  EXPECT_TRUE(ShellIsWindowed());
  set_windowed(false);
  EXPECT_FALSE(ShellIsWindowed());
}

}  // namespace
