#pragma once
// em0e (kind code 0x0e): a hovering caster that keeps a ring of up to six orb parts around it,
// closes the ring on the player and, when the ring catches him, holds him and drains his weapon
// gauge and points while he struggles; it also shoots, teleports, sidesteps walls and, on the
// higher difficulties, claims the collectables. It draws the ring and its body with effect
// instances of its own.
#include <cstdint>

struct GameObject;
struct EffectInstance;

inline constexpr uint8_t kEm0eKind = 0x0e;
inline constexpr uint8_t kEm0eOrbPart = 0xf3, kEm0eShotPart = 0xf2;
inline constexpr uint32_t kEm0eOrbs = 6;

// One orb of the ring: its position, base angle and spin angle.
struct EmRingSlot {
  float position[4];
  uint16_t base_angle;
  uint16_t spin_angle;
};
static_assert(sizeof(EmRingSlot) == 20);

// Ring types and modes.
inline constexpr uint8_t kRingCapture = 0, kRingTrap = 1;
enum Em0eRingMode : uint8_t {
  kRingIdle = 0,
  kRingOrbit = 1,
  kRingGather = 2,
  kRingSpread = 3,
  kRingTrapping = 4,
  kRingRelease = 5,
  kRingCapturing = 6,
};

// The kind's own block at kind_work (the orb parts read the slots and the ring mode).
struct Em0eWork {
  EmRingSlot ring_slot[kEm0eOrbs];
  float ring_centre[4];
  uint8_t ring_type;
  uint8_t ring_mode;
  uint8_t orb_count;
  uint8_t orb_count_prev;
  uint8_t ring_phase;
  uint8_t ring_phase2;
  int16_t ring_timer;
  uint16_t ring_dir;
  uint16_t ring_spin;
  float ring_radius;
  float ring_speed;
  uint16_t bob_angle;
  uint16_t sink_timer;
  float saved_root_y;
  // The hold's counters while the ring holds the player.
  uint8_t drain_beats;
  uint8_t drain_struggle;
  uint8_t pad[2];
};
static_assert(sizeof(Em0eWork) <= 176);

// signal_flags bits.
inline constexpr uint32_t kEm0eSpreadDone = 0x1;  // the band of the closing ring starts
inline constexpr uint32_t kEm0eHurt = 0x2;        // the body effects fade and stop
inline constexpr uint32_t kEm0eCaught = 0x4;      // the player is inside a closing ring

void em0e_init(GameObject* enemy);
void em0e_main(GameObject* enemy);
// What it lets go of when it is freed (the collectables' absorber).
void em0e_release(GameObject* enemy);

// The block of an em0e (null for another object).
Em0eWork* em0e_work(GameObject* enemy);

// -1 a guarded hit, 1 a hit took over, 0 nothing.
int32_t em0e_hit_step(GameObject* enemy);
void em0e_think_near(GameObject* enemy);
void em0e_think_far(GameObject* enemy);
// 0 when the target stays in sight (the think goes on), 1 when it routed toward it.
int32_t em0e_sight_check(GameObject* enemy);
// 1 on failure (nothing made), 0 with six orbs.
int32_t em0e_orbs_create(GameObject* enemy);
// True when the target is a player that may be caught.
bool em0e_capture_test(GameObject* enemy);
// The hold the ring hands the player (run on the player): 1 when it ends; the interaction record
// it is handed over with, and the player characters that have a row of it (the others cannot be
// caught).
int32_t em0e_drain_cb(GameObject* player);
uint32_t em0e_drain_record();
uint32_t em0e_drain_rows();
void em0e_draw_cb(GameObject* enemy);
void em0e_extra(GameObject* enemy);
uint8_t em0e_strike_window(GameObject* enemy);

// The kind's effects: the ring's band and sparkles, the body's glows and emitters, and the update
// routine every one of them runs.
void em0e_fx_ring(GameObject* enemy, uint8_t ring_type);
void em0e_fx_body(GameObject* enemy);
void em0e_fx_update(EffectInstance* effect);
