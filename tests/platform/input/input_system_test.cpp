/*
 * Feeds hand-built SDL events to the input system and checks the action events its devices hand
 * back. Rig creates the system, attaches a pad with id 7, enumerates the devices for a small
 * action map and acquires them; a test then sends events through handle_event and reads the
 * buffered results per device. Order matters: a device has to be acquired, with the focus held,
 * before an event arrives, or that event is not kept. The Controls tests need no Rig and check the
 * lookups behind the map: control names, semantics and classes.
 */
#include "platform/input/input_system.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using input::ActionEvent;
using input::Control;
using input::ControlKind;

// Ids the map puts in its rows. They come back as app_data, which is how a test tells which action
// fired. Rows may share an id: kSquare sits on a pad button and on a mouse button.
constexpr uint32_t kSquare = 12, kStickX = 8, kStickY = 7, kPov = 22, kL2 = 15, kUp = 5;

// A small map in the game's shape: a key, a mouse button, pad buttons, two axes and the hat.
input::ActionFormat small_format() {
  // Tests address these rows by index: they erase row 5 (the mouse) and rebind rows 1, 2 and 4. A
  // row inserted or moved here shifts those indexes, so add new ones at the end.
  input::ActionFormat f;
  // FullBufferKeepsTheLatestEvents sends 21 events and expects exactly this many to remain.
  f.buffer_size = 16;
  f.axis_min = -100;
  f.axis_max = 100;
  f.action_map = "test map";
  f.actions = {
      {kStickY, 0xFF014201, 0, "stick y"},  // DIAXIS_ANY_Y_1
      {kStickX, 0xFF00C201, 0, "stick x"},  // DIAXIS_ANY_X_1
      {kSquare, 0xFF004402, 0, "square"},   // DIBUTTON_ANY(2)
      {kL2, 0xFF004406, 0, "L2"},           // DIBUTTON_ANY(6): the left trigger
      {kUp, 0x810004C8, 0, "up"},           // DIKEYBOARD_UP
      {kSquare, 0x8200040C, 0, "square"},   // DIMOUSE_BUTTON0
      {kPov, 0xFF004601, 0, "pov"},         // DIPOV_ANY_1
  };
  return f;
}

SDL_Event key(SDL_Scancode sc, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = sc;
  // SDL reports a held key as further key-down events with this flag set, so a test can send a
  // repeat that differs from a first press in nothing else.
  e.key.repeat = repeat;
  return e;
}

SDL_Event pad_button(int32_t id, SDL_GameControllerButton b, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  // Must be the id given to attach_pad, which is 7 in Rig, for the event to reach that pad.
  e.cbutton.which = id;
  e.cbutton.button = uint8_t(b);
  return e;
}

SDL_Event pad_axis(int32_t id, SDL_GameControllerAxis a, int16_t value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = id;
  e.caxis.axis = uint8_t(a);
  // Raw SDL value, -32768 to 32767 for sticks and 0 to 32767 for triggers; scaling to the map's
  // range is left to the system under test.
  e.caxis.value = value;
  return e;
}

SDL_Event focus(bool gained) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  return e;
}

// A ready system with its devices acquired. The constructor cannot use a gtest assertion to stop
// the test, so it returns early when create fails and leaves pad null and devices empty; tests
// therefore assert rig.system before touching anything else.
struct Rig {
  Rig() : system(input::System::create(nullptr, false)) {
    if (!system) return;
    // Attached before the enumeration, so that the pad is there to be matched against the map's
    // rows.
    pad = system->attach_pad(7, "test pad");
    devices = system->enum_devices(format, input::default_bindings(format));
    for (auto& d : devices) {
      // 500 out of 10000, so 5 % of the travel; the expected axis values in the tests are worked
      // out from this number.
      d->set_dead_zone(500);
      d->acquire();
    }
  }
  // Drains a device into a vector. The third field is set to 0, so comparing whole events depends
  // on id and data alone. A device that is not acquired returns -1, the loop then runs no turn,
  // and the result looks like an empty buffer; call get_device_data directly to tell the two
  // apart.
  std::vector<ActionEvent> read(input::Device& d) {
    ActionEvent buf[32];
    const int n = d.get_device_data(buf, 32);
    std::vector<ActionEvent> out;
    for (int i = 0; i < n; ++i) out.push_back({buf[i].app_data, buf[i].data, 0});
    return out;
  }
  input::ActionFormat format = small_format();
  // Members are destroyed in reverse order, so the device pointers are let go before the system
  // they came from.
  std::unique_ptr<input::System> system;
  std::shared_ptr<input::Device> pad;
  std::vector<std::shared_ptr<input::Device>> devices;
};

