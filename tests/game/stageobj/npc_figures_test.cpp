// The scripted room figures: the seated figures' controller by number, the standing figure's body
// and guarded strike volume, the event steps of kind 4 by area and flags, and the sword of kind 6.
#include <gtest/gtest.h>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_motion_services.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/stage/area_state.h"
#include "game/stageobj/npc_figures.h"
#include "stageobj_world.h"

namespace {

using sotest::StageObjWorld;
using sotest::test_model;

class Figures : public StageObjWorld {
 protected:
  ActorObject* figure(uint16_t kind, uint16_t sub = 0, uint8_t number = 0) {
    auto* a = static_cast<ActorObject*>(npc_create(npc_manager(), at(kind, sub)));
    EXPECT_NE(a, nullptr) << kind;
    if (a == nullptr) return nullptr;
    a->number = number;
    a->model = test_model(4, 24);
    return a;
  }
};

TEST_F(Figures, SeatedFigureTakesItsSecondControllerOnlyForNumbers16To19) {
  struct Case {
    uint8_t number;
    bool second;
  } cases[] = {{0, false}, {15, false}, {16, true}, {18, true}, {19, true}, {20, false}};
  for (const Case& c : cases) {
    ActorObject* a = figure(2, 0, c.number);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->motion_links.motion_secondary.get(), nullptr);
    npc_dispatch(a);  // init
    EXPECT_EQ(a->motion_links.motion_current.get() == a->motion_links.motion_secondary.get(),
              c.second)
        << int(c.number);
  }
}

// The standing figure's body probes from 170 above to 200 below; its strike volume is off while
// the hit guard runs.
TEST_F(Figures, StandingFigureHasItsBodyAndItsStrikeIsOffWhileTheHitGuardRuns) {
  ActorObject* a = figure(3);
  ASSERT_NE(a, nullptr);
  npc_dispatch(a);
  const CollisionBody* body = a->body.get();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->top, 170.0f);
  EXPECT_EQ(body->bottom, -200.0f);
  ASSERT_EQ(a->sphere_count, 1u);
  EXPECT_EQ(a->spheres.get()[0].size.x, 50.0f);
  EXPECT_EQ(a->spheres.get()[0].size.y, 190.0f);
  ASSERT_EQ(a->hit_volume_count, 1u);
  HitVolume* v = a->hit_volumes[0].get();
  EXPECT_TRUE(v->active);
  for (uint8_t guard : {3, 0}) {
    a->countdown = guard;
    obj_code_call(a->frame_hook, a);
    EXPECT_EQ((v->flags & kHitDisabled) == 0, guard == 0) << int(guard);
  }
}

// Kind 4's event step in area 0x201 waits for flag 270 with flag 259 clear, then stands at the
// column and alternates 300-427 frames of idling with 180 of turning.
TEST_F(Figures, ColumnFigureActsOnlyWithItsFlagsAndAlternatesIdleAndTurn) {
  g_AreaState.area = 0x201;
  ActorObject* a = figure(4);
  ASSERT_NE(a, nullptr);
  npc_dispatch(a);
  a->position = Vec4{1.0f, 2.0f, 3.0f, 1.0f};
  struct Flags {
    bool walk, hold;
  } idle[] = {{false, false}, {true, true}, {false, true}};
  for (const Flags& f : idle) {
    f.walk ? game_flag_set(270) : game_flag_clear(270);
    f.hold ? game_flag_set(259) : game_flag_clear(259);
    npc04_post(a);
    EXPECT_EQ(a->position.x, 1.0f) << f.walk << f.hold;
  }
  game_flag_set(270);
  game_flag_clear(259);
  npc04_post(a);
  EXPECT_EQ(a->position.x, 8493.0f);
  EXPECT_EQ(a->position.y, 440.0f);
  EXPECT_EQ(a->position.z, 15327.0f);
  EXPECT_EQ(a->angles.y, 2138);
  // Count the frames of each phase through two idles and a turn.
  std::vector<int> phases;
  uint8_t phase = a->step;
  int frames = 1;
  while (phases.size() < 3 && frames < 2000) {
    npc04_post(a);
    if (a->step != phase) {
      phases.push_back(frames);
      phase = a->step;
      frames = 0;
    }
    ++frames;
  }
  ASSERT_EQ(phases.size(), 3u);
  EXPECT_GE(phases[0], 300);
  EXPECT_LE(phases[0], 427);
  EXPECT_EQ(phases[1], 180);
  EXPECT_GE(phases[2], 300);
  EXPECT_LE(phases[2], 427);
  EXPECT_EQ(a->position.x, 8493.0f);  // it stays on its point
}

