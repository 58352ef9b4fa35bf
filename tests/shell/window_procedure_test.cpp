// The window procedure's handling of keys, mouse, the message callback and the messages SDL never
// delivers but the port may post; no window or device is needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "shell/device_settings.h"
#include "shell/framework_core.h"
#include "shell_messages.h"

namespace {

using test::send_message;
using test::set_windowed;

// The key, mouse and message callbacks share this one log, so a comparison checks the order in
// which they were called as well as what they were given.
std::vector<std::string> g_log;
int g_toggles = 0;

// Stands in for the real full-screen switch, so a hot key can be seen to fire without a window.
HRESULT count_toggle() {
  ++g_toggles;
  return S_OK;
}

void log_key(uint32_t vk, bool down, bool alt, void*) {
  g_log.push_back("key " + std::to_string(vk) + (down ? " down" : " up") + (alt ? " alt" : ""));
}

// With no button held the name part is empty and two spaces remain, as in "mouse  0 3,4". The
// buttons are written in the order left, right, middle, which is not the order in which the shell
// stores them.
void log_mouse(bool left, bool right, bool middle, bool x1, bool x2, int32_t wheel, int32_t x,
               int32_t y, void*) {
  std::string b;
  b += left ? "L" : "";
  b += right ? "R" : "";
  b += middle ? "M" : "";
  b += x1 ? "X1" : "";
  b += x2 ? "X2" : "";
  g_log.push_back("mouse " + b + " " + std::to_string(wheel) + " " + std::to_string(x) + "," +
                  std::to_string(y));
}

// Tells log_msg how to answer: whether to stop the framework's handling, and which result to
// return.
struct MsgProcConfig {
  bool stop = false;
  intptr_t result = 0;
};

intptr_t log_msg(const ShellMessage& m, bool* no_further_processing, void* context) {
  EXPECT_FALSE(*no_further_processing) << "the flag starts cleared";
  g_log.push_back("msg " + std::to_string(int(m.msg)));
  const auto* c = static_cast<const MsgProcConfig*>(context);
  if (c->stop) *no_further_processing = true;
  return c->result;
}

// Must build the same text as log_msg, since expected logs are compared with it as whole strings.
std::string msg_line(ShellMsg msg) { return "msg " + std::to_string(int(msg)); }

class WindowProcTest : public testing::Test {
 protected:
  void SetUp() override { fresh(); }
  // Also called between the cases of a test. Default hot keys are switched on, so a toggle count
  // of zero means that the key is no hot key and not that hot keys were off.
  void fresh() {
    ShellResetState();
    ShellGetState().handle_default_hot_keys = true;
    ShellGetState().toggle_full_screen = count_toggle;
    g_toggles = 0;
    g_log.clear();
    ShellSetCallbackKeyboard(log_key, nullptr);
    // The callback gets the address of msg_proc_, so a test changes its answer by assigning to the
    // member, with no new registration.
    ShellSetCallbackMsgProc(log_msg, &msg_proc_);
  }
  // The message callback's context points into this fixture, which gtest destroys after the test,
  // so the shell's state is reset while the fixture still exists.
  void TearDown() override { ShellResetState(); }

  static int pauses() { return ShellGetState().rendering_pause_count; }

