// em1c's effects: the foot sparks' one check, the hand stream's colour and its pool filling, and
// the burst's pieces running out.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "class/c_model.h"
#include "game/effect/effect_core.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/special/em1c.h"
#include "special_harness.h"

namespace {

using specialtest::EffectTrace;

// Spawns the effects of one enemy directly and follows them pass by pass. Each trace_.step runs
// effect passes and adds rows to the trace, from which births, particle counts, alpha and
// lifetimes are read; of_kind instead shows what is in the active list now. An effect's ending
// pass leaves no row, so a lifetime is one more than its rows.
class Em1cFx : public specialtest::SpecialWorld {
 protected:
  void SetUp() override {
    SpecialWorld::SetUp();
    area_effects({0, 3, 12, 27});
    for (uint32_t j = 0; j < 23; ++j)
      spec_.joints.push_back({uint8_t(j == 0 ? 255 : j - 1), 2, j == 0 ? 0.0f : 5.0f, 0, 0});
  }
  EnemyObject* make() {
    Make m{kEm1cKind};
    m.area = 0x209;
    m.position = {0, 0, 1000, 1};
    m.model = &spec_;
    EnemyObject* e = make_special(m);
    if (e != nullptr) run_frames(e, 1);
    return e;
  }
  static std::vector<EffectInstance*> of_kind(uint8_t kind) {
    std::vector<EffectInstance*> out;
    for (EffectInstance* i = g_EffectManager.active_head.get(); i != nullptr; i = i->next.get())
      if ((i->id >> 16 & 0xff) == 0xff && (i->id >> 24) == kind) out.push_back(i);
    return out;
  }
  // Family-12 instances first seen in the pass.
  uint32_t sparks_born(uint32_t pass) const {
    uint32_t n = 0;
    // The sum adds 1 for each row that passes all three tests.
    for (const auto& r : trace_.rows) n += r.pass == pass && r.born && (r.id >> 16 & 0xff) == 12;
    return n;
  }
  fixture::ModelChunkSpec spec_;
  EffectTrace trace_;
};

TEST_F(Em1cFx, AFootThatMovedTenUnitsGivesThreeSparksAndTheCheckRunsOnce) {
  struct Case {
    float moved;
    uint32_t sparks;
  } cases[] = {{9.9f, 0}, {10.0f, 6}, {25.0f, 6}};
  for (const Case& c : cases) {
    EnemyObject* e = make();
    ASSERT_NE(e, nullptr);
    // A fresh trace starts its passes at 1 again, so pass 2 is the second update in each case.
    trace_ = EffectTrace{};
    em1c_fx_foot_spawn(e);
    // One effect for each foot; three sparks from both make the six in the table.
    ASSERT_EQ(of_kind(0).size(), 2u);
    trace_.step(1);  // the first update only marks the start
    // Both feet move along x and z between the creation and the second update.
    for (uint32_t joint : {4u, 8u}) {
      Mat4* m = model_world_matrix(e->model.get(), joint);
      ASSERT_NE(m, nullptr);
      // The factors 0.6 and 0.8 make the horizontal move exactly the case's distance: 10 becomes 6
      // and 8. No enemy frame follows, as it could rebuild the matrix.
      m->row[3].x += c.moved * 0.6f;
      m->row[3].z += c.moved * 0.8f;
      m->row[3].y += 50.0f;  // height does not count
    }
    trace_.step(1);
    EXPECT_EQ(sparks_born(2), c.sparks) << c.moved;
    trace_.step(1);
    EXPECT_TRUE(of_kind(0).empty()) << "ended after its one check";
    obj_destroy(e);
    obj_remove_marked_all();
  }
}

TEST_F(Em1cFx, TheStreamReachesItsLastColourOnItsSixteenthFrameAndFillsItsPoolInThe34th) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  em1c_fx_stream_spawn(e, 19, 20, 600);
  const auto made = of_kind(1);
  ASSERT_EQ(made.size(), 1u);
  const EffectInstance* stream = made[0];
  std::vector<uint32_t> colour;
  std::vector<int32_t> live;
  for (int pass = 1; pass <= 60; ++pass) {
    trace_.step(1);
    // Index n holds pass n + 1, so colour[15] is the 16th frame.
    colour.push_back(stream->colour & 0xffffff);
    live.push_back(EffectTrace::live_particles(stream));
  }
  EXPECT_EQ(colour[14], 0x0f2e06u) << "two entries a frame from the set-up on";
  EXPECT_EQ(colour[15], 0x0e2e05u) << "the last entry on the 16th frame";
  EXPECT_EQ(colour[59], 0x0e2e05u) << "and kept";
  EXPECT_EQ(stream->colour >> 24, 0x7fu);
  EXPECT_EQ(live[0], 0) << "the set-up frame makes none";
  // 33 frames gave 99, three a frame; the next has room for one more, which makes 100.
  EXPECT_EQ(live[33], 99) << "33 frames of emission";
  EXPECT_EQ(live[34], 100) << "full in its 34th frame of emission";
  EXPECT_EQ(live[59], 100);
}

