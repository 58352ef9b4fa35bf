/*
 * Reads the pad ports once per frame and hands the results to the game as views. pad_read clears
 * the views, then takes each open port through pad_port_update, which either detects the
 * controller or reads it, works out auto-repeat and maps raw buttons to game bits; a port that was
 * read is copied to its view and its motors are driven. Everything lives in g_Pad, apart from the
 * flags in g_System that switch off vibration, freeze the game's buttons and report a missing pad.
 * A port must be opened with pad_open before it is read, and its map filled before game bits
 * appear. Vibration requests only queue ramps, which later frames play out.
 */
#include "class/c_pad.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "class/c_system.h"
#include "sdk/pad2.h"

PadSystem g_Pad;

namespace {

constexpr uint8_t kStickDeadZone = 42;
constexpr uint8_t kDirectionThreshold = 64;
constexpr uint8_t kPressureDeadZone = 8;
constexpr uint8_t kRepeatFirst = 20, kRepeatInterval = 3;
constexpr uint8_t kActuatorCommand = 3;
constexpr int kIdleRefreshFrames = 120;
constexpr uint16_t kRampReplaceLimit = 32767;
constexpr int kMissingFrames = 6;

// SystemStateA: the pad is missing; vibration is off.
constexpr uint32_t kStatePadMissing = 0x4;
constexpr uint32_t kStateNoVibration = 0x200000;
// The freeze word: the game sees no buttons.
constexpr uint32_t kFreezePad = 0x40000000;

constexpr uint8_t kAnalogProfile[4] = {0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint8_t kVibrationProfile[4] = {0x03, 0, 0, 0};

uint32_t& state_a() { return g_System.state_a; }
uint32_t freeze_word() { return g_System.freeze[0]; }

// The console's boot-state query has no counterpart here; its replacement reports 0.
int32_t pad_boot_state() { return 0; }

// Each bit set in the profile must be reported; extra reported bits do not matter. A profile byte
// of 0x03 accepts 0x07 but not 0x01.
bool profile_matches(const uint8_t* profile, const uint8_t* reported, int n) {
  for (int i = 0; i < n; ++i) {
    if ((profile[i] & reported[i]) != profile[i]) return false;
  }
  return true;
}

void free_ramps(PadPort& p) {
  std::memset(p.small_motor, 0, sizeof p.small_motor);
  std::memset(p.large_motor, 0, sizeof p.large_motor);
}

// The motor word goes out low byte first: small motor on with the large one at 255 is 0x1FF, sent
// as 0xFF, 0x01.
int32_t send_actuator(PadPort& p, uint16_t motor_data) {
  p.actuator.command = kActuatorCommand;
  p.actuator.motor_data = motor_data;
  const uint8_t data[2] = {uint8_t(motor_data), uint8_t(motor_data >> 8)};
  return Pad2SendActuatorData(p.handle, 0, data, 2);
}

void add_ramp(int port, VibrationRamp* motor, int from, int to, int frames) {
  if (port < 0 || port >= kPadPortCount) return;
  if (state_a() & kStateNoVibration) return;
  const uint8_t from_byte = uint8_t(from), to_byte = uint8_t(to);
  // Over a single frame a rise of 65280 wraps to -256 here, and the 16-bit addition in
  // pad_motor_step wraps it back, so the level still lands on 255.
  const int16_t step = frames == 0 ? 0 : int16_t((int(to_byte) - int(from_byte)) * 256 / frames);
  VibrationRamp* slot = nullptr;
  for (int i = 0; i < kPadRampSlots && !slot; ++i) {
    if (!motor[i].in_use) slot = &motor[i];
  }
  if (!slot) {
    // All in use: the one closest to its end gives way, unless every one is a long hold.
    for (int i = 0; i < kPadRampSlots; ++i) {
      if (motor[i].frames_left >= kRampReplaceLimit) continue;
      if (!slot || motor[i].frames_left < slot->frames_left) slot = &motor[i];
    }
  }
  // Every slot is a long hold, so the new ramp is dropped.
  if (!slot) return;
  *slot = {1, uint16_t(from_byte * 256), step, uint16_t(frames)};
}

// Dead-zone scaling of one stick axis.
int scale_axis(int v, int d, int range) {
  // The two sides have different spans because a centred byte runs from -128 to 127. With a dead
  // zone of 42 and a range of 100, 127 gives 85 * 100 / 85 = 100 and -128 gives -86 * 100 / 86 =
  // -100. The dead zone must stay below 127 to keep the divisor positive.
  if (v > d) return (v - d) * range / (127 - d);
  if (v < -d) return (v + d) * range / (128 - d);
  return 0;
}

float scale_axis_f(int v, int d, float range) {
  if (v > d) return float(v - d) * range / float(127 - d);
  if (v < -d) return float(v + d) * range / float(128 - d);
  return 0.0f;
}

// A view with a port number out of range uses the dead zone of port 0.
uint8_t view_dead_zone(const PadInput* view) {
  return g_Pad.ports[view->port < kPadPortCount ? view->port : 0].stick_dead_zone;
}

// Leaves the port and the stick sectors alone: pad_analog_changed compares the sectors across
// frames, and pad_read clears every view each frame.
void clear_view(PadInput& v) {
  v.buttons = v.prev = v.pressed = v.released = v.changed = v.repeat = 0;
  v.right_x = v.right_y = v.left_x = v.left_y = 128;
  std::memset(v.pressures, 0, sizeof v.pressures);
  std::memset(v.raw, 0, sizeof v.raw);
  v.game_held = v.game_prev = v.game_pressed = v.game_released = v.game_repeat = v.game_changed = 0;
}

void copy_view(const PadPort& p, PadInput& v) {
  v.buttons = p.buttons;
  v.prev = p.prev;
  v.pressed = p.pressed;
  v.released = p.released;
  v.changed = p.changed;
  v.repeat = p.repeat;
  v.right_x = p.sticks[0];
  v.right_y = p.sticks[1];
  v.left_x = p.sticks[2];
  v.left_y = p.sticks[3];
  std::memcpy(v.pressures, p.pressures, sizeof v.pressures);
  std::memcpy(v.raw, p.raw, sizeof v.raw);
  v.game_held = p.game_held;
  v.game_prev = p.game_prev;
  v.game_pressed = p.game_pressed;
  v.game_released = p.game_released;
  v.game_repeat = p.game_repeat;
  v.game_changed = p.game_changed;
}

}  // namespace

void pad_init() {
  if (pad_boot_state() != 1) return;
  if (Pad2InitUnimplemented() != 1) return;
  std::memset(g_Pad.ports, 0, sizeof g_Pad.ports);
  for (PadInput& v : g_Pad.views) {
    v.right_x = v.right_y = v.left_x = v.left_y = 128;
    v.game_held = v.game_prev = v.game_pressed = v.game_released = v.game_repeat = v.game_changed =
        0;
  }
  g_Pad.missing_counter = 0;
}

// Resets the count as well, so the next pad_map_button fills entry 0.
void pad_clear_map(int port) {
  if (port < 0 || port >= kPadPortCount) return;
  std::memset(&g_Pad.ports[port].map, 0, sizeof g_Pad.ports[port].map);
}

void pad_map_button(int port, uint32_t game_bit, uint32_t pad_mask) {
  if (port < 0 || port >= kPadPortCount) return;
  PadButtonMap& m = g_Pad.ports[port].map;
  if (m.count >= kPadMapEntries) return;
  m.game_bits[m.count] = game_bit;
  m.pad_masks[m.count] = pad_mask;
  ++m.count;
}

void pad_clear_state(PadPort& p) {
  p.buttons = p.prev = p.pressed = p.released = p.changed = p.repeat = 0;
  std::memset(p.sticks, 128, sizeof p.sticks);
  std::memset(p.pressures, 0, sizeof p.pressures);
  std::memset(p.raw, 0, sizeof p.raw);
  p.game_held = p.game_prev = p.game_pressed = p.game_released = p.game_repeat = p.game_changed = 0;
}

void pad_set_repeat(PadPort& p) {
  p.repeat_first = kRepeatFirst;
  p.repeat_interval = kRepeatInterval;
  p.alt_repeat_first = kRepeatFirst;
  p.alt_repeat_interval = kRepeatInterval;
  std::memset(p.repeat_counters, kRepeatFirst, sizeof p.repeat_counters);
}

// A port that is already open is refused and keeps its state. A view_index outside the view table
// is allowed: the port is still read and its motors run, but pad_read copies it to no view.
bool pad_open(int port, int view_index, uint32_t options) {
  if (port < 0 || port >= kPadPortCount) return false;
  PadPort& p = g_Pad.ports[port];
  if (p.open) return false;
  static uint8_t buffers[kPadPortCount][256];
  const Pad2Socket socket = {2, port};
  const int32_t handle = Pad2OpenPort(&socket, buffers[port]);
  if (handle < 0) return false;
  p.options = options;
  p.open = 1;
  // Phase 0 makes the following updates detect the controller before anything is read.
  p.phase = 0;
  p.handle = handle;
  p.stick_dead_zone = kStickDeadZone;
  p.direction_threshold = kDirectionThreshold;
  p.pressure_dead_zone = kPressureDeadZone;
  p.view_index = int8_t(view_index);
  p.expected_length = 0;
  pad_clear_state(p);
  pad_set_repeat(p);
  std::memset(&p.actuator, 0, sizeof p.actuator);
  free_ramps(p);
  return true;
}

// A failed read or one of unexpected length clears the state, previous buttons included, so a
// button still held at the next good read counts as newly pressed. An unexpected length also sends
// the port back to detection; an expected_length of 0 turns that check off.
void pad_port_read(PadPort& p) {
  const int32_t n = Pad2Read(p.handle, p.raw);
  if (n < 0 || n > kPad2DataLength) {
    pad_clear_state(p);
    return;
  }
  if (p.expected_length != 0 && n != p.expected_length) {
    pad_clear_state(p);
    p.phase = 0;
    return;
  }
  // The pad reports a pressed button as a 0 bit; the inversion makes 1 mean pressed.
  uint32_t now = (uint32_t(p.raw[1]) * 256 + p.raw[0]) ^ 0xFFFF;
  if (!(p.capabilities & 1) || (p.options & 1)) {
    // Centred sticks add no direction bits to the button word.
    std::memset(p.sticks, 128, sizeof p.sticks);
  } else {
    std::memcpy(p.sticks, p.raw + 2, 4);
    const int t = p.direction_threshold;
    static constexpr uint32_t kBelow[4] = {pad_button::kRightStickLeft, pad_button::kRightStickUp,
                                           pad_button::kLeftStickLeft, pad_button::kLeftStickUp};
    static constexpr uint32_t kAbove[4] = {pad_button::kRightStickRight,
                                           pad_button::kRightStickDown, pad_button::kLeftStickRight,
                                           pad_button::kLeftStickDown};
    for (int i = 0; i < 4; ++i) {
      // With the threshold of 64, a byte below 64 or above 192 counts as a direction press, so
      // stick directions get the same edges as buttons.
      if (p.sticks[i] < 128 - t) now |= kBelow[i];
      if (p.sticks[i] > 128 + t) now |= kAbove[i];
    }
  }
  const uint32_t old = p.buttons;
  p.prev = old;
  std::memset(p.pressures, 0, sizeof p.pressures);
  // These four entries are filled from the digital buttons, fully on or off; the others stay 0.
  p.pressures[8] = (now & pad_button::kL1) ? 255 : 0;
  p.pressures[9] = (now & pad_button::kR1) ? 255 : 0;
  p.pressures[10] = (now & pad_button::kL2) ? 255 : 0;
  p.pressures[11] = (now & pad_button::kR2) ? 255 : 0;
  p.buttons = now;
  p.pressed = now & ~old;
  p.released = old & ~now;
  p.changed = old ^ now;
}

// Relies on the edges pad_port_read has just computed. With 20 and 3, a button pressed on frame 0
// repeats on frames 0, 20, 23, 26 and so on while it is held.
void pad_repeat(PadPort& p) {
  uint32_t repeat = 0;
  for (int bit = 0; bit < kPadRepeatBits; ++bit) {
    const uint32_t mask = 1u << bit;
    uint8_t& counter = p.repeat_counters[bit];
    if (!(p.buttons & mask)) {
      // Reloaded while the button is up, so each new press starts with the full first delay.
      counter = p.repeat_first;
    } else if (p.pressed & mask) {
      repeat |= mask;
    } else if (counter-- == 1) {
      repeat |= mask;
      counter = p.repeat_interval;
    }
  }
  p.repeat = repeat;
}

// One game bit can gather several entries, and a mask of several pad bits matches when any of them
// is set. While frozen all game words but game_prev become 0; a button held through the freeze
// comes back in game_held without a new game_pressed.
void pad_map_buttons(PadPort& p) {
  p.game_prev = p.game_held;
  uint32_t pressed = 0, released = 0, repeat = 0, changed = 0, held = 0;
  if (!(freeze_word() & kFreezePad)) {
    for (uint32_t i = 0; i < p.map.count && i < uint32_t(kPadMapEntries); ++i) {
      const uint32_t mask = p.map.pad_masks[i], bit = p.map.game_bits[i];
      if (p.pressed & mask) pressed |= bit;
      if (p.released & mask) released |= bit;
      if (p.repeat & mask) repeat |= bit;
      if (p.changed & mask) changed |= bit;
      if (p.buttons & mask) held |= bit;
    }
  }
  p.game_pressed = pressed;
  p.game_released = released;
  p.game_repeat = repeat;
  p.game_changed = changed;
  p.game_held = held;
}

// Returns true only when the port was read this frame. Detection returns false even when it
// succeeds, so the first read comes one frame later. A library state other than 1 clears the port
// and starts detection again.
bool pad_port_update(int port) {
  PadPort& p = g_Pad.ports[port];
  p.library_state = Pad2GetState(p.handle);
  if (p.library_state != 1) {
    pad_clear_state(p);
    p.phase = 0;
    return false;
  }
  if (p.phase == 1) {
    pad_port_read(p);
    pad_repeat(p);
    pad_map_buttons(p);
    return true;
  }
  if (p.phase != 0) return false;
  p.kind = 0;
  p.capabilities = 0;
  int32_t n = Pad2GetButtonInfo(p.handle, p.profile1);
  // The profile buffers hold four bytes, so a larger count must not reach the comparison.
  if (n > 4) return false;
  const bool analog = profile_matches(kAnalogProfile, p.profile1, n);
  if (analog) {
    p.capabilities = 5;
    p.kind = g_Pad.controller_kind;
  }
  n = Pad2GetButtonInfoAlt(p.handle, p.profile2);
  if (n > 4) return false;
  const bool vibration = profile_matches(kVibrationProfile, p.profile2, n);
  if (vibration) p.capabilities |= 2;
  // Both profiles must match; otherwise the phase stays 0 and detection runs again next frame.
  if (analog && vibration) {
    p.phase = 1;
    p.expected_length = 0;
    // Old ramps are dropped and the motors told to stop, so the newly detected pad starts still.
    free_ramps(p);
    p.actuator.motors_on = 0;
    send_actuator(p, 0);
  }
  return false;
}

// Advances all ramps of one motor and returns the strongest level; overlapping ramps do not add
// up.
uint8_t pad_motor_step(VibrationRamp* motor) {
  bool any = false;
  uint16_t highest = 0;
  for (int i = 0; i < kPadRampSlots; ++i) {
    VibrationRamp& r = motor[i];
    if (!r.in_use) continue;
    // A ramp queued with 0 frames wraps to 65535 here and so acts as a long hold at a constant
    // level.
    --r.frames_left;
    // The slot is freed, yet its level still counts below, so the last frame plays the end level.
    if (r.frames_left == 0) r.in_use = 0;
    r.level = uint16_t(r.level + r.step);
    if (!any || r.level > highest) highest = r.level;
    any = true;
  }
  return any ? uint8_t(highest >> 8) : 0;
}

void pad_vibration_update(PadPort& p) {
  // Returning before the ramps are stepped pauses them; they resume where they stopped.
  if (!(p.capabilities & 2) || (p.options & 2) || (state_a() & kStateNoVibration)) return;
  const uint8_t small = pad_motor_step(p.small_motor);
  const uint8_t large = pad_motor_step(p.large_motor);
  PadActuator& a = p.actuator;
  // The ramps have already advanced, so they keep their timing while a retry waits.
  if (a.retry_countdown > 0) {
    --a.retry_countdown;
    return;
  }
  bool send = false;
  if (!a.motors_on && small == 0 && large == 0) {
    // Motors-off refresh every 121 idle frames.
    if (++a.idle_frames > kIdleRefreshFrames) {
      a.idle_frames = 0;
      send = true;
    }
  } else if (small > 0 || large > 0) {
    a.motors_on = 1;
    send = true;
  } else {
    a.motors_on = 0;
    send = true;
  }
  if (a.resend_pending) {
    a.resend_pending = 0;
    send = true;
  }
  if (!send) return;
  // Any result but 1 counts as a failure: the next two updates only count down, and the third
  // sends the levels of that moment.
  if (send_actuator(p, uint16_t(small | (large << 1))) != 1) {
    a.retry_countdown = 2;
    a.resend_pending = 1;
  }
  a.idle_frames = 0;
}

void pad_read() {
  // Views are cleared first, so a port that is closed or not ready leaves its view neutral.
  for (PadInput& v : g_Pad.views) clear_view(v);
  for (int port = 0; port < kPadPortCount; ++port) {
    PadPort& p = g_Pad.ports[port];
    if (!p.open || !pad_port_update(port)) continue;
    if (p.view_index >= 0 && p.view_index < kPadViewCount) {
      PadInput& v = g_Pad.views[p.view_index];
      copy_view(p, v);
      v.port = uint32_t(port);
    }
    pad_vibration_update(p);
  }
  // Only port 0 decides whether the pad is missing. States 0 and 3 must last six frames in a row
  // before the flag is set; any other state clears it at once. A port 0 that was never opened
  // keeps state 0 and counts as missing.
  const int32_t state = g_Pad.ports[0].library_state;
  if (state != 0 && state != 3) {
    state_a() &= ~kStatePadMissing;
    g_Pad.missing_counter = 0;
  } else if (g_Pad.missing_counter + 1 >= kMissingFrames) {
    g_Pad.missing_counter = kMissingFrames;
    state_a() |= kStatePadMissing;
  } else {
    ++g_Pad.missing_counter;
    state_a() &= ~kStatePadMissing;
  }
}

void pad_vibrate_ramp(int port, int from, int to, int frames) {
  if (port < 0 || port >= kPadPortCount) return;
  add_ramp(port, g_Pad.ports[port].large_motor, from, to, frames);
}

void pad_vibrate(int port, int frames) {
  if (port < 0 || port >= kPadPortCount) return;
  // Level 1 from start to end gives a step of 0 and a high byte of 1, which is the small motor's
  // on bit.
  add_ramp(port, g_Pad.ports[port].small_motor, 1, 1, frames);
}

void pad_act_init(int port) {
  if (port < 0 || port >= kPadPortCount) return;
  PadPort& p = g_Pad.ports[port];
  free_ramps(p);
  p.actuator.motors_on = 0;
  // Sent at once, without waiting for a retry countdown. The result is not checked; the idle
  // refresh in pad_vibration_update repeats the stop later.
  send_actuator(p, 0);
}

void pad_analog_axis(const PadInput* view, int right_stick, int16_t* out_x, int16_t* out_y,
                     int range) {
  const int d = view_dead_zone(view);
  if (range == 0) range = 1;
  const uint8_t x = right_stick ? view->right_x : view->left_x;
  const uint8_t y = right_stick ? view->right_y : view->left_y;
  *out_x = int16_t(scale_axis(int(x) - 128, d, range));
  *out_y = int16_t(scale_axis(int(y) - 128, d, range));
}

// Subtracting from 128 makes left and up positive, which puts angle 0 at up. The magnitude is
// capped because a full diagonal would otherwise reach about 1.41 times the range.
void pad_analog_polar(const PadInput* view, uint8_t x_byte, uint8_t y_byte, float* out_angle,
                      float* out_magnitude, float range) {
  const int d = view_dead_zone(view);
  const float h = scale_axis_f(128 - int(x_byte), d, range);
  const float v = scale_axis_f(128 - int(y_byte), d, range);
  *out_angle = std::atan2(h, v);
  *out_magnitude = std::fmin(std::sqrt(h * h + v * v), range);
}

void pad_stick_polar(const PadInput* view, int right_stick, float* out_angle, float* out_magnitude,
                     float range) {
  const uint8_t x = right_stick ? view->right_x : view->left_x;
  const uint8_t y = right_stick ? view->right_y : view->left_y;
  pad_analog_polar(view, x, y, out_angle, out_magnitude, range);
}

bool pad_analog_changed(PadInput* view) {
  bool changed = (view->pressed & 0xFFF0) != 0;
  for (int right = 0; right < 2; ++right) {
    float angle = 0, magnitude = 0;
    pad_stick_polar(view, right, &angle, &magnitude, 10.0f);
    // A stick at half deflection or less keeps its stored sector, so letting go and pushing the
    // same way again is no change.
    if (magnitude <= 5.0f) continue;
    // The sign is dropped, so mirrored directions share a sector: a quarter turn to either side
    // gives 2.5, cut to 2.
    const uint16_t sector = uint16_t(std::abs(int(angle * 5.0f / float(M_PI))));
    uint16_t& stored = right ? view->right_sector : view->left_sector;
    if (sector != stored) {
      stored = sector;
      changed = true;
    }
  }
  return changed;
}
