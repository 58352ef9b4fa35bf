// The props worn or held in the scenes: who wears them by number, a scene whose actor is missing,
// the end with the wearer, the props that hide by flags and selection bytes, and the prop handed
// between two actors at its frames.
#include <gtest/gtest.h>

#include "class/c_model.h"
#include "class/c_pause.h"
#include "class/c_system.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"
#include "game/stageobj/owned_props.h"
#include "game/stageobj/stageobj_services.h"
#include "stageobj_world.h"

namespace {

using sotest::StageObjWorld;
using sotest::test_model;

class WornProps : public StageObjWorld {
 protected:
  void SetUp() override {
    StageObjWorld::SetUp();
    player = emu::console_static<CharacterObject>(1);
    *static_cast<GameObject*>(player) = GameObject{};
    player->alive = 1;
    player->flags = kObjVisible;
    player->routine = kRoutineMain;
    player->model = test_model(1, 24);
    obj_player_set(player);
    progress().actor_slots[0] = emu::to_addr(player);
  }
  void TearDown() override {
    for (uint32_t& s : progress().actor_slots) s = 0;
    obj_player_set(nullptr);
    StageObjWorld::TearDown();
  }
  // An actor of the scene in its slot.
  GameObject* actor(uint32_t slot, uint8_t cls, uint8_t kind) {
    GameObject* o = make(cls, kind);
    EXPECT_NE(o, nullptr);
    o->model = test_model(1, 24);
    o->flags |= kObjVisible;
    o->routine = kRoutineMain;
    progress().actor_slots[slot] = emu::to_addr(o);
    return o;
  }
  static GameObject* prop(uint8_t kind, uint8_t number, GameObject* owner = nullptr) {
    GameObject* o = obj_create(ObjectCreateParams{6, kind, 0, 1, 0, 0, kCreateBuildModel});
    EXPECT_NE(o, nullptr) << int(kind);
    o->number = number;
    o->owner = owner;
    o->model = test_model(3, 3);
    return o;
  }
  CharacterObject* player = nullptr;
};

// Number 0 wears the prop on the player, any other number on the scene's actor of the kind's
// class and kind; with that actor missing it hangs on nothing and ends at its next main.
TEST_F(WornProps, WearerComesByNumberAndAMissingActorEndsTheProp) {
  GameObject* first = actor(2, 1, 1);
  GameObject* third = actor(3, 1, 2);
  GameObject* villager = actor(4, 3, 0x1e);
  struct Case {
    const char* what;
    uint8_t kind, number;
    const GameObject* wearer;
    int bone;
  } cases[] = {
      {"0x09 on the player", 0x09, 0, player, 16},
      {"0x09 on the actor", 0x09, 1, first, 16},
      {"0x0a on the actor", 0x0a, 4, first, 20},
      {"0x29 on the player", 0x29, 0, player, 20},
      {"0x29 on the third character", 0x29, 1, third, 16},
      {"0x28 on the villager", 0x28, 2, villager, 16},
      {"0x21 without its actor", 0x21, 1, nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* o = prop(c.kind, c.number);
    obj_step(o);
    EXPECT_EQ(o->owner.get(), c.wearer);
    const Model* on = c.wearer ? c.wearer->model.get() : player->model.get();
    for (uint32_t j = 0; j < 3; ++j) EXPECT_EQ(test::joint_hung_on(o->model.get(), j, on), c.bone);
    EXPECT_EQ(o->routine, kRoutineMain);
    obj_step(o);
    EXPECT_EQ(o->routine == kRoutineEnd, c.wearer == nullptr);
  }
}

// A worn prop ends with its wearer, and when the wearer's slot went to another object.
TEST_F(WornProps, WornPropEndsWithItsWearerOrWhenItsSlotChanges) {
  for (bool reused : {false, true}) {
    GameObject* wearer = actor(2, 1, 0);
    GameObject* o = prop(0x21, 1);
    obj_step(o);
    obj_step(o);
    ASSERT_EQ(o->routine, kRoutineMain);
    if (reused)
      wearer->kind = 5;
    else
      wearer->routine = kRoutineEnd;
    obj_step(o);
    EXPECT_EQ(o->routine, kRoutineEnd) << reused;
  }
}

TEST_F(WornProps, PoweredSelectionHidesTheSecondWornPropWhileItFollows) {
  for (uint8_t selection : {0, 2}) {
    game_record().options[0] = selection;
    GameObject* o = prop(0x22, 0);
    obj_step(o);
    obj_step(o);
    EXPECT_EQ((o->flags & kObjVisible) != 0, selection != 2);
    EXPECT_EQ(test::joint_hung_on(o->model.get(), 0, player->model.get()), 16);
    EXPECT_EQ(o->routine, kRoutineMain);
  }
  game_record().options[0] = 0;
}

TEST_F(WornProps, HeadPropShowsWhileItsOwnerIsShownAndFlag273IsSet) {
  GameObject* owner = actor(5, 3, 0x0b);
  GameObject* o = prop(0x0f, 0, owner);
  obj_step(o);
  EXPECT_EQ(test::joint_hung_on(o->model.get(), 0, owner->model.get()), 12);
  struct Case {
    bool flag, owner_hidden, shown;
  } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
  for (const Case& c : cases) {
    c.flag ? game_flag_set(273) : game_flag_clear(273);
    owner->model->flags = c.owner_hidden ? kModelFlagHidden : 0;
    obj_step(o);
    EXPECT_EQ((o->model->flags & kModelFlagHidden) == 0, c.shown) << c.flag << c.owner_hidden;
  }
  owner->routine = kRoutineFree;
  obj_step(o);
  EXPECT_EQ(o->state, 1);  // it moves on with its owner's end
}

// Handed to actor 1's bone 16 at frame 543 and to actor 0's bone 17 at frame 693; the copy of
// another number only stands at double size.
TEST_F(WornProps, HandedPropChangesHandsAtItsTwoFrames) {
  GameObject* other = actor(1, 1, 3);
  GameObject* o = prop(0x15, 0);
  obj_step(o);
  struct Step {
    uint16_t frame;
    const GameObject* holder;
    int bone;
  } steps[] = {{542, nullptr, -1}, {543, other, 16}, {692, other, 16}, {693, player, 17}};
  for (const Step& s : steps) {
    progress().event_frame = s.frame;
    obj_code_call(static_cast<ActorObject*>(o)->post_hook, o);
    const Model* on = s.holder ? s.holder->model.get() : player->model.get();
    EXPECT_EQ(test::joint_hung_on(o->model.get(), 0, on), s.bone) << s.frame;
  }
  GameObject* big = prop(0x15, 1);
  big->position.y = 10.0f;
  obj_step(big);
  EXPECT_EQ(big->position.y, 20.0f);
  progress().event_frame = 543;
  obj_code_call(static_cast<ActorObject*>(big)->post_hook, big);
  EXPECT_EQ(test::joint_hung_on(big->model.get(), 0, other->model.get()), -1);
  for (int r = 0; r < 3; ++r) {
    const Vec4& axis = big->model->root.row[r];
    EXPECT_NEAR(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z, 4.0f, 1e-4f) << r;
  }
  EXPECT_EQ(big->angles.x, 1024);
}

// The form's piece shows parts 0 and 1 in a scene and part 2 outside it, and is shown exactly
// while the player is.
TEST_F(WornProps, FormPieceSwapsItsPartsForScenesAndFollowsThePlayersVisibility) {
  GameObject* o = prop(0x59, 0);
  obj_step(o);
  struct Case {
    bool scene, player_shown;
  } cases[] = {{false, true}, {true, true}, {false, false}};
  for (const Case& c : cases) {
    state_word_a() = c.scene ? kSAEventRuns : 0;
    player->flags = c.player_shown ? kObjVisible : 0;
    obj_code_call(o->frame_hook, o);
    const Model* m = o->model.get();
    EXPECT_EQ((model_part(m, 0)->flags & kPartHidden) == 0, c.scene);
    EXPECT_EQ((model_part(m, 1)->flags & kPartHidden) == 0, c.scene);
    EXPECT_EQ((model_part(m, 2)->flags & kPartHidden) == 0, !c.scene);
    EXPECT_EQ((m->flags & kModelFlagHidden) == 0, c.player_shown);
  }
  state_word_a() = 0;
}

// The held props: every part hidden until the scene shows them, every joint on the owner's bone;
// the owner by number, and none when the scene lacks the actor.
TEST_F(WornProps, HeldPropsRideOnTheirOwnersBoneByNumber) {
  GameObject* first = actor(2, 1, 1);
  GameObject* guardian = actor(3, 2, 0x1c);
  GameObject* figure = actor(4, 3, 7);
  GameObject* beast = actor(5, 2, 0x1a);
  struct Case {
    const char* what;
    uint8_t kind, number;
    const GameObject* owner;
    int bone;
  } cases[] = {
      {"0x5d on the player", 0x5d, 0, player, 16},
      {"0x5d on the first character", 0x5d, 1, first, 16},
      {"0x62 on the player", 0x62, 0, player, 20},
      {"0x8e by number 0", 0x8e, 0, guardian, 16},
      {"0x8e by another number", 0x8e, 2, figure, 16},
      {"0x8c either number", 0x8c, 1, beast, 14},
      {"0x89 without its actor", 0x89, 1, nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* o = prop(c.kind, c.number);
    obj_step(o);
    EXPECT_EQ(o->owner.get(), c.owner);
    for (uint32_t p = 0; p < 3; ++p)
      EXPECT_TRUE(model_part(o->model.get(), p)->flags & kPartHidden);
    const Model* on = c.owner ? c.owner->model.get() : player->model.get();
    for (uint32_t j = 0; j < 3; ++j) EXPECT_EQ(test::joint_hung_on(o->model.get(), j, on), c.bone);
    obj_step(o);
    EXPECT_EQ(o->routine == kRoutineEnd, c.owner == nullptr);
    if (c.owner == nullptr) continue;
    const_cast<GameObject*>(c.owner)->routine = kRoutineEnd;
    obj_step(o);
    EXPECT_EQ(o->routine, kRoutineEnd);
    const_cast<GameObject*>(c.owner)->routine = kRoutineMain;
  }
}

// 0xb0 takes the owner's joints 0, 9, 10 and 23 and shows only while the owner hides its part 21;
// the drawing freeze of the owner's class hides it, and a class-2 owner has none.
TEST_F(WornProps, PosedPieceTakesFourOwnerJointsAndHidesByTheOwnersFreezeBit) {
  struct Case {
    uint8_t cls;
    uint32_t freeze;
    bool part21_hidden, shown;
  } cases[] = {
      {3, 0, true, true},     {3, 0, false, false},   {3, 0x80, true, false},
      {2, 0x400, true, true}, {1, 0x40, true, false}, {3, 0x40, true, true},
  };
  for (const Case& c : cases) {
    GameObject* owner = actor(6, c.cls, c.cls == 2 ? 0x10 : c.cls == 1 ? 0x02 : 0x1e);
    owner->model = test_model(22, 24);
    if (c.part21_hidden) model_part(owner->model.get(), 21)->flags = kPartHidden;
    GameObject* o = prop(0xb0, 0, owner);
    o->model = test_model(1, 5);
    obj_step(o);
    g_System.freeze[0] = c.freeze;
    obj_code_call(o->frame_hook, o);
    g_System.freeze[0] = 0;
    EXPECT_EQ((o->model->flags & kModelFlagHidden) == 0, c.shown)
        << int(c.cls) << " freeze 0x" << std::hex << c.freeze << " part21 " << c.part21_hidden;
    const uint8_t from[4] = {0, 9, 10, 23};
    for (uint32_t j = 0; j < 4; ++j)
      EXPECT_EQ(model_world_matrix(o->model.get(), j)->row[3].x, 10.0f * from[j]) << j;
  }
}

TEST_F(WornProps, PlayerCopyTakesThePlayersRootAndHidesWithThePlayersDrawingFreeze) {
  GameObject* o = prop(0x5e, 0);
  obj_step(o);
  player->model->root.row[3] = Vec4{5.0f, 6.0f, 7.0f, 0.0f};
  sobj6_5e_pose_copy(o);
  EXPECT_EQ(o->model->root.row[3].x, 5.0f);
  EXPECT_EQ(o->model->root.row[3].w, 1.0f);
  for (uint32_t freeze : {0u, 0x800u}) {
    g_System.freeze[0] = freeze;
    obj_step(o);
    g_System.freeze[0] = 0;
    EXPECT_EQ((o->model->flags & kModelFlagHidden) != 0, freeze != 0);
  }
}

TEST_F(WornProps, HandPieceOfTheFirstCostumeHidesUnderAnotherCostume) {
  for (uint8_t costume : {0, 1}) {
    game_record().options[0] = costume;
    GameObject* o = prop(0xb2, 0);
    obj_step(o);
    EXPECT_EQ(test::joint_hung_on(o->model.get(), 0, player->model.get()), 16);
    EXPECT_EQ((o->flags & kObjVisible) != 0, costume == 0);
    player->routine = kRoutineEnd;
    obj_step(o);
    EXPECT_EQ(o->routine, kRoutineEnd);
    player->routine = kRoutineMain;
  }
  game_record().options[0] = 0;
}

TEST_F(WornProps, FourthCharactersPieceShowsOnlyWithFlag9AndEndsOffItsOwner) {
  GameObject* owner = actor(6, 1, 3);
  GameObject* o = prop(0xb5, 0, owner);
  obj_step(o);
  EXPECT_FALSE(o->flags & kObjVisible);
  obj_step(o);
  EXPECT_FALSE(o->flags & kObjVisible);
  game_flag_set(9);
  obj_step(o);
  EXPECT_TRUE(o->flags & kObjVisible);
  owner->routine = kRoutineFree;
  obj_step(o);
  EXPECT_EQ(o->routine, kRoutineEnd);
  // Made for another character, it ends at its first main.
  GameObject* other = prop(0xb5, 0, actor(7, 1, 4));
  obj_step(other);
  obj_step(other);
  EXPECT_EQ(other->routine, kRoutineEnd);
}

// 0xa6 shows as the player is visible; on another owner it also ends with it.
TEST_F(WornProps, ChainCarrierShowsAsItsOwnerAndEndsOnlyWithAnOwnerOtherThanThePlayer) {
  GameObject* on_player = prop(0xa6, 0, player);
  obj_step(on_player);
  player->flags = 0;
  obj_code_call(on_player->frame_hook, on_player);
  EXPECT_TRUE(on_player->model->flags & kModelFlagHidden);
  player->flags = kObjVisible;
  obj_code_call(on_player->frame_hook, on_player);
  EXPECT_FALSE(on_player->model->flags & kModelFlagHidden);
  player->routine = kRoutineEnd;
  obj_step(on_player);
  EXPECT_EQ(on_player->routine, kRoutineMain);
  player->routine = kRoutineMain;

  GameObject* owner = actor(6, 3, 0x1c);
  GameObject* o = prop(0xa6, 0, owner);
  obj_step(o);
  owner->routine = kRoutineEnd;
  obj_step(o);
  EXPECT_EQ(o->routine, kRoutineEnd);
}

TEST_F(WornProps, CoatHangsOnFiveBonesOfTheOwnerItWasMadeFor) {
  GameObject* owner = actor(6, 2, 0x1a);
  sobj6_60_create_for(owner);
  GameObject* o = nullptr;
  for (GameObject* c = obj_first(6); c != nullptr; c = obj_next())
    if (c->kind == 0x60) o = c;
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->owner.get(), owner);
  o->model = test_model(1, 6);
  obj_step(o);
  const int bones[6] = {8, 9, 10, 11, 15, -1};
  for (uint32_t j = 0; j < 6; ++j)
    EXPECT_EQ(test::joint_hung_on(o->model.get(), j, owner->model.get()), bones[j]) << j;
}

}  // namespace
