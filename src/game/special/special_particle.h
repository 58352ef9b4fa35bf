#pragma once
// The frame cursor of a sprite particle of the special kinds' effect sets: a particle type with
// `frame` (the record it shows) and `frames_left` (updates left on it).
#include "game/effect/effect_core.h"

// One step of the particle's frame sequence: the next record once the current one's frames are
// spent, back over a loop record; false when the sequence has ended.
template <typename P>
bool special_particle_frames_step(P* p) {
  EffectFrameRecord* f = p->frame.get();
  if (f == nullptr) return true;
  if (--p->frames_left != 0) return true;
  ++f;
  if (f->duration == 0) return false;
  if (f->flags & kFrameLoop) f -= f->duration;
  p->frame = f;
  p->frames_left = f->duration;
  return true;
}
