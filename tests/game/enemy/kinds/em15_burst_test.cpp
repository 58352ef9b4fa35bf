// em15's warp burst: each particle flies off at the pitch and yaw its draws give.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/enemy/kinds/em15.h"
#include "kinds_fixture.h"

namespace kindtest {
namespace {

class Em15Burst : public KindWorld {};

constexpr float kUnitsPerTurn = 4096.0f;

// Level particles (a pitch draw of 0 tilts them a quarter turn over) fly at the yaw of their
// last draw, to the 4096th of a turn: odd yaws too.
TEST_F(Em15Burst, ALevelParticleFliesAtTheYawOfItsDraw) {
  area_effects({2});
  EnemyObject* e = spawn(kEm15Kind);
  ASSERT_NE(e, nullptr);
  em15_burst(e);
  std::vector<EffectInstance*> particles;
  for (EffectInstance* f = g_EffectManager.active_head.get(); f; f = f->next.get())
    if (f->update == effect_routine_id(em15_burst_update)) particles.push_back(f);
  ASSERT_GE(particles.size(), 3u);
  const uint32_t yaws[3] = {0x001, 0x401, 0xfff};
  for (size_t i = 0; i < 3; ++i) {
    // Life, rotation, size, frame list, speed, pitch, yaw.
    script_rand({0, 0, 0, 0, 0, 0, yaws[i]});
    em15_burst_particle(particles[i]);
    const Vec4& v = particles[i]->velocity;
    const float yaw = std::atan2(v.x, v.z) / (2.0f * 3.14159265f) * kUnitsPerTurn;
    EXPECT_NEAR(std::fmod(yaw + kUnitsPerTurn, kUnitsPerTurn), float(yaws[i]), 0.25f) << yaws[i];
    EXPECT_NEAR(v.y, 0.0f, 0.01f) << "level";
  }
}

}  // namespace
}  // namespace kindtest
