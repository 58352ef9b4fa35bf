/*
 * Follows single pieces of debris and their trails through flight, bounces, settling and removal.
 * A piece is created directly and stepped with frame(); its first frame is its set-up, which also
 * makes the trail if one was asked for. The piece's state[1] counts the bounces left, and state[0]
 * reaches 2 once it has settled. A trail holds the address of its piece until the piece raises a
 * mark flag.
 */
#include <gtest/gtest.h>

#include "../fx_family_fixture.h"
#include "game/effect/effect_services.h"
#include "fixtures/fixtures.h"
#include "game/effect/particle_pool.h"
#include "game/object/object_services.h"

namespace {

using fxtest::FamilyTest;

constexpr uint32_t kDebris = 0x010F0000;
constexpr uint32_t kTrail = 0x020F0002;
// The flag by which a piece tells its trail to let go. It is raised when a bounce leaves two, and
// also when the piece is dropped for being off screen.
constexpr uint16_t kMark = 0x1000;

class Debris : public FamilyTest {
 protected:
  // A piece at the point with no motion of its own; with_trail makes its trail at its set-up.
  EffectInstance* piece(const Vec4& at, bool with_trail) {
    EffectInstance* p = effect_create(kDebris, 0x80);
    p->position = p->prev_position = at;
    // Has to be written before the first frame, because the set-up reads it to decide on the
    // trail.
    p->parameters[15] = with_trail ? 1 : 0;
    return p;
  }
  // The trail keeps its piece as a 32-bit console address at byte 28 of its parameters. The tests
  // take a null result to mean that it has let go.
  static EffectInstance* followed(const EffectInstance* trail) {
    uint32_t addr;
    std::memcpy(&addr, trail->parameters + 28, 4);
    return emu::to_ptr<EffectInstance>(addr);
  }
  static int particles(const EffectInstance* trail) {
    auto* pool = emu::to_ptr<ParticlePool>(trail->buffer);
    int n = 0;
    for (uint16_t i = pool->active_head; i != kParticleNone; i = particle_entry(pool, i)->next)
      ++n;
    return n;
  }
};

struct BounceCase {
  uint8_t bounces;
  bool marked_at_first_bounce;
};

class FirstBounce : public Debris, public ::testing::WithParamInterface<BounceCase> {};

TEST_P(FirstBounce, MarksThePieceWithTwoBouncesLeftAndTheTrailLetsGo) {
  const BounceCase c = GetParam();
  EffectInstance* p = piece({0, 30, 0, 1}, true);
  p->velocity = Vec4{0, -3, 0, 0};
  p->acceleration = Vec4{0, -0.25f, 0, 0};
  frame();  // set-up: the trail is made
  ASSERT_EQ(count(kTrail), 1u);
  EffectInstance* trail = live(kTrail)[0];
  EXPECT_EQ(followed(trail), p);
  // Set after the set-up frame so that the test's own count is the one in force for the flight.
  p->state[1] = c.bounces;
  int frames = 0;
  // The limit makes a piece that never bounces fail the check below instead of looping forever.
  while (p->state[1] == c.bounces && frames < 100) {
    frame();
    ++frames;
  }
  ASSERT_EQ(p->state[1], c.bounces - 1);
  // Lifted onto the floor, then moved by the velocity it had before gravity was added.
  EXPECT_NEAR(p->position.y, 2.0f + p->velocity.y - p->acceleration.y, 1e-4);
  EXPECT_GT(p->velocity.y, 0.0f);
  EXPECT_EQ((p->flags & kMark) != 0, c.marked_at_first_bounce);
  EXPECT_EQ(followed(trail) == nullptr, c.marked_at_first_bounce);
}

// From 3 the first bounce leaves 2 and raises the mark; from 5 it leaves 4, so the trail keeps
// following.
INSTANTIATE_TEST_SUITE_P(Counts, FirstBounce,
                         ::testing::Values(BounceCase{3, true}, BounceCase{5, false}));

TEST_F(Debris, SettlesAfterItsLastBounceFadesAndDies) {
  EffectInstance* p = piece({0, 30, 0, 1}, false);
  p->velocity = Vec4{0, -3, 0, 0};
  p->acceleration = Vec4{0, -0.25f, 0, 0};
  int frames = 0;
  while (p->state[0] != 2 && frames < 1000) {
    frame();
    ++frames;
  }
  ASSERT_EQ(p->state[0], 2);
  EXPECT_EQ(p->flags & 0x1E, 0);  // it no longer moves or steps its frames
  EXPECT_FLOAT_EQ(p->position.y, 2.0f);
  // The frame count runs on from the loop above, so 2000 limits both phases together.
  while (count(kDebris) && frames < 2000) {
    frame();
    ++frames;
  }
  EXPECT_EQ(count(kDebris), 0u);
}

TEST_F(Debris, BouncesOnTheFloorTheProbeFindsAboveTheAreasLeastHeight) {
  // A ledge at 40 over [0, 512] on x and z, the ground at -10 everywhere else.
  fixture::CollisionChunkSpec spec;
  // The exponent must agree with the area state set below, where 2 to the power 8 gives the grid
  // size of 256.
  spec.grid_exp = 8;
  // Adds a level square whose x and z both start at x0, as two triangles sharing the diagonal from
  // its first corner to its third.
  auto square = [&](float x0, float s, float y) {
    const int16_t b = int16_t(spec.vertices.size());
    spec.vertices.push_back({x0, y, x0});
    spec.vertices.push_back({x0, y, x0 + s});
    spec.vertices.push_back({x0 + s, y, x0 + s});
    spec.vertices.push_back({x0 + s, y, x0});
    fixture::CollisionTriSpec t;
    t.v[0] = b, t.v[1] = int16_t(b + 1), t.v[2] = int16_t(b + 2);
    spec.triangles.push_back(t);
    t.v[1] = int16_t(b + 2), t.v[2] = int16_t(b + 3);
    spec.triangles.push_back(t);
  };
  square(0, 512, 40);
  square(1024, 512, -10);
  g_AreaState.grid_exp = 8;
  g_AreaState.grid_size = 256;
  const fixture::Bytes bytes = fixture::collision_chunk(spec);
  collision_data_load(fxtest::console_bytes(bytes), uint32_t(bytes.size()));
  // Shows that the least height is not the ledge. A piece that used it would bounce at -10 + 2 =
  // -8, not at 42.
  ASSERT_FLOAT_EQ(g_AreaState.least_height, -10.0f);
  EffectInstance* p = piece({100, 80, 100, 1}, false);
  p->velocity = Vec4{0, -3, 0, 0};
  frame();
  const uint8_t bounces = p->state[1];
  int frames = 0;
  while (p->state[1] == bounces && frames < 100) {
    frame();
    ++frames;
  }
  ASSERT_EQ(p->state[1], bounces - 1);
  // The piece rests 2 above the floor, so 40 + 2 = 42. It has no gravity here, so its velocity
  // needs no correction.
  EXPECT_NEAR(p->position.y, 42.0f + p->velocity.y, 1e-4);
}

TEST_F(Debris, OffScreenPieceKeepsFlyingForItsFirst128Updates) {
  EffectInstance* off = piece({5000, 500, 0, 1}, false);
  EffectInstance* on = piece({0, 500, 0, 1}, false);
  // The 128th update still leaves the far piece visible. The 129th hides and marks it, and the
  // 130th removes it.
  for (int f = 0; f < 128; ++f) frame();
  EXPECT_EQ(count(kDebris), 2u);
  EXPECT_TRUE(off->flags & kEffectVisible);
  frame();
  EXPECT_FALSE(off->flags & kEffectVisible);
  EXPECT_TRUE(off->flags & kMark);
  frame();
  ASSERT_EQ(count(kDebris), 1u);
  EXPECT_EQ(live(kDebris)[0], on);
  for (int f = 0; f < 100; ++f) frame();
  EXPECT_EQ(count(kDebris), 1u);
}

TEST_F(Debris, TrailPuffsEverySecondUpdateAndEndsOnceItsPieceLetsGo) {
  EffectInstance* p = piece({0, 500, 0, 1}, true);
  frame();  // the piece's set-up makes the trail, whose own set-up runs in the same pass
  EffectInstance* trail = live(kTrail)[0];
  ASSERT_NE(trail->buffer, 0u);
  for (int f = 0; f < 20; ++f) frame();
  // One puff every second update makes 20 / 2 = 10, and none of them has died yet.
  EXPECT_EQ(particles(trail), 10);
  p->flags |= kMark;
  int frames = 0;
  while (count(kTrail) && frames < 100) {
    frame();
    ++frames;
  }
  // The puffs' lives end at once; the last of them fades by 3 from at most 47.
  EXPECT_GT(frames, 1);
  // In whole numbers 47 / 3 is 15, so the trail has at most 1 + 15 + 2 = 18 frames to disappear.
  EXPECT_LE(frames, 1 + 47 / 3 + 2);
}

TEST_F(Debris, TrailWithoutAPieceKillsItself) {
  ASSERT_NE(effect_create(kTrail, 0x80), nullptr);
  frame();
  EXPECT_EQ(count(kTrail), 0u);
}

}  // namespace
