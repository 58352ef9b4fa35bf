#pragma once
// Kinds sb07 and sb08: two computer-held doubles of the hero that only stand (sb07) or pose at
// one fixed point (sb08), with the hero's weapon parts, face sequence and grip twirl.
#include <cstdint>

#include "game/player/sb_hero.h"

struct GameObject;

// The kinds' own records (the object's extra work): the bow and grip fields.
struct Sb07Work {
  SbBow bow;
};
struct Sb08Work {
  SbBow bow;
};
static_assert(sizeof(Sb07Work) <= 64 && sizeof(Sb08Work) <= 64);

Sb07Work* sb07_work(GameObject* o);
Sb08Work* sb08_work(GameObject* o);
void sb07_body_setup(GameObject* o);
void sb07_weapon_setup(GameObject* o, uint8_t weapon, uint8_t level);
void sb07_grip_reset(GameObject* o);
void sb07_frame_hook(GameObject* o);
void sb08_body_setup(GameObject* o);
void sb08_weapon_setup(GameObject* o, uint8_t weapon, uint8_t level);
void sb08_frame_hook(GameObject* o);
void sb08_place(GameObject* o);
