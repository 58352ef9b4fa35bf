// The props that hang on a character: the figure's dropped hand prop, the props that take their
// owner's visibility and end with it (and with an owner whose slot went to another object), the
// stand-in for the player's two mesh parts and the carried prop on bone 10.
#include <gtest/gtest.h>

#include "class/c_model.h"
#include "class/c_vram.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "game/stage/area_state.h"
#include "game/stageobj/owned_props.h"
#include "game/stageobj/stageobj_services.h"
#include "stageobj_world.h"

namespace {

using sotest::StageObjWorld;
using sotest::test_model;

bool hidden(const GameObject* o) { return (o->model->flags & kModelFlagHidden) != 0; }

class OwnedProps : public StageObjWorld {
 protected:
  GameObject* figure(uint8_t cls = 3, uint8_t kind = 4) {
    GameObject* o = make(cls, kind);
    EXPECT_NE(o, nullptr);
    if (o != nullptr) {
      o->model = test_model(2, 32);
      o->flags |= kObjVisible;
      o->routine = kRoutineMain;
    }
    return o;
  }
  static GameObject* prop(uint8_t cls, uint8_t kind, GameObject* owner, uint8_t sub = 0) {
    GameObject* o = obj_create(ObjectCreateParams{cls, kind, sub, 1, 0, 0, kCreateBuildModel});
    EXPECT_NE(o, nullptr) << int(kind);
    if (o == nullptr) return nullptr;
    o->owner = owner;
    o->model = test_model(3, 6);
    return o;
  }
  void TearDown() override {
    obj_player_set(nullptr);
    StageObjWorld::TearDown();
  }
};

// The drop: shown on flag 3075, then five bounces on height 450 with the spin stopped once one
// bounce is left; the prop holds in the figure's hand only under story sub-state 3, which the
// event player does not keep yet, so the fall is stepped from the main routine.
TEST_F(OwnedProps, DroppedPropBouncesFiveTimesOnto450AndStopsSpinningForTheLast) {
  GameObject* owner = figure();
  GameObject* o = sobj6_12_create_for(owner);
  ASSERT_NE(o, nullptr);
  o->model = test_model(1, 1);
  obj_step(o);  // the set-up, under sub-state 0: ended at once
  EXPECT_EQ(o->routine, kRoutineEnd);

  o->routine = kRoutineMain;
  o->state = 0;
  model_world_matrix(o->model.get(), 0)->row[3] = Vec4{100.0f, 600.0f, 200.0f, 1.0f};
  o->model->flags |= kModelFlagHidden;
  obj_step(o);
  EXPECT_EQ(o->state, 0);  // waits for its flag
  game_flag_set(3075);
  obj_step(o);
  EXPECT_FALSE(hidden(o));
  obj_step(o);  // freed from the hand where it is
  EXPECT_EQ(o->position.y, 600.0f);
  int bounces = 0, frames = 0;
  int16_t yaw = o->angles.y;
  while (o->state != 3 && frames++ < 2000) {
    const float vy = o->second_vector.y;
    const uint8_t left = o->countdown;
    obj_step(o);
    EXPECT_EQ(int16_t(o->angles.y - yaw), left > 1 ? -64 : 0) << frames;
    yaw = o->angles.y;
    if (o->countdown != left) {
      ++bounces;
      EXPECT_EQ(o->position.y, 450.0f);
      EXPECT_FLOAT_EQ(o->second_vector.y, -(vy - 0.5f) * 0.5f);
    }
    EXPECT_GE(o->position.y, 450.0f);
  }
  EXPECT_EQ(bounces, 5);
  EXPECT_EQ(o->position.y, 450.0f);
  const Vec4 rest = o->position;
  obj_step(o);
  EXPECT_EQ(o->position.x, rest.x);  // at rest
  game_flag_set(3076);
  obj_step(o);
  EXPECT_EQ(o->routine, kRoutineEnd);
}

TEST_F(OwnedProps, EndFlagEndsTheDropInAnyState) {
  for (uint8_t state : {0, 1, 2, 3}) {
    GameObject* o = sobj6_12_create_for(figure());
    ASSERT_NE(o, nullptr);
    o->model = test_model(1, 1);
    obj_step(o);  // the set-up, which ends it under story sub-state 0
    o->routine = kRoutineMain;
    o->state = state;
    game_flag_set(3076);
    obj_step(o);
    EXPECT_EQ(o->routine, kRoutineEnd) << int(state);
    game_flag_clear(3076);
  }
}

// 0x33 and 0x50 hang on bone 12, take their owner's visibility and end with it; an owner freed
// and its slot taken by another object ends the prop instead of being read.
TEST_F(OwnedProps, VisibilityPropsFollowTheirOwnerAndEndWithItOrWhenItsSlotChanges) {
  for (auto create : {sobj6_33_create_for, sobj6_50_create_for}) {
    GameObject* owner = figure();
    GameObject* o = create(owner);
    ASSERT_NE(o, nullptr);
    o->model = test_model(1, 1);
    obj_step(o);
    ASSERT_EQ(o->routine, kRoutineMain);
    EXPECT_EQ(test::joint_hung_on(o->model.get(), 0, owner->model.get()), 12);
    struct Case {
      bool owner_drawn, owner_model_hidden, hidden;
    } cases[] = {{true, false, false}, {false, false, true}, {true, true, true}};
    for (const Case& c : cases) {
      owner->flags =
          uint16_t(c.owner_drawn ? owner->flags | kObjVisible : owner->flags & ~kObjVisible);
      owner->model->flags = c.owner_model_hidden ? kModelFlagHidden : 0;
      obj_step(o);
      EXPECT_EQ(hidden(o), c.hidden) << int(o->kind);
    }
    owner->routine = kRoutineFree;
    obj_step(o);
    EXPECT_EQ(o->routine, kRoutineEnd) << int(o->kind);
  }
  // The owner goes and a stage object of another kind takes its slot.
  GameObject* owner = figure();
  GameObject* o = sobj6_33_create_for(owner);
  ASSERT_NE(o, nullptr);
  o->model = test_model(1, 1);
  obj_step(o);
  owner->kind = 9;  // what a reused slot shows: the same address, another object
  obj_step(o);
  EXPECT_EQ(o->routine, kRoutineEnd);
}

// 0xcd shows only while the visible player hides both mesh parts 0 and 1, and copies the player's
// skinning matrices of joints 11-12 (variant 0) or 10-12 (variant 1) whether shown or not.
TEST_F(OwnedProps, PartStandInShowsOnlyWhileBothPlayerPartsAreHiddenAndCopiesItsJoints) {
  auto* player = emu::console_static<CharacterObject>(1);
  player->alive = 1;
  player->flags = kObjVisible;
  player->model = test_model(2, 14);
  Model* pm = player->model.get();
  auto* skin = emu::console_static<Mat4>(14);
  for (uint32_t j = 0; j < 14; ++j) skin[j] = Mat4{}, skin[j].row[3].x = float(100 + j);
  pm->skinning = emu::to_addr(skin);
  obj_player_set(player);
  struct Case {
    uint8_t type;
    bool part0, part1, player_shown, shown;
  } cases[] = {
      {0, true, true, true, true},   {0, true, false, true, false}, {0, false, true, true, false},
      {0, true, true, false, false}, {1, true, true, true, true},   {2, true, true, true, false},
  };
  for (const Case& c : cases) {
    player->kind = c.type;
    model_part(pm, 0)->flags = c.part0 ? kPartHidden : 0;
    model_part(pm, 1)->flags = c.part1 ? kPartHidden : 0;
    player->flags = c.player_shown ? kObjVisible : 0;
    GameObject* o = prop(5, 0xcd, nullptr, c.type == 1 ? 1 : 0);
    ASSERT_NE(o, nullptr);
    obj_step(o);
    sobj5_cd_pose_copy(o);
    EXPECT_EQ(hidden(o), !c.shown) << int(c.type) << c.part0 << c.part1 << c.player_shown;
  }
  // The joints each variant copies, and those it leaves.
  struct Copy {
    uint8_t variant;
    float joint[6];  // x of each joint's skinning translation after the copy; 0 untouched
  } copies[] = {{0, {111, 112, 0, 0, 0, 0}}, {1, {0, 0, 110, 111, 112, 0}}};
  for (const Copy& c : copies) {
    GameObject* o = prop(5, 0xcd, nullptr, c.variant);
    ASSERT_NE(o, nullptr);
    obj_step(o);
    // The frame's skinning buffers, as the draw lays them.
    auto* own = emu::console_static<Mat4>(6);
    for (uint32_t j = 0; j < 6; ++j) own[j] = Mat4{};
    o->model->skinning = emu::to_addr(own);
    pm->skinning = emu::to_addr(skin);
    sobj5_cd_pose_copy(o);
    for (uint32_t j = 0; j < 6; ++j)
      EXPECT_EQ(own[j].row[3].x, c.joint[j]) << "variant " << int(c.variant) << " joint " << j;
  }
}

// The carried prop follows its parent's visibility and ends with it; the class-6 kinds also end
// on the parent's state bit 0x200, or when its hit points fell below 0 from a finishing row, and
// switch palette banks on bits 0x100 and 0x400 when their first texture has two palettes.
TEST_F(OwnedProps, CarriedPropEndsWithItsParentAndTheClassSixKindsOnItsState) {
  struct Case {
    const char* what;
    uint8_t cls, kind;
    uint32_t act_flags;
    int32_t hp;
    uint8_t attr;
    bool ends;
  } cases[] = {
      {"class 5, broken parent", 5, 0xd7, 0x200, 10, 0, false},
      {"class 6, broken parent", 6, 0x57, 0x200, 10, 0, true},
      {"class 6, down from a finishing row", 6, 0x58, 0, -1, 13, true},
      {"class 6, down from another row", 6, 0x57, 0, -1, 12, false},
      {"class 6, finishing row, still standing", 6, 0x57, 0, 0, 13, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* parent = static_cast<ActorObject*>(figure(2, 0x10));
    GameObject* o = prop(c.cls, c.kind, parent);
    ASSERT_NE(o, nullptr);
    obj_step(o);
    parent->actor_flags = c.act_flags;
    parent->hp = c.hp;
    parent->last_hit.param19 = c.attr;
    obj_step(o);
    EXPECT_EQ(o->routine == kRoutineEnd, c.ends);
  }
  // Visibility and the end with the parent; none of it without one.
  GameObject* parent = figure(2, 0x10);
  GameObject* o = prop(5, 0xd7, parent);
  GameObject* alone = prop(5, 0xd7, nullptr);
  obj_step(o);
  obj_step(alone);
  parent->flags &= ~kObjVisible;
  parent->model->flags = kModelFlagHidden;
  alone->model->flags = 0;
  obj_step(o);
  obj_step(alone);
  EXPECT_FALSE(o->flags & kObjVisible);
  EXPECT_TRUE(hidden(o));
  EXPECT_TRUE(alone->flags & kObjVisible);
  EXPECT_FALSE(hidden(alone));
  parent->routine = kRoutineEnd;
  obj_step(o);
  obj_step(alone);
  EXPECT_EQ(o->routine, kRoutineEnd);
  EXPECT_EQ(alone->routine, kRoutineMain);
}

// The set piece's attachments hang on its bone 0 and end when it is freed; a copy placed with a
// number of its own shows in area 0x504 only from flag 3079 on, and elsewhere from the start.
TEST_F(OwnedProps, SetPieceAttachmentsEndWithTheirPieceAndThePlacedCopyShowsOnItsFlag) {
  for (auto create : {sobj5_d8_create_for, sobj5_d9_create_for}) {
    GameObject* piece = figure(5, 0x72);
    GameObject* o = create(piece);
    ASSERT_NE(o, nullptr);
    o->model = test_model(1, 1);
    obj_step(o);
    EXPECT_EQ(test::joint_hung_on(o->model.get(), 0, piece->model.get()), 0);
    piece->routine = kRoutineEnd;
    obj_step(o);
    EXPECT_EQ(o->routine, kRoutineMain);  // only the free routine takes it
    piece->routine = kRoutineFree;
    obj_step(o);
    EXPECT_EQ(o->routine, kRoutineEnd);
  }
  struct Case {
    uint16_t area;
    bool flag, shown;
  } cases[] = {{0x504, false, false}, {0x504, true, true}, {0x506, false, true}};
  for (const Case& c : cases) {
    g_AreaState.area = c.area;
    game_flag_clear(3079);
    GameObject* o = prop(5, 0xd8, nullptr);
    o->number = 1;
    obj_step(o);
    if (c.flag) game_flag_set(3079);
    obj_step(o);
    EXPECT_EQ(hidden(o), !c.shown) << c.area << c.flag;
  }
}

}  // namespace
