/*
 * Translates controls between DirectInput semantics and DIK codes, SDL's codes, and the names kept
 * in the settings file. Two constant tables carry the work: kKeys is searched by DIK code or by
 * scancode, while a button's position in kPadButtons is its number. Names are not parsed:
 * control_from_name walks the lists of controls_of_class and compares each entry's control_name,
 * so reading and writing cannot drift apart. The functions keep no state between calls.
 */
#include "platform/input/controls.h"

#include <SDL_gamecontroller.h>
#include <SDL_mouse.h>

#include <array>

namespace input {
namespace {

// One key in its three forms. The DIK code is what a Control carries as its index.
struct KeyEntry {
  // 0 must stay unused, because dik_from_scancode returns it for a key that is not listed.
  uint8_t dik;
  SDL_Scancode scancode;
  // Must be unique, since a name is resolved to the first match. Changing one makes saved bindings
  // that use the old name fall back to their defaults.
  const char* name;
};

// The keyboard in DIK order. Names are what the dialog shows and the settings file stores.
constexpr KeyEntry kKeys[] = {
    {0x01, SDL_SCANCODE_ESCAPE, "Esc"},
    {0x02, SDL_SCANCODE_1, "1"},
    {0x03, SDL_SCANCODE_2, "2"},
    {0x04, SDL_SCANCODE_3, "3"},
    {0x05, SDL_SCANCODE_4, "4"},
    {0x06, SDL_SCANCODE_5, "5"},
    {0x07, SDL_SCANCODE_6, "6"},
    {0x08, SDL_SCANCODE_7, "7"},
    {0x09, SDL_SCANCODE_8, "8"},
    {0x0A, SDL_SCANCODE_9, "9"},
    {0x0B, SDL_SCANCODE_0, "0"},
    {0x0C, SDL_SCANCODE_MINUS, "Minus"},
    {0x0D, SDL_SCANCODE_EQUALS, "Equals"},
    {0x0E, SDL_SCANCODE_BACKSPACE, "Backspace"},
    {0x0F, SDL_SCANCODE_TAB, "Tab"},
    {0x10, SDL_SCANCODE_Q, "Q"},
    {0x11, SDL_SCANCODE_W, "W"},
    {0x12, SDL_SCANCODE_E, "E"},
    {0x13, SDL_SCANCODE_R, "R"},
    {0x14, SDL_SCANCODE_T, "T"},
    {0x15, SDL_SCANCODE_Y, "Y"},
    {0x16, SDL_SCANCODE_U, "U"},
    {0x17, SDL_SCANCODE_I, "I"},
    {0x18, SDL_SCANCODE_O, "O"},
    {0x19, SDL_SCANCODE_P, "P"},
    {0x1A, SDL_SCANCODE_LEFTBRACKET, "Left Bracket"},
    {0x1B, SDL_SCANCODE_RIGHTBRACKET, "Right Bracket"},
    {0x1C, SDL_SCANCODE_RETURN, "Enter"},
    {0x1D, SDL_SCANCODE_LCTRL, "Left Ctrl"},
    {0x1E, SDL_SCANCODE_A, "A"},
    {0x1F, SDL_SCANCODE_S, "S"},
    {0x20, SDL_SCANCODE_D, "D"},
    {0x21, SDL_SCANCODE_F, "F"},
    {0x22, SDL_SCANCODE_G, "G"},
    {0x23, SDL_SCANCODE_H, "H"},
    {0x24, SDL_SCANCODE_J, "J"},
    {0x25, SDL_SCANCODE_K, "K"},
    {0x26, SDL_SCANCODE_L, "L"},
    {0x27, SDL_SCANCODE_SEMICOLON, "Semicolon"},
    {0x28, SDL_SCANCODE_APOSTROPHE, "Apostrophe"},
    {0x29, SDL_SCANCODE_GRAVE, "Grave"},
    {0x2A, SDL_SCANCODE_LSHIFT, "Left Shift"},
    {0x2B, SDL_SCANCODE_BACKSLASH, "Backslash"},
    {0x2C, SDL_SCANCODE_Z, "Z"},
    {0x2D, SDL_SCANCODE_X, "X"},
    {0x2E, SDL_SCANCODE_C, "C"},
    {0x2F, SDL_SCANCODE_V, "V"},
    {0x30, SDL_SCANCODE_B, "B"},
    {0x31, SDL_SCANCODE_N, "N"},
    {0x32, SDL_SCANCODE_M, "M"},
    {0x33, SDL_SCANCODE_COMMA, "Comma"},
    {0x34, SDL_SCANCODE_PERIOD, "Period"},
    {0x35, SDL_SCANCODE_SLASH, "Slash"},
    {0x36, SDL_SCANCODE_RSHIFT, "Right Shift"},
    {0x37, SDL_SCANCODE_KP_MULTIPLY, "Num *"},
    {0x38, SDL_SCANCODE_LALT, "Left Alt"},
    {0x39, SDL_SCANCODE_SPACE, "Space"},
    {0x3A, SDL_SCANCODE_CAPSLOCK, "Caps Lock"},
    {0x3B, SDL_SCANCODE_F1, "F1"},
    {0x3C, SDL_SCANCODE_F2, "F2"},
    {0x3D, SDL_SCANCODE_F3, "F3"},
    {0x3E, SDL_SCANCODE_F4, "F4"},
    {0x3F, SDL_SCANCODE_F5, "F5"},
    {0x40, SDL_SCANCODE_F6, "F6"},
    {0x41, SDL_SCANCODE_F7, "F7"},
    {0x42, SDL_SCANCODE_F8, "F8"},
    {0x43, SDL_SCANCODE_F9, "F9"},
    {0x44, SDL_SCANCODE_F10, "F10"},
    {0x45, SDL_SCANCODE_NUMLOCKCLEAR, "Num Lock"},
    {0x46, SDL_SCANCODE_SCROLLLOCK, "Scroll Lock"},
    {0x47, SDL_SCANCODE_KP_7, "Num 7"},
    {0x48, SDL_SCANCODE_KP_8, "Num 8"},
    {0x49, SDL_SCANCODE_KP_9, "Num 9"},
    {0x4A, SDL_SCANCODE_KP_MINUS, "Num -"},
    {0x4B, SDL_SCANCODE_KP_4, "Num 4"},
    {0x4C, SDL_SCANCODE_KP_5, "Num 5"},
    {0x4D, SDL_SCANCODE_KP_6, "Num 6"},
    {0x4E, SDL_SCANCODE_KP_PLUS, "Num +"},
    {0x4F, SDL_SCANCODE_KP_1, "Num 1"},
    {0x50, SDL_SCANCODE_KP_2, "Num 2"},
    {0x51, SDL_SCANCODE_KP_3, "Num 3"},
    {0x52, SDL_SCANCODE_KP_0, "Num 0"},
    {0x53, SDL_SCANCODE_KP_PERIOD, "Num ."},
    {0x57, SDL_SCANCODE_F11, "F11"},
    {0x58, SDL_SCANCODE_F12, "F12"},
    {0x9C, SDL_SCANCODE_KP_ENTER, "Num Enter"},
    {0x9D, SDL_SCANCODE_RCTRL, "Right Ctrl"},
    {0xB5, SDL_SCANCODE_KP_DIVIDE, "Num /"},
    {0xB7, SDL_SCANCODE_PRINTSCREEN, "Print Screen"},
    {0xB8, SDL_SCANCODE_RALT, "Right Alt"},
    {0xC5, SDL_SCANCODE_PAUSE, "Pause"},
    {0xC7, SDL_SCANCODE_HOME, "Home"},
    {0xC8, SDL_SCANCODE_UP, "Up"},
    {0xC9, SDL_SCANCODE_PAGEUP, "Page Up"},
    {0xCB, SDL_SCANCODE_LEFT, "Left"},
    {0xCD, SDL_SCANCODE_RIGHT, "Right"},
    {0xCF, SDL_SCANCODE_END, "End"},
    {0xD0, SDL_SCANCODE_DOWN, "Down"},
    {0xD1, SDL_SCANCODE_PAGEDOWN, "Page Down"},
    {0xD2, SDL_SCANCODE_INSERT, "Insert"},
    {0xD3, SDL_SCANCODE_DELETE, "Delete"},
    {0xDB, SDL_SCANCODE_LGUI, "Left Windows"},
    {0xDC, SDL_SCANCODE_RGUI, "Right Windows"},
    {0xDD, SDL_SCANCODE_APPLICATION, "Menu"},
};

// Null for codes without an entry, such as 0x54. The pointer refers to the constant table, so it
// stays valid.
const KeyEntry* key_by_dik(uint8_t dik) {
  for (const KeyEntry& k : kKeys) {
    if (k.dik == dik) return &k;
  }
  return nullptr;
}

struct PadButton {
  SDL_GameControllerButton sdl;
  // Whether DIBUTTON_ANY(n) names it by default: a default may only name a button every SDL
  // game controller has and leaves to the program.
  bool by_default;
};

// Pad button order: 0-9 as a console pad numbers its buttons (cross, circle, square, triangle,
// L1, R1, L2, R2, select, start); 12 is the right stick's click, the console's R3. The order is
// what the settings file stores, so it stays as it is; only the defaults leave some out. MISC1
// and the touchpad are missing on many pads, and GUIDE is taken by the system on many (it opens
// the desktop's overlay). The left stick's click is on every pad but sits on the stick that
// DIAXIS_ANY_X_1/Y_1 steer with, so anything bound there by default fires with a hard push of
// that stick.
constexpr std::array<PadButton, kPadButtonCount> kPadButtons = {{
    {SDL_CONTROLLER_BUTTON_A, true},
    {SDL_CONTROLLER_BUTTON_B, true},
    {SDL_CONTROLLER_BUTTON_X, true},
    {SDL_CONTROLLER_BUTTON_Y, true},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true},
    {SDL_CONTROLLER_BUTTON_INVALID, true},  // the left trigger, an SDL axis
    {SDL_CONTROLLER_BUTTON_INVALID, true},  // the right trigger
    {SDL_CONTROLLER_BUTTON_BACK, true},
    {SDL_CONTROLLER_BUTTON_START, true},
    {SDL_CONTROLLER_BUTTON_MISC1, false},
    {SDL_CONTROLLER_BUTTON_TOUCHPAD, false},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, true},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, false},
    {SDL_CONTROLLER_BUTTON_GUIDE, false},
}};

