#include <gtest/gtest.h>

#include <cmath>

#include "class/c_model.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/stageobj/drop_table.h"
#include "game/stageobj/object_services.h"
#include "game/stageobj/stage_kinds.h"
#include "reset_doubles.h"
#include "stageobj_world.h"

namespace {

using sotest::StageObjWorld;

TEST_F(StageObjWorld, EventResetByClass) {
  struct Case {
    uint8_t cls, kind;
    uint16_t flags;
    uint8_t routine;  // after the reset, from routine 4
    int8_t lod;       // from near (0)
  };
  const Case cases[] = {
      {5, 0x2c, 0x0020, kRoutineMain, 1},     // a static prop
      {5, 0x2c, 0x00a0, kRoutinePassive, 1},  // flag 0x0080 keeps the routine
      {3, 1, 0x0020, kRoutineMain, 1},       {3, 4, 0x00a0, kRoutinePassive, 1},
      {7, 1, 0x0020, kRoutinePassive, 0},  // class 7: nothing beyond the frame flag
  };
  for (const Case& c : cases) {
    auto* a = static_cast<ActorObject*>(make(c.cls, c.kind));
    ASSERT_NE(a, nullptr);
    a->routine = kRoutinePassive;
    a->state = 3;
    a->flags = c.flags;
    a->lod = 0;
    obj_event_reset(a);
    EXPECT_TRUE(a->frame_flags & 0x40000000u);
    EXPECT_EQ(a->routine, c.routine) << int(c.cls) << "/" << int(c.kind);
    EXPECT_EQ(a->lod, c.lod) << int(c.cls);
    if (c.cls != 7) {
      EXPECT_FALSE(a->flags & kObjEventHeld) << int(c.cls);
      EXPECT_EQ(a->state, c.routine == kRoutineMain ? 0 : 3) << int(c.cls);
    }
  }
}

int g_hook = 0;
TEST_F(StageObjWorld, EventResetLeavesSwitchedOffDetailAloneButSetsFar) {
  auto* a = static_cast<ActorObject*>(make(5, 0x2c));  // a static prop
  ASSERT_NE(a, nullptr);
  a->lod = -1;
  a->lod_hook = obj_code_register([](GameObject*) { ++g_hook; });
  obj_event_reset(a);
  EXPECT_EQ(g_hook, 0);
  EXPECT_EQ(a->lod, 1);
}

// A bare model in console memory with n joints, every visible-group bit set.
Model* bare_model(uint32_t joints) {
  auto* m = static_cast<Model*>(emu::console_static_bytes(sizeof(Model), 16));
  *m = Model{};
  m->joint_count = uint16_t(joints);
  m->joints = emu::to_addr(emu::console_static_bytes(joints * sizeof(ModelJoint), 16));
  for (uint32_t j = 0; j < joints; ++j) *model_joint(m, j) = ModelJoint{};
  m->visible_groups = 0xff;
  return m;
}

// The kinds' extras of the reset: a companion's model loses detail bit 0x4; enemy kind 4 turns
// joints 112 and 105 to their yaws once game flag 264 is set, and only then.
TEST_F(StageObjWorld, EventResetKindExtras) {
  GameObject* c = make(1, 1);
  ASSERT_NE(c, nullptr);
  c->model = bare_model(1);
  obj_event_reset(c);
  EXPECT_EQ(c->model->visible_groups, 0xfbu);

  for (bool flag : {false, true}) {
    GameObject* e = make(2, 4);
    ASSERT_NE(e, nullptr);
    e->model = bare_model(113);
    if (flag) game_flag_set(264);
    obj_event_reset(e);
    const ModelJoint* j112 = model_joint(e->model.get(), 112);
    const ModelJoint* j105 = model_joint(e->model.get(), 105);
    EXPECT_EQ(j112->angles[1], flag ? 1024 : 0);
    EXPECT_EQ(j105->angles[1], flag ? 3072 : 0);
    // A quarter turn moves the x axis onto -z or +z; without the flag it stays zero.
    EXPECT_NEAR(std::fabs(j112->local.row[0].z), flag ? 1.0f : 0.0f, 1e-4f);
    EXPECT_NEAR(j112->local.row[0].z, -j105->local.row[0].z, 1e-4f);
  }
  game_flag_clear(264);
  // A model with fewer joints is left as it is.
  GameObject* e = make(2, 4);
  e->model = bare_model(4);
  game_flag_set(264);
  obj_event_reset(e);
  game_flag_clear(264);
  EXPECT_EQ(model_joint(e->model.get(), 3)->angles[1], 0);
}

// Enemy kind 13 lays its two trails again once game flag 266 is set, unless 267 ends it; kind 19
// resumes through its own routine only in area 0x703 with game flag 537.
TEST_F(StageObjWorld, EventResetRelightsKindThirteensTrailsAndResumesKindNineteen) {
  struct Case {
    uint8_t kind;
    uint16_t area;
    std::vector<uint32_t> flags;
    size_t trails, resumed;
    uint8_t routine, state;
  };
  const Case cases[] = {
      {13, 0x100, {266}, 2, 0, kRoutineMain, 0}, {13, 0x100, {266, 267}, 0, 0, kRoutineEnd, 1},
      {13, 0x100, {}, 0, 0, kRoutineMain, 0},    {13, 0x703, {537}, 0, 0, kRoutineMain, 0},
      {19, 0x703, {537}, 0, 1, kRoutineMain, 0}, {19, 0x703, {266}, 0, 0, kRoutineMain, 0},
      {19, 0x702, {537}, 0, 0, kRoutineMain, 0},
  };
  for (const Case& c : cases) {
    progress_init();
    for (uint32_t f : c.flags) game_flag_set(f);
    g_AreaState.area = c.area;
    sotest::g_reset_calls = {};
    GameObject* e = make(2, c.kind);
    ASSERT_NE(e, nullptr);
    e->routine = kRoutinePassive;
    obj_event_reset(e);
    const auto& calls = sotest::g_reset_calls;
    EXPECT_EQ(calls.trails.size(), c.trails) << int(c.kind) << " in " << c.area;
    EXPECT_EQ(calls.resumed.size(), c.resumed) << int(c.kind) << " in " << c.area;
    if (c.resumed) {
      EXPECT_EQ(calls.resumed[0], e);
    }
    EXPECT_EQ(e->routine, c.routine) << int(c.kind) << " in " << c.area;
    EXPECT_EQ(e->state, c.state) << int(c.kind) << " in " << c.area;
    if (c.trails == 0) continue;
    // The narrow trail of the first kind and the wide one of the second, both on joint 9.
    const uint8_t styles[] = {0, 1};
    const uint16_t scales[] = {0x100, 0x1000};
    for (size_t i = 0; i < 2; ++i) {
      const sotest::TrailCall& t = calls.trails[i];
      EXPECT_EQ(t.object, e);
      EXPECT_EQ(t.style, styles[i]);
      EXPECT_EQ(t.anchor, 9);
      EXPECT_EQ(t.scale, scales[i]);
      EXPECT_EQ(t.colour, 0x30070f7fu);
      EXPECT_EQ(t.offset.x, 0.0f);
      EXPECT_EQ(t.offset.y, 34.0f);
      EXPECT_EQ(t.offset.z, 96.0f);
      EXPECT_EQ(t.offset.w, 1.0f);
    }
  }
}

TEST_F(StageObjWorld, DropMakesThePlainPickupOrNothingOutsideTheTable) {
  DropRow rows[4] = {};
  rows[3].story_flag = 2310;
  rows[3].item = 371;
  rows[3].count = 2;
  drop_table_install(rows, 4);
  auto* a = static_cast<ActorObject*>(make(3, 1));
  a->position = Vec4{5.0f, 1.0f, 2.0f, 1.0f};
  a->angles.y = 1024;
  a->drop_index = 3;
  obj_drop_item(a);
  auto* p = static_cast<ActorObject*>(obj_find(5, 0x58, 1));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->position.x, 5.0f);
  EXPECT_EQ(p->angles.y, 1024);
  EXPECT_EQ(p->trigger_keys[0], 2310);
  EXPECT_EQ(p->trigger_keys[2], 371);
  EXPECT_EQ(p->trigger_keys[3], 2);

