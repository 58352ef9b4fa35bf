#pragma once
// The class-1 record: a companion character is the player record (the character object with its
// character block) followed by the companion tail. It lives in console memory with the object,
// so its links are console addresses and its routines object-code indices.
//
// Several companion fields already have their home in the actor layout, where the shared object
// code reads them: the order byte and its latch (obj_set_order_byte), `busy`, the grab joint and
// the player's two grab motion tables. The tail does not repeat them.
#include <cstddef>
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "game/object/game_object.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"

inline constexpr uint8_t kSbClass = 1;
inline constexpr uint8_t kSbKindCount = 9;

// Frame flags the dispatcher sets after the routine (the player code's own names).
inline constexpr uint32_t kSbViewFirst = 0x80000000;
inline constexpr uint32_t kSbViewRestart = 0x40000000;

struct SbTail {
  uint16_t goal_angle;  // 12-bit angle to target_point, refreshed every frame
  uint8_t mode;         // index of the kind's mode table
  uint8_t sub_mode;
  uint8_t mode_step;
  uint8_t mode_step2;
  uint8_t enemy_ready;  // the chosen enemy may be engaged now
  uint8_t engaged;      // fighting its enemy
  uint8_t routing;      // following zone-route points
  uint8_t kind_mark;
  float player_dist;
  uint8_t place_param;
  uint8_t place_weapon;
  uint8_t place_level;
  Vec4 home_point;
  float home_radius;
  uint32_t place_word;  // 0xff for room placements
  uint8_t use_home;     // the home point replaces the player as the point to follow
  uint16_t retarget_count;
  uint8_t targeting_off;
  emu::cptr<GameObject> enemy;
  uint8_t guard_count;
  uint8_t hit_no_react;
  uint16_t chance_tick;
  emu::cptr<GameObject> ally;  // first other companion not of kind 3, 4 or 6
  float ally_dist;
  uint16_t down_timer;
  uint8_t follow_ally;
  uint8_t evade_count;
  uint8_t stance_flag;
  uint8_t throw_joint;
  emu::cptr<uint8_t> throw_tables[2];  // the character's throw, by the target's weapon mode
  emu::cptr<GameObject> grab_partner;
  uint16_t kind_word;
  uint16_t kind_timer;
  uint8_t prefer_kind;  // enemy kind preferred as target, and its switch
  uint8_t prefer_on;
  uint8_t kind_flag;
  uint8_t near_enemies;
  float kind_value;
  float engage_range;  // distance within which an enemy is chosen
  uint8_t lone_enemy;  // exactly one enemy near the player
  uint16_t hit_flag_timer;
  uint8_t no_air_timer;
  uint8_t react_flag_a;
  uint8_t react_flag_b;
  uint8_t part_hit;
  uint8_t first_frame;
  // The kind's routines from the kind table, and last frame's hit state.
  ObjCode kind_init;
  ObjCode kind_main;
  ObjCode kind_extra;
  uint32_t hit_state_prev;
};
static_assert(sizeof(SbTail) == kCompanionTailBytes);

struct SbWork : CharacterObject {
  SbTail sb;
};
static_assert(sizeof(SbWork) % 16 == 0);
static_assert(sizeof(SbWork) == kCompanionRecordBytes);

inline SbWork* sb_of(GameObject* o) {
  return static_cast<SbWork*>(static_cast<CharacterObject*>(o));
}
inline CharacterBlock* sb_block(SbWork* w) { return pl_block_of(w); }

// The create record, in its order: kind, variant, weapon (for kinds 4 and 6 the variant), weapon
// level, kind parameter, position, home point, home radius, facing, create word. 44 bytes.
struct SbCreateParams {
  uint32_t kind;
  uint8_t variant;
  uint8_t weapon;
  uint8_t level;
  uint8_t param;
  float pos[3];
  float home[3];
  float home_radius;
  uint16_t facing;
  uint16_t spare;
  uint32_t place_word;
};
static_assert(sizeof(SbCreateParams) == 44 && offsetof(SbCreateParams, pos) == 8 &&
              offsetof(SbCreateParams, facing) == 36);

// One row of the kind table: {init, main, extra}; extra is null for every kind.
struct SbKindRow {
  void (*init)(GameObject* object);
  void (*main)(GameObject* object);
  void (*extra)(GameObject* object);
};
extern const SbKindRow kSbKindTable[kSbKindCount];