// Indexed by the value of ControlKind, so the order must follow that enum. These words begin the
// stored names, so changing one also orphans saved bindings.
const char* const kKindNames[] = {"None",       "Key",      "Mouse Button",
                                  "Pad Button", "Pad Axis", "Pad Hat"};

}  // namespace

// Keys, mouse buttons and pad buttons share one class, which lets load_bindings accept any of them
// on a button row.
ControlClass Control::control_class() const {
  switch (kind) {
    case ControlKind::Key:
    case ControlKind::MouseButton:
    case ControlKind::PadButton:
      return ControlClass::Button;
    case ControlKind::PadAxis:
      return ControlClass::Axis;
    case ControlKind::PadPov:
      return ControlClass::Pov;
    case ControlKind::None:
      break;
  }
  return ControlClass::None;
}

// SDL_CONTROLLER_BUTTON_INVALID has two meanings here: the number is out of range, or it is 6 or
// 7, the triggers, which SDL reports as axes.
SDL_GameControllerButton pad_button_sdl(int button) {
  if (button < 0 || button >= kPadButtonCount) return SDL_CONTROLLER_BUTTON_INVALID;
  return kPadButtons[button].sdl;
}

int pad_button_from_sdl(SDL_GameControllerButton button) {
  // Without this test the invalid code would match the left trigger's entry and return 6.
  if (button == SDL_CONTROLLER_BUTTON_INVALID) return -1;
  for (int i = 0; i < kPadButtonCount; ++i) {
    if (kPadButtons[i].sdl == button) return i;
  }
  return -1;
}

