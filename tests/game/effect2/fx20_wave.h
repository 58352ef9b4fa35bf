#pragma once
// A family-20 shock wave made straight, for the tests that draw it.
#include <gtest/gtest.h>

#include <cstring>

#include "game/effect/effect_services.h"

namespace fx2test {

inline constexpr uint32_t kFx20WaveId = 0x02140007;

// A shock wave of the given reach and bump height at the point, its ground normal `normal`,
// after its first update (no further generations).
inline EffectInstance* fx20_wave(const Vec4& at, const Vec4& normal, float outer, float height) {
  EffectInstance* w = effect_create(kFx20WaveId, 0x210200);
  EXPECT_NE(w, nullptr);
  if (w == nullptr) return nullptr;
  const int16_t lifetime = 30, next = 6;
  std::memcpy(w->parameters + 24, &lifetime, 2);
  std::memcpy(w->parameters + 26, &next, 2);
  std::memcpy(w->parameters + 8, &outer, 4);
  std::memcpy(w->parameters + 12, &height, 4);
  w->position = at;
  w->velocity = normal;
  effect_update_all(0);
  EXPECT_NE(w->draw, 0u);
  return w;
}

// The bump ring the next drawing shows.
inline void fx20_bump_at(EffectInstance* w, int16_t ring) {
  std::memcpy(w->parameters + 18, &ring, 2);
}

}  // namespace fx2test
