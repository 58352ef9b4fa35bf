// Delta-coded streams of kinds 3 and 4: per component one byte of 6-bit magnitude, two bytes of
// 14-bit magnitude, or a raw little-endian float (always in raw mode, or after a two-byte code
// of magnitude 0).
#include "class/c_motion_data.h"

namespace {

struct Component {
  bool raw = false;
  float value = 0;  // the raw value
  int32_t k = 0;    // the signed magnitude
};

// False when the stream's bytes are not in console memory (reported; cursor left there).
bool read_component(uint32_t* cursor, bool raw_mode, Component* out) {
  uint32_t at = *cursor;
  Component c;
  if (!raw_mode) {
    if (!motion_data_ok(at, 1)) return false;
    const uint8_t b = motion_read_u8(at);
    int32_t magnitude = b & 0x3f;
    if (b & 0x80) {
      if (!motion_data_ok(at + 1, 1)) return false;
      magnitude = magnitude << 8 | motion_read_u8(at + 1);
      at += 2;
      raw_mode = magnitude == 0;
    } else {
      at += 1;
    }
    c.k = (b & 0x40) ? -magnitude : magnitude;
  }
  if (raw_mode) {
    if (!motion_data_ok(at, 4)) return false;
    c.raw = true;
    c.value = motion_read_f32(at);
    at += 4;
  }
  *cursor = at;
  *out = c;
  return true;
}

}  // namespace

void motion_delta_decode(float* values, uint32_t* cursor, uint32_t mode, float scale) {
  for (int i = 0; i < 3; ++i) {
    Component c;
    if (!read_component(cursor, mode & kDeltaRaw, &c)) return;
    if (c.raw)
      values[i] = c.value;
    else if (mode & kDeltaAngle)
      values[i] = motion_wrap_angle(values[i] + float(c.k) * scale);
    else if (mode & kDeltaAbsolute)
      values[i] = float(c.k) * scale;
    else
      values[i] += float(c.k) * scale;
  }
}

void motion_sub_decode(float* values, uint32_t* cursor, uint32_t mode, float scale) {
  for (int i = 0; i < 3; ++i) {
    Component c;
    if (!read_component(cursor, mode & kSubRaw, &c)) return;
    if (c.raw)
      values[i] = c.value;
    else if (mode & kSubAngle)
      values[i] = motion_wrap_angle(values[i] + float(c.k) * scale);
    else
      values[i] += float(c.k) * scale;
  }
}
