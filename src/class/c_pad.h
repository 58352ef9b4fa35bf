#pragma once
// The console game's pad module: two pad ports, controller detection, per-frame reading into
// sixteen views (raw button words, auto-repeat, the game's own button bits through a per-port
// map), stick helpers and the two vibration motors of a port driven by queued ramps.
#include <cstdint>

inline constexpr int kPadPortCount = 2;
inline constexpr int kPadViewCount = 16;
inline constexpr int kPadRepeatBits = 24;
inline constexpr int kPadMapEntries = 32;
inline constexpr int kPadRampSlots = 8;

// Raw button word bits 0-15 (1 = pressed), then the stick directions.
namespace pad_button {
inline constexpr uint32_t kSelect = 0x0001, kR3 = 0x0004, kStart = 0x0008, kUp = 0x0010,
                          kRight = 0x0020, kDown = 0x0040, kLeft = 0x0080, kL2 = 0x0100,
                          kR2 = 0x0200, kL1 = 0x0400, kR1 = 0x0800, kTriangle = 0x1000,
                          kCircle = 0x2000, kCross = 0x4000, kSquare = 0x8000;
inline constexpr uint32_t kLeftStickUp = 0x20000, kLeftStickRight = 0x40000,
                          kLeftStickDown = 0x80000, kLeftStickLeft = 0x100000,
                          kRightStickUp = 0x200000, kRightStickRight = 0x400000,
                          kRightStickDown = 0x800000, kRightStickLeft = 0x1000000;
}  // namespace pad_button

// The game's button bits as the start-up's button map defines them on port 0. Bits named Lang
// take their pad mask from the language set-up's button words.
enum GameButton : uint32_t {
  kGameConfirm = 0x1,
  kGameCancel = 0x2,
  kGameUp = 0x4,
  kGameDown = 0x8,
  kGameLeft = 0x10,
  kGameRight = 0x20,
  kGameSelect = 0x40,
  kGameStart = 0x80,
  kGameL2 = 0x100,
  kGameR1 = 0x200,
  kGameL1 = 0x400,
  kGameLang3 = 0x800,
  kGameLang4 = 0x1000,
  kGameSquare = 0x2000,
  kGameTriangle = 0x4000,
  kGameDpadUp = 0x8000,
  kGameDpadDown = 0x10000,
  kGameDpadLeft = 0x20000,
  kGameDpadRight = 0x40000,
  kGameR2 = 0x80000,
  kGameLang5 = 0x100000,
  kGameLang6 = 0x200000,
  kGameL2Alt = 0x400000,
  kGameR3 = 0x800000,
  kGameR2Alt = 0x1000000,
  kGameL1Alt = 0x2000000,
  kGameR1Alt = 0x4000000,
  kGameL2Alt2 = 0x8000000,
};

struct VibrationRamp {
  uint8_t in_use;
  uint16_t level;  // 8.8: the motor level is the high byte
  int16_t step;    // 8.8 per frame
  uint16_t frames_left;
};

struct PadActuator {
  uint8_t command;      // 3
  uint16_t motor_data;  // bit 0 small motor on, bits 1-8 large motor level
  uint8_t motors_on;
  uint8_t idle_frames;
  uint8_t resend_pending;
  uint8_t retry_countdown;
};

struct PadButtonMap {
  uint32_t game_bits[kPadMapEntries];
  uint32_t pad_masks[kPadMapEntries];
  uint32_t count;
};

struct PadPort {
  uint8_t open;
  uint8_t phase;  // 0 detecting, 1 ready
  uint8_t stick_dead_zone;
  uint8_t direction_threshold;
  uint8_t pressure_dead_zone;
  int8_t view_index;
  uint32_t capabilities;  // bit 0 analog sticks, bit 1 vibration, bit 2 a further profile bit
  uint32_t options;       // bit 0 ignore the sticks, bit 1 no vibration
  uint32_t kind;
  int32_t handle;
  int32_t library_state;
  int32_t expected_length;
  uint8_t profile1[4], profile2[4];
  uint8_t repeat_first, repeat_interval;
  uint8_t alt_repeat_first, alt_repeat_interval;
  uint8_t repeat_counters[kPadRepeatBits];
  PadActuator actuator;
  VibrationRamp small_motor[kPadRampSlots];
  VibrationRamp large_motor[kPadRampSlots];
  uint32_t buttons, prev, pressed, released, changed, repeat;
  uint8_t sticks[4];  // right X, right Y, left X, left Y
  uint8_t pressures[12];
  uint8_t raw[18];
  uint32_t game_held, game_prev, game_pressed, game_released, game_repeat, game_changed;
  PadButtonMap map;
};

struct PadInput {
  uint32_t buttons, prev, pressed, released, changed, repeat;
  uint8_t right_x, right_y, left_x, left_y;
  uint8_t pressures[12];
  uint8_t raw[18];
  uint32_t game_held, game_prev, game_pressed, game_released, game_repeat, game_changed;
  uint16_t right_sector, left_sector;
  uint32_t port;
};

struct PadSystem {
  PadPort ports[kPadPortCount];
  PadInput views[kPadViewCount];
  uint8_t missing_counter;
  uint32_t controller_kind;
};

// The one pad system, zero at program start.
extern PadSystem g_Pad;

void pad_init();
void pad_clear_map(int port);
// Entries beyond 32 are ignored.
void pad_map_button(int port, uint32_t game_bit, uint32_t pad_mask);
bool pad_open(int port, int view_index, uint32_t options);
// Once per frame, before the tasks run.
void pad_read();

// Large motor from level `from` to `to` (0-255) over `frames` frames.
void pad_vibrate_ramp(int port, int from, int to, int frames);
// Small motor on for `frames` frames.
void pad_vibrate(int port, int frames);
// Stops all vibration on the port at once.
void pad_act_init(int port);

// Stick deflection in -range..range beyond the port's dead zone (right stick when right_stick).
void pad_analog_axis(const PadInput* view, int right_stick, int16_t* out_x, int16_t* out_y,
                     int range);
// Direction in radians (0 up, +pi/2 left) and magnitude up to range.
void pad_stick_polar(const PadInput* view, int right_stick, float* out_angle, float* out_magnitude,
                     float range);
void pad_analog_polar(const PadInput* view, uint8_t x_byte, uint8_t y_byte, float* out_angle,
                      float* out_magnitude, float range);
// True on a new press of the directions or buttons 4-15, or when a stick moved into another
// sector.
bool pad_analog_changed(PadInput* view);

// Internal steps, open to tests.
void pad_clear_state(PadPort& port);
void pad_set_repeat(PadPort& port);
bool pad_port_update(int port);
void pad_port_read(PadPort& port);
void pad_repeat(PadPort& port);
void pad_map_buttons(PadPort& port);
uint8_t pad_motor_step(VibrationRamp* motor);
void pad_vibration_update(PadPort& port);
