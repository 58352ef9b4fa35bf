/*
 * Records the calls of the three trap makers instead of making traps: each appends its arguments
 * to a list of its own, with zero for what it lacks, and returns the 0 or null its caller would
 * get from a failed spawn.
 */
#include "game/part/wp73_wp75.h"

std::vector<PartSpawnCall>& wp73_effect_spawn_calls() {
  static std::vector<PartSpawnCall> calls;
  return calls;
}

std::vector<PartSpawnCall>& wp75_spawn_at_calls() {
  static std::vector<PartSpawnCall> calls;
  return calls;
}

int32_t wp73_effect_spawn(const Vec4& point, int16_t yaw, float strength) {
  wp73_effect_spawn_calls().push_back({point, yaw, strength});
  return 0;
}

PartObject* wp75_spawn_at(const Vec4& point, int16_t yaw) {
  wp75_spawn_at_calls().push_back({point, yaw, 0.0f});
  return nullptr;
}

std::vector<PartSpawnCall>& wp77_spawn_at_calls() {
  static std::vector<PartSpawnCall> calls;
  return calls;
}

PartObject* wp77_spawn_at(const Vec4& point) {
  wp77_spawn_at_calls().push_back({point, 0, 0.0f});
  return nullptr;
}