TEST(InputSystem, EnumeratesTheDevicesTheMapBinds) {
  Rig rig;
  ASSERT_TRUE(rig.system);
  // The order is keyboard, mouse, pad, and the other tests index rig.devices by it.
  ASSERT_EQ(rig.devices.size(), 3u);
  EXPECT_EQ(rig.devices[0]->kind(), input::DeviceKind::Keyboard);
  EXPECT_EQ(rig.devices[1]->kind(), input::DeviceKind::Mouse);
  EXPECT_EQ(rig.devices[2]->kind(), input::DeviceKind::Pad);
  // Two sticks, the square button, L2 and the hat make five; the key row and the mouse row belong
  // to the other two devices.
  EXPECT_EQ(rig.devices[2]->bound_rows(), 5);
  // A map without mouse rows leaves the mouse out.
  auto f = small_format();
  // Row 5 is the mouse button. The bindings are then made anew from the shortened map, since they
  // run parallel to its rows.
  f.actions.erase(f.actions.begin() + 5);
  EXPECT_EQ(rig.system->enum_devices(f, input::default_bindings(f)).size(), 2u);
}

TEST(InputSystem, AxisValuesFollowTheRangeAndTheDeadZone) {
  Rig rig;
  ASSERT_TRUE(rig.system);
  struct Case {
    int16_t raw;
    int32_t want;
  };
  // Dead zone 500 of 10000: 5 % of the travel reads as centre; beyond it the rest is rescaled.
  const Case cases[] = {{32767, 100}, {-32768, -100}, {16384, 47}, {-16384, -47},
                        {1500, 0},    {-32768, -100}, {0, 0}};
  // The value last reported, starting at the centre. An event is due only when the scaled value
  // changes.
  int32_t last = 0;
  // Worked example for 16384: the dead zone ends near 1638, so (16384 - 1638) / (32767 - 1638) is
  // about 0.473, which gives 47 of 100. 1500 lies inside the zone and gives 0. Both ends reach the
  // full 100 although the negative side is one step longer.
  for (const Case& c : cases) {
    rig.system->handle_event(pad_axis(7, SDL_CONTROLLER_AXIS_LEFTX, c.raw));
    auto events = rig.read(*rig.pad);
    if (c.want == last) {
      EXPECT_TRUE(events.empty()) << c.raw;
    } else {
      ASSERT_EQ(events.size(), 1u) << c.raw;
      EXPECT_EQ(events[0].app_data, kStickX);
      EXPECT_EQ(int32_t(events[0].data), c.want) << c.raw;
    }
    last = c.want;
  }
  rig.system->handle_event(pad_axis(7, SDL_CONTROLLER_AXIS_LEFTY, -32768));
  auto events = rig.read(*rig.pad);
  ASSERT_EQ(events.size(), 1u);
  // The data field is unsigned, so a negative position travels as its two's complement and has to
  // be cast back to int32_t. Stick up is negative in SDL and stays negative here.
  EXPECT_EQ(events[0], (ActionEvent{kStickY, uint32_t(-100), 0}));
}

