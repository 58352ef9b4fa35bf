/*
 * Checks how the application's message callback turns window messages into requests to the input
 * device. A recording device takes the real one's place in the global AppInputDevice and keeps the
 * requests in order. The first tests call AppMsgProc directly; the last one registers it with the
 * framework and sends SDL events through the translation and the window procedure, to show that
 * both get their turn.
 */
#include "shell/app_messages.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/input_device.h"
#include "shell_messages.h"

namespace {

// Records what the application asks of the input device.
class RecordingInput : public InputDeviceBase {
 public:
  // Kept in order, since a focus change must reset the input before it sets the new active state.
  std::vector<std::string> calls;
  HRESULT Create(SDL_Window*, uint8_t) override { return S_OK; }
  HRESULT Poll() override { return S_OK; }
  int GetPadRecord(uint8_t*) override { return 0; }
  void ResetState() override { calls.push_back("reset"); }
  void SetActive(bool active) override { calls.push_back(active ? "active" : "inactive"); }
  void RequestConfiguration() override { calls.push_back("configure"); }
};

using Calls = std::vector<std::string>;

class AppMessagesTest : public testing::Test {
 protected:
  void SetUp() override {
    ShellResetState();
    AppInputDevice = &input_;
  }
  // The global points at a member of this fixture, so it is cleared before the fixture goes away.
  void TearDown() override {
    AppInputDevice = nullptr;
    ShellResetState();
  }
  RecordingInput input_;
};

TEST_F(AppMessagesTest, FocusChangesResetTheInputAndF2AsksForTheConfiguration) {
  struct Case {
    const char* what;
    ShellMsg msg;
    uint32_t wparam;
    // An empty list means that the message must not reach the input device at all. F2 counts only
    // as a plain key press: its release, and Alt+F2 which arrives as SysKeyDown, ask for nothing.
    Calls calls;
  } cases[] = {
      {"activated", ShellMsg::ActivateApp, 1, {"reset", "active"}},
      {"deactivated", ShellMsg::ActivateApp, 0, {"reset", "inactive"}},
      {"F2 down", ShellMsg::KeyDown, vk::kF2, {"configure"}},
      {"F2 up", ShellMsg::KeyUp, vk::kF2, {}},
      {"Alt+F2", ShellMsg::SysKeyDown, vk::kF2, {}},
      {"F1 down", ShellMsg::KeyDown, vk::kF1, {}},
      {"Escape down", ShellMsg::KeyDown, vk::kEscape, {}},
      {"close", ShellMsg::Close, 0, {}},
  };
  for (const Case& c : cases) {
    // Run with both starting values, because a callback that always wrote false, or always true,
    // would pass with one of them.
    for (bool flag : {false, true}) {
      input_.calls.clear();
      ShellMessage m;
      m.msg = c.msg;
      m.wparam = c.wparam;
      bool no_further_processing = flag;
      EXPECT_EQ(AppMsgProc(m, &no_further_processing, nullptr), 0) << c.what;
      EXPECT_EQ(no_further_processing, flag) << c.what << ": the flag is left as it was";
      EXPECT_EQ(input_.calls, c.calls) << c.what;
    }
  }
}

TEST_F(AppMessagesTest, WithoutAnInputDeviceNothingHappens) {
  // Replaces what SetUp installed. The two messages are ones that do reach a device when there is
  // one, so they would show a missing null check.
  AppInputDevice = nullptr;
  for (ShellMessage m : {ShellMessage{.msg = ShellMsg::ActivateApp, .wparam = 1},
                         ShellMessage{.msg = ShellMsg::KeyDown, .wparam = vk::kF2}}) {
    bool no_further_processing = false;
    EXPECT_EQ(AppMsgProc(m, &no_further_processing, nullptr), 0);
    EXPECT_FALSE(no_further_processing);
  }
  EXPECT_TRUE(input_.calls.empty());
}

// Registered with the framework, the callback leaves the framework's own handling to run.
TEST_F(AppMessagesTest, TheFrameworkGoesOnAfterTheCallback) {
  ShellSetCallbackMsgProc(AppMsgProc, nullptr);
  ShellSetCallbackKeyboard(AppOnKeyboard, nullptr);
  // Losing the focus is expected to pause rendering in full screen, so the window mode is set
  // before the event is sent.
  test::set_windowed(false);

  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  EXPECT_EQ(ShellWndProc(*ShellTranslateEvent(lost)), std::nullopt);
  EXPECT_EQ(input_.calls, (Calls{"reset", "inactive"}));
  EXPECT_EQ(ShellGetState().rendering_pause_count, 1) << "full screen pauses behind other windows";

  SDL_Event f2{};
  f2.type = SDL_KEYDOWN;
  f2.key.keysym.sym = SDLK_F2;
  // Drops the requests from the focus loss, so that the comparison below sees those of the key
  // alone.
  input_.calls.clear();
  ShellWndProc(*ShellTranslateEvent(f2));
  EXPECT_EQ(input_.calls, (Calls{"configure"}));
  // The framework records the key itself, which shows that its own handling ran in addition to the
  // callback.
  EXPECT_TRUE(ShellGetState().key_state[vk::kF2]);
}

}  // namespace
