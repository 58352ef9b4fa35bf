// Family 31's vortex with its mist, the curtain band and the swirl.
#include <cmath>
#include <cstring>
#include <set>

#include "fx31_fixture.h"
#include "game/effect/particle_pool.h"

namespace fx31test {
namespace {

using drawtest::rd16;
using drawtest::rd32;

constexpr uint32_t kCodeSprites = 10;  // turned sprites
constexpr uint32_t kQuads = 28, kTriangles = 12;

class Fx31Vortex : public Fx31 {
 protected:
  // A vortex in front of the camera: fade-in, hold and fade-out frames, radius and height.
  EffectInstance* vortex(int in, int hold, int out, float radius, float height, uint8_t sprites,
                         int8_t twist = 16, uint8_t options = 0) {
    EffectInstance* e = make(26);
    set16(e, 2, in);
    set16(e, 4, hold);
    set16(e, 6, out);
    fx2::set_param_float(e, 16, radius);
    fx2::set_param_float(e, 20, height);
    e->parameters[24] = sprites;
    e->parameters[25] = uint8_t(twist);
    e->parameters[28] = options;
    e->position = Vec4{0, -60, 700, 1};
    return e;
  }
  static int particles(const EffectInstance* e) {
    auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
    int n = 0;
    for (uint16_t i = pool->active_head; i != kParticleNone; i = particle_entry(pool, i)->next) ++n;
    return n;
  }
};

TEST_F(Fx31Vortex, TheRowsComeInWithTheFadeAndTheTopSixFade) {
  EffectInstance* e = vortex(4, 10, 4, 40, 60, 3);
  update();
  EXPECT_EQ(fx2::param_s16(e, 10), 10);
  EXPECT_EQ(fx2::param_s16(e, 8), 2);
  EXPECT_EQ(fx2::alpha(e), 127 / 4);
  update(3);
  EXPECT_EQ(fx2::param_s16(e, 8), 10);
  EXPECT_EQ(fx2::alpha(e), 127);
  // The twist's half each frame.
  EXPECT_EQ(e->angle_y, 4 * 8);
  const size_t before = drawtest::records().size();
  fx31_kind_dispatch(e);
  const auto sprites = records_of(kCodeSprites, before);
  ASSERT_EQ(sprites.size(), 30u);
  // Row t's three sprites: full alpha below the top six rows, then 127 x (9 - t) / 6.
  std::multiset<uint32_t> alphas, want;
  for (const auto& r : sprites) {
    alphas.insert(rd32(r.at, 8) >> 24);
    EXPECT_EQ(rd16(r.at, 36), 144);
  }
  for (int t = 0; t < 10; ++t)
    for (int w = 0; w < 3; ++w) want.insert(uint32_t(9 - t < 6 ? 127 * (9 - t) / 6 : 127));
  EXPECT_EQ(alphas, want);
  EXPECT_EQ(records_of(kQuads, before).size(), 32u);
  EXPECT_EQ(records_of(kTriangles, before).size(), 32u);
}

TEST_F(Fx31Vortex, AVortexWithNoSpritesPerRowDrawsOnlyItsGroundDisc) {
  EffectInstance* e = vortex(2, 10, 2, 40, 60, 0);
  update(3);
  const size_t before = drawtest::records().size();
  fx31_kind_dispatch(e);
  EXPECT_TRUE(records_of(kCodeSprites, before).empty());
  const auto quads = records_of(kQuads, before);
  ASSERT_EQ(quads.size(), 32u);
  // Inner points in table B's colour at the vortex's alpha, outer points clear.
  EXPECT_EQ(rd32(quads[0].at, 16 + 8) >> 24, 127u);
  EXPECT_EQ(rd32(quads[0].at, 16 + 16 + 8), 0u);
  EXPECT_EQ(records_of(kTriangles, before).size(), 32u);
  // Without the disc option nothing at all.
  e->parameters[28] = 0x02;
  const size_t after = drawtest::records().size();
  fx31_kind_dispatch(e);
  EXPECT_EQ(drawtest::records().size(), after);
}

TEST_F(Fx31Vortex, AVortexLowerThanARowShowsNothingAndItsMistLivesOn) {
  EffectInstance* e = vortex(3, 20, 3, 40, 5, 3);
  update();
  ASSERT_EQ(of(31, 27).size(), 1u);
  EffectInstance* mist = of(31, 27)[0];
  update(8);
  EXPECT_EQ(fx2::param_s16(e, 10), 0);
  EXPECT_EQ(fx2::param_s16(e, 8), 0);
  const size_t before = drawtest::records().size();
  fx31_kind_dispatch(e);
  EXPECT_EQ(drawtest::records().size(), before);
  EXPECT_TRUE(alive(mist));
  EXPECT_GT(particles(mist), 8);
  // Without rows the mist turns at half the radius: 0.5 x 40 x a factor of at most 0.9.
  auto* pool = emu::to_ptr<ParticlePool>(mist->buffer);
  for (uint16_t i = pool->active_head; i != kParticleNone;) {
    ParticleEntry* p = particle_entry(pool, i);
    float x = 0, z = 0;
    std::memcpy(&x, reinterpret_cast<const uint8_t*>(p) + 32, 4);
    std::memcpy(&z, reinterpret_cast<const uint8_t*>(p) + 40, 4);
    EXPECT_LE(std::hypot(x, z - 700.0f), 18.0f + 1e-3f);
    EXPECT_GE(std::hypot(x, z - 700.0f), 12.0f - 1e-3f);
    i = p->next;
  }
}

TEST_F(Fx31Vortex, TheMistEmitsUntilFadeInAndHoldThenEndsWithItsLastParticle) {
  struct Case {
    int out;
  };
  for (const Case c : {Case{4}, Case{0}}) {
    EffectInstance* e = vortex(3, 5, c.out, 40, 60, 3, 20);
    update();
    EffectInstance* mist = of(31, 27)[0];
    EXPECT_EQ(mist->parameters[27], c.out ? 64 / c.out : 64);
    int frames = 1, most = 0;
    while (alive(mist) && frames < 500) {
      const int before = particles(mist);
      update();
      ++frames;
      if (!alive(mist)) break;
      if (frames <= 8) {
        EXPECT_GE(particles(mist), before) << frames;
      } else {
        EXPECT_LE(particles(mist), before) << frames;
      }
      most = std::max(most, particles(mist));
    }
    EXPECT_FALSE(alive(mist)) << c.out;
    // 1-2 particles a frame until fade-in and hold have run.
    EXPECT_GE(most, 7);
    EXPECT_LE(most, 16);
    effect_kill_mask(~0u);
    update();
    (void)e;
  }
}

TEST_F(Fx31Vortex, TheOptionBitLeavesTheMistOut) {
  vortex(3, 5, 3, 40, 60, 3, 16, 0x01);
  update();
  EXPECT_TRUE(of(31, 27).empty());
}

TEST_F(Fx31Vortex, ABandFadesInHoldsAndWithoutAFadeOutEndsInItsFirstFrame) {
  struct Case {
    int in, hold, out, life;
  };
  for (const Case c : {Case{2, 3, 0, 6}, Case{2, 3, 4, 9}, Case{0, 0, 0, 2}}) {
    EffectInstance* e = make(28);
    e->colour = 0x60102030;
    set16(e, 2, c.in);
    set16(e, 4, c.hold);
    set16(e, 6, c.out);
    EXPECT_EQ(updates_until_gone(e, 50), c.life) << c.in << " " << c.hold << " " << c.out;
  }
}

TEST_F(Fx31Vortex, ABandIsFourRowsOfSixteenQuadsSoftAtItsEdges) {
  EffectInstance* e = make(28);
  e->colour = 0x60102030;
  set16(e, 2, 1);
  set16(e, 4, 100);
  e->position = Vec4{0, 0, 900, 1};
  fx2::set_param_float(e, 16, 200.0f);
  fx2::set_param_float(e, 20, 80.0f);
  update(2);
  EXPECT_EQ(fx2::alpha(e), 0x60);
  EXPECT_EQ(e->parameters[29], 0x60);
  // Facing the camera at the origin.
  EXPECT_NEAR(e->angle_y, 2048, 1);
  const size_t before = drawtest::records().size();
  fx31_kind_dispatch(e);
  const auto quads = records_of(kQuads, before);
  ASSERT_EQ(quads.size(), 64u);
  // A quad's first point is point k of its upper row: clear on the top row, alpha x sin(128 k)
  // on the three rows below it; every point in the instance's colour.
  std::multiset<uint32_t> firsts, want;
  for (const auto& q : quads) {
    firsts.insert(rd32(q.at, 16 + 8) >> 24);
    for (int v = 0; v < 4; ++v) EXPECT_EQ(rd32(q.at, 16 + 16 * v + 8) & 0xffffff, 0x102030u);
  }
  for (int k = 0; k < 16; ++k) {
    want.insert(0);
    for (int row = 1; row < 4; ++row) want.insert(uint32_t(int32_t(0x60 * calc_sin(128 * k))));
  }
  EXPECT_EQ(firsts, want);
}

TEST_F(Fx31Vortex, ASwirlRisesWidensInAndShrinksAway) {
  struct Case {
    int rise_frames;
  };
  for (const Case c : {Case{30}, Case{0}}) {
    EffectInstance* e = make(10);
    set16(e, 2, c.rise_frames);
    fx2::set_param_float(e, 4, 30.0f);
    fx2::set_param_float(e, 8, 60.0f);
    fx2::set_param_float(e, 12, 100.0f);
    e->position = Vec4{0, 10, 700, 1};
    update();
    ASSERT_EQ(particles(e), 64) << c.rise_frames;
    if (c.rise_frames == 30) {
      // 1 - cos(1024 / 30) of the height, the spread from 90 down toward 30.
      const float k = 1.0f - calc_cos(1024 / 30);
      EXPECT_NEAR(e->prev_position.y, 10.0f + 100.0f * k, 1e-4f);
      EXPECT_NEAR(e->velocity.z, 30.0f + 60.0f * (1.0f - k), 1e-4f);
    }
    // Every particle's size runs out within the rise frames x 4 / 3 and a little.
    const int frames = std::max(c.rise_frames, 1);
    EXPECT_LE(updates_until_gone(e, 200), frames * 4 / 3 + 2) << c.rise_frames;
  }
}

TEST_F(Fx31Vortex, TheVortexMistBandAndSwirlDrawOnlyOnTheEffectsOwnWord) {
  const uint32_t first = g_System.fast_random[0];
  vortex(3, 5, 3, 40, 60, 3);
  EffectInstance* band = make(28);
  set16(band, 2, 3);
  set16(band, 4, 5);
  EffectInstance* swirl = make(10);
  set16(swirl, 2, 20);
  update(100);
  EXPECT_TRUE(live().empty());
  EXPECT_EQ(g_System.fast_random[0], first);
}

}  // namespace
}  // namespace fx31test
