#pragma once
// The random player's keys, and what the area holds: the slots in use of each object pool, the live
// effects and the live objects of each object list, for the long runs that watch for growth.
#include <algorithm>
#include <array>
#include <cstdint>

#include "demo_area_program.h"
#include "game/effect/effect_core.h"
#include "game/object/object_manager.h"
#include "game/object/object_pool.h"

namespace demo_area_test {

// The keys the random player holds and lets go: the four directions, attack, guard, the
// stance, the quick turn, the cancel key and the camera change.
inline constexpr std::array<uint8_t, 10> kRandomPlayerKeys = {
    input::dik::kUp, input::dik::kDown,  input::dik::kLeft,     input::dik::kRight,
    input::dik::kJ,  input::dik::kI,     input::dik::kLControl, input::dik::kO,
    input::dik::kK,  input::dik::kLShift};

struct Counts {
  uint32_t pools[kObjPoolCount] = {};
  uint32_t effects = 0;
  uint32_t objects[kObjListCount] = {};  // live in each object list, the work heap's as well
};

inline Counts counts() {
  Counts c;
  for (uint32_t p = 1; p < kObjPoolCount; ++p) c.pools[p] = obj_pool_used(p);
  for (const EffectInstance* e = g_EffectManager.active_head.get(); e && c.effects < 100000;
       e = e->next.get())
    ++c.effects;
  for (uint32_t l = 0; l < kObjListCount; ++l)
    for (const ObjectNode* n = obj_manager()->head[l].get(); n && c.objects[l] < 100000;
         n = n->next.get())
      c.objects[l] += n->removed ? 0 : 1;
  return c;
}

inline void keep_max(Counts& m, const Counts& c) {
  for (uint32_t p = 1; p < kObjPoolCount; ++p) m.pools[p] = std::max(m.pools[p], c.pools[p]);
  m.effects = std::max(m.effects, c.effects);
}

}  // namespace demo_area_test
