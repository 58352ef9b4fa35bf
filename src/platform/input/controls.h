#pragma once
// The controls an action can be bound to, in DirectInput's vocabulary: keys by their DIK scan
// codes, mouse buttons, and the pad's buttons, axes and hat in the fixed order this layer gives
// SDL's game controllers. A control is also what the settings file stores, by its name.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SDL_gamecontroller.h>
#include <SDL_scancode.h>

namespace input {

enum class ControlKind : uint8_t { None, Key, MouseButton, PadButton, PadAxis, PadPov };

// What kind of data an action row carries: a button (0x80 pressed), an axis value or a hat.
enum class ControlClass : uint8_t { None, Button, Axis, Pov };

struct Control {
  ControlKind kind = ControlKind::None;
  uint8_t index = 0;  // DIK code, mouse button, pad button, pad axis or hat number
  bool operator==(const Control&) const = default;
  ControlClass control_class() const;
};

// DIK scan codes the default bindings name (the rest of the keyboard is in the key table).
namespace dik {
inline constexpr uint8_t kEscape = 0x01, k0 = 0x0B, k1 = 0x02, k2 = 0x03, k3 = 0x04, k4 = 0x05,
                         k5 = 0x06, k6 = 0x07, k7 = 0x08, k8 = 0x09, k9 = 0x0A;
inline constexpr uint8_t kBack = 0x0E, kReturn = 0x1C, kLControl = 0x1D, kLShift = 0x2A,
                         kRShift = 0x36, kMultiply = 0x37, kSpace = 0x39, kF1 = 0x3B, kF2 = 0x3C;
inline constexpr uint8_t kW = 0x11, kU = 0x16, kI = 0x17, kO = 0x18, kP = 0x19, kA = 0x1E,
                         kS = 0x1F, kD = 0x20, kJ = 0x24, kK = 0x25, kL = 0x26, kN = 0x31,
                         kM = 0x32;
inline constexpr uint8_t kNumpad7 = 0x47, kNumpad8 = 0x48, kNumpad9 = 0x49, kSubtract = 0x4A,
                         kNumpad4 = 0x4B, kNumpad5 = 0x4C, kNumpad6 = 0x4D, kAdd = 0x4E,
                         kNumpad1 = 0x4F, kNumpad2 = 0x50, kNumpad3 = 0x51, kNumpad0 = 0x52;
inline constexpr uint8_t kNumpadEnter = 0x9C, kRControl = 0x9D, kDivide = 0xB5, kUp = 0xC8,
                         kLeft = 0xCB, kRight = 0xCD, kDown = 0xD0;
}  // namespace dik

// Pad buttons in their fixed order (DIBUTTON_ANY(n) binds button n, by default only where every
// controller has it free): the four face buttons, shoulders, triggers (pressed beyond half
// travel), back and start, then the rest.
inline constexpr int kPadButtonCount = 15;
// The SDL button of pad buttons 0-14; the triggers (6, 7) are SDL axes and give -1 here.
SDL_GameControllerButton pad_button_sdl(int button);
// Pad button number of an SDL button, -1 when it is not one of the fifteen (the d-pad is the hat).
int pad_button_from_sdl(SDL_GameControllerButton button);

// Pad axes: 0 left stick X, 1 left stick Y, 2 right stick X, 3 right stick Y (negative = left
// and up, as DirectInput reports them).
inline constexpr int kPadAxisCount = 4;
int pad_axis_from_sdl(SDL_GameControllerAxis axis);  // -1 for the triggers

inline constexpr int kMouseButtonCount = 5;
// SDL_BUTTON_LEFT, RIGHT, MIDDLE, X1, X2 are mouse buttons 0-4.
int mouse_button_from_sdl(uint8_t sdl_button);

// The control a DirectInput semantic names by default: DIKEYBOARD_*, DIMOUSE_BUTTON*,
// DIBUTTON_ANY(n) for the pad buttons every controller has free (0-9 and 12), the four axes
// DIAXIS_ANY_X_1/Y_1/3/4 and DIPOV_ANY_1. None for anything else.
Control control_from_semantic(uint32_t semantic);
// The kind of control a semantic's row takes (its type bits), also when it names no default.
ControlClass semantic_class(uint32_t semantic);

// DIK code of an SDL scancode, 0 when the key has none; and back (UNKNOWN for no key).
uint8_t dik_from_scancode(SDL_Scancode scancode);
SDL_Scancode scancode_from_dik(uint8_t dik);

// "Key Enter", "Mouse Button 1", "Pad Button 3", "Pad Axis 2", "Pad Hat 1", "None".
std::string control_name(Control control);
std::optional<Control> control_from_name(const std::string& name);

// Every control of a class, in the order a list shows them (None first).
std::vector<Control> controls_of_class(ControlClass control_class);

}  // namespace input
