/*
 * Steps family-14 flashes, rings and trails update by update and compares their alpha, size, draw
 * kind and buffer contents with worked values. It also checks where fx14_spawn_weapon puts its
 * flashes and what angle it returns. What an instance's buffer holds depends on its kind: corner
 * points for a flash on a slope, a ring record, or a trail. Loops that spawn repeatedly first kill
 * all effects, so that each round counts only its own.
 */
#include <set>

#include "fx14_fixture.h"
#include "game/effect/trail_buffer.h"

namespace fx14test {
namespace {

using namespace fx14;

TEST_F(Fx14Test, AnImpactFlashOnFlatGroundIsAPlainQuadAndOnASlopeKeepsCorners) {
  struct Case {
    Vec4 normal;
    bool corners;
  };
  // A normal pointing straight up takes the plain quad, while one pointing straight down gets
  // corners although that surface is level too.
  for (const Case c :
       {Case{{0, 1, 0, 1}, false}, Case{{0.6f, 0.8f, 0, 0}, true}, Case{{0, -1, 0, 0}, true}}) {
    SCOPED_TRACE(c.corners);
    effect_kill_mask(0xffffffff);
    EffectInstance* e = effect_create(0x0E0E0006, 0x10200);
    ASSERT_NE(e, nullptr);
    e->position = Vec4{10, 0, 20, 1};
    // The flash takes the ground's normal from its velocity field, so this must be set before the
    // first update.
    e->velocity = c.normal;
    update();
    EXPECT_EQ(e->buffer != 0, c.corners);
    EXPECT_EQ((e->flags & kEffectCornerQuad) != 0, c.corners);
    EXPECT_TRUE(e->flags & kEffectVisible);
    EXPECT_EQ(e->draw_kind, 2);
    EXPECT_EQ(e->scale, 256);
    if (c.corners && c.normal.x != 0) {
      const Vec4* q = emu::to_ptr<Vec4>(e->buffer);
      // h = 256 x 0.0883875; the corner (0, 0, h) turned onto the slope's normal.
      const float h = 256 * 0.0883875f;
      // h is about 22.6. The normal leans only in x and y, so the turn is about the z axis: the
      // corner keeps its full z offset and its x stays at the centre.
      EXPECT_NEAR(q[0].x - 10, 0.0f, 1e-3f);
      EXPECT_NEAR(q[0].z - 20, h, 1e-2f);
      const float ax = q[1].x - 10, ay = q[1].y;
      EXPECT_NEAR(ax * 0.6f + ay * 0.8f, 0.0f, 1e-3f);  // in the sloped plane
    }
    // Four updates have now run: the scale was 256 after the first and is four times that at the
    // end of the growth.
    update(3);
    EXPECT_EQ(e->colour >> 24, 127u);
    EXPECT_EQ(e->scale, 1024);
    update();
    EXPECT_EQ(count_kind(15), 1);
    // Grown over updates 1-4, held over 5-8, faded over 9-12.
    update(6);
    // Eleven updates have run by here and the flash still exists; the twelfth removes it.
    EXPECT_EQ(count_kind(14), 1);
    update();
    EXPECT_EQ(count_kind(14), 0);
  }
}

TEST_F(Fx14Test, ARingFromAlpha96ByMinusSixLastsSixteenUpdates) {
  EffectInstance* e = effect_create(0x030E0005, 0x1000000);
  ASSERT_NE(e, nullptr);
  e->colour = 0x101010;
  // The initialiser copies these angles into the ring, so they must be set before it is called.
  fx14_set_aim_angles(100, 200);
  fx14_flash_init_ring(e, 0);
  EXPECT_EQ(e->colour >> 24, 96u);
  EXPECT_EQ(e->angle_x, 100);
  EXPECT_EQ(e->angle_y, 200);
  EXPECT_EQ(e->draw_kind, 12);
  update();
  ASSERT_NE(e->buffer, 0u);
  const uint8_t* b = emu::to_ptr<uint8_t>(e->buffer);
  EXPECT_EQ(b[0], 5);
  float inner;
  std::memcpy(&inner, b + 8, 4);
  EXPECT_EQ(inner, e->acceleration.x);
  // This brings the total to 16 updates. The first one only filled the buffer, so the inner value
  // has grown 15 times, and 96 / 6 gives the 16 steps of the fade.
  update(15);
  EXPECT_EQ(count_kind(3), 1);
  float grown;
  std::memcpy(&grown, b + 8, 4);
  EXPECT_NEAR(grown, inner + 15 * e->acceleration.z, 1e-3f);
  update();
  EXPECT_EQ(count_kind(3), 0);
}

TEST_F(Fx14Test, AShockFlashIsASpriteInEndModeZeroAndAFlatQuadInOne) {
  EXPECT_EQ(fx14_spawn_weapon(Vec4{0, 0, 0, 1}, 0, 40) >> 16, 0u);
  ASSERT_EQ(count_kind(16), 2);
  update();
  for (EffectInstance* e : of_kind(16)) {
    const uint8_t mode = params(e).end_mode;
    EXPECT_EQ(e->draw_kind, mode == 0 ? 1 : 2);
    EXPECT_EQ(e->depth_bias, mode == 0 ? -10 : -30);
    // Both were spawned at height 0 and are placed 5 above it.
    EXPECT_NEAR(e->position.y, 5.0f, 1e-5f);
  }
  update(20);
  EXPECT_EQ(count_kind(16), 0);
}

TEST_F(Fx14Test, TheWeaponImpactLaysTwoFlashesOnTheFloorAndAdvancesTheAngleTwice) {
  for (int32_t angle : {0, 1000, 4000}) {
    effect_kill_mask(0xffffffff);
    const uint32_t out = fx14_spawn_weapon(Vec4{0, 30, 0, 1}, angle, 40);
    // The lower half of the answer is the advanced angle. Each of the two flashes adds 512 to
    // 1023, and the sum is not wrapped at 4096: from 4000 it lies between 5024 and 6046.
    const int32_t step = int32_t(out & 0xffff) - angle;
    EXPECT_GE(step, 2 * 512);
    EXPECT_LE(step, 2 * 1023);
    ASSERT_EQ(count_kind(14), 2);
    for (EffectInstance* e : of_kind(14)) {
      // The distance from the centre is 100 plus up to the 40 passed as the last argument.
      const float d = std::sqrt(e->position.x * e->position.x + e->position.z * e->position.z);
      EXPECT_GE(d, 100.0f);
      EXPECT_LE(d, 140.0f + 1e-3f);
      EXPECT_EQ(e->category, 0x10200u);
    }
  }
}

// The impact hands back the angle it advanced to, to the unit: a unit that chains impacts starts
// the next one there, so odd angles come back as often as even ones.
TEST_F(Fx14Test, TheWeaponImpactHandsBackItsAdvancedAngleWhole) {
  // Collects the lowest bit of 16 answers. If odd and even were equally likely, all 16 would agree
  // about once in 32,768 runs.
  std::set<uint32_t> low_bits;
  for (int i = 0; i < 16; ++i) {
    effect_kill_mask(0xffffffff);
    low_bits.insert(fx14_spawn_weapon(Vec4{0, 30, 0, 1}, 0, 40) & 1);
  }
  EXPECT_EQ(low_bits, (std::set<uint32_t>{0, 1}));
}

TEST_F(Fx14Test, TheRisingTrailKeepsANineHistoryTrailAndSendsUpSparks) {
  EffectInstance* e = effect_create(0x0F0E0006, 0x10200);
  ASSERT_NE(e, nullptr);
  update();
  ASSERT_NE(e->buffer, 0u);
  // A rising trail's buffer is a TrailBuffer, not a particle pool, so the fixture's particle
  // helpers do not apply to it.
  const TrailBuffer* t = emu::to_ptr<TrailBuffer>(e->buffer);
  EXPECT_EQ(t->n, 8);
  EXPECT_EQ(t->start_mode, 1);
  EXPECT_EQ(e->draw_kind, 16);
  ASSERT_EQ(count_kind(13), 1);
  EffectInstance* s = of_kind(13)[0];
  // Made with four more than the trail, then stepped once in the same pass.
  EXPECT_EQ(params(s).counter, params(e).counter + 4 - 1);
  update(20);
  EXPECT_EQ(count_kind(15), 0);
}

}  // namespace
}  // namespace fx14test
