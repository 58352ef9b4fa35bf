/*
 * Drives InputDevice with injected SDL events and checks what comes out the other end: the action
 * state, the pad record built from it, the debug lines and the saved bindings. The fixture makes a
 * device whose host callbacks lead back to the fixture's own fields, attaches a pretend pad and
 * polls once to acquire the devices. A test then sends events and polls again, since events take
 * effect in the state only at a poll. Each fixture test has its own settings file, named through
 * the VDR3_CONFIG environment variable, so bindings saved by one do not reach another.
 */
#include "shell/input_device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "platform/input/binding_store.h"

namespace {

namespace fs = std::filesystem;
using input::Control;
using input::ControlKind;
namespace dik = input::dik;

// The instance id under which the pretend pad is attached. Pad events built here carry the same
// id, so that they belong to that pad.
constexpr int32_t kPadId = 41;

// Every test reads and writes its own settings file.
class InputDeviceTest : public testing::Test {
 protected:
  // The process id and the test's name make the directory distinct, so test programs running side
  // by side do not share a file. Leftovers are removed first. The settings file itself is not
  // created, which lets a test check that nothing was saved.
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("vdr3_input_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    setenv("VDR3_CONFIG", settings().c_str(), 1);
    set_language(3);
  }
  void TearDown() override {
    unsetenv("VDR3_CONFIG");
    fs::remove_all(dir_);
  }
  fs::path settings() const { return dir_ / "registry.ini"; }
  // Takes effect at the next make_device, which passes the code to Create. A device that already
  // exists keeps its table.
  void set_language(uint8_t code) { language_ = code; }

  // A device over injected events, with a pad attached, and a host the test watches.
  // quiet: the first poll's debug lines are swallowed (false when the test captures itself).
  std::unique_ptr<InputDevice> make_device(bool quiet = true) {
    // The callbacks capture the fixture, so a device made here must not outlive its test. The
    // windowed query and the toggle share windowed_: after a toggle the device sees the new mode
    // at once.
    InputDeviceHost host;
    // Events then reach the device only through send, not from SDL's own queue.
    host.watch_sdl_events = false;
    host.is_windowed = [this] { return windowed_; };
    host.toggle_full_screen = [this] {
      ++toggles_;
      windowed_ = !windowed_;
      return S_OK;
    };
    // Plays the dialog. The edit is applied to the bindings whatever result is returned, so that a
    // cancelled or failed dialog can be shown to leave the device's map alone.
    host.configure = [this](const input::ActionFormat&, input::Bindings& b, SDL_Window*) {
      ++dialogs_;
      EXPECT_TRUE(windowed_) << "the dialog opens in a window";
      if (edit_) edit_(b);
      return dialog_result_;
    };
    auto d = std::make_unique<InputDevice>(host);
    EXPECT_EQ(d->Create(nullptr, language_), S_OK);
    attach_pad(*d);
    // The first poll acquires the devices; events before it are not seen, as with any device.
    if (quiet) testing::internal::CaptureStderr();
    // Must follow attach_pad, so that the pad is there when the devices are acquired.
    d->Poll();
    if (quiet) testing::internal::GetCapturedStderr();
    return d;
  }
  // The pad joins after Create has set the action format, so the manager's own format is set once
  // more with the pad present.
  static void attach_pad(InputDevice& d) {
    InputDeviceManager* m = d.manager();
    m->input->attach_pad(kPadId, "test pad");
    InputManagerSetActionFormat(*m, m->format, true);
  }
  // Hands the event directly to the input layer. The action state shows it after the next Poll.
  static void send(InputDevice& d, const SDL_Event& e) { d.manager()->input->handle_event(e); }

