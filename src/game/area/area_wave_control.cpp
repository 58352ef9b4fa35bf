// The per-frame steps of the two wave areas.
#include "base/rand.h"
#include "class/c_pause.h"
#include "game/area/area_waves.h"
#include "game/camera/camera_controller.h"
#include "game/object/object_manager.h"

namespace {

// State word B: enemy or room-character updates frozen.
constexpr uint32_t kWaveFrozen = 0x4800000;
// Indexes into snapshot_count, separate from the class ids that obj_first takes.
constexpr uint32_t kEnemyList = 1, kNpcList = 2;

WaveState g_state;

uint32_t snapshot(uint32_t list) { return obj_manager()->snapshot_count[list]; }

void roll(WaveSlot* slots, int32_t n) {
  for (int32_t i = 0; i < n; ++i) slots[i] = WaveSlot{int16_t(rand_int32() & 0xff), 0};
}

void clear(WaveSlot* slots, int32_t n) {
  for (int32_t i = 0; i < n; ++i) slots[i] = WaveSlot{0, 0};
}

// A zone without a case, such as 0, still restarts the countdown.
void zone_changed(WaveState& st, uint8_t zone) {
  switch (zone) {
    case 3:
      wave_thin_out();
      wave_remove_in_circle(kWaveCircleZone3);
      roll(st.t3, kWaveT3);
      roll(st.t3b, kWaveT3b);
      clear(st.n3, kWaveN3);
      break;
    case 2:
      roll(st.t2, kWaveT2);
      clear(st.n2, kWaveN2);
      break;
    case 1:
      wave_remove_in_circle(kWaveCircleZone1);
      roll(st.t1, kWaveT1);
      clear(st.n1, kWaveN1);
      break;
    default:
      break;
  }
  // The next 300 unfrozen calls in the same zone go to timed, then near takes over.
  st.countdown = 300;
}

void timed(WaveState& st, uint8_t zone) {
  if (zone == 3) wave_slots_tick(kWavePointsT3, st.t3, kWaveT3);
  if (zone == 2) wave_slots_tick(kWavePointsT2, st.t2, kWaveT2);
  if (zone == 1) wave_slots_tick(kWavePointsT1, st.t1, kWaveT1);
  --st.countdown;
}

void near(WaveState& st, uint8_t zone) {
  const Vec4* points;
  WaveSlot* slots;
  int32_t n;
  switch (zone) {
    case 3:
      wave_slots_tick(kWavePointsT3b, st.t3b, kWaveT3b);
      // New values replace the ticked ones at once, so no count in t3b carries over to the next
      // call.
      roll(st.t3b, kWaveT3b);
      points = kWavePointsN3, slots = st.n3, n = kWaveN3;
      break;
    case 2:
      points = kWavePointsN2, slots = st.n2, n = kWaveN2;
      break;
    case 1:
      points = kWavePointsN1, slots = st.n1, n = kWaveN1;
      break;
    default:
      return;
  }
  // Each random roll is scaled by how full its list is, with 3 and 15 as full. For 2 characters
  // rolled 90 and 6 enemies rolled 100, a is 60 and b is 40, so an enemy is picked. A tie, as with
  // both lists empty, picks the character.
  const uint32_t a = (rand_int32() & 0xff) * snapshot(kNpcList) / 3;
  const uint32_t b = (rand_int32() & 0xff) * snapshot(kEnemyList) / 15;
  const bool enemy = b < a;
  const WaveSpawn spawn = enemy ? wave_spawn_em21 : wave_spawn_npc08;
  const int32_t max = enemy ? 15 : 3;
  for (int32_t i = 0; i < n; ++i) prox_timer_near(points[i], slots[i], spawn, max);
}

}  // namespace

WaveState& wave_state() { return g_state; }

void wave_control_c0d() {
  if (state_word_b() & kWaveFrozen) return;
  // Comes before the player check, so life timers run even with no player.
  wave_members_life_step();
  const GameObject* player = obj_player();
  if (!player) return;
  const uint32_t a = (rand_int32() & 0x3ff) * snapshot(kNpcList) / 5;
  const uint32_t b = (rand_int32() & 0x3ff) * snapshot(kEnemyList) / 24;
  for (int32_t i = 0; i < kWaveP0; ++i) {
    const Vec4& p = kWavePointsP0[i];
    // Points at a lower z than the player favour enemies, the others characters. With a = 100 and
    // b = 300, the first test is 60 < 100 (enemy) and the second 300 < 20 (character).
    const bool enemy = p.z < player->position.z ? b / 5 < a : b < a / 5;
    prox_timer_far(p, g_state.p0[i], enemy ? wave_spawn_em21 : wave_spawn_npc08, enemy ? 24 : 5);
  }
}

// A frozen call leaves last_zone alone, so a zone change during the freeze is handled on the first
// call after it. A missing controller counts as zone 0.
void wave_control_c0e() {
  if (state_word_b() & kWaveFrozen) return;
  const CameraController* ctrl = cam_game_controller();
  const uint8_t zone = ctrl ? cam_current_zone(ctrl) : 0;
  WaveState& st = g_state;
  if (zone != st.last_zone)
    zone_changed(st, zone);
  else if (st.countdown > 0)
    timed(st, zone);
  else {
    st.countdown = 0;
    near(st, zone);
  }
  st.last_zone = zone;
}