TEST_F(Em1cFx, BurstPiecesEndOnTheir28thTo39thUpdate) {
  const Vec4 at{0, 100, 1000, 1};
  em1c_fx_burst_spawn(at, nullptr);
  // 45 passes outlast the longest allowed life of 39, so each piece has ended when its rows are
  // counted.
  trace_.step(45);
  std::vector<const EffectInstance*> pieces;
  for (const auto& r : trace_.rows)
    if (r.kind == 5 && r.born) pieces.push_back(r.instance);
  ASSERT_EQ(pieces.size(), 60u);
  uint32_t shortest = 1000, longest = 0;
  for (const EffectInstance* p : pieces) {
    // Listed after each pass it lives through; the ending update takes it out in its own pass.
    const auto rows = trace_.of(p);
    EXPECT_EQ(rows.back().alpha, 0) << "faded out before it ends";
    // The ending update has no row: 27 rows mean 28 updates.
    const uint32_t updates = uint32_t(rows.size()) + 1;
    shortest = std::min(shortest, updates);
    longest = std::max(longest, updates);
  }
  EXPECT_GE(shortest, 28u);
  EXPECT_LE(longest, 39u);
  EXPECT_TRUE(of_kind(4).empty()) << "the burst ends on its first update";
}

// Outside its own swing motion (85) the swing puts out one batch of six and ends 30 frames later.
TEST_F(Em1cFx, TheSwingOutsideItsMotionPutsOutOneBatchAndEndsThirtyFramesLater) {
  // The weapon's model has to be there before the enemy is made, since the swing makes nothing
  // without the weapon.
  ASSERT_TRUE(class_model(4, 0x90, chain_spec(12)));
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  // Motion 87 keeps running through all 40 passes, so the swing never sees its own motion 85.
  enemytest::FakeMotion motion({{87, 200, {}}});
  ASSERT_TRUE(motion.install(e));
  ASSERT_TRUE(motion.start(e, 87));
  enemytest::g_seams.sounds.clear();
  em1c_fx_swing_spawn(e);
  bool sound = false;
  for (const auto& snd : enemytest::g_seams.sounds) sound |= snd.id == 0x3001c02u;
  EXPECT_TRUE(sound);
  const auto made = of_kind(3);
  ASSERT_EQ(made.size(), 1u);
  const EffectInstance* swing = made[0];
  trace_.step(40);
  const auto rows = trace_.of(swing);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].particles, 0) << "the set-up frame makes none";
  EXPECT_EQ(rows[1].particles, 6);
  // No later pass holds more than six, so a second batch was not added to the first.
  for (const auto& r : rows) EXPECT_LE(r.particles, 6) << "pass " << r.pass;
  // Set up, one frame of emission, then 30 frames; the 30th ends it.
  EXPECT_EQ(rows.size(), 31u);
}

TEST_F(Em1cFx, WithoutItsWeaponTheSwingMakesNothing) {
  EnemyObject* e = make();
  ASSERT_NE(e, nullptr);
  if (GameObject* w = part_find(e, 0x90, 0)) obj_destroy(w);
  // Takes the destroyed weapon out, so that the swing cannot find it any more.
  obj_remove_marked_all();
  enemytest::g_seams.sounds.clear();
  em1c_fx_swing_spawn(e);
  EXPECT_TRUE(of_kind(3).empty());
  // The missing weapon must stop the sound too, not just the effect.
  EXPECT_TRUE(enemytest::g_seams.sounds.empty());
}

}  // namespace