  fs::path dir_;
  uint8_t language_ = 3;
  bool windowed_ = true;
  int toggles_ = 0;
  int dialogs_ = 0;
  // Changes the bindings as a player would in the dialog. When empty, the dialog leaves them as
  // they came.
  std::function<void(input::Bindings&)> edit_;
  InputConfigResult dialog_result_ = InputConfigResult::Edited;
};

// Takes a DirectInput key code, the form the bindings use, and converts it to the SDL scancode an
// event carries.
SDL_Event key_event(uint8_t code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = input::scancode_from_dik(code);
  return e;
}

// The SDL event that moves a control: a button pressed or released, an axis pushed to its
// negative end or back, the d-pad's up.
SDL_Event control_event(Control c, bool on) {
  SDL_Event e{};
  switch (c.kind) {
    case ControlKind::Key:
      return key_event(c.index, on);
    case ControlKind::MouseButton:
      e.type = on ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      // Index 0 is the left button and any other index the right one. The default table uses only
      // 0 and 1.
      e.button.button = uint8_t(c.index == 0 ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT);
      return e;
    case ControlKind::PadButton:
      // Pad buttons 6 and 7 are the triggers, which SDL reports as axes running from 0 at rest to
      // 32767 when fully pulled, so they need a motion event instead of a button event.
      if (c.index == 6 || c.index == 7) {
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = kPadId;
        e.caxis.axis =
            c.index == 6 ? SDL_CONTROLLER_AXIS_TRIGGERLEFT : SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        e.caxis.value = on ? 32767 : 0;
        return e;
      }
      e.type = on ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
      e.cbutton.which = kPadId;
      e.cbutton.button = uint8_t(input::pad_button_sdl(c.index));
      return e;
    case ControlKind::PadAxis: {
      // Indexed by the control's axis number, which must be 0 to 3.
      static constexpr SDL_GameControllerAxis kAxes[] = {
          SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_RIGHTX,
          SDL_CONTROLLER_AXIS_RIGHTY};
      e.type = SDL_CONTROLLERAXISMOTION;
      e.caxis.which = kPadId;
      e.caxis.axis = uint8_t(kAxes[c.index]);
      // The negative end of SDL's range, which the action state shows as -1.0.
      e.caxis.value = on ? -32768 : 0;
      return e;
    }
    case ControlKind::PadPov:
      // The hat is made of the d-pad's buttons. Only up is pressed, which gives hat angle 0; the
      // control's index is not used.
      e.type = on ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
      e.cbutton.which = kPadId;
      e.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_UP;
      return e;
    // Leaves an event of type 0. Callers skip rows without a control before they come here.
    case ControlKind::None:
      break;
  }
  return e;
}

// What an action shows in the action state when its control is on: 1 for a flag, the axis
// value for an axis, the hat for the POV.
float action_value(const InputActionState& s, uint32_t id) {
  switch (id) {
    case kActTriangle:
      return s.triangle;
    case kActLeft:
      return s.left;
    case kActRight:
      return s.right;
    case kActUp:
      return s.up;
    case kActDown:
      return s.down;
    case kActLeftStickY:
      return s.left_stick_y;
    case kActLeftStickX:
      return s.left_stick_x;
    case kActRightStickX:
      return s.right_stick_x;
    case kActRightStickY:
      return s.right_stick_y;
    case kActOk:
      return s.ok;
    case kActSquare:
      return s.square;
    case kActNo:
      return s.no;
    case kActL1:
      return s.l1;
    case kActL2:
      return s.l2;
    case kActR1:
      return s.r1;
    case kActR2:
      return s.r2;
    case kActR3:
      return s.r3;
    case kActStart:
      return s.start;
    case kActSelect:
      return s.select;
    case kActViewChange:
      return s.view_change;
    case kActPov:
      // The hat is -1 when centred and otherwise an angle, so 0 here means up and not idle.
      return float(s.pov);
    default:
      // A value that no expectation uses, so an action missing from this switch fails its test and
      // is not mistaken for one at rest.
      return -99;
  }
}

// One row of the expected table: the control bound by default and the action it must give.
struct DefaultBinding {
  Control control;
  uint32_t action;
};

Control key(uint8_t code) { return {ControlKind::Key, code}; }
Control pad(uint8_t button) { return {ControlKind::PadButton, button}; }
Control axis(uint8_t a) { return {ControlKind::PadAxis, a}; }
Control mouse(uint8_t b) { return {ControlKind::MouseButton, b}; }

// The 70 rows of the general table as the game's players know them. The pad's directions are
// its left stick and its d-pad (the hat), so the four direction rows of the pad have no button
// of their own: every button a pad is sure to have is taken, and the left stick already does
// what they do.
const DefaultBinding kDefaults[kInputActionCount] = {
    {axis(1), kActLeftStickY},
    {axis(0), kActLeftStickX},
    {axis(2), kActRightStickX},
    {axis(3), kActRightStickY},
    {pad(0), kActNo},
    {pad(1), kActOk},
    {pad(2), kActSquare},
    {pad(3), kActTriangle},
    {pad(4), kActL1},
    {pad(5), kActR1},
    {pad(6), kActL2},
    {pad(7), kActR2},
    {pad(8), kActSelect},
    {pad(9), kActStart},
    {Control{}, kActUp},
    {Control{}, kActDown},
    {pad(12), kActR3},
    {Control{}, kActLeft},
    {Control{}, kActRight},
    {key(dik::kNumpad8), kActUp},
    {key(dik::kUp), kActUp},
    {key(dik::kW), kActUp},
    {key(dik::kNumpad5), kActDown},
    {key(dik::kDown), kActDown},
    {key(dik::kS), kActDown},
    {key(dik::kNumpad6), kActRight},
    {key(dik::kRight), kActRight},
    {key(dik::kD), kActRight},
    {key(dik::kNumpad4), kActLeft},
    {key(dik::kLeft), kActLeft},
    {key(dik::kA), kActLeft},
    {key(dik::kNumpad0), kActViewChange},
    {key(dik::kLShift), kActViewChange},
    {key(dik::kRShift), kActViewChange},
    {key(dik::kU), kActNo},
    {key(dik::kReturn), kActNo},
    {key(dik::kNumpadEnter), kActNo},
    {key(dik::kK), kActOk},
    {key(dik::kEscape), kActOk},
    {key(dik::kNumpad3), kActOk},
    {key(dik::kBack), kActOk},
    {key(dik::kL), kActTriangle},
    {key(dik::k4), kActTriangle},
    {key(dik::kNumpad2), kActTriangle},
    {key(dik::kJ), kActSquare},
    {key(dik::k2), kActSquare},
    {mouse(0), kActSquare},
    {key(dik::kRControl), kActR1},
    {key(dik::kLControl), kActR1},
    {key(dik::k5), kActR1},
    {key(dik::kNumpad1), kActR1},
    {key(dik::kO), kActR2},
    {key(dik::k7), kActR2},
    {key(dik::kMultiply), kActR2},
    {key(dik::kI), kActL1},
    {key(dik::k8), kActL1},
    {mouse(1), kActL1},
    {key(dik::kM), kActL2},
    {key(dik::k9), kActL2},
    {key(dik::kDivide), kActL2},
    {key(dik::kN), kActR3},
    {key(dik::k6), kActR3},
    {key(dik::kF1), kActStart},
    {key(dik::k0), kActStart},
    {key(dik::kAdd), kActStart},
    {key(dik::kSpace), kActStart},
    {key(dik::kP), kActSelect},
    {key(dik::k3), kActSelect},
    {key(dik::kSubtract), kActSelect},
    {{ControlKind::PadPov, 0}, kActPov},
};

TEST_F(InputDeviceTest, EveryDefaultBindingGivesItsAction) {
  auto d = make_device();
  // Poll writes a debug line for an action it hears. They are swallowed for the whole loop.
  testing::internal::CaptureStderr();
  for (int row = 0; row < kInputActionCount; ++row) {
    const DefaultBinding& b = kDefaults[row];
    // Rows 14, 15, 17 and 18 have no control to move.
    if (b.control.kind == ControlKind::None) continue;
    // The value with the control at rest: -1 for the hat, which uses 0 for up, and 0 for the
    // others.
    const float rest = b.action == kActPov ? -1.0f : 0.0f;
    // The value with the control on: the hat's up is angle 0, a stick pushed to its negative end
    // is -1, and a key or button is 1.
    const float on = b.action == kActPov                      ? 0.0f
                     : b.control.kind == ControlKind::PadAxis ? -1.0f
                                                              : 1.0f;
    send(*d, control_event(b.control, true));
    d->Poll();
    EXPECT_FLOAT_EQ(action_value(d->action_state(), b.action), on)
        << "row " << row << " " << input::control_name(b.control);
    // Each control is released and polled before the next row. Several rows share an action, such
    // as 19 to 21 for up, and a control still held would hide a later one that does nothing.
    send(*d, control_event(b.control, false));
    d->Poll();
    EXPECT_FLOAT_EQ(action_value(d->action_state(), b.action), rest) << "row " << row;
  }
  testing::internal::GetCapturedStderr();
}

TEST_F(InputDeviceTest, DefaultsAreTheListAndUseButtonsEveryPadHas) {
  const input::ActionFormat f = InputMakeActionFormat(3);
  const input::Bindings b = input::default_bindings(f);
  ASSERT_EQ(b.size(), size_t(kInputActionCount));
  // A pad reports these as SDL's standard buttons; the triggers (6 and 7) come as axes.
  const std::set<SDL_GameControllerButton> every_pad = {SDL_CONTROLLER_BUTTON_A,
                                                        SDL_CONTROLLER_BUTTON_B,
                                                        SDL_CONTROLLER_BUTTON_X,
                                                        SDL_CONTROLLER_BUTTON_Y,
                                                        SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                                                        SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                                                        SDL_CONTROLLER_BUTTON_BACK,
                                                        SDL_CONTROLLER_BUTTON_START,
                                                        SDL_CONTROLLER_BUTTON_LEFTSTICK,
                                                        SDL_CONTROLLER_BUTTON_RIGHTSTICK};
  // Maps a control's name to the action of the first row that uses it.
  std::map<std::string, uint32_t> action_of;
  std::set<uint32_t> reached;
  for (int row = 0; row < kInputActionCount; ++row) {
    const Control c = b[row];
    EXPECT_EQ(c, kDefaults[row].control) << "row " << row;
    // The triggers are left out because they arrive as axes and have no SDL button to look up.
    if (c.kind == ControlKind::PadButton && c.index != 6 && c.index != 7) {
      EXPECT_TRUE(every_pad.count(input::pad_button_sdl(c.index))) << "row " << row;
    }
    if (c.kind == ControlKind::None) continue;
    // Comes after the skip of unbound rows, so an action counts as reached only if some control
    // gives it. Up, for example, is unbound in row 14 but reached through the keys of rows 19 to
    // 21.
    reached.insert(f.actions[row].app_data);
    // One control, one action: rows may share a control only when they share the action.
    const auto [it, fresh] = action_of.emplace(input::control_name(c), f.actions[row].app_data);
    // emplace keeps an existing entry, so for a repeated control this compares the row's action
    // with that of the first row using it.
    EXPECT_EQ(it->second, f.actions[row].app_data) << input::control_name(c);
  }
  // Walks the action ids as consecutive numbers from kActTriangle to kActPov, so an id added
  // between them needs a default binding or an exception here.
  for (uint32_t id = kActTriangle; id <= kActPov; ++id) {
    if (id == kActConfigure) continue;  // asked for by F2 and the menu, bound to nothing
    EXPECT_TRUE(reached.count(id)) << "action " << id;
  }
}

TEST_F(InputDeviceTest, PadButtonsOutsideTheDefaultsDoNothingUntilBound) {
  const SDL_GameControllerButton spare[] = {
      SDL_CONTROLLER_BUTTON_MISC1, SDL_CONTROLLER_BUTTON_TOUCHPAD, SDL_CONTROLLER_BUTTON_GUIDE,
      SDL_CONTROLLER_BUTTON_LEFTSTICK};
  auto press = [](InputDevice& d, SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = kPadId;
    e.cbutton.button = uint8_t(button);
    send(d, e);
  };
  {
    // This device is gone before the settings file is written, so what follows depends on the
    // second device having read the file.
    auto d = make_device();
    for (SDL_GameControllerButton button : spare) press(*d, button, true);
    testing::internal::CaptureStderr();
    d->Poll();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no action heard";
    // No bits set and a centred stick: the spare buttons must not leak into the pad record either.
    EXPECT_EQ(d->pad_record().buttons, 0);
    EXPECT_EQ(d->pad_record().left_x, 128);
    EXPECT_EQ(d->pad_record().left_y, 128);
  }
  // A row without a default takes the button the player gives it, from the settings file too.
  std::ofstream(settings()) << "[HKEY_CURRENT_USER\\Software\\vdr3\\Input\\Valderan3 PC]\n"
                               "\"Action 14\"=\"Pad Button 10\"\n"
                               "\"Action 18\"=\"Pad Button 13\"\n";
  // A binding that is refused is reported on stderr while the device is made. The capture
  // therefore starts before make_device, which must not start one of its own, as googletest allows
  // only one at a time.
  testing::internal::CaptureStderr();
  auto d = make_device(false);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "both bindings are taken";
  press(*d, SDL_CONTROLLER_BUTTON_MISC1, true);
  press(*d, SDL_CONTROLLER_BUTTON_LEFTSTICK, true);
  testing::internal::CaptureStderr();
  d->Poll();
  testing::internal::GetCapturedStderr();
  // Rows 14 and 18 are up and right. The two buttons pressed are the ones the file names as 10 and
  // 13.
  EXPECT_TRUE(d->action_state().up);
  EXPECT_TRUE(d->action_state().right);
}

TEST_F(InputDeviceTest, TablesFollowTheLanguageGroup) {
  const auto& general = InputActionTable(3);
  const auto& chinese = InputActionTable(10);
  const auto& japanese = InputActionTable(1);
  // Compares addresses: language codes of one group share a single table object, here 9 with 10
  // and 4 with 3.
  EXPECT_EQ(&InputActionTable(9), &chinese);
  EXPECT_EQ(&InputActionTable(4), &general);
  EXPECT_STREQ(general[14].name, "往前跑                 .");
  EXPECT_STREQ(general[4].name, "调查／决定");
  EXPECT_STREQ(chinese[4].name, "吸收幻魂／取消");
  EXPECT_STREQ(chinese[5].name, "调查／决定");
  // Row 4 has another name in the Chinese table but still gives kActNo.
  EXPECT_EQ(chinese[4].app_data, uint32_t(kActNo));
  // For these key rows the actions themselves are exchanged: the general table gives kActNo in
  // rows 34 to 36 and kActOk in rows 37 to 40.
  for (int row = 34; row <= 36; ++row) EXPECT_EQ(chinese[row].app_data, uint32_t(kActOk));
  for (int row = 37; row <= 40; ++row) EXPECT_EQ(chinese[row].app_data, uint32_t(kActNo));
  EXPECT_STREQ(japanese[21].name, "往前跑");
  EXPECT_STREQ(japanese[60].name, "变成Valderan");
  EXPECT_STREQ(japanese[32].name, "改变视角");
  EXPECT_STREQ(japanese[69].name, "十字键");
  EXPECT_EQ(japanese[37].app_data, uint32_t(kActNo));
  EXPECT_STREQ(chinese[69].name, "方向键");

  const input::ActionFormat f = InputMakeActionFormat(3);
  EXPECT_EQ(f.size, 328u);
  EXPECT_EQ(f.action_size, 40u);
  // 4 bytes for each of the 70 actions.
  EXPECT_EQ(f.data_size, 280u);
  EXPECT_EQ(f.actions.size(), 70u);
  EXPECT_EQ(f.genre, 0x0A000000u);
  EXPECT_EQ(f.buffer_size, 16u);
  // Axis values are reported from -100 to 100, and the action state shows them as -1.0 to 1.0.
  EXPECT_EQ(f.axis_min, -100);
  EXPECT_EQ(f.axis_max, 100);
  EXPECT_EQ(f.action_map, "Valderan3 PC");
  EXPECT_EQ(f.action_map_guid.data1, 0xFDFB4372u);
  EXPECT_EQ(f.action_map_guid.data4[7], 0x2Bu);
}

TEST_F(InputDeviceTest, CreateChoosesTheTableByTheLanguageCode) {
  set_language(10);
  auto d = make_device();
  // In the Chinese group Enter is the other button.
  send(*d, key_event(dik::kReturn, true));
  d->Poll();
  EXPECT_TRUE(d->action_state().ok);
  EXPECT_FALSE(d->action_state().no);
}

// One action state and the record it must become. The expected stick bytes are given right stick
// first, then left.
struct RecordCase {
  const char* what;
  InputActionState state;
  uint16_t buttons;
  uint8_t rx, ry, lx, ly;
};

// Starts from a default state and applies f, so that a case names only the fields it changes.
InputActionState with(std::function<void(InputActionState&)> f) {
  InputActionState s;
  f(s);
  return s;
}

TEST(InputPadRecord, BuildsFromTheActionState) {
  // A stick value of -1 becomes byte 0, 0 becomes 128 and +1 becomes 255, the most a byte can
  // hold. The hat is in hundredths of a degree clockwise from up, so 4500 is up and right
  // together. The three diagonal cases fix the direction bits: up 0x10, right 0x20, down 0x40 and
  // left 0x80. An angle such as 1000, which is not one of the eight directions, sets none.
  const RecordCase cases[] = {
      {"idle", {}, 0, 128, 128, 128, 128},
      {"axes at -1", with([](auto& s) {
         s.left_stick_x = s.left_stick_y = s.right_stick_x = s.right_stick_y = -1.0f;
       }),
       0, 0, 0, 0, 0},
      {"axes at +1 clamp", with([](auto& s) {
         s.left_stick_x = s.left_stick_y = s.right_stick_x = s.right_stick_y = 1.0f;
       }),
       0, 255, 255, 255, 255},
      {"right stick apart", with([](auto& s) {
         s.right_stick_x = 1.0f;
         s.right_stick_y = -1.0f;
       }),
       0, 255, 0, 128, 128},
      {"up and down centre", with([](auto& s) {
         // The stick is pushed fully up as well, yet the result is 128: opposite direction flags
         // cancel each other and still take precedence over the stick's own value.
         s.up = s.down = true;
         s.left_stick_y = -1.0f;
       }),
       0, 128, 128, 128, 128},
      {"up and left", with([](auto& s) { s.up = s.left = true; }), 0, 128, 128, 0, 0},
      {"down and right", with([](auto& s) { s.down = s.right = true; }), 0, 128, 128, 255, 255},
      {"modifier with R1 steers the right stick",
       with([](auto& s) { s.view_change = s.r1 = s.up = s.right = true; }), pad_bits::kR1, 255, 0,
       128, 128},
      {"modifier alone gives directional buttons",
       with([](auto& s) { s.view_change = s.down = s.left = true; }),
       pad_bits::kDown | pad_bits::kLeft, 128, 128, 128, 128},
      {"modifier sets no bit", with([](auto& s) { s.view_change = true; }), 0, 128, 128, 128, 128},
      {"buttons", with([](auto& s) {
         // Eleven flags give eleven bits. 0xFF0D leaves bits 4 to 7 clear, as those belong to the
         // directions, and bit 1 is not set by any of these flags.
         s.ok = s.no = s.square = s.triangle = s.r1 = s.r2 = s.l1 = s.l2 = s.r3 = s.start =
             s.select = true;
       }),
       0xFF0D, 128, 128, 128, 128},
      {"pov up-right", with([](auto& s) { s.pov = 4500; }), 0x30, 128, 128, 128, 128},
      {"pov down-left", with([](auto& s) { s.pov = 22500; }), 0xC0, 128, 128, 128, 128},
      {"pov up-left", with([](auto& s) { s.pov = 31500; }), 0x90, 128, 128, 128, 128},
      {"pov between directions", with([](auto& s) { s.pov = 1000; }), 0, 128, 128, 128, 128},
  };
  for (const RecordCase& c : cases) {
    const InputPadRecord r = InputBuildPadRecord(c.state, true);
    EXPECT_EQ(r.buttons, c.buttons) << c.what;
    EXPECT_EQ(r.right_x, c.rx) << c.what;
    EXPECT_EQ(r.right_y, c.ry) << c.what;
    EXPECT_EQ(r.left_x, c.lx) << c.what;
    EXPECT_EQ(r.left_y, c.ly) << c.what;
  }
  // With the second argument false the record must be the idle one, whatever the state holds: here
  // a button, a direction and a stick are all on.
  const InputPadRecord inactive = InputBuildPadRecord(with([](auto& s) {
                                                        s.ok = s.up = true;
                                                        s.left_stick_x = 1;
                                                      }),
                                                      false);
  EXPECT_EQ(inactive.buttons, 0);
  EXPECT_EQ(inactive.left_x, 128);
  EXPECT_EQ(inactive.left_y, 128);
}

TEST_F(InputDeviceTest, AxisEventsBecomeStickBytes) {
  auto d = make_device();
  // A raw SDL axis value and the right stick byte it must end as.
  struct Case {
    int16_t raw;
    uint8_t byte;
  };
  // -100, 0 and +100 after the dead zone.
  for (const Case c : {Case{-32768, 0}, Case{0, 128}, Case{32767, 255}}) {
    // The device is kept across the three values, so each event must replace the previous
    // position, including the return to 0 from the negative end.
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = kPadId;
    e.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTX;
    e.caxis.value = c.raw;
    send(*d, e);
    testing::internal::CaptureStderr();
    d->Poll();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(d->pad_record().right_x, c.byte) << c.raw;
  }
}

TEST_F(InputDeviceTest, RecordIsCentredBeforeAnyPollAndWithoutAManager) {
  // Create is not called, so there is no manager. Both Poll and GetPadRecord must cope with that.
  InputDevice never_created;
  uint8_t out[16];
  // Filled with a value the record does not contain, so that a byte left unwritten would show in
  // the comparison.
  std::memset(out, 0xAA, sizeof out);
  EXPECT_EQ(never_created.GetPadRecord(out), 0);
  never_created.Poll();
  never_created.GetPadRecord(out);
  // Two bytes of buttons, four centred stick bytes, and the rest of the 16 zero.
  const uint8_t want[16] = {0, 0, 128, 128, 128, 128};
  EXPECT_EQ(0, std::memcmp(out, want, 16));
}

TEST_F(InputDeviceTest, InactiveDeviceShowsNothing) {
  auto d = make_device();
  send(*d, key_event(dik::kReturn, true));
  send(*d, key_event(dik::kUp, true));
  // The keys went down before this, and the next poll still takes them in. The record must stay
  // idle, but the keys have to be remembered for when the device is active again.
  d->SetActive(false);
  d->Poll();
  EXPECT_EQ(d->pad_record().buttons, 0);
  EXPECT_EQ(d->pad_record().left_y, 128);
  d->SetActive(true);
  d->Poll();  // the state held between frames
  EXPECT_EQ(d->pad_record().buttons, pad_bits::kNo);
  // The up arrow sends the left stick to the top, which is byte 0.
  EXPECT_EQ(d->pad_record().left_y, 0);
  // Activation changes reset the state, which drops held keys.
  d->ResetState();
  // No release was sent, so the keys are dropped by the reset alone and stay dropped until they
  // are pressed anew.
  d->Poll();
  EXPECT_EQ(d->pad_record().buttons, 0);
}

// A slow frame can outlast a tap: the press is seen for one frame, the release on the next.
TEST_F(InputDeviceTest, ATapBetweenTwoPollsIsSeenForOneFrame) {
  // first and second are the pad record's buttons after the first and the second poll that follow
  // the events.
  struct Case {
    const char* name;
    std::vector<bool> presses;  // Return's events between the two polls, oldest first
    uint16_t first, second;
  };
  const Case cases[] = {
      {"tap", {true, false}, pad_bits::kNo, 0},
      {"tap and press again", {true, false, true}, pad_bits::kNo, pad_bits::kNo},
      {"two taps", {true, false, true, false}, pad_bits::kNo, 0},
      {"press", {true}, pad_bits::kNo, pad_bits::kNo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new device for each case, since some cases end with Return still held.
    auto d = make_device();
    for (bool down : c.presses) send(*d, key_event(dik::kReturn, down));
    d->Poll();
    EXPECT_EQ(d->pad_record().buttons, c.first);
    // No event comes between the two polls, so a change here is the release that was held back.
    // When the last event was a press, the key stays down.
    d->Poll();
    EXPECT_EQ(d->pad_record().buttons, c.second);
  }
  // A key held over a poll and then let go reads released at once, as before.
  auto d = make_device();
  // The press has already been seen by a poll when the release comes, so no extra frame is owed to
  // it.
  send(*d, key_event(dik::kReturn, true));
  d->Poll();
  send(*d, key_event(dik::kReturn, false));
  d->Poll();
  EXPECT_EQ(d->pad_record().buttons, 0);
  // A tap before a reset (the focus went) is dropped with the rest.
  send(*d, key_event(dik::kReturn, true));
  send(*d, key_event(dik::kReturn, false));
  d->Poll();
  d->ResetState();
  // The previous poll already showed the tap. After the reset, neither the press nor anything
  // still owed for it may appear.
  d->Poll();
  EXPECT_EQ(d->pad_record().buttons, 0);
}

TEST_F(InputDeviceTest, LostFocusDeliversNothing) {
  auto d = make_device();
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // The focus loss is sent before the key, so the press arrives while the window has no focus and
  // must be ignored.
  send(*d, lost);
  send(*d, key_event(dik::kReturn, true));
  d->Poll();
  EXPECT_EQ(d->pad_record().buttons, 0);
}

TEST_F(InputDeviceTest, DebugLinesNameTheAction) {
  auto d = make_device();
  // L is bound to triangle and numpad 0 to the view change, whose debug line is named CV.
  send(*d, key_event(dik::kL, true));
  send(*d, key_event(dik::kNumpad0, true));
  testing::internal::CaptureStderr();
  d->Poll();
  const std::string err = testing::internal::GetCapturedStderr();
  // The newline is part of the match, so the value must be exactly 1.
  EXPECT_NE(err.find("triangle 1\n"), std::string::npos) << err;
  EXPECT_NE(err.find("CV 1\n"), std::string::npos) << err;
}

TEST_F(InputDeviceTest, ConfigurationLeavesFullScreenAndUsesTheSavedMap) {
  // Set before the device is made, so that it starts in full screen. The request must then toggle
  // to a window before the dialog opens, which the host's configure callback checks.
  windowed_ = false;
  auto d = make_device();
  edit_ = [](input::Bindings& b) { b[20] = {ControlKind::Key, 0x10}; };  // up arrow row -> Q
  send(*d, key_event(dik::kReturn, true));
  d->Poll();
  // Makes sure the key really was on, since otherwise the check that it is off after the dialog
  // would prove nothing.
  ASSERT_TRUE(d->action_state().no);
  // Only sets a flag in the action state. The mode change, the dialog and the saving happen in the
  // next Poll.
  d->RequestConfiguration();
  EXPECT_EQ(d->Poll(), S_OK);
  EXPECT_EQ(dialogs_, 1);
  EXPECT_EQ(toggles_, 1);
  EXPECT_TRUE(windowed_);
  // The state was reset around the dialog.
  EXPECT_FALSE(d->action_state().no);
  EXPECT_FALSE(d->action_state().configure);

  // Saved per user...
  std::ifstream in(settings());
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("Software\\vdr3\\Input\\Valderan3 PC"), std::string::npos);
  EXPECT_NE(text.str().find("\"Action 20\"=\"Key Q\""), std::string::npos) << text.str();

  // ... and used from then on, by this device and by the next one.
  for (int pass = 0; pass < 2; ++pass) {
    // The first pass uses the device that ran the dialog, the second one made afterwards, which
    // can know the change only from the settings file.
    InputDevice& dev = *d;
    send(dev, key_event(dik::kUp, true));
    dev.Poll();
    // Row 20 was the up arrow's only row, so once it is bound to Q the arrow must do nothing.
    EXPECT_FALSE(dev.action_state().up) << pass;
    send(dev, key_event(dik::kUp, false));
    send(dev, key_event(0x10, true));
    dev.Poll();
    EXPECT_TRUE(dev.action_state().up) << pass;
    send(dev, key_event(0x10, false));
    dev.Poll();
    // The new device is complete before the assignment destroys the old one. The one made in the
    // last pass is used below.
    d = make_device();
  }
  // Windowed stays windowed: no second toggle.
  d->RequestConfiguration();
  d->Poll();
  // The first toggle left windowed_ true, so the count stays at 1.
  EXPECT_EQ(toggles_, 1);
}

TEST_F(InputDeviceTest, CancelledOrFailedDialogKeepsTheMap) {
  auto d = make_device();
  // Unbinds Return, so if the edit were kept in spite of the result, the last check would find
  // kActNo off.
  edit_ = [](input::Bindings& b) { b[35] = Control{}; };
  dialog_result_ = InputConfigResult::Cancelled;
  d->RequestConfiguration();
  EXPECT_EQ(d->Poll(), S_OK);
  dialog_result_ = InputConfigResult::Failed;
  d->RequestConfiguration();
  // A cancelled dialog is a normal outcome and gives S_OK. Only a failed one makes Poll return an
  // error.
  EXPECT_EQ(d->Poll(), E_FAIL);
  EXPECT_EQ(dialogs_, 2);
  // SetUp does not create the file, so its absence shows that neither dialog saved anything.
  EXPECT_FALSE(fs::exists(settings()));
  d->Poll();  // the dialog left the devices unacquired
  send(*d, key_event(dik::kReturn, true));
  d->Poll();
  EXPECT_TRUE(d->action_state().no);
}

TEST_F(InputDeviceTest, DamagedBindingIsReportedAndTheRowKeepsItsDefault) {
  // Each entry is wrong in its own way except the last: an unknown key name, a key on an axis row,
  // a row number with a leading zero, and a number where text is expected. Row 44 is sound and
  // must be taken despite the others.
  std::ofstream(settings()) << "[HKEY_CURRENT_USER\\Software\\vdr3\\Input\\Valderan3 PC]\n"
                               "\"Action 35\"=\"Key Warp\"\n"
                               "\"Action 0\"=\"Key A\"\n"
                               "\"Action 00\"=\"Key A\"\n"
                               "\"Action 37\"=dword:00000001\n"
                               "\"Action 44\"=\"Key H\"\n";
  // The file is read while the device is made, so the capture has to be running by then.
  testing::internal::CaptureStderr();
  auto d = make_device(false);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("\"Action 35\""), std::string::npos) << err;
  EXPECT_NE(err.find("\"Action 00\""), std::string::npos) << err;
  EXPECT_NE(err.find("\"Action 37\""), std::string::npos) << err;
  const input::Bindings& b = d->manager()->bindings;
  EXPECT_EQ(b[35], (Control{ControlKind::Key, dik::kReturn}));
  // Both row 0 and row 00 ask for Key A. Neither may replace the axis.
  EXPECT_EQ(b[0], (Control{ControlKind::PadAxis, 1}));
  EXPECT_EQ(b[37], (Control{ControlKind::Key, dik::kK}));
  // 0x23 is H, while the default for this row is J.
  EXPECT_EQ(b[44], (Control{ControlKind::Key, 0x23}));  // a sound entry is taken
}

// The request is part of the action state: a reset (the focus going, for one) drops it with the
// held keys, so a dialog asked for before it does not open afterwards.
TEST_F(InputDeviceTest, ResetDropsAPendingConfigurationRequest) {
  auto d = make_device();
  d->RequestConfiguration();
  // The reset falls between the request and the poll that would have acted on it.
  d->ResetState();
  EXPECT_FALSE(d->action_state().configure);
  EXPECT_EQ(d->Poll(), S_OK);
  EXPECT_EQ(dialogs_, 0);
}

TEST_F(InputDeviceTest, FreeRequestReachesTheApplicationsDevice) {
  InputRequestConfiguration();  // no device yet: nothing happens
  auto d = make_device();
  // A plain pointer that owns nothing: the device still belongs to d.
  AppInputDevice = d.get();
  InputRequestConfiguration();
  // No poll follows, so the request is only noted and no dialog opens.
  EXPECT_TRUE(d->action_state().configure);
  // Cleared before d is destroyed, or the global would point to a dead device for whatever runs
  // next.
  AppInputDevice = nullptr;
}

}  // namespace
