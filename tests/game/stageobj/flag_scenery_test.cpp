/*
 * Checks scenery kinds that react to game flags or turn by themselves, among them barriers,
 * delayed parts, folding props, gears and a lamp. Most tests place a kind on a made model, step it
 * so that its start values are in, set a flag, step again and read angles, parts, joints or
 * states. Setting the flag before or after placing matters, since some kinds treat a flag found at
 * load as already done. The lamp tests also need an effect pool, because the lights are separate
 * effects that effect_update_all brings up to date.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "class/c_model.h"
#include "class/c_system.h"
#include "emu/memory/memory_map.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/stage/area_state.h"
#include "scenery_cases.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::KindCase;
using sotest::six;
using sotest::StageObjWorld;
using sotest::test_model;

bool part_hidden(const GameObject* o, uint32_t part) {
  return (model_part(o->model.get(), part)->flags & kPartHidden) != 0;
}
bool model_hidden(const GameObject* o) { return (o->model.get()->flags & kModelFlagHidden) != 0; }

// Frames from flag 3072 to the barrier standing down, and the frame it got there.
TEST_F(StageObjWorld, BarriersLowerByTwoAFrameFromTheirStartAngle) {
  // The frame counts follow from the start angles at 2 a frame: 580 / 2 = 290 and 500 / 2 = 250.
  struct Case {
    uint8_t kind;
    int16_t start;
    float sphere_z;
    int frames;
  } cases[] = {{0x04, 580, 220.0f, 290}, {0x0c, 500, 370.0f, 250}};
  for (const Case& c : cases) {
    // Without a fresh start, the 3072 of the first case would lower the second barrier before its
    // start angle is read.
    progress_init();
    GameObject* o = place(six(c.kind), test_model(1, 1));
    ASSERT_NE(o, nullptr);
    step(o, 2);
    EXPECT_EQ(o->angles.z, c.start) << int(c.kind);
    ASSERT_EQ(o->sphere_count, 1) << int(c.kind);
    EXPECT_FLOAT_EQ(o->spheres.get()->size.z, c.sphere_z) << int(c.kind);
    EXPECT_EQ(o->sphere_flags & 0x66, 0x64u) << int(c.kind);
    game_flag_set(3072);
    // The first frame only takes the flag, so f[0] still has the start angle and f[k] has start -
    // 2k. For kind 0x04, f[289] is 580 - 578 = 2 and f[290] is 0; in that frame the state goes to
    // 2 and the sphere is dropped.
    std::vector<FrameRecord> f = step(o, 1 + c.frames);
    EXPECT_EQ(f[0].state, 1) << int(c.kind);
    EXPECT_EQ(f[c.frames - 1].angles.z, 2) << int(c.kind);
    EXPECT_EQ(f[c.frames - 1].state, 1) << int(c.kind);
    EXPECT_EQ(f[c.frames].angles.z, 0) << int(c.kind);
    EXPECT_EQ(f[c.frames].state, 2) << int(c.kind);
    EXPECT_EQ(o->sphere_count, 0) << int(c.kind);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(StageObjWorld, BarrierSnapsDownTheFrameAfterItsSnapFlag) {
  struct Case {
    uint8_t kind;
    uint32_t snap;
  } cases[] = {{0x04, 3074}, {0x0c, 3073}};
  for (const Case& c : cases) {
    progress_init();
    GameObject* o = place(six(c.kind), test_model(1, 1));
    ASSERT_NE(o, nullptr);
    step(o, 1);
    game_flag_set(3072);
    // One frame takes the flag and ten lower the barrier, so kind 0x04 is at 580 - 20 = 560.
    // Reaching 0 in the next frame can't come from the normal 2 a frame.
    step(o, 11);
    const int16_t midway = o->angles.z;
    EXPECT_GT(midway, 0);
    game_flag_set(c.snap);
    const std::vector<FrameRecord> f = step(o, 1);
    EXPECT_EQ(f[0].angles.z, 0) << int(c.kind);
    EXPECT_EQ(f[0].state, 2) << int(c.kind);
    EXPECT_EQ(o->sphere_count, 0) << int(c.kind);
    EXPECT_EQ(o->sphere_flags, 0u) << int(c.kind);
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(StageObjWorld, BarrierAlreadyDownAtLoadHasNoSphereAndFinishesAtOnce) {
  // Flag 453 is set before placing, so the barrier starts at angle 0 with no sphere. Flag 3072
  // still moves its state, which is 2 within two frames instead of 291 because there is no angle
  // left to lower.
  game_flag_set(453);
  GameObject* o = place(six(0x04), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 2);
  EXPECT_EQ(o->angles.z, 0);
  EXPECT_EQ(o->sphere_count, 0);
  game_flag_set(3072);
  const std::vector<FrameRecord> f = step(o, 2);
  EXPECT_EQ(f[1].state, 2);
}

TEST_F(StageObjWorld, BarrierStandsIdleInItsIdleArea) {
  g_AreaState.area = 0x410;
  GameObject* o = place(six(0x04), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  game_flag_set(3072);
  const std::vector<FrameRecord> f = step(o, 20);
  EXPECT_EQ(f[19].state, 0);
  EXPECT_EQ(f[19].angles.z, 580);
}

TEST_F(StageObjWorld, DelayedPartShowsFortyFramesAfterItsFlag) {
  GameObject* o = place(six(0x05, 0), test_model(3, 1));
  GameObject* other = place(six(0x05, 1), test_model(3, 1));
  ASSERT_NE(o, nullptr);
  ASSERT_NE(other, nullptr);
  step(o, 3);
  step(other, 1);
  EXPECT_TRUE(part_hidden(o, 0));
  EXPECT_TRUE(part_hidden(o, 1));
  EXPECT_TRUE(part_hidden(o, 2));
  EXPECT_FALSE(part_hidden(other, 0));
  EXPECT_TRUE(part_hidden(other, 1));
  game_flag_set(2561);
  step(o, 1);  // starts counting
  // The frame that sees the flag isn't counted: 39 more leave part 0 hidden and the 40th shows it,
  // while part 1 stays hidden.
  step(o, 39);
  EXPECT_TRUE(part_hidden(o, 0));
  const std::vector<FrameRecord> f = step(o, 1);
  EXPECT_FALSE(part_hidden(o, 0));
  EXPECT_EQ(f[0].state, 2);
  EXPECT_TRUE(part_hidden(o, 1));
  // Number 1 has no main: its part 0 keeps what init gave it.
  const std::vector<FrameRecord> g = step(other, 50);
  EXPECT_EQ(g[49].state, 0);
}

TEST_F(StageObjWorld, DelayedPartOfAFlagSetAtLoadShowsAtOnce) {
  // A flag already set at load skips the count of forty, so one frame is enough.
  game_flag_set(2561);
  GameObject* o = place(six(0x05, 0), test_model(3, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  EXPECT_FALSE(part_hidden(o, 0));
}

TEST_F(StageObjWorld, TurnedPropNumberOneShowsOnItsFlag) {
  GameObject* o = place(six(0x20, 1), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 2);
  EXPECT_EQ(o->angles.x, 3072);
  EXPECT_EQ(o->angles.z, 1024);
  EXPECT_TRUE(model_hidden(o));
  game_flag_set(2571);
  const std::vector<FrameRecord> f = step(o, 1);
  EXPECT_FALSE(model_hidden(o));
  EXPECT_EQ(f[0].state, 1);
}

TEST_F(StageObjWorld, FoldingPropNumberZeroFoldsOnlyOnAFlagSetAtLoad) {
  struct Case {
    uint8_t number;
    bool flag_at_load;
    bool folds;
  } cases[] = {{0, false, false}, {0, true, true}, {1, false, true}};
  // Flag 347 is set late in each case, and for number 0 that alone doesn't fold the prop; it must
  // have been there at load. Number 1 folds without it at load, and its joints are read after the
  // late flag has had two frames.
  for (const Case& c : cases) {
    progress_init();
    if (c.flag_at_load) game_flag_set(347);
    Model* m = test_model(1, 8);
    // Joint 6 starts at 5 and not at 0, so the 35 expected after folding proves that 30 is added
    // to its x and not written over it.
    model_joint(m, 6)->local.row[3].x = 5.0f;
    GameObject* o = place(six(0x54, c.number), m);
    ASSERT_NE(o, nullptr);
    step(o, 2);
    game_flag_set(347);
    step(o, 2);
    const ModelJoint* j1 = model_joint(m, 1);
    EXPECT_EQ(j1->angles[0] == -1408, c.folds) << int(c.number) << c.flag_at_load;
    EXPECT_FLOAT_EQ(model_joint(m, 6)->local.row[3].x, c.folds ? 35.0f : 5.0f)
        << int(c.number) << c.flag_at_load;
    EXPECT_EQ(model_joint(m, 7)->angles[0], 0);
    if (c.folds) {
      // The X rotation of -1408: cos and sin of that 12-bit angle.
      EXPECT_NEAR(j1->local.row[1].y, std::cos(-1408 * 2 * M_PI / 4096), 1e-4);
      EXPECT_EQ(model_joint(m, 5)->angles[0], -1408);
    }
    obj_destroy(o);
    obj_remove_marked_all();
  }
}

TEST_F(StageObjWorld, GearWorksTurnEachJointAtItsSpeed) {
  Model* m = test_model(1, 20);
  GameObject* o = place(six(0x47), m);
  ASSERT_NE(o, nullptr);
  // The first frame turns nothing and the ten after it do. Joint 1 gains 16 a frame to reach 160;
  // joint 2 goes 16 the other way and is kept within one turn as 4096 - 160 = 3936.
  step(o, 1 + 10);
  struct Case {
    uint32_t joint;
    int axis;
    int16_t angle;  // after ten frames, 12-bit
  } cases[] = {{0, 2, 0},   {1, 2, 160},         {2, 2, 4096 - 160}, {3, 0, 4096 - 240},
               {4, 0, 240}, {5, 0, 40},          {6, 1, 4096 - 160}, {7, 1, 4096 - 320},
               {13, 1, 80}, {17, 1, 4096 - 320}, {18, 1, 0},         {19, 1, 0}};
  // The two other axes of a joint must stay 0, so a turn put on the wrong axis fails as well.
  for (const Case& c : cases)
    for (int a = 0; a < 3; ++a)
      EXPECT_EQ(model_joint(m, c.joint)->angles[a], a == c.axis ? c.angle : 0)
          << c.joint << " axis " << a;
  // Joint 1 turned about Z.
  EXPECT_NEAR(model_joint(m, 1)->local.row[0].x, std::cos(160 * 2 * M_PI / 4096), 1e-4);
}

TEST_F(StageObjWorld, ThreeJointPropPlacesItsJointsFromTheTable) {
  Model* m = test_model(1, 3);
  GameObject* o = place(six(0x1f), m);
  ASSERT_NE(o, nullptr);
  step(o, 1);
  const ModelJoint* j = model_joint(m, 2);
  EXPECT_EQ(j->flags & 0xff, 8);
  EXPECT_EQ(j->angles[2], 230);
  EXPECT_FLOAT_EQ(j->local.row[3].x, 947.046f);
  EXPECT_FLOAT_EQ(j->local.row[3].z, 341.256f);
  EXPECT_FLOAT_EQ(model_joint(m, 0)->local.row[3].x, 932.512f);
  // The angle has to reach the matrix and not just the angle field: 230 is about 20.2 degrees,
  // with a cosine of about 0.94.
  EXPECT_NEAR(j->local.row[0].x, std::cos(230 * 2 * M_PI / 4096), 1e-4);
}

// Without registered sequence data the players stay unbound; the states still follow the
// flags.
TEST_F(StageObjWorld, TwoSequencePropFollowsItsFlags) {
  GameObject* o = place(six(0x5a), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  std::vector<FrameRecord> f = step(o, 3);
  EXPECT_EQ(f[2].state, 1);
  game_flag_set(558);
  f = step(o, 2);
  EXPECT_EQ(f[1].state, 2);
  game_flag_set(3079);
  f = step(o, 2);
  EXPECT_EQ(f[1].state, 3);
  game_flag_set(337);
  f = step(o, 2);
  EXPECT_EQ(f[1].state, 255);

  // Number 1 is placed while flags 558, 3079 and 337 are still set, and it goes to state 4, which
  // is not on the course 1, 2, 3, 255 of the first prop.
  GameObject* early = place(six(0x5a, 1), test_model(1, 1));
  ASSERT_NE(early, nullptr);
  f = step(early, 3);
  EXPECT_EQ(f[2].state, 4);
}

}  // namespace

namespace {

class LampTest : public StageObjWorld {
 protected:
  static constexpr uint32_t kPool = 1024;  // the least pool the manager builds
  void SetUp() override {
    StageObjWorld::SetUp();
    effect_tables_reset();
    // The pool is carved from the resident top in main memory, which this world leaves unused.
    const uint32_t top = g_System.resident_top;
    g_System.resident_top = emu::kMainSize / 2;
    effect_pool_build(kPool);
    g_System.resident_top = top;
    // One frame list of one looping image record.
    auto* blob = static_cast<uint32_t*>(emu::console_static_bytes(6 * 4, 16));
    blob[0] = 0;
    blob[1] = 4;
    blob[2] = 4;
    blob[3] = 0;
    blob[4] = 0x00010000u;
    blob[5] = 0x10010000u;
    // The data goes under bank 2, which is the low byte of the light id 0x00ff0002.
    effect_register_data(emu::to_addr(blob), 2, 0, 6 * 4);
  }
  void TearDown() override {
    effect_tables_reset();
    StageObjWorld::TearDown();
  }
  // Picks effects from the active list by id alone, whoever owns them, so others with the same id
  // are counted too. The order is that of the list, and the indexes in the checks below rely on
  // it.
  static std::vector<EffectInstance*> lights() {
    std::vector<EffectInstance*> out;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (e->id == 0x00ff0002) out.push_back(e);
    return out;
  }
  static uint32_t rgb(const EffectInstance* e) { return e->colour & 0xffffff; }
};

TEST_F(LampTest, LightsFollowTheLampFlickerAndHideWithIt) {
  Model* m = test_model(1, 1);
  KindCase c = six(0x2a);
  c.position = Vec4{100.0f, 5.0f, 0.0f, 1.0f};
  GameObject* o = place(c, m);
  ASSERT_NE(o, nullptr);
  step(o, 1);
  std::vector<EffectInstance*> l = lights();
  ASSERT_EQ(l.size(), 6u);
  effect_update_all(0);  // frame count 0
  struct Case {
    uint32_t index;
    float z;
    uint16_t size;
  } cases[] = {{0, 173, 96}, {1, 179, 64}, {5, 207, 48}};
  for (const Case& c : cases) {
    const EffectInstance* e = l[c.index];
    EXPECT_EQ(e->scale, c.size) << c.index;
    EXPECT_FLOAT_EQ(e->position.z, c.z) << c.index;
    EXPECT_FLOAT_EQ(e->position.x, 100.0f) << c.index;
    EXPECT_FLOAT_EQ(e->position.y, 5.0f) << c.index;
    EXPECT_EQ(e->colour >> 24, 0x3fu) << c.index;
    EXPECT_EQ(rgb(e), 29u << 16 | 47u << 8 | 26u) << c.index;
    EXPECT_TRUE(e->flags & kEffectVisible) << c.index;
    EXPECT_EQ(e->depth_bias, -10) << c.index;
  }
  // Frame 20 reads entry 12 of the way back.
  g_EffectManager.update_passes = 20;
  effect_update_all(0);
  EXPECT_EQ(rgb(l[0]), 33u << 16 | 44u << 8 | 9u);
  m->flags |= kModelFlagHidden;
  effect_update_all(0);
  EXPECT_FALSE(l[3]->flags & kEffectVisible);
  m->flags &= ~kModelFlagHidden;
  effect_update_all(0);
  EXPECT_TRUE(l[3]->flags & kEffectVisible);
  obj_destroy(o);
  obj_remove_marked_all();
  effect_update_all(0);
  EXPECT_TRUE(lights().empty());
}

// A slot taken by another object after the lamp was freed is not followed.
TEST_F(LampTest, LightsEndWhenTheirOwnersSlotHoldsAnotherKind) {
  GameObject* o = place(six(0x2a), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 1);
  effect_update_all(0);
  ASSERT_EQ(lights().size(), 6u);
  // The object isn't removed and only its kind changes, so the lights' owner pointer still leads
  // to a live object. The kind alone has to end them.
  o->kind = 0x14;
  effect_update_all(0);
  EXPECT_TRUE(lights().empty());
}

TEST_F(LampTest, NoLightsInTheUnlitAreaAndAFullPoolSkipsThem) {
  g_AreaState.area = 0xc03;
  GameObject* o = place(six(0x2a), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  step(o, 2);
  EXPECT_TRUE(lights().empty());
  obj_destroy(o);
  obj_remove_marked_all();
  g_AreaState.area = 0x100;
  // Two slots are left for a lamp that wants six. The fillers carry the lights' own id, so
  // lights() counts them too: with 1024 slots, 1022 are taken beforehand and the lamp brings the
  // count to 1024, going without its other four.
  const uint32_t taken = g_EffectManager.instance_count - 2u;
  for (uint32_t i = 0; i < taken; ++i) ASSERT_NE(effect_create(0x00ff0002, 1), nullptr);
  GameObject* lamp = place(six(0x2a), test_model(1, 1));
  ASSERT_NE(lamp, nullptr);
  step(lamp, 2);
  EXPECT_EQ(lights().size(), taken + 2);
}

}  // namespace

namespace {

TEST_F(StageObjWorld, BurningPropRisesToItsPlaceOnFlag3073) {
  GameObject* o = place(six(0x0d), test_model(1, 1));
  ASSERT_NE(o, nullptr);
  std::vector<FrameRecord> f = step(o, 3);
  EXPECT_EQ(f[2].state, 0);
  EXPECT_FLOAT_EQ(f[2].position.y, 0.0f);
  game_flag_set(3073);
  // There is no gradual climb: the first frame after the flag already has the prop at y 1725 and
  // in state 1.
  f = step(o, 2);
  EXPECT_EQ(f[0].state, 1);
  EXPECT_FLOAT_EQ(f[0].position.y, 1725.0f);
  EXPECT_TRUE(o->model.get()->flags & 0x4);
}

}  // namespace
