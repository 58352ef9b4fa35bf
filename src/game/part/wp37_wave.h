#pragma once
// The sword wave (part kind 0x37): a free, model-less cut that flies straight from the blade tip,
// spins about its own axis, cuts with three volumes across its front and ends at the first wall
// or when its life runs out. Its form follows the owner's charge level.
#include <cstdint>

#include "game/object/object_descriptor.h"
#include "sdk/vu0_types.h"

struct GameObject;

// The wave toward the aim point (null: straight along the owner's yaw); a non-zero form flag
// turns the top charge's roll the other way. The part or null.
GameObject* wp37_spawn(GameObject* owner, const Vec4* aim, int32_t form_flag);

// The routine set of the kind.
void wp37_run(GameObject* part);

// Where the wave stands and where it flies, for the effects that trail it; false for a part of
// any other kind.
bool wp37_motion(const GameObject* part, Vec4* position, Vec4* velocity, uint16_t* timer);

// What the wave keeps in its extra work; the caster is a console address of an object of the
// object manager.
struct SwordWaveWork {
  Mat4 frame;  // the wave's rotation and position; its volumes live in it
  Vec4 start;
  Vec4 aim_point;
  Vec4 velocity;
  uint32_t caster;
  uint32_t aimed;   // 1 when aim_point holds the point
  uint8_t mode;     // the form 0-3
  uint8_t step;     // frames since the last afterimage
  uint16_t timer0;  // life
  uint16_t timer1;  // afterimages left
  uint16_t pad;
};
static_assert(sizeof(SwordWaveWork) == kSwordWavePartWork);
