// The presentation tables of hits: the ten hit direction vectors and the pad vibration presets.
#include <algorithm>

#include "base/calc.h"
#include "class/c_pad.h"
#include "game/object/hit_reception.h"

namespace {

// Each row is about one unit long, e.g. 0.7001² + 0.7001² + 0.14² is roughly 1, so scaling a row
// by a distance gives an offset of that length.
constexpr Vec4 kDirections[kHitDirections] = {
    {0.0f, -1.0f, 0.0f, 0.0f},      {0.7001f, 0.7001f, 0.14f, 0.0f},
    {0.0f, 0.995f, 0.0995f, 0.0f},  {-0.7001f, 0.7001f, 0.14f, 0.0f},
    {0.995f, 0.0f, 0.0995f, 0.0f},  {0.0f, 0.0f, 1.0f, 0.0f},
    {-0.995f, 0.0f, 0.0995f, 0.0f}, {0.8909f, -0.4454f, 0.0891f, 0.0f},
    {0.0f, -0.995f, 0.0995f, 0.0f}, {-0.8909f, -0.4454f, 0.0891f, 0.0f},
};

// The first field feeds the plain vibration call, the other three the ramp call.
struct VibrationPreset {
  uint16_t small_frames;
  uint8_t ramp_from;
  uint8_t ramp_to;
  uint16_t ramp_frames;
};

constexpr uint32_t kPresetKinds = 6;
constexpr uint32_t kPresetStrengths = 8;
constexpr int kVibrationPort = 0;

// Rows are kinds and columns are strength minus one. Kinds 0, 2 and 4 ramp downward, kinds 1, 3
// and 5 upward. Ramp ends are bytes, so 255 is the largest value that fits.
constexpr VibrationPreset kPresets[kPresetKinds][kPresetStrengths] = {
    {{2, 150, 40, 20},
     {2, 160, 60, 20},
     {3, 180, 60, 24},
     {4, 200, 60, 28},
     {5, 210, 70, 30},
     {6, 220, 70, 34},
     {7, 230, 70, 36},
     {8, 240, 80, 38}},
    {{6, 20, 100, 8},
     {8, 20, 100, 16},
     {10, 30, 100, 20},
     {12, 30, 100, 24},
     {12, 40, 100, 24},
     {12, 40, 100, 24},
     {14, 50, 120, 24},
     {14, 60, 140, 24}},
    {{10, 100, 60, 10},
     {12, 110, 70, 12},
     {16, 120, 80, 14},
     {20, 130, 90, 16},
     {24, 140, 100, 18},
     {28, 150, 110, 20},
     {32, 160, 120, 22},
     {36, 170, 130, 24}},
    {{3, 0, 100, 4},
     {3, 0, 110, 6},
     {4, 0, 120, 8},
     {6, 0, 130, 8},
     {8, 0, 140, 16},
     {10, 0, 150, 20},
     {12, 0, 160, 24},
     {14, 0, 170, 24}},
    {{4, 180, 80, 40},
     {4, 190, 90, 41},
     {4, 200, 100, 42},
     {4, 210, 110, 44},
     {5, 220, 110, 46},
     {5, 230, 120, 48},
     {6, 240, 120, 54},
     {6, 255, 130, 56}},
    {{3, 25, 60, 6},
     {3, 45, 90, 7},
     {4, 60, 120, 9},
     {4, 70, 150, 10},
     {5, 85, 180, 11},
     {5, 95, 200, 11},
     {6, 110, 220, 12},
     {6, 120, 240, 12}},
};

}  // namespace

// The index is unsigned, so a negative number passed in becomes huge and also yields the zero
// vector.
Vec4 hit_direction_vector(uint32_t index) {
  return index < kHitDirections ? kDirections[index] : Vec4{};
}

void pad_vibrate_preset(uint32_t kind, uint32_t strength) {
  // Strength 0 must leave here, because subtracting one below would wrap to a huge column.
  if (strength == 0 || kind >= kPresetKinds) return;
  // Kind 1 at strength 9 is capped to 8 and reads column 7: 14 frames, then a ramp from 60 to 140
  // over 24.
  const VibrationPreset& p = kPresets[kind][std::min(strength, kPresetStrengths) - 1];
  pad_vibrate(kVibrationPort, p.small_frames);
  pad_vibrate_ramp(kVibrationPort, p.ramp_from, p.ramp_to, p.ramp_frames);
}

// Turns x and z and leaves y and w alone. Preset 5, which is +z, becomes (sin, 0, cos), so a
// positive quarter turn carries it to +x. An out-of-range preset stays zero at every angle.
void obj_offset_preset_rotated(uint32_t preset, int32_t angle, Vec4* out) {
  const Vec4 v = hit_direction_vector(preset);
  const float s = calc_sin(angle), c = calc_cos(angle);
  *out = Vec4{v.z * s + v.x * c, v.y, v.z * c - v.x * s, v.w};
}
