// The spawn points' timers.
#include "base/rand.h"
#include "game/area/area_waves.h"
#include "sdk/vu0_math.h"

namespace {

constexpr float kNearMargin = 200.0f;
constexpr float kFarDrop = 600.0f;
constexpr float kFarMargin = 250.0f;
constexpr int16_t kPointFrames = 60;
constexpr int32_t kSlotEnemies = 15;

bool out_of_view(const Vec4& p, float margin) { return Vu0PointOutsideClipPlanes(p, margin) != 0; }

}  // namespace

int32_t wave_slots_tick(const Vec4* points, WaveSlot* slots, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    WaveSlot& s = slots[i];
    if (s.timer <= 0) continue;
    // A timer that reaches 0 stays there, so a slot fires once and then idles until its timer is
    // set again.
    if (--s.timer != 0) continue;
    if ((rand_int32() & 3) <= 1) wave_spawn_em21_at(points[i], kSlotEnemies);
  }
  return 0;
}

void prox_timer_near(const Vec4& point, WaveSlot& slot, WaveSpawn spawn, int32_t max) {
  if (!out_of_view(point, kNearMargin)) {
    slot = WaveSlot{0, 0};
    return;
  }
  // The 61st call in a row makes the draw; three of its four values spawn, and the timer restarts
  // even when the draw is 0.
  if (++slot.timer <= kPointFrames) return;
  if (rand_int32() & 3) spawn(point, max);
  slot.timer = 0;
}

void prox_timer_far(const Vec4& point, WaveSlot& slot, WaveSpawn spawn, int32_t max) {
  if (out_of_view(point, kFarDrop)) {
    slot = WaveSlot{0, 0};
    return;
  }
  if (out_of_view(point, kFarMargin)) {
    if (++slot.timer > kPointFrames) {
      spawn(point, max);
      slot.timer = 0;
    }
  } else if ((slot.flags & kWaveSlotSeen) && !(slot.flags & kWaveSlotEntered)) {
    // Made once per approach: both flags are cleared only beyond 600, so going back to 400 does
    // not rearm it. A point first met within 250 spawns on its second call.
    spawn(point, max);
    slot.flags |= kWaveSlotEntered;
  }
  slot.flags |= kWaveSlotSeen;
}
