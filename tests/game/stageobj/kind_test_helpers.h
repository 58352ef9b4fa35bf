#pragma once
// Small helpers of the stage-object kind tests: a placement of a kind and number, the part that
// struck, and what one step's records hold.
#include <algorithm>
#include <vector>

#include "stageobj_world.h"

namespace sotest {

inline KindCase kind_case(uint8_t kind, uint8_t number = 0) {
  KindCase c;
  c.kind = kind;
  c.number = number;
  return c;
}
// A part of the given kind, as a hit's attacker.
inline GameObject* part_of_kind(uint8_t kind) {
  auto* p = static_cast<PartObject*>(emu::console_static_bytes(sizeof(PartObject), 16));
  *p = PartObject{};
  p->class_id = 4;
  p->kind = kind;
  return p;
}
inline bool has(const std::vector<uint32_t>& v, uint32_t n) {
  return std::find(v.begin(), v.end(), n) != v.end();
}
inline bool has_sound(const FrameRecord& f, uint32_t id) {
  return std::any_of(f.sounds.begin(), f.sounds.end(),
                     [&](const SoundCall& s) { return s.id == id; });
}
inline std::vector<uint32_t> sound_ids(const FrameRecord& f) {
  std::vector<uint32_t> out;
  for (const SoundCall& s : f.sounds) out.push_back(s.id);
  return out;
}

}  // namespace sotest
