// em1b's blade effects: the glow along both blades, the colour fade of a whirl, the trail of a
// still blade and its draw, and the draw in a nearly full frame arena.
#include <gtest/gtest.h>

#include <vector>

#include "../../effect/effect_draw_support.h"
#include "class/c_model.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_draw_records.h"
#include "game/effect/particle_pool.h"
#include "game/effect/trail_buffer.h"
#include "game/effect2/effect2_frame.h"
#include "game/special/em1b.h"
#include "special_harness.h"

namespace {

using specialtest::EffectTrace;

// Builds one enemy on a 23-joint, 19-part model in area 0x713 and checks the effects that hang on
// its blades. run_frames advances the enemy and trace_.step the effects, separately, so a test
// that turns or moves the enemy runs its frame first and steps the effects after. Effects are then
// looked up in the manager's active list by kind, and their particles, colours or sprite records
// are compared.
class Em1bFx : public specialtest::SpecialWorld {
 protected:
  void SetUp() override {
    SpecialWorld::SetUp();
    area_effects({2, 24});
    // Joint 0 gets 255 where the others get the index before them, so the joints form one chain
    // that reaches joints 17 and 22.
    for (uint32_t j = 0; j < 23; ++j)
      spec_.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, j == 0 ? 0.0f : 5.0f, 0, 0});
    // Nineteen parts give the indexes 0 to 18; part 18 is the blade the set-up hides.
    spec_.parts.assign(19, fixture::ModelPartSpec{});
  }
  EnemyObject* make() {
    Make m{kEm1bKind};
    m.area = 0x713;
    m.position = {0, 0, 1000, 1};
    m.model = &spec_;
    EnemyObject* e = make_special(m);
    // The one frame runs the enemy's set-up; a failed spawn returns null, so callers assert before
    // use.
    if (e != nullptr) run_frames(e, 1);
    return e;
  }
  // The set's effect of a kind byte and category.
  static std::vector<EffectInstance*> of_kind(uint8_t kind) {
    std::vector<EffectInstance*> out;
    // An id of 0x03ff0000 matches kind 3: the top byte is the kind and the next must be 0xff.
    // Results keep the active list's order.
    for (EffectInstance* i = g_EffectManager.active_head.get(); i != nullptr; i = i->next.get())
      if ((i->id >> 16 & 0xff) == 0xff && (i->id >> 24) == kind) out.push_back(i);
    return out;
  }
  static std::vector<SpriteParticle*> particles(EffectInstance* e) {
    std::vector<SpriteParticle*> out;
    auto* pool = emu::to_ptr<ParticlePool>(e->buffer);
    if (pool == nullptr) return out;
    // Stopping after count entries ends the walk even if the links form a loop.
    for (uint16_t i = pool->active_head; i != kParticleNone && out.size() < pool->count;) {
      ParticleEntry* p = particle_entry(pool, i);
      out.push_back(reinterpret_cast<SpriteParticle*>(p));
      i = p->next;
    }
    return out;
  }
  fixture::ModelChunkSpec spec_;
  EffectTrace trace_;
};

TEST_F(Em1bFx, TheGlowSeedsEachBladeAndFollowsOnlyTheShownOnes) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  trace_.step(1);
  const auto glows = of_kind(0);
  ASSERT_EQ(glows.size(), 1u);
  EffectInstance* glow = glows[0];
  const auto seeded = particles(glow);
  ASSERT_EQ(seeded.size(), 32u);
  uint32_t on_first = 0;
  // Each comparison adds 0 or 1. Sixteen of the 32 carry 17, the joint of the first blade.
  for (SpriteParticle* p : seeded) on_first += p->head.family_byte == 17;
  EXPECT_EQ(on_first, 16u);

  // Part 18 is hidden from the set-up on: blade 1's particles stay dark, blade 0's follow.
  e->angles.y = 700;
  // The turn must reach the joint matrices before the glow's next pass reads them.
  run_frames(e, 1);
  trace_.step(1);
  const Mat4* j17 = fx2::joint_matrix(e, 17);
  ASSERT_NE(j17, nullptr);
  for (SpriteParticle* p : particles(glow)) {
    if (p->head.family_byte == 22) {
      EXPECT_EQ(p->colour >> 24, 0u);
    } else {
      EXPECT_EQ(p->colour >> 24, glow->colour >> 24);
      // The Vec4 stored right behind the particle is its place in joint space; joint 17 carries it
      // to the expected world position.
      const Vec4 local = reinterpret_cast<const Vec4*>(p + 1)[0];
      const Vec4 want = fx2::joint_point(e, 17, local);
      EXPECT_NEAR(p->position.x, want.x, 0.01f);
      EXPECT_NEAR(p->position.z, want.z, 0.01f);
    }
  }
}

TEST_F(Em1bFx, AWhirlFadesTheBladeColoursOverTwentyFramesAndBack) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  trace_.step(1);
  const auto trails = of_kind(3);
  ASSERT_EQ(trails.size(), 2u);
  EffectInstance* t = trails[0];
  // The mask drops the top byte, which in a trail changes with movement and not with the fade.
  EXPECT_EQ(t->colour & 0xffffffu, 0x244a42u);
  em1b_work(e)->whirl_on = 1;
  // Nineteen passes and then one pin the end of the fade to the 20th. By then the bytes have gone
  // from 36, 74, 66 to 8, 24, 96.
  trace_.step(19);
  EXPECT_NE(t->colour & 0xffffffu, 0x081860u) << "not there before the 20th frame";
  trace_.step(1);
  EXPECT_EQ(t->colour & 0xffffffu, 0x081860u);
  em1b_work(e)->whirl_on = 0;
  trace_.step(20);
  EXPECT_EQ(t->colour & 0xffffffu, 0x244a42u);
}

