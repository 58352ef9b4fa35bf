// em19's effect set: the glow along its orbs, the beam's head and the ring's waves.
#include "game/special/em19_fx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/calc.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_object.h"
#include "game/part/part.h"
#include "game/special/em19.h"
#include "sdk/vu0_math.h"
#include "special_harness.h"

namespace {

using enemytest::g_seams;
using specialtest::EffectTrace;

constexpr uint8_t kPoint = 1, kMote = 2, kWave = 8, kDisc = 9, kBand = 10, kBeam = 16;
constexpr uint8_t kColumn = 20, kSwirl = 21;

uint8_t lit(const EffectInstance* e) { return e->parameters[1]; }
float cur_radius(const EffectInstance* e) {
  float r;
  std::memcpy(&r, e->parameters + 24, sizeof r);
  return r;
}
EffectInstance* newest(uint8_t kind) {
  EffectInstance* found = nullptr;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (uint8_t(e->id >> 24) == kind && uint8_t(e->id >> 16) == 0xff) found = e;
  return found;
}
uint32_t sounds_of(uint32_t id) {
  uint32_t n = 0;
  for (const auto& s : g_seams.sounds) n += s.id == id;
  return n;
}

class Em19Fx : public specialtest::SpecialWorld {
 protected:
  void SetUp() override {
    SpecialWorld::SetUp();
    area_effects({0, 1, 2, 3, 5, 48});
    effect_end_category(0xffffffffu);
  }
  EnemyObject* em19() {
    Make m{kEm19Kind};
    m.area = 0x80b;
    EnemyObject* e = make_special(m);
    if (e == nullptr) return nullptr;
    run_frames(e, 1);
    effect_end_category(0xffffffffu);
    EffectTrace().step(1);
    return e;
  }
  // em19's held orb, shown.
  GameObject* orb() {
    EnemyObject* e = em19();
    if (e == nullptr) return nullptr;
    GameObject* o = em19_held_orb(e);
    if (o != nullptr) o->flags |= 0x2;
    return o;
  }
};

// A held orb's glow lights one point an update: 25 points of shape 2 after 25 updates, two
// point glows for each; a thrown orb's glow lights them all in its first update.
TEST_F(Em19Fx, OrbGlowLightsItsShapesPoints) {
  GameObject* o = orb();
  ASSERT_NE(o, nullptr);
  g_seams.sounds.clear();
  em19fx_spawn_orb_glow(o, 2, 0);
  EXPECT_EQ(sounds_of(0x32001902), 1u);
  EffectInstance* glow = newest(0);
  ASSERT_NE(glow, nullptr);
  EffectTrace t;
  t.step(25);
  uint32_t points = 0;
  for (uint32_t pass = 1; pass <= 25; ++pass) points += t.born(pass, kPoint);
  EXPECT_EQ(points, 50u);
  EXPECT_EQ(t.born(1, kPoint), 2u);
  EXPECT_EQ(lit(glow), 25);
  EXPECT_GT(t.alive(25, kMote), 0u) << "motes every fourth update";

  effect_end_category(0xffffffffu);
  g_seams.sounds.clear();
  em19fx_spawn_orb_glow(o, 2, 1);
  EXPECT_EQ(sounds_of(0x32001902), 0u);
  EffectTrace thrown;
  thrown.step(2);
  EXPECT_EQ(thrown.born(1, kPoint), 50u);
  EXPECT_EQ(thrown.born(2, kPoint), 0u) << "all lit: nothing more to light";
}

TEST_F(Em19Fx, HidingTheOrbEndsItsGlowAndThenItsPoints) {
  GameObject* o = orb();
  ASSERT_NE(o, nullptr);
  em19fx_spawn_orb_glow(o, 0, 0);
  EffectTrace t;
  t.step(3);
  o->flags &= ~0x2;
  t.step(1);
  EXPECT_EQ(t.alive(4, 0), 0u);
  t.step(1);
  EXPECT_GT(t.alive(4, kPoint), 0u);
  EXPECT_EQ(t.alive(5, kPoint), 0u) << "the points go within two updates";
}

// The head moves a tenth of the way each update and arrives on the tenth, with its sound.
TEST_F(Em19Fx, BeamHeadReachesTheTargetOnItsTenthUpdate) {
  const Vec4 from{0, 100, 0, 1}, to{300, 40, -200, 1};
  g_seams.sounds.clear();
  em19fx_spawn_beam(from, to);
  EffectInstance* b = newest(kBeam);
  ASSERT_NE(b, nullptr);
  EffectTrace t;
  t.step(9);
  EXPECT_EQ(sounds_of(0x2e001902), 0u);
  EXPECT_GT(std::abs(b->position.x - to.x), 1.0f);
  t.step(1);
  EXPECT_NEAR(b->position.x, to.x, 0.01f);
  EXPECT_NEAR(b->position.y, to.y, 0.01f);
  EXPECT_NEAR(b->position.z, to.z, 0.01f);
  EXPECT_EQ(sounds_of(0x2e001902), 1u);
  EXPECT_EQ(t.born(1, 17), 5u) << "five sparks while the head flies";
  t.step(1);
  EXPECT_EQ(t.born(11, 17), 15u) << "fifteen once it has arrived";
}

TEST_F(Em19Fx, WaveHeldForEverNeverShrinks) {
  em19fx_spawn_ring_wave(Vec4{0, 0, 0, 1}, 5.2f, 624.0f, 0xff, 0);
  EffectInstance* w = newest(kWave);
  ASSERT_NE(w, nullptr);
  EffectTrace t;
  t.step(700);  // past 255 frames of any hold that counted
  EXPECT_EQ(t.alive(700, kWave), 1u);
  EXPECT_EQ(cur_radius(w), 624.0f);
}

// The call em19 makes: two waves holding 60 frames, the disc and the band 122; each then shrinks
// by 5.2 a frame and ends below it.
TEST_F(Em19Fx, RingPartsHoldThenShrinkAway) {
  g_seams.sounds.clear();
  em19fx_spawn_ring(Vec4{0, 0, 0, 1}, 60, 624.0f, 5.2f);
  EXPECT_EQ(sounds_of(0x40001902), 2u);
  EffectInstance* disc = newest(kDisc);
  ASSERT_NE(disc, nullptr);
  EffectTrace t;
  t.step(120 + 122);
  EXPECT_EQ(cur_radius(disc), 624.0f) << "grown and still holding";
  EXPECT_EQ(t.alive(242, kBand), 1u);
  t.step(1);
  EXPECT_LT(cur_radius(disc), 624.0f);
  t.step(130);
  EXPECT_EQ(t.alive(373, kDisc), 0u);
  EXPECT_EQ(t.alive(373, kWave), 0u);
}

// Six columns turn round em19 for 90 updates after their first; three swirls each emit one particle
// in each of their first 80 updates (20 rising, 60 holding) and end once the last particle has
// faded.
TEST_F(Em19Fx, WarpColumnsAndSwirls) {
  EnemyObject* e = em19();
  ASSERT_NE(e, nullptr);
  g_seams.sounds.clear();
  em19fx_spawn_warp(e);
  EXPECT_EQ(sounds_of(0x2f001902), 1u);
  EffectTrace t;
  t.step(1);
  EXPECT_EQ(t.alive(1, kColumn), 6u);
  EXPECT_EQ(t.born(1, kSwirl), 3u);
  const EffectInstance* swirl = nullptr;
  for (const auto& r : t.rows)
    if (r.kind == kSwirl) swirl = r.instance;
  ASSERT_NE(swirl, nullptr);
  t.step(120);
  const auto rows = t.of(swirl);
  int32_t most = 0, at_end = -1;
  uint32_t ending_pass = 0;
  for (const auto& r : rows) {
    most = std::max(most, r.particles);
    if (ending_pass == 0 && (r.flags & 0x1000)) ending_pass = r.pass;
    if (r.pass == 80) at_end = r.particles;
  }
  EXPECT_EQ(ending_pass, 80u);
  EXPECT_EQ(at_end, 80) << "one a frame, none faded before the swirl ends";
  EXPECT_EQ(most, 80);
  EXPECT_EQ(t.alive(90, kColumn), 6u) << "set up in the first update, then 90 counted";
  EXPECT_EQ(t.alive(91, kColumn), 0u);
  EXPECT_EQ(sounds_of(0x30001902), 1u) << "column 0 alone";
  EXPECT_EQ(t.alive(101, kSwirl), 0u) << "freed in the update after the last fade";
  EXPECT_EQ(t.alive(100, kSwirl), 3u) << "fading out for 21 updates";
}

// The ring's draws, with a camera at the origin looking along +z (screen x = 512 x / z + 2048,
// a point visible while |x| and |y| are at most z) and a fresh frame arena.
class Em19FxDraw : public Em19Fx {
 protected:
  void SetUp() override {
    Em19Fx::SetUp();
    Vu0SetMatrixRows(CameraScreenMatrix, {512, 0, 0, 0}, {0, 512, 0, 0}, {2048, 2048, 0, 1},
                     {0, 0, 640000, 0});
    Vu0SetMatrixRows(CameraClipMatrix, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0});
    CameraDepthRow = Vec4{};
    g_EffectDrawContext.eye = Vec4{0, 0, 0, 1};
    sys_arena_select();
  }
  // A wave of full size with its dome closed, centred at the point.
  EffectInstance* closed_wave(const Vec4& at, float radius) {
    em19fx_spawn_ring_wave(at, radius, radius, 0xff, 0);
    EffectInstance* w = newest(kWave);
    if (w == nullptr) return nullptr;
    EffectTrace().step(2);  // set up and grown
    w->angle_y = 1024;
    w->blend = 0;
    return w;
  }
  uint32_t quads_drawn(EffectInstance* e) {
    const uint32_t before = g_System.packet_cursor;
    em19fx_draw(e);
    return (g_System.packet_cursor - before) / 104;
  }
};

