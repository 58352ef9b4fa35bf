// Family 8's waves: the groups the spawners make, growth, opening, holds, shrinking, the sparks
// of the domes and spheres, the overlay presets and the shapes' strips.
#include "../effect_draw_support.h"
#include "fx08_custom_fixture.h"
#include "game/effect/effect_draw_records.h"

namespace fx08custom {
namespace {

// Spawns groups of waves through the script and stage object spawners and follows them step by
// step from growth through opening and hold to shrinking and the end. The state byte goes from 1
// to 4 along that path, and most tests pick a growth and hold that bring the wanted state within a
// known number of updates. The sparks, the overlay mask and the drawn strips are checked as
// by-products of a step or a draw.
constexpr Vec4 kAt{200, 0, 200, 1};

class Wave : public Custom {
 protected:
  static uint32_t id() { return effect_routine_id(fx08_wave_update); }
  // Sparks share the waves' update routine but come from bank 5, so the test on bank 48 keeps them
  // out.
  static std::vector<EffectInstance*> waves() {
    std::vector<EffectInstance*> out;
    for (EffectInstance* e : active_list())
      if (bank_of(e) == 48 && e->update == id()) out.push_back(e);
    return out;
  }
  static fx08::WaveFields fields(EffectInstance* e) { return fx08::WaveFields{e}; }
};

TEST_F(Wave, TheSpawnersMakeTheirGroupsWithLongerHoldsForTheFlatShapes) {
  struct Case {
    int style;  // -1: the stage object's spawner
    uint8_t hold;
    std::vector<uint8_t> kinds, holds, variants;
    std::vector<float> radii;
  };
  // A hold of 255 is endless and passes through unchanged. Style 0 adds 64 to other holds and the
  // stage object adds 63 to its kinds 1 and 2, both stopping at 254: 10 becomes 74 or 73. Holds of
  // 191 and 192 are the edges, where the sum is exactly 255 and would turn a finite hold into an
  // endless one.
  const Case cases[] = {
      {0, 10, {1, 2, 4, 4}, {74, 74, 74, 74}, {0, 0, 0, 1}, {0, 10, 10, 10}},
      {0, 200, {1, 2, 4, 4}, {254, 254, 254, 254}, {0, 0, 0, 1}, {0, 10, 10, 10}},
      {0, 191, {1, 2, 4, 4}, {254, 254, 254, 254}, {0, 0, 0, 1}, {0, 10, 10, 10}},
      {0, 255, {1, 2, 4, 4}, {255, 255, 255, 255}, {0, 0, 0, 1}, {0, 10, 10, 10}},
      {1, 200, {5, 5}, {200, 200}, {0, 1}, {2, 0}},
      {2, 10, {}, {}, {}, {}},
      {-1, 10, {0, 0, 1, 2}, {10, 10, 73, 73}, {0, 1, 0, 0}, {2, 0, 0, 10}},
      {-1, 192, {0, 0, 1, 2}, {192, 192, 254, 254}, {0, 1, 0, 0}, {2, 0, 0, 10}},
      {-1, 255, {0, 0, 1, 2}, {255, 255, 255, 255}, {0, 1, 0, 0}, {2, 0, 0, 10}},
  };
  for (const Case& c : cases) {
    clear();
    if (c.style < 0)
      fx08_spawn_object(&kAt, c.hold, 300, 10);
    else
      fx08_spawn_script_group(&kAt, c.hold, 300, 10, uint8_t(c.style));
    const auto w = waves();
    // Must stop the test on a mismatch, as the loop indexes the expected lists by the wave's place
    // in the group.
    ASSERT_EQ(w.size(), c.kinds.size()) << c.style << " " << int(c.hold);
    for (size_t i = 0; i < w.size(); ++i) {
      EXPECT_EQ(kind_of(w[i]), c.kinds[i]) << c.style << " " << i;
      EXPECT_EQ(fields(w[i]).hold(), c.holds[i]) << c.style << " " << int(c.hold) << " " << i;
      EXPECT_EQ(fields(w[i]).variant(), c.variants[i]) << c.style << " " << i;
      EXPECT_FLOAT_EQ(fields(w[i]).radius(), c.radii[i]) << c.style << " " << i;
      EXPECT_EQ(w[i]->category, 1u);
      EXPECT_EQ(w[i]->draw, effect_routine_id(fx08_wave_draw));
    }
    if (c.style == 0) {
      EXPECT_FLOAT_EQ(fields(w[1]).max(), 0.95f * 300);
      // Comes to 310 - 10 = 300, the full size asked for, while the second wave stops at 285.
      EXPECT_FLOAT_EQ(fields(w[3]).max(), 1.0333333f * 300 - 10);
    }
  }
}

TEST_F(Wave, AGrowthAboveTheFullSizeReachesItInOneStepAndNoGrowthNeverDoes) {
  fx08_spawn_script_group(&kAt, 5, 100, 500, 1);
  const auto fast = waves();
  update();
  for (EffectInstance* e : fast) {
    EXPECT_FLOAT_EQ(fields(e).radius(), 100.0f);
    EXPECT_EQ(e->state[0], 2);  // opening
    EXPECT_EQ(fields(e).open_step(), 17);
    EXPECT_EQ(e->colour >> 24, 79u);
  }
  clear();
  // With no growth the waves stay in state 1 at the radius they were spawned with: 0 for kind 1
  // and 10 for the others.
  fx08_spawn_script_group(&kAt, 5, 100, 0, 0);
  const auto still = waves();
  update(20);
  for (EffectInstance* e : still) {
    EXPECT_EQ(e->state[0], 1) << int(kind_of(e));
    EXPECT_FLOAT_EQ(fields(e).radius(), kind_of(e) == 1 ? 0.0f : 10.0f);
  }
}

TEST_F(Wave, ASphereOpensHoldsShrinksAndEnds) {
  fx08_spawn_script_group(&kAt, 3, 100, 50, 1);
  EffectInstance* e = waves().front();
  update(2);  // 50, then full
  EXPECT_EQ(e->state[0], 2);
  // 60 steps of 17 give 1020, just short of 1024. The next step would give 1037, so the angle is
  // held at 1024 and the hold begins.
  update(60);  // 17 a step up to 1024
  EXPECT_EQ(e->state[0], 2);
  update();
  EXPECT_EQ(e->angle_y, 1024);
  EXPECT_EQ(e->state[0], 3);
  // A hold of 3 lasts through three steps, and the fourth moves on to shrinking.
  update(3);  // the hold counts down
  EXPECT_EQ(e->state[0], 3);
  update();
  EXPECT_EQ(e->state[0], 4);
  update(2);  // 100 -> 50 -> 0
  EXPECT_FLOAT_EQ(fields(e).radius(), 0.0f);
  // Reaching radius 0 does not end the wave in the same step; it takes one more update.
  EXPECT_TRUE(alive(e));
  update();
  EXPECT_FALSE(alive(e));
}

TEST_F(Wave, AnEndlessHoldStaysAtFullSize) {
  fx08_spawn_script_group(&kAt, 255, 100, 200, 0);
  const auto w = waves();
  update(300);
  for (EffectInstance* e : w) {
    EXPECT_TRUE(alive(e));
    EXPECT_EQ(e->state[0], 3);
    // State 3 alone could also be a long hold still running; the unchanged count shows that it is
    // not being used up.
    EXPECT_EQ(fields(e).hold(), 255);
  }
}

TEST_F(Wave, DomesThrowSevenSparksAStepWhileTheyHoldAndSparksLiveTwoSteps) {
  fx08_spawn_object(&kAt, 255, 100, 200);
  update(61);  // full at once, then open
  const auto sparks = [] { return own(3, effect_routine_id(fx08_wave_update)); };
  // No sparks are thrown while the domes grow and open.
  EXPECT_TRUE(sparks().empty());
  for (int i = 0; i < 4; ++i) {
    update();
    const auto s = sparks();
    // Two domes with seven sparks each make 14; sparks that lasted a step longer would bring later
    // counts to 28.
    EXPECT_EQ(s.size(), 14u) << i;  // two domes; last step's sparks are gone
    for (EffectInstance* p : s) {
      EXPECT_EQ(bank_of(p), 5);
      EXPECT_EQ(p->draw_kind, 1);
      // At the dome's radius from its centre, give or take the scatter of 20 on each axis.
      const float dx = p->position.x - kAt.x, dy = p->position.y - kAt.y,
                  dz = p->position.z - kAt.z;
      // A scatter of 20 on all three axes shifts a spark by at most 20 times the root of 3, about
      // 34.6, which 36 just covers.
      EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 100.0f, 36.0f);
    }
  }
}

TEST_F(Wave, EachShapeAsksForItsOverlayPresets) {
  struct Case {
    int style;
    uint32_t mask;
  };
  const Case cases[] = {{0, 0x800 | 0x400 | 0x200}, {1, 0x180}, {-1, 0x180 | 0x800}};
  for (const Case& c : cases) {
    clear();
    if (c.style < 0)
      fx08_spawn_object(&kAt, 5, 100, 10);
    else
      fx08_spawn_script_group(&kAt, 5, 100, 10, uint8_t(c.style));
    // Waves add their bits to a shared mask, so it is emptied before the one update whose requests
    // are compared. Style 0 must then give exactly 0xe00.
    g_EffectManager.work.overlay_mask = 0;
    update();
    EXPECT_EQ(g_EffectManager.work.overlay_mask, c.mask) << c.style;
  }
}

TEST_F(Wave, ARingInViewDrawsItsTwentyNineSegmentsAndDropsThoseOffScreen) {
  drawtest::EffectDraw::camera();
  const Vec4 ahead{0, -10, 400, 1};
  fx08_spawn_script_group(&ahead, 255, 100, 200, 0);
  // The growth of 200 exceeds the size of 100, so one step brings the ring to full size before it
  // is drawn.
  update();
  for (EffectInstance* e : waves())
    if (kind_of(e) != 2) effect_kill(e);
  // Records pile up across draws, so the segments are counted from this mark; the second draw
  // below takes a new one.
  const uint32_t before = uint32_t(drawtest::records().size());
  effect_draw_all();
  const auto all = drawtest::records();
  ASSERT_EQ(all.size() - before, 29u);
  const drawtest::Record& r = all.back();
  EXPECT_EQ(r.code() >> 24, effect_draw::kCodeStqStrip >> 24);
  // t / q of the outer points: the ring's texture rows.
  const uint8_t* v = r.at + effect_draw::kHeaderBytes;
  // In a 24-byte vertex q lies at offset 12 and t at 20. The stored t is already multiplied by q,
  // so it is divided out to get the texture row.
  EXPECT_NEAR(drawtest::rdf(v, 20) / drawtest::rdf(v, 12), 0.876f, 1e-4f);
  EXPECT_NEAR(drawtest::rdf(v + 24, 20) / drawtest::rdf(v + 24, 12), 0.99f, 1e-4f);
  // Off to the side: half the ring leaves the view.
  for (EffectInstance* e : waves()) e->position = Vec4{400, -10, 400, 1};
  const size_t drawn = drawtest::records().size();
  effect_draw_all();
  const size_t side = drawtest::records().size() - drawn;
  // Some but not all segments must remain, which shows that they are dropped one by one and not
  // with the ring as a whole.
  EXPECT_GT(side, 0u);
  EXPECT_LT(side, 29u);
}

}  // namespace
}  // namespace fx08custom