  MsgProcConfig msg_proc_;
};

// The framework once had hot keys for quitting, pausing, wire frame and the reference device;
// here they are the game's keys like any other.
TEST_F(WindowProcTest, KeysReachOnlyTheKeyboardAndMessageCallbacks) {
  struct Case {
    const char* what;
    SDL_Keycode sym;
    uint16_t mod;
    uint32_t vk;
    ShellMsg down_msg, up_msg;
    // An empty value means that the procedure leaves the message to the default handling. That
    // differs from 0, which says it was handled, as for F10.
    std::optional<intptr_t> result;  // of the key-down
  } cases[] = {
      {"Escape", SDLK_ESCAPE, KMOD_NONE, vk::kEscape, ShellMsg::KeyDown, ShellMsg::KeyUp, {}},
      {"F3", SDLK_F3, KMOD_NONE, vk::kF3, ShellMsg::KeyDown, ShellMsg::KeyUp, {}},
      {"F8", SDLK_F8, KMOD_NONE, vk::kF8, ShellMsg::KeyDown, ShellMsg::KeyUp, {}},
      {"Pause", SDLK_PAUSE, KMOD_NONE, vk::kPause, ShellMsg::KeyDown, ShellMsg::KeyUp, {}},
      {"Alt+A", SDLK_a, KMOD_LALT, 'A', ShellMsg::SysKeyDown, ShellMsg::SysKeyUp, {}},
      // F10 would open the menu of a window that has one.
      {"F10", SDLK_F10, KMOD_NONE, vk::kF10, ShellMsg::SysKeyDown, ShellMsg::SysKeyUp, 0},
  };
  for (bool windowed : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (windowed ? " windowed" : " full screen"));
      fresh();
      set_windowed(windowed);
      // Follows the modifier and not the message: F10 arrives as a system key too, but is logged
      // without "alt".
      const std::string alt = c.mod ? " alt" : "";

      auto down = ShellTranslateEvent(test::key_event(c.sym, c.mod, true));
      ASSERT_TRUE(down);
      EXPECT_EQ(down->msg, c.down_msg);
      EXPECT_EQ(ShellWndProc(*down), c.result);
      EXPECT_TRUE(ShellGetState().key_state[c.vk]);
      auto up = ShellTranslateEvent(test::key_event(c.sym, c.mod, false));
      ASSERT_TRUE(up);
      EXPECT_EQ(up->msg, c.up_msg);
      ShellWndProc(*up);
      EXPECT_FALSE(ShellGetState().key_state[c.vk]);

      const std::string vk = std::to_string(c.vk);
      // For each message the keyboard callback comes before the message callback.
      EXPECT_EQ(g_log, (std::vector<std::string>{"key " + vk + " down" + alt, msg_line(c.down_msg),
                                                 "key " + vk + " up" + alt, msg_line(c.up_msg)}));
      EXPECT_EQ(pauses(), 0);
      EXPECT_EQ(ShellGetState().time_pause_count, 0);
      EXPECT_EQ(g_toggles, 0);
      EXPECT_FALSE(ShellGetState().quit_posted);
      EXPECT_EQ(ShellIsWindowed(), windowed);
    }
  }
}

// Translation gives no message for these keys, whether pressed or released and even with Alt held,
// so the window procedure is never called for them.
TEST_F(WindowProcTest, KeysWithoutAVirtualKeyReachNobody) {
  EXPECT_FALSE(ShellTranslateEvent(test::key_event(SDLK_LSHIFT, KMOD_NONE, true)));
  EXPECT_FALSE(ShellTranslateEvent(test::key_event(SDLK_CAPSLOCK, KMOD_LALT, false)));
}

TEST_F(WindowProcTest, MessageCallbackThatSetsTheFlagStopsTheFrameworksHandling) {
  set_windowed(false);
  // From here the callback stops every message and answers 42. Each call below must return that 42
  // and leave the toggle count, the pause count and the quit flag as they were.
  msg_proc_ = {true, 42};
  auto alt_enter = ShellTranslateEvent(test::key_event(SDLK_RETURN, KMOD_LALT, true));
  ASSERT_TRUE(alt_enter);
  EXPECT_EQ(ShellWndProc(*alt_enter), 42);
  EXPECT_EQ(g_toggles, 0);
  // Keys are recorded and reported before the callback decides.
  EXPECT_TRUE(ShellGetState().key_state[vk::kReturn]);
  EXPECT_EQ(g_log.front(), "key 13 down alt");
  EXPECT_EQ(send_message(ShellMsg::ActivateApp, 0), 42);
  EXPECT_EQ(send_message(ShellMsg::Size, kSizeMinimized), 42);
  EXPECT_EQ(pauses(), 0);
  EXPECT_EQ(send_message(ShellMsg::Destroy), 42);
  EXPECT_FALSE(ShellGetState().quit_posted);

  // Without the flag its result counts for nothing and the framework goes on.
  msg_proc_ = {false, 42};
  // The same message now gets the framework's own result, 0, and not the callback's 42, and the
  // toggle runs once.
  EXPECT_EQ(ShellWndProc(*alt_enter), 0);
  EXPECT_EQ(g_toggles, 1);
  EXPECT_EQ(send_message(ShellMsg::Size, kSizeMinimized), std::nullopt);
  EXPECT_EQ(pauses(), 1);
}