TEST_F(Em19FxDraw, DomeDrawsEightBandsOfFourteenQuads) {
  EffectInstance* w = closed_wave(Vec4{0, -60, 1000, 1}, 100.0f);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(quads_drawn(w), 8u * 14u);
}

// Near the camera the front of the dome lies behind it: those quads are dropped, the others
// drawn.
TEST_F(Em19FxDraw, DomeDropsOnlyTheQuadsWithAFailedCorner) {
  EffectInstance* w = closed_wave(Vec4{0, -60, 90, 1}, 100.0f);
  ASSERT_NE(w, nullptr);
  const uint32_t n = quads_drawn(w);
  EXPECT_GT(n, 0u);
  EXPECT_LT(n, 8u * 14u);
}

TEST_F(Em19FxDraw, BandDrawsThirtySegments) {
  em19fx_spawn_ring_band(Vec4{0, -60, 2000, 1}, 100.0f, 100.0f, 10);
  EffectInstance* b = newest(kBand);
  ASSERT_NE(b, nullptr);
  EffectTrace().step(2);
  b->blend = 0;
  EXPECT_EQ(quads_drawn(b), 30u);
}

TEST_F(Em19FxDraw, DiscDrawsThirtyFlatSegments) {
  em19fx_spawn_ring_disc(Vec4{0, -60, 2000, 1}, 100.0f, 100.0f, 10);
  EffectInstance* d = newest(kDisc);
  ASSERT_NE(d, nullptr);
  EffectTrace().step(2);
  d->blend = 0;
  const uint32_t before = g_System.packet_cursor;
  em19fx_draw(d);
  EXPECT_EQ(g_System.packet_cursor - before, 30u * 40u) << "thirty one-colour polygons";
}

TEST_F(Em19FxDraw, WarpColumnDrawsTwentySpritesAndKeepsItsOwnLook) {
  EnemyObject* e = em19();
  ASSERT_NE(e, nullptr);
  e->position = Vec4{0, -100, 1500, 1};
  em19fx_spawn_warp(e);
  EffectInstance* c = newest(kColumn);
  ASSERT_NE(c, nullptr);
  EffectTrace().step(40);
  c->blend = 0;
  const Vec4 at = c->position;
  const uint32_t colour = c->colour;
  const uint32_t before = g_System.packet_cursor;
  em19fx_draw(c);
  EXPECT_EQ(g_System.packet_cursor - before, 20u * 56u);
  EXPECT_EQ(c->position.y, at.y);
  EXPECT_EQ(c->colour, colour);
}

}  // namespace
