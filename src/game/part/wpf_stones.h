#pragma once
// The stone fighters' parts (enemy kinds 0x17 and 0x18): kind 0xf4 carries their seven body
// volumes, kind 0xf5 is a set of nine stone pieces rising out of the floor (variant 0) or a shard
// of five fragments thrown out when a set bursts (variant 1), and kind 0xf6 is a short-lived
// attack volume (variant 0) or the bind projectile that lets the fighter seize the player
// (variant 1).
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

struct GameObject;
struct PartObject;

inline constexpr uint32_t kStonePieces = 9;
inline constexpr uint32_t kStoneFragments = 5;
inline constexpr uint32_t kStoneJoints = kStonePieces + kStoneFragments;

// The work of a kind-0xf5 part: the frames its model's joints take (pieces 0-8, fragments 9-13),
// then the set's and the shard's fields.
struct StoneWork {
  Mat4 frame[kStoneJoints];
  float scale_x[kStonePieces], scale_y[kStonePieces], scale_z[kStonePieces];
  uint16_t delay[kStonePieces];
  int16_t hits_left;
  uint16_t timer0, timer1;
  emu::cptr<GameObject> owner;
  Vec4 vel[kStoneFragments];
  float grav[kStoneFragments];
  float floor_y;
  uint8_t phase[kStoneFragments];
  uint16_t bounce_time[kStoneFragments];
  int16_t pitch, yaw;
  Vec4 from, to;
};
// The work of a kind-0xf6 part.
struct StoneVolumeWork {
  Mat4 frame;
  Vec4 start, end;
  uint8_t rows, columns, row;
  uint16_t timer0;
  emu::cptr<GameObject> owner;
};

// What the parts ask of the fighters, whose code sits above this folder; the start-up installs
// it. An empty entry answers 0 (no target state, no capture), gives no counter and makes no
// effect.
struct StoneEnemyLink {
  // The target-state test and the capture test of kinds 0x17 and 0x18.
  uint8_t (*target_state_17)(GameObject* enemy) = nullptr;
  uint8_t (*target_state_18)(GameObject* enemy) = nullptr;
  int32_t (*bind_try_17)(GameObject* projectile) = nullptr;
  int32_t (*bind_try_18)(GameObject* projectile) = nullptr;
  // The fighter's byte counting its live sets; null for none.
  uint8_t* (*live_sets)(GameObject* enemy) = nullptr;
  // The fighter's effects: the seized player's, the pieces' dust, rise, strike and burst.
  void (*fx_seized)(GameObject* object) = nullptr;
  void (*fx_dust)(GameObject* owner, const Vec4& point) = nullptr;
  void (*fx_rise)(GameObject* owner, const Vec4& point, uint8_t piece) = nullptr;
  void (*fx_strike)(GameObject* owner, const Vec4& point, const Vec4& target) = nullptr;
  void (*fx_burst)(const Vec4& point) = nullptr;
};
void stone_enemy_link_install(const StoneEnemyLink& link);
const StoneEnemyLink& stone_enemy_link();

// The routine sets.
void wpf4_run(GameObject* part);
void wpf5_run(GameObject* part);
void wpf6_run(GameObject* part);

// A set at the point ahead of the enemy's joint 15 along its yaw (500 in mode 1, else 300), with
// one more on the enemy's live-set counter; the set or null.
PartObject* wpf5_spawn_ahead(GameObject* enemy, uint32_t mode);
// A set of the enemy at the point with the parameter byte; null when the pool is full.
PartObject* wpf5_spawn_at(GameObject* enemy, const Vec4& point, uint32_t param);
// Nine shards, one on each of the source's joints 0-8: mode 0 thrown away from what struck the
// source, mode 1 from its joint 10 toward its joint 0 (all from the point), mode 2 scattered.
// The last shard made, or null.
PartObject* wpf5_spawn_set(GameObject* source, uint32_t mode, const Vec4& point);
// A volume living the frames at the point (80 up), or along from-to; the part or null.
PartObject* wpf6_spawn_at(const Vec4& point, uint32_t frames);
PartObject* wpf6_spawn_from_to(const Vec4& from, const Vec4& to, uint32_t frames);
// The bind projectile from the enemy's joint 15 along its heading (10 more frames for param 1).
PartObject* wpf6_spawn(GameObject* enemy, uint32_t frames, uint32_t param);