TEST_F(Figures, HallFigureStandsOnItsPointOnceFlag272IsSet) {
  for (uint16_t area : {0x030, 0x300}) {
    g_AreaState.area = area;
    game_flag_clear(272);
    ActorObject* a = figure(4);
    ASSERT_NE(a, nullptr);
    npc_dispatch(a);
    npc04_post(a);
    EXPECT_EQ(a->position.x, 0.0f) << area;
    game_flag_set(272);
    a->angles.y = 100;
    npc04_post(a);
    EXPECT_EQ(a->position.x, 3032.0f) << area;
    EXPECT_EQ(a->position.z, 3993.0f) << area;
    EXPECT_EQ(a->angles.y, 0) << area;
  }
}

// Kind 6 hangs its sword at the side (bone 0, offset (14, 0, 9)) with the sheath part hidden; in
// the hall it takes it in hand, and with flag 343 hides the whole sword.
TEST_F(Figures, BrandFigureHangsItsSwordByAreaAndHidesItWithFlag343) {
  struct Case {
    uint16_t area;
    bool flag;
    int bone;
    bool all_hidden;
  } cases[] = {{0x100, false, 0, false},
               {0x100, true, 0, false},
               {0x101, false, 17, false},
               {0x101, true, 17, true}};
  for (const Case& c : cases) {
    g_AreaState.area = c.area;
    c.flag ? game_flag_set(343) : game_flag_clear(343);
    ActorObject* a = figure(6);
    ASSERT_NE(a, nullptr);
    PartObject* sword = part_find(a, 0xbc, kPartKeyAny);
    ASSERT_NE(sword, nullptr);
    sword->model = test_model(3, 1);
    npc_dispatch(a);
    const Model* sm = sword->model.get();
    EXPECT_EQ(test::joint_hung_on(sm, 0, a->model.get()), c.bone) << c.area;
    if (c.bone == 0) {
      EXPECT_EQ(model_joint(sm, 0)->local.row[3].x, 14.0f);
      EXPECT_EQ(model_joint(sm, 0)->local.row[3].z, 9.0f);
    }
    EXPECT_TRUE(model_part(sm, 0)->flags & kPartHidden);
    EXPECT_EQ((model_part(sm, 2)->flags & kPartHidden) != 0, c.all_hidden) << c.area << c.flag;
    uint32_t props = 0;
    for (GameObject* o = obj_first(6); o != nullptr; o = obj_next())
      props += o->kind == 0x33 && o->owner.get() == a;
    EXPECT_EQ(props, 1u) << "its prop";
  }
}

}  // namespace

namespace {

using sotest::StageObjWorld;
using sotest::test_model;

// The figure's three ornaments take their places 0, 2 and 4 frames after it makes them, on its
// bone 30; held by the event they copy its model flags, take its free routine, and end when its
// slot holds another object.
TEST_F(StageObjWorld, FigureOrnamentsHangOnBone30OneAfterAnotherAndGoWithTheFigure) {
  auto* figure = static_cast<ActorObject*>(npc_create(npc_manager(), at(0x0b, 0)));
  ASSERT_NE(figure, nullptr);
  figure->model = test_model(4, 32);
  npc_dispatch(figure);
  std::vector<GameObject*> ornaments(3, nullptr);
  for (GameObject* o = obj_first(6); o != nullptr; o = obj_next()) {
    ASSERT_EQ(o->kind, 0x10);
    ASSERT_LT(o->sub, 3);
    EXPECT_EQ(o->owner.get(), figure);
    ornaments[o->sub] = o;
  }
  for (GameObject*& o : ornaments) {
    ASSERT_NE(o, nullptr);
    o->model = test_model(2, 4);
  }
  int placed_on[3] = {-1, -1, -1};
  for (int frame = 0; frame < 6; ++frame)
    for (uint32_t v = 0; v < 3; ++v) {
      obj_step(ornaments[v]);
      if (placed_on[v] < 0 && ornaments[v]->routine != kRoutineInit) placed_on[v] = frame;
    }
  EXPECT_EQ(placed_on[0], 0);
  EXPECT_EQ(placed_on[1], 2);
  EXPECT_EQ(placed_on[2], 4);
  for (GameObject* o : ornaments) {
    EXPECT_EQ(o->routine, kRoutinePassive);  // the event holds it
    EXPECT_EQ(test::joint_hung_on(o->model.get(), 0, figure->model.get()), 30);
    EXPECT_EQ(o->model->bound_radius, 10.0f);
  }
  figure->model->flags = kModelFlagHidden | kModelFlagViewTest;
  obj_step(ornaments[0]);
  EXPECT_EQ(ornaments[0]->model->flags, kModelFlagHidden | kModelFlagViewTest);

  figure->routine = kRoutineFree;
  obj_step(ornaments[1]);
  EXPECT_EQ(ornaments[1]->routine, kRoutineFree);

  figure->routine = kRoutineMain;
  figure->kind = 9;  // what a reused slot shows: the same address, another object
  obj_step(ornaments[2]);
  EXPECT_EQ(ornaments[2]->routine, kRoutineEnd);
}

}  // namespace
