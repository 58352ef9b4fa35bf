// The lights' frame: the set's flickering point lights and the fading dynamic lights.
#include <algorithm>

#include "base/rand.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/stage/light.h"
#include "game/stage/stage_frame.h"

namespace {

bool frozen() { return state_word_b() & kLightStateBFrozen; }

// Both random draws happen before the frozen test, so the shared random word advances equally
// whether or not lights may move. Bits 8-10 of the first draw give 0-7 steps, bit 8 of the second
// the sign: 3 steps of 2 downwards take an intensity of 10 to 4, which a minimum of 5 lifts to 5.
void flicker_one(const LightFlickerRecord& f, LightPointRecord& p) {
  uint32_t& word = g_System.fast_random[0];
  const uint32_t first = frand_step(word);
  const uint32_t second = frand_step(word);
  const int n = (first >> 8) & 7;
  const float sign = (second & 0x100) ? -1.0f : 1.0f;
  if (!frozen()) {
    for (int i = 0; i < n; ++i) {
      p.intensity += f.intensity_step * sign;
      p.range += f.range_step * sign;
    }
  }
  // The clamp also runs while frozen, and the minimum is applied last, so it wins over a smaller
  // maximum.
  p.intensity = std::max(std::min(p.intensity, f.intensity_max), f.intensity_min);
  p.range = std::max(std::min(p.range, f.range_max), f.range_min);
}

// Stops at 0 because light_set_parse zeroes these counters while dynamic lights may still be
// burning; a plain decrement would wrap to 255.
void count_down(uint8_t& count) {
  if (count > 0) --count;
}

}  // namespace

void light_flicker_step() {
  const LightManager& m = g_LightManager;
  if ((state_word_b() & kLightStateBNoFlicker) || m.flicker_count == 0 || m.flickers == 0) return;
  const auto* flicker = emu::to_ptr<LightFlickerRecord>(m.flickers);
  for (uint32_t i = 0; i < m.flicker_count; ++i) {
    const LightFlickerRecord& f = flicker[i];
    if (f.on != 1 || f.target_kind != kLightKindPoint || f.target >= m.point_count) continue;
    flicker_one(f, emu::to_ptr<LightPointRecord>(m.points)[f.target]);
  }
}

void light_point_step() {
  LightManager& m = g_LightManager;
  if (frozen()) return;
  for (DynamicLight& d : m.dynamic) {
    if (d.light.flags == 0) continue;
    if (d.frames_left > 0) {
      float s = d.start_intensity;
      // Gives a straight fade to 0: 100 with 4 frames left goes 75, 50, 25, 0. The unrounded value
      // stays in start_intensity, since the light's own intensity is cut to a whole number.
      s -= s / float(d.frames_left);
      --d.frames_left;
      d.start_intensity = s;
      d.light.intensity = float(int16_t(int32_t(s)));
    } else {
      d = DynamicLight{};
      count_down(m.dynamic_count);
      count_down(m.stage_light_count);
    }
  }
}

void light_frame() {
  // The attached-light slots would follow their positions here; nothing fills them.
  light_flicker_step();
  light_point_step();
}