// The numbers agree with the defaults in control_from_semantic: 0 and 1 are the left stick, 2 and
// 3 the right. The triggers give -1, as they count as pad buttons 6 and 7.
int pad_axis_from_sdl(SDL_GameControllerAxis axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      return 0;
    case SDL_CONTROLLER_AXIS_LEFTY:
      return 1;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      return 2;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      return 3;
    default:
      return -1;
  }
}

// Written out because the orders differ: SDL counts left, middle, right, while here right is 1 and
// middle is 2, so subtracting one would swap them.
int mouse_button_from_sdl(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    case SDL_BUTTON_X1:
      return 3;
    case SDL_BUTTON_X2:
      return 4;
    default:
      return -1;
  }
}

// Gives the default control of a semantic, or an empty control when it has none. For example
// 0x8100041C has genre 0x81, type 0x400 and low byte 0x1C, which makes it the Enter key.
Control control_from_semantic(uint32_t semantic) {
  // Genre byte 0x81 keyboard (low byte the DIK code), 0x82 mouse (buttons from object 0x0C),
  // 0xFF any device: object type 0x400 buttons, 0x600 hats, 0x200 axes.
  const uint32_t genre = semantic >> 24;
  const uint8_t low = uint8_t(semantic);
  if (genre == 0x81 && (semantic & 0xFFFF00) == 0x000400) {
    // A DIK code outside the table has neither a name nor a scancode, so the row starts unbound.
    if (key_by_dik(low)) return {ControlKind::Key, low};
    return {};
  }
  if (genre == 0x82 && (semantic & 0xFFFF00) == 0x000400 && low >= 0x0C &&
      low < 0x0C + kMouseButtonCount) {
    // Mouse objects count from 0x0C, so 0x0D becomes button 1, the right one.
    return {ControlKind::MouseButton, uint8_t(low - 0x0C)};
  }
  if (genre == 0xFF) {
    // The whole value is compared because the low byte alone is ambiguous: the X and Y axes both
    // end in 0x01 and differ only in higher bits.
    switch (semantic) {
      case 0xFF00C201:  // DIAXIS_ANY_X_1
        return {ControlKind::PadAxis, 0};
      case 0xFF014201:  // DIAXIS_ANY_Y_1
        return {ControlKind::PadAxis, 1};
      case 0xFF004203:  // DIAXIS_ANY_3
        return {ControlKind::PadAxis, 2};
      case 0xFF004204:  // DIAXIS_ANY_4
        return {ControlKind::PadAxis, 3};
      case 0xFF004601:  // DIPOV_ANY_1
        return {ControlKind::PadPov, 0};
      default:
        break;
    }
    // The range test must come before the table lookup. 0xFF00440C gives button 12, the right
    // stick's click, while 0xFF00440A names button 10, which is not a default, and so ends up
    // unbound.
    if ((semantic & 0xFFFF00) == 0x004400 && low < kPadButtonCount && kPadButtons[low].by_default) {
      return {ControlKind::PadButton, low};
    }
  }
  return {};
}

