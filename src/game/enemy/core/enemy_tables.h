#pragma once
// The enemy kind tables: routines by kind, data file numbers, parameter records, kind flags, the
// attack levels by difficulty and HP band, the emerge records and the pull speeds.
#include <array>
#include <cstdint>

#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/object_code.h"

// A kind's three routines; null = none. The creator copies them into the actor's first_call,
// per_frame and post_hook as object-code indices.
struct EnemyKindRoutines {
  ObjCodeFn init;
  ObjCodeFn main;
  ObjCodeFn extra;
};
using EnemyKindRoutineTable = std::array<EnemyKindRoutines, kEnemyKinds>;

// The kinds' own code lives a layer above the core, so start-up installs their table here; until
// then (and after a null install) every kind has no routines.
void enemy_kind_table_install(const EnemyKindRoutineTable* table);
const EnemyKindRoutineTable& enemy_kind_table();
// What the kinds' code lets go of when an enemy is freed (the release hook calls it last); null
// for nothing.
void enemy_kind_release_install(ObjCodeFn release);

extern const std::array<uint16_t, kEnemyKinds> EnemyFileIdTable;

// One hold offset of a grab table: {x, y, z, 1.0}.
struct GrabOffset {
  float x, y, z, w;
};
static_assert(sizeof(GrabOffset) == 16);
inline constexpr uint32_t kGrabTableEntries[4] = {6, 6, 6, 2};  // tables A, B, C, D

using HpRow = std::array<int32_t, 16>;

struct EnemyParamRecord {
  std::array<HpRow, 4> hp;  // by difficulty; entry (random & 15)
  float scale;
  uint8_t class_row;
  uint8_t class_row2;
  int16_t fade_length;
  int16_t fade_step;
  uint8_t player_hit_byte[4];  // by difficulty
  float size;
  uint8_t joint;
  uint8_t grab_joint_a;
  uint8_t grab_joint_b;
  uint8_t grab_tables;  // bit n: table n (A-D) is set
};
extern const std::array<EnemyParamRecord, kEnemyKinds> EnemyParamTable;

extern const std::array<uint32_t, kEnemyKinds> KindFlagTable;
extern const std::array<std::array<uint8_t, 4>, 4> AttackLevelTable;  // [difficulty][hp_band]
extern const std::array<float, 6> PullSpeedTable;                     // by class_row2

// The kinds with an emerge record, which enemy_act_emerge plays in the passive routine; the
// record is laid out as an appearance's (its values A, B and rise height are read).
struct EmergeRecord {
  uint8_t kind;  // the record's owner (shared records name the first)
  ActAppear record{};
};
extern const std::array<const EmergeRecord*, kEnemyKinds> EmergeTable;

// The console address of a kind's grab table (0 = A ... 3 = D); 0 when the kind has none.
uint32_t enemy_grab_table(uint8_t kind, uint32_t table);

// The routines of a kind as object-code indices: the special enemy list's row for the selected
// special kind, else the installed kind table's (empty for the other special kinds). False when
// the kind is out of range or has neither an init nor a main.
struct EnemyKindCodes {
  ObjCode init;
  ObjCode main;
  ObjCode extra;
};
bool enemy_kind_routine(uint8_t kind, EnemyKindCodes* out);

// Kind-flag bits.
inline constexpr uint32_t kKindStrong = 0x1;
inline constexpr uint32_t kKindSplitHalf = 0x2;
inline constexpr uint32_t kKindVariantOne = 0x20;
inline constexpr uint32_t kKindDrained = 0x100;
inline constexpr uint32_t kKindNotPulled = 0x20000;
