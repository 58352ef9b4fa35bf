#pragma once
// em0a, the special enemy of kind 0x0a: an armoured fighter with a morphing weapon (part kind 0xc4)
// and a second weapon (part kind 0xc5). Its first form's armour takes blows on a break gauge; a
// broken gauge or half its hit points lost change it into its second form. In area 0xC04 it waits
// above the area and drops when the player climbs high enough.
#include <cstdint>

#include "game/object/collision_probe.h"

struct GameObject;
struct EnemyObject;

// The kind work, reached through the module pointer (one em0a at a time).
struct Em0aWork {
  uint32_t situation;   // 0x400 the target ahead, 0x800 behind (only for the player)
  uint8_t range_band;   // 0 under 300, 2 over 500, else 1
  uint8_t hit_count;    // light hits in a row; one less every 120 frames
  int16_t break_gauge;  // armour left
};

// What em0a keeps in its extra work: its collision body first (the shared body set-up places
// it there), the kind work, then the console copies of its body description.
inline constexpr uint32_t kEm0aPoints = 31;
inline constexpr uint32_t kEm0aLists = 8;
struct alignas(16) Em0aLayout {
  CollisionBody body;
  Em0aWork work;
  uint32_t points[kEm0aPoints];
  uint32_t lists[kEm0aLists];  // console addresses; all eight name one list
  uint8_t list_bytes[kEm0aPoints + 1];
};
inline constexpr uint32_t kEm0aExtraWork = 512;
static_assert(sizeof(Em0aLayout) <= kEm0aExtraWork, "the kind's extra work holds its layout");
inline constexpr uint32_t kEm0aVolumes = 2;

// The number byte's marks.
inline constexpr uint8_t kEm0aSecondForm = 0x1, kEm0aStance = 0x2;
// Part kinds: the weapon, the second weapon and the burst.
inline constexpr uint8_t kEm0aWeapon = 0xc4, kEm0aSecondWeapon = 0xc5, kEm0aBurst = 0xc6;
// Signal bits of frame_signals.
inline constexpr uint32_t kEm0aSigComboArmour = 0x3000, kEm0aSigHeavy = 0x2000,
                          kEm0aSigNoArmour = 0x1000, kEm0aSigRoar = 0x8000;

// The body description's joint points: joints 0-20, then ten joint pairs.
extern const uint32_t Em0aPoints[kEm0aPoints];

void em0a_init(GameObject* enemy);
void em0a_main(GameObject* enemy);
// The body callback and the grab answer the init installs.
void em0a_body_step(GameObject* enemy);
int32_t em0a_grab_allowed(GameObject* enemy);

// The module pointer's block (set by init, main and the body callback); null before any.
Em0aWork* em0a_work();
// That block, or a zeroed stand-in before any, so that no routine reads through null.
Em0aWork& em0a_kind_work();
bool em0a_second_form(const GameObject* enemy);
bool em0a_stance(const GameObject* enemy);
// The weapon (part kind 0xc4, key 0), or null.
GameObject* em0a_weapon(GameObject* enemy);

// Think.
void em0a_think_wait(EnemyObject* enemy);
void em0a_think(EnemyObject* enemy);
void em0a_survey(EnemyObject* enemy);
void em0a_think_first(EnemyObject* enemy);
void em0a_think_normal(EnemyObject* enemy);
void em0a_think_hunt(EnemyObject* enemy);
void em0a_think_roused(EnemyObject* enemy);

// Hit handling: 0 no hit, 1 a reaction or push with damage, -1 handled without damage.
int32_t em0a_hit(EnemyObject* enemy);
int32_t em0a_hit_first(EnemyObject* enemy);
int32_t em0a_hit_second(EnemyObject* enemy);

// The state routines (em0a_act.cpp).
void em0a_state_idle(EnemyObject* enemy);
void em0a_state_move(EnemyObject* enemy);
void em0a_state_attack(EnemyObject* enemy);
void em0a_state_drop(EnemyObject* enemy);
// The reaction slots (state 3) and the form change's sub-states (state 5).
inline constexpr uint32_t kEm0aReactSlots = 36;
extern void (*const Em0aReactions[kEm0aReactSlots])(EnemyObject*);
extern void (*const Em0aChange[4])(EnemyObject*);
// The quake of the state's events: shake (mode 0, y amplitude, frames), the pad's ramp from
// `from` to 0 over `ramp` frames and its small motor for `small` frames.
void em0a_quake(int32_t y, int32_t frames, int32_t from, int32_t to, int32_t ramp, int32_t small);
// How long the drop falls without meeting a floor before the enemy is given up for dead.
inline constexpr uint16_t kEm0aFallLimit = 300;
