#pragma once
// What the companion doubles of the hero (kinds sb00, sb07 and sb08) share: the hero's weapon
// parts on the character, the bow string and the grip twirl kept in the kind's own record, the
// face sequence, and the frame hook's hit-volume step.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct Model;
struct SequencePlayer;

// The bow and grip fields, in this order at the start of each double's kind record.
struct SbBow {
  Vec4 string_point;  // the string's free point and its velocity
  Vec4 string_vel;
  int32_t string_vtx_a;  // the bow tips' vertices of model part 23 (-1: none)
  int32_t string_vtx_b;
  uint8_t string_state;  // 0 rest, 1 drawn to the hand, 2 released
  uint8_t grip_state;    // twirl phase 0-5
  uint16_t grip_index;   // its wait or list index
};
static_assert(sizeof(SbBow) == 48);

inline constexpr uint32_t kSbBowPart = 23;
inline constexpr uint32_t kSbShownPart = 24, kSbTwirlPart = 25;

// Which of the two weapon tables: the hero's (sb00, sb08: weapons 0-4, 13-15, 57, 58) or sb07's
// smaller one (no 4, 57, 58; weapon 2 without its back tie).
enum class SbWeaponTable : uint8_t { kHero, kSb07 };
// Makes the weapon's parts on hand bone 17 with their further joint ties and empties the gauge
// where the row says; a weapon without a row makes nothing. A part that cannot be made leaves
// its slot empty (no bank 1, no tie), reported once.
void sb_hero_weapon_parts(GameObject* o, uint8_t weapon, uint8_t level, SbWeaponTable table);

// The bow tips' vertices found and the string at rest.
void sb_bow_setup(GameObject* o, SbBow& bow);
// Joint flag 0x10 on joints 31 and 33-37.
void sb_hero_lock_joints(GameObject* o);
// Grip state and index 0; joint 31 turned 3100 about Z with weapon flag 0x100, else at rest.
void sb_grip_reset(GameObject* o, SbBow& bow);

// How a double's twirl differs from the hero's: sb07 as the hero's, sb00 with its rest phase 5
// while model part 25 is shown, sb08 only while part 25 is hidden.
enum class SbGripRule : uint8_t { kPlain, kRestPhase, kWhileTwirlPartHidden };
// One frame of the twirl; nothing while the freeze word's companion bit 0x400000 is set.
void sb_grip_twirl(GameObject* o, SbBow& bow, SbGripRule rule);
// One frame of the bow string: drawn between the tips, to the hand, or settling once released.
void sb_bow_string(GameObject* o, SbBow& bow);

// The face sequence registered for (class 1, kind) bound to the character's sequence player.
void sb_face_bind(GameObject* o);
// The character's sequence player once bound, else null.
SequencePlayer* sb_face(GameObject* o);

// Unless the character is hidden: its hit volumes off while invuln_timer runs, on otherwise,
// then updated.
void sb_volumes_frame(GameObject* o);
bool sb_part_hidden(const Model* m, uint32_t part);
void sb_part_hide(Model* m, uint32_t part, bool hidden);
// pl_variant_get: the variant of player character `character` (255: the object's own).
uint8_t sb_variant_of(const GameObject* o, int32_t character);

// One idle or pose row: bank << 8 | motion, turn step, playback speed, busy value.
struct SbIdleRow {
  uint16_t motion;
  uint16_t turn;
  uint16_t speed;
  uint8_t busy;
};
// The idle states: on step2 0 the row's motion starts (blend 8, flags 0x850) with its busy
// value, and at the motion's end busy is 0 and step2 0 again; the character turns toward
// goal_angle by the row's step.
void sb_hero_st_idle(GameObject* o, const SbIdleRow& row);

// The first-frame placement of sb00 and sb08: in area 0x101 with game flag 343 sub-mode 4; a
// character not placed yet (number 127) gets number 16 and sub-mode 16, standing collision and
// controller flag 2, and in area 0x102 with game flag 360 the fixed point with no turn. True on
// that first placement.
inline constexpr Vec4 kSbFixedPoint{2023.0f, 1499.0f, 1359.0f, 1.0f};
bool sb_hero_place(GameObject* o);

// The steps the three doubles' inits share. The first: flags 0x46, still collision off, hit state
// and busy 0, no home; a character hidden at entry gets its model groups and its first (sb00) or
// second (sb07, sb08) controller bound to the model. True for a hidden character.
bool sb_hero_init_begin(GameObject* o, bool second_controller);
// The body: sb00's, with the joint masks 0x1ff / 0x7ffe01 of sb07 and sb08 where asked, the bow
// tips found and 128 hit points.
void sb_hero_body_setup(GameObject* o, SbBow* bow, bool double_masks);
// A hidden character before its weapon set-up: model groups, standing collision, level 2 for the
// bow weapons 13-15 (of the weapon given), else 0; after it: the child parts quiet, order 1 and
// the bow hidden.
void sb_hero_hidden_begin(GameObject* o, uint8_t weapon);
void sb_hero_hidden_end(GameObject* o);
// A placed character before its weapon set-up: order 1, model groups, the collision mask, the
// stage-holding sphere flag, push weight 0.8, the placement's weapon and level (2 for 13-15) and
// its parameter as number and sub-mode; after it: the screen overlays of its weapon type and the
// face sequence.
void sb_hero_placed_begin(GameObject* o);
void sb_hero_placed_end(GameObject* o);
// The hero's weapon set-up of sb00 and sb08: trail kind 0, the hero's parts, the hero's grip
// reset and the weapon selected.
void sb_hero_weapon_setup(GameObject* o, uint8_t weapon, uint8_t level);