SDL_Event mouse_button(uint8_t button, bool down, int32_t x, int32_t y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event wheel(float notches, uint32_t direction, int32_t x, int32_t y) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  // The whole-number field drops the fraction, so 1.5 notches become 1 here while preciseY keeps
  // 1.5. At 120 a notch, flipped, that makes -180; a translation that read the whole number would
  // give -120.
  e.wheel.y = int32_t(notches);
  e.wheel.preciseY = notches;
  e.wheel.direction = direction;
  e.wheel.mouseX = x;
  e.wheel.mouseY = y;
  return e;
}

// The state is a mask of the buttons held during the move, so one event can report several at
// once.
SDL_Event motion(uint32_t state, int32_t x, int32_t y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.state = state;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// One notch away from the user is logged as 120. A move that the callback did not ask for still
// becomes a message for the message callback, but its held buttons are not stored.
TEST_F(WindowProcTest, MouseMessagesStoreTheButtonsAndReachTheMouseCallback) {
  // SDL holds no buttons here, so the held set is the event's own.
  struct Case {
    const char* what;
    SDL_Event event;
    bool include_moves;
    const char* logged;           // by the mouse callback, null for none
    std::array<bool, 5> buttons;  // left, middle, right, X1, X2
  } cases[] = {
      {"left down",
       mouse_button(SDL_BUTTON_LEFT, true, 10, 20),
       false,
       "mouse L 0 10,20",
       {true, false, false, false, false}},
      {"middle down",
       mouse_button(SDL_BUTTON_MIDDLE, true, 1, 2),
       false,
       "mouse M 0 1,2",
       {false, true, false, false, false}},
      {"X2 down",
       mouse_button(SDL_BUTTON_X2, true, -5, 7),
       false,
       "mouse X2 0 -5,7",
       {false, false, false, false, true}},
      {"right up",
       mouse_button(SDL_BUTTON_RIGHT, false, 3, 4),
       false,
       "mouse  0 3,4",
       {false, false, false, false, false}},
      {"wheel away",
       wheel(1, SDL_MOUSEWHEEL_NORMAL, 30, 40),
       false,
       "mouse  120 30,40",
       {false, false, false, false, false}},
      {"wheel flipped",
       wheel(1.5f, SDL_MOUSEWHEEL_FLIPPED, 0, 0),
       false,
       "mouse  -180 0,0",
       {false, false, false, false, false}},
      {"move heard",
       motion(SDL_BUTTON_RMASK | SDL_BUTTON_X1MASK, 8, 9),
       true,
       "mouse RX1 0 8,9",
       {false, false, true, true, false}},
      {"move not asked for",
       motion(SDL_BUTTON_RMASK, 8, 9),
       false,
       nullptr,
       {false, false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, so a button left from the case before cannot pass for one that this
    // event stored.
    ShellGetState().mouse_buttons = {};
    ShellSetCallbackMouse(log_mouse, c.include_moves, nullptr);
    g_log.clear();
    auto m = ShellTranslateEvent(c.event);
    ASSERT_TRUE(m);
    EXPECT_EQ(ShellWndProc(*m), std::nullopt);
    std::vector<std::string> want;
    if (c.logged) want.push_back(c.logged);
    // Added last because the mouse callback runs before the message callback.
    want.push_back(msg_line(m->msg));  // the message callback hears every one
    EXPECT_EQ(g_log, want);
    EXPECT_EQ(ShellGetState().mouse_buttons, c.buttons);
  }
}

TEST_F(WindowProcTest, FullScreenRefusesWindowCommandsAndIsAllClientArea) {
  struct Case {
    const char* what;
    ShellMsg msg;
    uint32_t wparam;
    // 0 means that the command was taken and refused, and an empty value that it goes on to the
    // default handling. Minimise and close are let through in both modes.
    std::optional<intptr_t> full_screen, windowed;
  } cases[] = {
      {"size", ShellMsg::SysCommand, sc::kSize, 0, {}},
      {"move", ShellMsg::SysCommand, sc::kMove, 0, {}},
      {"move by the title bar", ShellMsg::SysCommand, sc::kMove | 2, 0, {}},
      {"maximise", ShellMsg::SysCommand, sc::kMaximize, 0, {}},
      {"key menu", ShellMsg::SysCommand, sc::kKeyMenu, 0, {}},
      {"monitor power", ShellMsg::SysCommand, sc::kMonitorPower, 0, {}},
      {"minimise", ShellMsg::SysCommand, sc::kMinimize, {}, {}},
      {"close", ShellMsg::SysCommand, sc::kClose, {}, {}},
      {"hit test", ShellMsg::NcHitTest, 0, kHitClient, {}},
      {"menu char", ShellMsg::MenuChar, 'X', kMenuCharClose, kMenuCharClose},
  };
  for (const Case& c : cases) {
    // The same message is sent in both modes, so a difference in the result comes from the
    // windowed setting alone. The move with 2 added to its code must be refused like the plain
    // move, so the low bits may not take part in the comparison.
    set_windowed(false);
    EXPECT_EQ(send_message(c.msg, c.wparam), c.full_screen) << c.what << " full screen";
    set_windowed(true);
    EXPECT_EQ(send_message(c.msg, c.wparam), c.windowed) << c.what << " windowed";
  }
  // Before any device the window is not full screen.
  ShellGetState().current_settings.reset();
  EXPECT_EQ(send_message(ShellMsg::SysCommand, sc::kMove), std::nullopt);
  EXPECT_EQ(send_message(ShellMsg::NcHitTest), std::nullopt);
}

TEST_F(WindowProcTest, ResumeFromSuspendRestartsTheTimer) {
  ShellState& s = ShellGetState();
  // Gives the timer at least 0.05 seconds, so that a restart shows as a smaller reading later.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // A marker value: it must survive both suspend messages and go to 0 with the resume.
  s.last_stats_update = 5;
  const double before = s.timer.time();
  ASSERT_GE(before, 0.05);

  EXPECT_EQ(send_message(ShellMsg::PowerBroadcast, kPowerQuerySuspend), 1)
      << "suspending is allowed";
  EXPECT_EQ(send_message(ShellMsg::PowerBroadcast, 4), std::nullopt)
      << "the suspend itself: default";
  EXPECT_GE(s.timer.time(), before);
  EXPECT_EQ(s.last_stats_update, 5);

  EXPECT_EQ(send_message(ShellMsg::PowerBroadcast, kPowerResumeSuspend), 1);
  // Holds as long as the restart and this reading lie closer together than the time measured
  // before, which was at least 50 ms.
  EXPECT_LT(s.timer.time(), before);
  EXPECT_EQ(s.last_stats_update, 0);
}

// The meaning of data1 and data2 depends on the event: a position for a move, a width and height
// for a size change. All other fields are zero.
SDL_Event window_event(uint8_t event, int32_t data1 = 0, int32_t data2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  e.window.data1 = data1;
  e.window.data2 = data2;
  return e;
}

SDL_Event display_event(uint8_t event) {
  SDL_Event e{};
  e.type = SDL_DISPLAYEVENT;
  e.display.display = 1;
  e.display.event = event;
  return e;
}

SDL_Event app_event(uint32_t type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// The moves, display changes and the app's trips to the background that SDL reports reach the
// window procedure as the messages it handles for them.
TEST_F(WindowProcTest, MoveDisplayAndPowerEventsBecomeTheirMessages) {
  struct Case {
    const char* what;
    SDL_Event event;
    std::optional<ShellMsg> msg;
    uint32_t wparam;
  } cases[] = {
    {"moved", window_event(SDL_WINDOWEVENT_MOVED, 1930, 40), ShellMsg::Move, 0},
#if SDL_VERSION_ATLEAST(2, 0, 18)
    {"onto another display", window_event(SDL_WINDOWEVENT_DISPLAY_CHANGED, 1), ShellMsg::Move, 0},
#endif
    {"resized", window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 700, 500), ShellMsg::Size,
     kSizeRestored},
    // An outside resize comes as SIZE_CHANGED as well, which carries it.
    {"resized from outside", window_event(SDL_WINDOWEVENT_RESIZED, 700, 500), std::nullopt, 0},
    {"display turned", display_event(SDL_DISPLAYEVENT_ORIENTATION), ShellMsg::DisplayChange, 0},
    {"display added", display_event(SDL_DISPLAYEVENT_CONNECTED), ShellMsg::DisplayChange, 0},
    {"display removed", display_event(SDL_DISPLAYEVENT_DISCONNECTED), ShellMsg::DisplayChange, 0},
    {"no display event", display_event(SDL_DISPLAYEVENT_NONE), std::nullopt, 0},
    {"to the background", app_event(SDL_APP_WILLENTERBACKGROUND), ShellMsg::PowerBroadcast,
     kPowerQuerySuspend},
    {"back in front", app_event(SDL_APP_DIDENTERFOREGROUND), ShellMsg::PowerBroadcast,
     kPowerResumeSuspend},
  };
  for (const Case& c : cases) {
    const auto m = ShellTranslateEvent(c.event);
    // Comparing presence first catches both a missing and an unwanted message, and makes it valid
    // to read c.msg after the check for an empty result.
    ASSERT_EQ(m.has_value(), c.msg.has_value()) << c.what;
    if (!m) continue;
    EXPECT_EQ(m->msg, *c.msg) << c.what;
    EXPECT_EQ(m->wparam, c.wparam) << c.what;
  }
  // A size change carries the new client height (0 would be a minimise seen as a restore).
  EXPECT_EQ(
      ShellTranslateEvent(window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 700, 500))->client_height,
      500);
}

TEST_F(WindowProcTest, DestroyPostsTheQuit) {
  // The quit is posted although the result is left to the default handling.
  EXPECT_EQ(send_message(ShellMsg::Destroy), std::nullopt);
  EXPECT_TRUE(ShellGetState().quit_posted);
}

TEST_F(WindowProcTest, DeviceSettingsAreACopyAndZeroWithoutADevice) {
  // No settings yet: all zero, not the defaults of a new settings record.
  ShellDeviceSettings none = ShellGetDeviceSettings();
  EXPECT_EQ(none.pp.back_buffer_count, 0u);
  EXPECT_EQ(none.pp.windowed, false);
  // Brings the current settings into being, so they can be written through on the next statement.
  set_windowed(true);
  ShellGetState().current_settings->pp.back_buffer_width = 800;
  ShellDeviceSettings copy = ShellGetDeviceSettings();
  EXPECT_EQ(copy.pp.back_buffer_width, 800u);
  // Writing to the returned record must not reach the shell's settings, which keep their 800.
  copy.pp.back_buffer_width = 1;
  EXPECT_EQ(ShellGetState().current_settings->pp.back_buffer_width, 800u) << "a copy";
}

}  // namespace
