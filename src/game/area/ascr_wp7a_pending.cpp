/*
 * Counts spawn requests in one shared record, which also keeps the latest placed request's
 * arguments; no object is made.
 */
#include "game/area/ascr_wp7a_pending.h"

Wp7aCalls& wp7a_calls() {
  static Wp7aCalls calls;
  return calls;
}

GameObject* wp7a_spawn_self() {
  ++wp7a_calls().self;
  return nullptr;
}

GameObject* wp7a_spawn_at(const Vec4& position, int32_t variant, int32_t value) {
  Wp7aCalls& c = wp7a_calls();
  ++c.at;
  c.position = position;
  c.variant = variant;
  c.value = value;
  return nullptr;
}