// The defeat makes the second set once: a later hit on the body makes no other.
TEST_F(Em1bFx, TheDefeatMakesItsEventSetOnce) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  const auto event_glows = [] {
    uint32_t n = 0;
    // Category bit 0x2 marks the defeat's set, so the glow made at set-up is not counted.
    for (EffectInstance* g : of_kind(0)) n += (g->category & 0x2) != 0;
    return n;
  };
  EXPECT_EQ(event_glows(), 0u);
  // With 1 hit point the first hit of 500 defeats; the second lands on an enemy already below
  // zero.
  e->hp = 1;
  for (int hit = 0; hit < 2; ++hit) {
    receive(e, specialtest::SpecialHit{player, 500, 5, 0, 0, 0, 0, 4});
    em1b_hit_handler(e);
    e->hits_taken = 0;
  }
  EXPECT_LT(e->hp, 0);
  EXPECT_EQ(event_glows(), 1u);
}

class Em1bTrailDraw : public Em1bFx {
 protected:
  void SetUp() override {
    Em1bFx::SetUp();
    drawtest::EffectDraw::camera();
    // A frame's primitive lists and a packet arena of its own for the records.
    auto* buckets = emu::console_static<uint32_t>(kPrimMainBuckets * 2 + 3 * kPrimSmallBuckets * 2);
    ASSERT_NE(buckets, nullptr);
    g_System.main_buckets = emu::to_addr(buckets);
    // Small list i starts behind the main list and the i small lists before it, two words to a
    // bucket.
    for (uint32_t i = 0; i < 3; ++i)
      g_System.small_buckets[i] =
          emu::to_addr(buckets + kPrimMainBuckets * 2 + i * kPrimSmallBuckets * 2);
    prim_lists_init();
    auto* arena = static_cast<uint8_t*>(emu::console_static_bytes(kArenaBytes, 16));
    ASSERT_NE(arena, nullptr);
    g_System.packet_cursor = emu::to_addr(arena);
    g_System.packet_end = g_System.packet_cursor + kArenaBytes;
  }
  static constexpr uint32_t kArenaBytes = 0x10000;
  // The turned sprite records of the main list, in the order they were written.
  static std::vector<drawtest::Record> sprites() {
    std::vector<drawtest::Record> out;
    // Only the top byte is compared, as the lower three may differ between records of the same
    // code.
    for (const drawtest::Record& r : drawtest::records())
      if ((r.code() >> 24) == (effect_draw::kCodeTurned >> 24)) out.push_back(r);
    return out;
  }
};

TEST_F(Em1bTrailDraw, AStillTrailMarksNothingAndDrawsOnlyItsHead) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  trace_.step(3);
  EffectInstance* t = of_kind(3)[0];
  EXPECT_EQ(t->colour >> 24, 2u);
  drawtest::EffectDraw::camera();
  em1b_fx_trail_draw(t);
  const auto drawn = sprites();
  ASSERT_EQ(drawn.size(), 2u);
  // The two head sprites differ in these fields: 80 with 32 for the first, 48 with 112 for the
  // second.
  EXPECT_EQ(drawtest::rd32(drawn[0].at, 8) >> 24, 80u);
  EXPECT_EQ(drawtest::rd16(drawn[0].at, 36), 32u);
  EXPECT_EQ(drawtest::rd32(drawn[1].at, 8) >> 24, 48u);
  EXPECT_EQ(drawtest::rd16(drawn[1].at, 36), 112u);
}

TEST_F(Em1bTrailDraw, AMovingTrailDrawsItsSegmentsUntilTheArenaIsFull) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  trace_.step(2);
  EffectInstance* t = of_kind(3)[0];
  for (int f = 0; f < 4; ++f) {
    // Four steps of 30 units give the trail movement to mark, each followed by an effect pass.
    e->position.x += 30.0f;
    run_frames(e, 1);
    trace_.step(1);
  }
  EXPECT_GT(t->colour >> 24, 2u);
  drawtest::EffectDraw::camera();
  const uint32_t start = g_System.packet_cursor;
  em1b_fx_trail_draw(t);
  const size_t all = sprites().size();
  EXPECT_GT(all, 2u);

  // Room for three records only: the draw stops at the first that does not fit.
  prim_lists_init();
  g_System.packet_cursor = start;
  const uint32_t end = g_System.packet_end;
  // The 8 spare bytes are too few for a fourth record, whose fields reach past offset 36.
  g_System.packet_end = start + 3 * effect_draw::kSpriteBytes + 8;
  em1b_fx_trail_draw(t);
  EXPECT_EQ(sprites().size(), 3u);
  EXPECT_LE(g_System.packet_cursor, g_System.packet_end);
  // g_System is shared, so the full arena's end is put back.
  g_System.packet_end = end;
}

}  // namespace