TEST(InputSystem, DpadIsTheHat) {
  struct Case {
    bool up, down, left, right;
    int32_t pov;
  };
  // Hundredths of a degree, clockwise from up, with -1 for centred. Opposite directions cancel:
  // up, down and right together give 9000, and all four give -1.
  const Case cases[] = {{0, 0, 0, 0, -1},    {1, 0, 0, 0, 0},     {1, 0, 0, 1, 4500},
                        {0, 0, 0, 1, 9000},  {0, 1, 0, 1, 13500}, {0, 1, 0, 0, 18000},
                        {0, 1, 1, 0, 22500}, {0, 0, 1, 0, 27000}, {1, 0, 1, 0, 31500},
                        {1, 1, 0, 0, -1},    {1, 1, 0, 1, 9000},  {1, 1, 1, 1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(input::pov_from_dpad(c.up, c.down, c.left, c.right), c.pov);
  }
  Rig rig;
  ASSERT_TRUE(rig.system);
  rig.system->handle_event(pad_button(7, SDL_CONTROLLER_BUTTON_DPAD_UP, true));
  rig.system->handle_event(pad_button(7, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true));
  rig.system->handle_event(pad_button(7, SDL_CONTROLLER_BUTTON_DPAD_UP, false));
  rig.system->handle_event(pad_button(7, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false));
  // Each press or release changes the combined direction and so gives one hat event: up, up-right,
  // right, centred. Rolling from one direction to the next does not pass through the centre.
  const std::vector<ActionEvent> want = {
      {kPov, 0, 0}, {kPov, 4500, 0}, {kPov, 9000, 0}, {kPov, input::kPovCentred, 0}};
  EXPECT_EQ(rig.read(*rig.pad), want);
}

TEST(InputSystem, ButtonsTriggersKeysAndMouseGiveTheirActions) {
  Rig rig;
  ASSERT_TRUE(rig.system);
  rig.system->handle_event(pad_button(7, SDL_CONTROLLER_BUTTON_X, true));  // pad button 2
  rig.system->handle_event(pad_axis(7, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 10000));
  rig.system->handle_event(pad_axis(7, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000));  // past half
  rig.system->handle_event(pad_axis(7, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0));
  rig.system->handle_event(pad_button(7, SDL_CONTROLLER_BUTTON_X, false));
  // Three trigger motions give two events: 10000 is below half and changes nothing, 30000 is the
  // press, 0 the release. Events of both controls stay in the order they were sent.
  const std::vector<ActionEvent> pad_want = {
      {kSquare, 0x80, 0}, {kL2, 0x80, 0}, {kL2, 0, 0}, {kSquare, 0, 0}};
  EXPECT_EQ(rig.read(*rig.pad), pad_want);

  rig.system->handle_event(key(SDL_SCANCODE_UP, true));
  rig.system->handle_event(key(SDL_SCANCODE_UP, true, true));  // the key's auto-repeat
  rig.system->handle_event(key(SDL_SCANCODE_DOWN, true));      // not in the map
  rig.system->handle_event(key(SDL_SCANCODE_UP, false));
  // Four key events, two results: the repeat adds no second press and the unmapped key leaves
  // nothing in the buffer.
  const std::vector<ActionEvent> key_want = {{kUp, 0x80, 0}, {kUp, 0, 0}};
  EXPECT_EQ(rig.read(*rig.devices[0]), key_want);

  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  rig.system->handle_event(click);
  EXPECT_EQ(rig.read(*rig.devices[1]), (std::vector<ActionEvent>{{kSquare, 0x80, 0}}));
}

TEST(InputSystem, NothingArrivesWithoutFocus) {
  Rig rig;
  ASSERT_TRUE(rig.system);
  auto& keyboard = *rig.devices[0];
  rig.system->handle_event(key(SDL_SCANCODE_UP, true));
  rig.system->handle_event(focus(false));
  // Losing the focus takes the acquisition and the buffered press with it.
  EXPECT_FALSE(keyboard.acquired());
  EXPECT_FALSE(keyboard.acquire());
  ActionEvent buf[4];
  // -1 reports the lost acquisition; an acquired device with nothing to read would give 0.
  EXPECT_EQ(keyboard.get_device_data(buf, 4), -1);
  // The key is let go while the focus is elsewhere. That release must not show up after the device
  // is acquired again, and the next press must still count as a new one.
  rig.system->handle_event(key(SDL_SCANCODE_UP, false));
  rig.system->handle_event(focus(true));
  ASSERT_TRUE(keyboard.acquire());
  EXPECT_TRUE(rig.read(keyboard).empty());
  rig.system->handle_event(key(SDL_SCANCODE_UP, true));
  EXPECT_EQ(rig.read(keyboard).size(), 1u);
}

TEST(InputSystem, FullBufferKeepsTheLatestEvents) {
  Rig rig;
  ASSERT_TRUE(rig.system);
  for (int i = 0; i < 10; ++i) {
    rig.system->handle_event(key(SDL_SCANCODE_UP, true));
    rig.system->handle_event(key(SDL_SCANCODE_UP, false));
  }
  rig.system->handle_event(key(SDL_SCANCODE_UP, true));
  auto events = rig.read(*rig.devices[0]);
  // Ten press and release pairs plus a final press make 21 events for 16 places, so the first five
  // are dropped. Keeping the newest matters here: the last state read is the key held down.
  ASSERT_EQ(events.size(), 16u);
  EXPECT_EQ(events.back(), (ActionEvent{kUp, 0x80, 0}));
}

TEST(InputSystem, BindingsReplaceTheSemanticsAndKeepTheRowsClass) {
  Rig rig;
  ASSERT_TRUE(rig.system);
  // One binding per map row, at the same index. Each changed row is then tested with both the
  // control it lost, or may not take, and the one it should have.
  auto bindings = input::default_bindings(rig.format);
  bindings[4] = {ControlKind::Key, 0x11};     // up on W instead of the arrow
  bindings[1] = {ControlKind::Key, 0x1E};     // an axis row cannot take a key
  bindings[2] = {ControlKind::PadButton, 0};  // square on pad button 0
  auto devices = rig.system->enum_devices(rig.format, bindings);
  for (auto& d : devices) d->acquire();
  rig.system->handle_event(key(SDL_SCANCODE_UP, true));
  rig.system->handle_event(key(SDL_SCANCODE_A, true));
  rig.system->handle_event(key(SDL_SCANCODE_W, true));
  // The arrow no longer fires and A does nothing, as row 1 is an axis; W alone gives the action.
  EXPECT_EQ(rig.read(*devices[0]), (std::vector<ActionEvent>{{kUp, 0x80, 0}}));
  rig.system->handle_event(pad_button(7, SDL_CONTROLLER_BUTTON_X, true));
  rig.system->handle_event(pad_button(7, SDL_CONTROLLER_BUTTON_A, true));
  // Read through rig.pad, not the new list: enumerating again rebinds the pad attached earlier. X,
  // the former button, is now silent.
  EXPECT_EQ(rig.read(*rig.pad), (std::vector<ActionEvent>{{kSquare, 0x80, 0}}));
}

TEST(InputSystem, UnpluggedPadIsGone) {
  Rig rig;
  ASSERT_TRUE(rig.system);
  SDL_Event e{};
  e.type = SDL_CONTROLLERDEVICEREMOVED;
  e.cdevice.which = 7;
  rig.system->handle_event(e);
  // The shared pointer keeps the device object alive after the removal, so the call is valid and
  // reports failure.
  EXPECT_FALSE(rig.pad->acquire());
  EXPECT_EQ(rig.system->enum_devices(rig.format, input::default_bindings(rig.format)).size(), 2u);
}

TEST(Controls, NamesRoundTripAndSemanticsDecode) {
  for (auto cls :
       {input::ControlClass::Button, input::ControlClass::Axis, input::ControlClass::Pov}) {
    for (Control c : input::controls_of_class(cls)) {
      auto back = input::control_from_name(input::control_name(c));
      ASSERT_TRUE(back) << input::control_name(c);
      EXPECT_EQ(*back, c) << input::control_name(c);
    }
  }
  EXPECT_FALSE(input::control_from_name("Key Nonsense"));
  // The low byte carries the key code, mouse buttons count from 0x0C, and the numbered pad axes
  // count from one, so 4 becomes index 3. A value that fits no pattern gives an empty Control.
  EXPECT_EQ(input::control_from_semantic(0x8100049C), (Control{ControlKind::Key, 0x9C}));
  EXPECT_EQ(input::control_from_semantic(0x8200040D), (Control{ControlKind::MouseButton, 1}));
  EXPECT_EQ(input::control_from_semantic(0xFF004204), (Control{ControlKind::PadAxis, 3}));
  EXPECT_EQ(input::control_from_semantic(0x12345678), Control{});
}

// DIBUTTON_ANY(n) is pad button n by default only where every SDL game controller has that
// button free: not SDL's extra buttons (MISC1, the touchpad), not GUIDE, which the system
// takes, and not the left stick's click, which sits on the stick a map steers with.
TEST(Controls, PadButtonSemanticsDefaultOnlyToButtonsEveryPadHas) {
  for (uint8_t n = 0; n < input::kPadButtonCount; ++n) {
    const bool by_default = n <= 9 || n == 12;
    // With the rule above, buttons 0 to 9 and 12 have a default; 10, 11 and 13 upwards give an
    // empty Control but still count as the Button class.
    const Control want = by_default ? Control{ControlKind::PadButton, n} : Control{};
    EXPECT_EQ(input::control_from_semantic(0xFF004400u + n), want) << "button " << int(n);
    EXPECT_EQ(input::semantic_class(0xFF004400u + n), input::ControlClass::Button) << int(n);
  }
  EXPECT_EQ(input::pad_button_sdl(12), SDL_CONTROLLER_BUTTON_RIGHTSTICK);
  EXPECT_EQ(input::pad_button_sdl(13), SDL_CONTROLLER_BUTTON_LEFTSTICK);
}

// A row's kind of control comes from its semantic, also when the semantic names no default.
TEST(Controls, SemanticClassFollowsTheTypeBits) {
  struct Case {
    uint32_t semantic;
    input::ControlClass cls;
  } cases[] = {
      {0xFF014201, input::ControlClass::Axis},    // DIAXIS_ANY_Y_1
      {0xFF004204, input::ControlClass::Axis},    // DIAXIS_ANY_4
      {0xFF00440A, input::ControlClass::Button},  // DIBUTTON_ANY(10), no default
      {0x810004C8, input::ControlClass::Button},  // DIKEYBOARD_UP
      {0x810004FF, input::ControlClass::Button},  // a key the table does not know
      {0x8200040D, input::ControlClass::Button},  // DIMOUSE_BUTTON1
      {0xFF004601, input::ControlClass::Pov},     // DIPOV_ANY_1
      {0x12345078, input::ControlClass::None},
  };
  for (const Case& c : cases) EXPECT_EQ(input::semantic_class(c.semantic), c.cls) << c.semantic;
}

// A row whose semantic names no default still binds the control the player gives it.
TEST(InputSystem, RowWithoutADefaultTakesThePlayersControl) {
  Rig rig;
  ASSERT_TRUE(rig.system);
  auto f = small_format();
  f.actions.push_back({kUp, 0xFF00440A, 0, "up"});  // DIBUTTON_ANY(10)
  auto bindings = input::default_bindings(f);
  EXPECT_EQ(bindings.back(), Control{});
  // Pad button 10 is SDL's MISC1, which the default table leaves out but an explicit binding may
  // use.
  bindings.back() = {ControlKind::PadButton, 10};
  for (auto& d : rig.system->enum_devices(f, bindings)) d->acquire();
  rig.system->handle_event(pad_button(7, SDL_CONTROLLER_BUTTON_MISC1, true));
  EXPECT_EQ(rig.read(*rig.pad), (std::vector<ActionEvent>{{kUp, 0x80, 0}}));
}

}  // namespace
