#pragma once
// What em04 and em05 share: the sounds of their hit steps, the struck part of their own weapon,
// the target's hit state, and the routing of their attribute, special and down hits, each kind
// with its own records and steps.
#include <cstdint>

#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_kind.h"
#include "game/enemy/core/enemy_special.h"

struct GameObject;

namespace em0405 {

// The kind's own sound (variant << 16 | kind << 8 | 2).
uint32_t own_sound(const GameObject* enemy);
// A sound at the hit point of the struck volume.
void sound_at_hit(GameObject* enemy, uint32_t id);
// The hit's own sound there, unless it has none (-1).
void hit_se(GameObject* enemy);
// The hit state word of an enemy or of a player-side character; 0 for any other target.
uint32_t target_hit_state(GameObject* target);
// When the kind's part dealt a hit this frame that met a guard: reaction 1 for a dead enemy,
// else the kind's sound at the part and reaction 32; true then.
bool own_part_struck(GameObject* enemy, uint32_t part_kind);
// The front guard of the shielded forms: volume 0 marked, a hit that does not break guards and
// reaction 0. Then hit_stop 0, the guard sounds (first and the kind's own for a guard hit, else
// the second) and reaction 33.
bool guard_hit(GameObject* enemy, uint32_t first_sound, uint32_t second_sound);

struct Routing {
  const ActDeathMotion* death_motion;
  const ActSwept* swept;
  const ActPartFlyDeath* part_fly;
  const ActLimbDeath* limb;
  const ActLimbDeath* split;  // the plain record, then the one with the finishing effect
  const ActStagger* stagger;
  EnemyStep timed, heavy, flinch;
};
// By hit_attr_class: 1 and 8 the death motion, 3 swept, 5 timed, 6 the flying part (with the
// finishing-effect option) or the limb, 9 the down death, others heavy.
void react_attr(GameObject* enemy, const Routing& r);
// Attacks 0x71 and 0x99 as class 6, others the split death.
void react_special(GameObject* enemy, const Routing& r);
// Dead: the down death for a finishing hit, else timed; alive: the stagger for a staggering
// hit, else the flinch.
void react_down_hit(GameObject* enemy, const Routing& r);
// The recoil of the struck weapon: the motion (blend 4), hit_state 8 and busy 1 until its end.
void react_part_hit(GameObject* enemy, uint32_t motion);

}  // namespace em0405
