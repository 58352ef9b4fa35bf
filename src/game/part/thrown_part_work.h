#pragma once
// What an enemy hands the part it throws (kinds 0xcb, 0xda, 0xe9, 0xee and 0xf8), at the front of
// the part's extra work: the frame it leaves from, which its volumes then follow, its flight and
// its thrower. The throwers fill it right after the part is made; the parts' own code reads it.
#include <cstdint>

#include "game/object/game_object.h"
#include "game/object/object_descriptor.h"
#include "sdk/vu0_types.h"

struct alignas(16) ThrownPartWork {
  Mat4 matrix;        // the thrower's joint matrix; row 3 follows the part in flight
  Vec4 velocity;      // per frame
  Vec4 acceleration;  // added to the velocity every frame
  uint32_t owner;     // the thrower (console address), 0 for none
  uint16_t timer0;    // flight frames left, for the kinds that count them here
  uint16_t spare;
};
static_assert(sizeof(ThrownPartWork) <= kThrownPartWork);

// The work of a part made with it; null for one whose row gave it none.
inline ThrownPartWork* thrown_part_work(GameObject* part) {
  if (part == nullptr || !part->extra_work) return nullptr;
  const ObjectDescriptor* d = obj_descriptor_find(part->class_id, part->kind);
  if (d == nullptr || d->extra_size < sizeof(ThrownPartWork)) return nullptr;
  return reinterpret_cast<ThrownPartWork*>(part->extra_work.get());
}