  a->drop_index = 4;  // past the table
  obj_drop_item(a);
  EXPECT_EQ(obj_count(5, 0x58, kObjMatchAny), 1u);
  drop_table_install(nullptr, 0);
}

TEST_F(StageObjWorld, TreasureRowsHandTheWholeItemAndTheCountToTheTreasurePickup) {
  DropRow rows[34] = {};
  rows[2] = DropRow{1, 0, 2306, 369, 1, {}};
  rows[33] = DropRow{1, 0, 0, 362, 3, {}};
  drop_table_install(rows, 34);
  auto* a = static_cast<ActorObject*>(make(3, 1));
  a->position = Vec4{10.0f, 20.0f, 30.0f, 1.0f};
  for (uint8_t index : {2, 33}) {
    a->drop_index = index;
    obj_drop_item(a);
  }
  std::vector<const PickupWork*> made;
  for (GameObject* p = obj_first(5); p; p = obj_next())
    if (p->kind == 0xa3) {
      EXPECT_EQ(p->sub, 1) << "a free pickup";
      EXPECT_EQ(p->position.y, 20.0f) << "at the dropper";
      made.push_back(reinterpret_cast<const PickupWork*>(p->extra_work.get()));
    }
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->item, 369);
  EXPECT_EQ(made[0]->count, 1);
  EXPECT_EQ(made[0]->flag, 2306);
  EXPECT_EQ(made[1]->item, 362) << "items past 255 keep their high byte";
  EXPECT_EQ(made[1]->count, 3);
  EXPECT_EQ(made[1]->flag, 0);
  EXPECT_EQ(obj_count(5, 0x58, kObjMatchAny), 0u) << "no plain pickup for a treasure row";
  drop_table_install(nullptr, 0);
}

}  // namespace
