#pragma once
// The parts of the arena's summoner (enemy kind 0x1d): its great weapon (part kind 0x98), its
// four body volumes (0x99), the ground wave it sends across the arena (0x9b) and a one-frame
// volume kind (0x9c).
#include <cstdint>

#include "game/object/object_descriptor.h"
#include "sdk/vu0_types.h"

struct GameObject;
struct EffectInstance;

inline constexpr uint8_t kEm1dKind = 0x1d;
inline constexpr uint8_t kEm1dWeaponKind = 0x98, kEm1dBodyKind = 0x99, kEm1dWaveKind = 0x9b;

// The summoner's kind work, at the front of its extra work: what its parts and its minions read
// and write of it. em1d_flags' bits from 0x10000 up last at most until the summoner's next think.
struct Em1dWork {
  uint32_t em1d_flags;
  uint8_t flinch_count;    // light flinches since the last big one
  uint8_t minion_count;    // live minions, recounted every frame
  uint16_t command_timer;  // frames the current minion command lasts
  uint8_t command_code;    // 0-7
  uint8_t command_taken;   // bit i: minion i took the command; 0 a new one; 0xff none pending
  uint8_t minion_reserve;  // minions that may still be summoned
  uint8_t summon_claim;    // the first minion that finds it 0 after a summon sets it
  uint16_t down_timer;
  uint8_t minion_running;  // the minions' running number this frame, zeroed by the summoner
  uint8_t pad;
};
static_assert(sizeof(Em1dWork) == 16);

// Bits of em1d_flags.
inline constexpr uint32_t kEm1dPreset = 0x1, kEm1dWeakened = 0x2, kEm1dRecall = 0x4,
                          kEm1dSphereMoved = 0x8, kEm1dPhase2 = 0x10, kEm1dNoKnockdown = 0x10000,
                          kEm1dDown = 0x20000, kEm1dTurned = 0x40000, kEm1dGrabWindow = 0x80000,
                          kEm1dGlow = 0x100000, kEm1dBodyStruck = 0x200000;
inline constexpr uint8_t kEm1dNoCommand = 0xff;

// The summoner's work; null for an object that is not a live kind-0x1d enemy with extra work.
Em1dWork* em1d_work_of(GameObject* summoner);

// What the weapon's throw and ground waves keep behind the kind work (a layout of ours: the
// summoner's attacks fill it).
struct Em1dPartFields {
  uint32_t command_flags;
  int32_t waves_left;  // big ground waves the lying weapon may still send
};
inline constexpr uint32_t kEm1dPartFieldsAt = sizeof(Em1dWork);
// Bits of command_flags.
inline constexpr uint32_t kEm1dThrow = 0x2;
// The summoner's fields; null for an object that is not a live kind-0x1d enemy with extra work.
Em1dPartFields* em1d_part_fields(GameObject* summoner);

// What the ground wave keeps in its extra work.
struct Em1dWaveWork {
  Mat4 frame;        // identity rotation with the wave's position; its volume lives in it
  uint32_t thrower;  // console address of the summoner
  float speed;
  int16_t start_yaw;   // yaw after the first turn
  int16_t prev_yaw;    // yaw before this frame's turn
  int16_t turn_limit;  // largest turn a frame
  uint16_t timer0;     // frames of life left
  Vec4 floor_normal;
};
static_assert(sizeof(Em1dWaveWork) == kEm1dWavePartWork);

// What the weapon keeps in its extra work.
struct Em1dWeaponWork {
  Mat4 saved_root;  // joint 0's pose the return starts from
  float gravity;    // of the throw arc, then of the rise
  float rise_speed;
  float base_height;  // where the hover starts
  uint16_t timer0, timer1;
  uint8_t aux_flag;  // 1 while the weapon is free of the hand
  uint8_t pad[3];
};
static_assert(sizeof(Em1dWeaponWork) == kEm1dWeaponPartWork);

// The landing point of the weapon's throw: the first of the owner's front, right, back and left
// points 200 out that lies within 650 of the arena's centre, else the centre; and the arc's
// velocity from the start to it over the apex (a start above the apex rises no more).
Vec4 wp98_landing_point(const GameObject* owner);
Vec4 wp98_throw_arc(const Vec4& start, const Vec4& landing, float apex, float gravity);
// The pose t of the way from one matrix to the other: the third and second rows blended and
// made square again, the translation blended.
Mat4 wp98_blend(const Mat4& from, const Mat4& to, float t);

// The ground wave of the summoner, started from under its weapon.
void wp9b_create_for(GameObject* thrower);

// The routine sets.
void wp98_run(GameObject* part);
void wp99_run(GameObject* part);
void wp9b_run(GameObject* part);
void wp9c_run(GameObject* part);

// The wave's effect set: glowing tiles (kind 0) and their sparks (kind 1).
void wp9b_fx_update(EffectInstance* effect);
inline constexpr uint32_t kWp9bTileId = 0x00ff0002, kWp9bSparkId = 0x01ff011a;
extern const uint32_t kWp9bColourCycle[32];
extern const uint32_t kWp9bColourFade[16];