// Looks at the type bits alone, so it also answers for rows without a default: 0xFF00440A gives an
// empty control above but is still Button here. That is why load_bindings checks against this and
// not against the default's class.
ControlClass semantic_class(uint32_t semantic) {
  // DISEM_TYPE: the object type every semantic carries in bits 9 and 10.
  switch (semantic & 0x600) {
    case 0x200:
      return ControlClass::Axis;
    case 0x400:
      return ControlClass::Button;
    case 0x600:
      return ControlClass::Pov;
    default:
      return ControlClass::None;
  }
}

// Returns 0, which no listed key uses, for a scancode outside the table.
uint8_t dik_from_scancode(SDL_Scancode scancode) {
  for (const KeyEntry& k : kKeys) {
    if (k.scancode == scancode) return k.dik;
  }
  return 0;
}

SDL_Scancode scancode_from_dik(uint8_t dik) {
  const KeyEntry* k = key_by_dik(dik);
  return k ? k->scancode : SDL_SCANCODE_UNKNOWN;
}

// Keys use their table name, hats count from 1 and the rest from 0: pad button 3 is "Pad Button
// 3", but hat 0 is "Pad Hat 1". The settings file stores these strings, so their form has to stay
// stable.
std::string control_name(Control control) {
  const std::string kind = kKindNames[int(control.kind)];
  switch (control.kind) {
    case ControlKind::None:
      return kind;
    case ControlKind::Key: {
      const KeyEntry* k = key_by_dik(control.index);
      // An unlisted DIK code is written as plain "None" and therefore reads back as no control.
      return k ? kind + " " + k->name : "None";
    }
    case ControlKind::PadPov:
      return kind + " " + std::to_string(control.index + 1);
    default:
      return kind + " " + std::to_string(control.index);
  }
}

// The match is exact, including case and spaces. "None" succeeds with an empty control, whereas
// nullopt means the name is unknown, and load_bindings treats the two differently.
std::optional<Control> control_from_name(const std::string& name) {
  if (name == "None") return Control{};
  for (Control c : controls_of_class(ControlClass::Button)) {
    if (control_name(c) == name) return c;
  }
  for (Control c : controls_of_class(ControlClass::Axis)) {
    if (control_name(c) == name) return c;
  }
  for (Control c : controls_of_class(ControlClass::Pov)) {
    if (control_name(c) == name) return c;
  }
  return std::nullopt;
}

std::vector<Control> controls_of_class(ControlClass control_class) {
  // The empty control comes first for every class, so each list offers the choice of no binding;
  // for ControlClass::None it is the only entry.
  std::vector<Control> out{Control{}};
  switch (control_class) {
    case ControlClass::Button:
      // The index is the key's DIK code, not its position in the table, unlike the mouse and pad
      // entries below.
      for (const KeyEntry& k : kKeys) out.push_back({ControlKind::Key, k.dik});
      for (int i = 0; i < kMouseButtonCount; ++i) {
        out.push_back({ControlKind::MouseButton, uint8_t(i)});
      }
      for (int i = 0; i < kPadButtonCount; ++i) out.push_back({ControlKind::PadButton, uint8_t(i)});
      break;
    case ControlClass::Axis:
      for (int i = 0; i < kPadAxisCount; ++i) out.push_back({ControlKind::PadAxis, uint8_t(i)});
      break;
    case ControlClass::Pov:
      // Only the first hat is offered, so "Pad Hat 2" in a settings file is an unknown name.
      out.push_back({ControlKind::PadPov, 0});
      break;
    case ControlClass::None:
      break;
  }
  return out;
}

}  // namespace input
