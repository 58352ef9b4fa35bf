#pragma once
// The spawn waves of areas 0xC0D and 0xC0E: enemies of kinds 0x21 and 0x24 and room characters
// of kind 8 appear at fixed points out of the camera's view and are ended again when they stay
// out of it. The areas' scripts call one step a frame.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;

inline constexpr uint8_t kWaveEnemyKind = 0x21;
inline constexpr uint8_t kWaveEnemyKindB = 0x24;
inline constexpr uint8_t kWaveNpcKind = 8;
inline constexpr uint16_t kWaveLifeFrames = 600;

// One spawn point's timer and flags.
struct WaveSlot {
  int16_t timer;
  uint16_t flags;
};
inline constexpr uint16_t kWaveSlotSeen = 0x1;     // the point has been near the view
inline constexpr uint16_t kWaveSlotEntered = 0x2;  // ... and its entry spawn was made

struct WaveCircle {
  float x, y, z, radius;
};

// The services the waves take from the layers that create and end objects.
struct WaveServices {
  GameObject* (*create)(uint8_t cls, uint8_t kind, uint8_t sub);
  void (*remove)(GameObject* member);
};
// null puts back the game's own (class creation and the enemy removal).
void wave_services_install(const WaveServices* services);

using WaveSpawn = int32_t (*)(const Vec4& point, int32_t max);

// Active members: valid, object flag 0x0001, routine neither 2 nor 3.
int32_t wave_count_em21();
int32_t wave_count_npc08();
// 1 when a member was made at the point (life timer 600), 0 at the cap or when none is made.
int32_t wave_spawn_em21(const Vec4& point, int32_t max);
// As wave_spawn_em21, marking the enemy as spawned by a slot.
int32_t wave_spawn_em21_at(const Vec4& point, int32_t max);
int32_t wave_spawn_npc08(const Vec4& point, int32_t max);
// Ends one member.
void wave_member_remove(GameObject* member);
// The members' life: one within 200 of the view lives 300 frames more (in-view flag 1), an enemy
// 610 out of view has none left; one whose life has run out is ended.
void wave_members_life_step();
// Ends every member whose x/z distance from the centre is below the radius.
void wave_remove_in_circle(const WaveCircle& circle);
// Ends each member with probability 1/2.
void wave_thin_out();
// Counts the positive timers down; one reaching 0 spawns an enemy at its point half the time.
int32_t wave_slots_tick(const Vec4* points, WaveSlot* slots, int32_t n);
// The spawn timers of a point near the player's zone and of a point of the open ground.
void prox_timer_near(const Vec4& point, WaveSlot& slot, WaveSpawn spawn, int32_t max);
void prox_timer_far(const Vec4& point, WaveSlot& slot, WaveSpawn spawn, int32_t max);

void wave_control_c0d();
void wave_control_c0e();

// The point sets and the module's state.
inline constexpr int32_t kWaveP0 = 23, kWaveT1 = 6, kWaveT2 = 4, kWaveT3 = 7, kWaveT3b = 5,
                         kWaveN1 = 4, kWaveN2 = 6, kWaveN3 = 7;
extern const Vec4 kWavePointsP0[kWaveP0];
extern const Vec4 kWavePointsT1[kWaveT1];
extern const Vec4 kWavePointsT2[kWaveT2];
extern const Vec4 kWavePointsT3[kWaveT3];
extern const Vec4 kWavePointsT3b[kWaveT3b];
extern const Vec4 kWavePointsN1[kWaveN1];
extern const Vec4 kWavePointsN2[kWaveN2];
extern const Vec4 kWavePointsN3[kWaveN3];
extern const WaveCircle kWaveCircleZone1;
extern const WaveCircle kWaveCircleZone3;

struct WaveState {
  WaveSlot p0[kWaveP0];
  WaveSlot t1[kWaveT1], t2[kWaveT2], t3[kWaveT3], t3b[kWaveT3b];
  WaveSlot n1[kWaveN1], n2[kWaveN2], n3[kWaveN3];
  uint8_t last_zone;
  int32_t countdown;
};
// Zero at program start; changed only by the zone-change rules.
WaveState& wave_state();
