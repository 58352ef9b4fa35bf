// Stage 3's hall 0x303, loaded and run as the program does: its placement and triggers, the
// group switch by camera zone and depth, the acceptances, the event cameras, the player's
// motions of T303B and its weapon glow and trails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "../stage3_fixture.h"
#include "class/c_motion_services.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_stage3b.h"
#include "game/effect/effect_core.h"
#include "game/event/event_controllers.h"
#include "game/flow/item_inventory.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/record/game_record.h"

namespace {

using areatest::ObjectRow;
using areatest::TriggerRow;

// Event flags that the hall's set-up, trigger hook and acceptances read. They are cleared before
// and after each test, so no test depends on the one before it.
constexpr uint32_t kFlags[] = {273, 284, 456, 459, 2561};

class Hall303 : public areatest::Stage3Area {
 protected:
  void SetUp() override {
    Stage3Area::SetUp();
    for (uint32_t f : kFlags) flag(f, false);
    held(386, false);
    held(258, false);
    // These are the class and kind pairs that the placement test expects in the hall, and they are
    // registered before any test enters it.
    for (auto [cls, kind] : {std::pair{6, 5}, {6, 0xd}, {5, 0x80}})
      stage_object_set(uint8_t(cls), uint8_t(kind));
  }
  void TearDown() override {
    for (uint32_t f : kFlags) flag(f, false);
    held(386, false);
    held(258, false);
    Stage3Area::TearDown();
  }
  // Character 1 holds the item or not.
  static void held(int32_t item, bool yes) {
    // Removing first makes the call repeatable: asking twice for the item to be held does not
    // raise its count.
    item_remove(1, item);
    if (yes) item_add(1, item, 1);
  }
  // The load reads the event flags and items, so a test that wants another outcome sets them
  // before calling this. Groups set by hand come after it.
  void enter_hall() {
    enter(0x303);
    load();
    stage_models_after_load();
  }
};

TEST_F(Hall303, TheSetUpPlacesListAAndListBOnlyAfterE303a) {
  const float h = 1865.17f;
  // The hall is entered twice in one test, so the second list also shows that the first entry's
  // objects are gone: six rows become seven, not thirteen.
  for (bool after_a : {false, true}) {
    SCOPED_TRACE(after_a);
    flag(284, after_a);
    enter_hall();
    std::vector<ObjectRow> expect = {
        {6, 5, 0, 0, {1850, h, 1250, 1}},        {6, 5, 0, 1, {1850, h, 950, 1}},
        {6, 5, 0, 1, {2150, h, 1250, 1}},        {6, 5, 0, 1, {2150, h, 950, 1}},
        {6, 0xd, 0, 0, {2000, 1725, 1100, 1}},   {5, 0x80, 0, 0, {2218, 1488, 1698, 1}}};
    if (after_a) expect.push_back({6, 5, 0, 1, {2150, 1867, 1249, 1}});
    EXPECT_EQ(objects(), expect);
  }
}

TEST_F(Hall303, TheTriggerListHoldsEveryRowAndTheLayerFollowsE303b) {
  // The effect's data has to be there before the hall is entered, since the load itself places the
  // one instance of 0x060b0002 counted below.
  effect_data(0x02, 0x00);
  enter_hall();
  // The lists are compared whole, so a missing, additional or reordered row fails the test.
  const std::vector<TriggerRow> expect = {
      {1, 0x302, 1, 1, 0},
      {1, 0x304, 0, 2, 0},
      {1, 0x306, 0, 3, 0},
      {3, 0x904, 0, 0, kAccept303Item},
      {0, 0, 0, 4, kAccept303A},
      {0, 1, 0, 0, kAccept303B},
      {5, 1, 0, 0, kAccept303T303b},
      {5, 2, 0, 0, kAccept303T303c},
      {2, 0, 1, 5, kAccept303Msg0},
      {2, 1, 1, 5, kAccept303Msg1},
      {8, 0, 386, 5, kAccept303Check},
      {6, 0x101, 0, 6, 0},
      {13, 0, 0, 8, 0},
      {13, 1, 0, 9, 0},
      {13, 2, 0, 10, 0},
  };
  EXPECT_EQ(triggers(), expect);
  EXPECT_EQ(g_EffectManager.layer_switch, 0);
  EXPECT_EQ(effect_count(0x060b0002), 1u);
  // The layer is chosen during the load, so the hall is entered again after the flag changes.
  flag(273);
  enter_hall();
  EXPECT_EQ(g_EffectManager.layer_switch, 1);
}

TEST_F(Hall303, TheTriggerHookAsksForTheEventPartsByFlagsAndTheKey) {
  // Bit 0 of mask_a stands while 284 is clear. The other bits also need the key: bit 1 of mask_a
  // while 273 is clear, bit 1 of mask_b while 456 is clear and bit 2 while 459 is clear. With 284,
  // 273 and 459 set and the key held, that leaves 0x0 and 0x2.
  struct Case {
    bool f284, f273, f456, f459, key;
    uint8_t mask_a, mask_b;
  } cases[] = {
      {false, false, false, false, false, 0x1, 0x0}, {false, false, false, false, true, 0x3, 0x6},
      {true, false, false, false, true, 0x2, 0x6},   {true, true, false, true, true, 0x0, 0x2},
      {true, true, true, false, true, 0x0, 0x4},     {true, true, true, true, true, 0x0, 0x0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.f284 << c.f273 << c.f456 << c.f459 << c.key);
    flag(284, c.f284);
    flag(273, c.f273);
    flag(456, c.f456);
    flag(459, c.f459);
    held(386, c.key);
    // Cleared for each row, so that bits left by the row before cannot pass for this one's.
    progress().mask_a = progress().mask_b = 0;
    enter_hall();
    EXPECT_EQ(progress().mask_a, c.mask_a);
    EXPECT_EQ(progress().mask_b, c.mask_b);
  }
}

// ---- The group switch, from the callback list the script fills each frame.

TEST_F(Hall303, InZoneZeroTheGroupsFollowThePlayersDepthEveryFrame) {
  enter_hall();
  struct Case {
    float z;
    uint8_t bits;  // groups 0 and 1 are never touched
  } cases[] = {
      {3000, 0x03 | 1 << 2 | 1 << 3 | 1 << 5},  // 2, 3, 5 shown; 4, 6, 7 hidden
      {3130, 0x03 | 1 << 3 | 1 << 5},           // 2 hidden from 3130
      {2889, 0x03 | 1 << 2 | 1 << 5},           // 3 hidden up to 2889
      {3369, 0x03 | 1 << 3 | 1 << 4 | 1 << 5},  // 4 shown past 3368
      {3666, 0x03 | 1 << 3 | 1 << 4},           // 5 hidden from 3666
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    // Starting with every group shown makes each hidden one the callbacks' work, and lets groups 0
    // and 1 prove themselves untouched by staying set.
    set_groups(0xff);
    game_player().position.z = c.z;
    frame();
    // The frame only queues the group changes; they reach the models when the callbacks run, so
    // both calls are needed before reading the groups.
    run_callbacks();
    EXPECT_EQ(groups(0), c.bits);
    EXPECT_EQ(groups(1), c.bits);
  }
  // During an event nothing changes.
  set_groups(0x55);
  // The depth is still 3666, which would give 0x1b outside an event. The 0x55 can therefore only
  // survive if the switch is held back.
  event_runs(true);
  frame();
  run_callbacks();
  EXPECT_EQ(groups(0), 0x55);
}

TEST_F(Hall303, TheOtherZonesSetTheirFixedGroupsAndUnknownZonesNone) {
  enter_hall();
  camera_zone(1);
  struct Case {
    uint8_t zone;
    uint8_t shown;  // of groups 2-7
  } cases[] = {{1, 1 << 2 | 1 << 7}, {2, 1 << 2 | 1 << 5 | 1 << 6}, {3, 1 << 2},
               {4, 1 << 2 | 1 << 5 | 1 << 7}};
  for (const Case& c : cases) {
    // Starting from 0x00 proves what a zone shows, starting from 0xff what it hides. Zone 3 gives
    // 0x04 from the first and 0x07 from the second, groups 0 and 1 keeping their start value.
    for (uint8_t start : {uint8_t(0x00), uint8_t(0xff)}) {
      SCOPED_TRACE(testing::Message() << int(c.zone) << " from " << int(start));
      zone_value(c.zone);
      set_groups(start);
      ascr_303_zone_groups();
      EXPECT_EQ(groups(1), (start & 0x03) | c.shown);
    }
  }
  // Zone 5 has no set of its own, so the mixed pattern 0x5a has to come through unchanged.
  zone_value(5);
  set_groups(0x5a);
  ascr_303_zone_groups();
  EXPECT_EQ(groups(0), 0x5a);
}

// ---- Acceptances.

TEST_F(Hall303, TheSmallAcceptancesReadTheirFlagsAndItems) {
  using Fn = int32_t (*)();
  // Each row names the complete state the acceptance sees: the flags that are set, whether item
  // 386 (key) is held and whether item 258 (pickup) is held.
  struct Case {
    const char* name;
    Fn fn;
    std::vector<uint32_t> flags;
    bool key, pickup;
    int32_t answer;
  } cases[] = {
      {"t303c", ascr_303_accept_t303c, {2561}, false, false, 1},
      {"t303c seen", ascr_303_accept_t303c, {2561, 459}, false, false, 0},
      {"t303c not asked", ascr_303_accept_t303c, {}, false, false, 0},
      {"item", ascr_303_accept_item, {456}, false, false, 1},
      {"item held", ascr_303_accept_item, {456}, false, true, 0},
      {"item before", ascr_303_accept_item, {}, false, false, 0},
      {"msg0", ascr_303_accept_msg0, {}, false, false, 1},
      {"msg0 key", ascr_303_accept_msg0, {}, true, false, 0},
      {"msg0 asked", ascr_303_accept_msg0, {2561}, false, false, 0},
      {"msg0 after b", ascr_303_accept_msg0, {273}, false, false, 0},
      {"msg1", ascr_303_accept_msg1, {456, 273}, false, false, 1},
      {"msg1 half", ascr_303_accept_msg1, {456}, false, false, 0},
      {"check", ascr_303_accept_check, {}, true, false, 1},
      {"check no key", ascr_303_accept_check, {}, false, false, 0},
      {"check asked", ascr_303_accept_check, {2561}, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All flags are cleared before the row's own are set, which makes the rows independent of
    // their order.
    for (uint32_t f : kFlags) flag(f, false);
    for (uint32_t f : c.flags) flag(f);
    held(386, c.key);
    held(258, c.pickup);
    EXPECT_EQ(c.fn(), c.answer);
  }
}

TEST_F(Hall303, EventATurnsGroups3And4OnOnlyBeforeItWasSeen) {
  enter_hall();
  // With all groups hidden, a refusal that touched them would show. The acceptance then turns on
  // bits 3 and 4, 0x18, on both models.
  set_groups(0);
  flag(284);
  EXPECT_EQ(ascr_303_accept_a(), 0);
  EXPECT_EQ(groups(0), 0);
  flag(284, false);
  EXPECT_EQ(ascr_303_accept_a(), 1);
  EXPECT_EQ(groups(0), 1 << 3 | 1 << 4);
  EXPECT_EQ(groups(1), 1 << 3 | 1 << 4);
}

TEST_F(Hall303, EventBSendsAwayTheActiveEnemiesButKind38) {
  enter_hall();
  // Makes a class-2 object of the given kind and marks it active by hand, since no object update
  // runs between its creation and the acceptance.
  auto enemy = [](uint8_t kind) {
    GameObject* o = obj_create(ObjectCreateParams{2, kind, 0, 1, 0, 0, 0});
    if (o) o->flags |= kObjActive;
    return o;
  };
  GameObject* plain = enemy(3);
  GameObject* kept = enemy(38);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(kept, nullptr);
  // A state other than 0, so that the reset made when the enemy is sent away can be seen.
  plain->state = 5;
  set_groups(0);
  EXPECT_EQ(ascr_303_accept_b(), 0);  // flag 459 clear
  // A refusal must leave the enemy alone: sending away is a side effect of accepting, not of
  // asking.
  EXPECT_EQ(plain->routine, kRoutineInit);
  flag(459);
  flag(273);
  EXPECT_EQ(ascr_303_accept_b(), 0);  // already seen
  flag(273, false);
  EXPECT_EQ(ascr_303_accept_b(), 1);
  EXPECT_EQ(groups(0), 1 << 3 | 1 << 4);
  EXPECT_EQ(plain->routine, kRoutineFree);
  EXPECT_NE(plain->flags & kObjTakenAway, 0);
  EXPECT_EQ(plain->state, 0);
  EXPECT_NE(kept->routine, kRoutineFree);
  EXPECT_EQ(kept->flags & kObjTakenAway, 0);
  // Both enemies, the kept one included, have to be gone before the next test, so the class is
  // ended and its marked objects removed here.
  obj_end_class(2);
  obj_remove_marked_all();
}

TEST_F(Hall303, T303bTakesTheGlowWeaponOnlyAfterE303bAndOnce) {
  CharacterObject& player = game_player();
  CharacterBlock* b = pl_block_of(&player);
  // Values other than the expected 4 and 17. The check after the two refusals shows that neither
  // of them moved the player's routine.
  player.routine = 1;
  b->weapon_kind = 0;
  EXPECT_EQ(ascr_303_accept_t303b(), 0);  // 273 clear
  flag(273);
  flag(456);
  EXPECT_EQ(ascr_303_accept_t303b(), 0);  // seen
  EXPECT_EQ(player.routine, 1);
  flag(456, false);
  // Accepting also changes the player: weapon kind 17 is both pending and current, the pending
  // level is 16 and the routine goes to 4.
  EXPECT_EQ(ascr_303_accept_t303b(), 1);
  EXPECT_EQ(b->pending_weapon_kind, 17);
  EXPECT_EQ(b->pending_level, 16);
  EXPECT_EQ(b->weapon_kind, 17);
  EXPECT_EQ(player.routine, 4);
}

// ---- The events' controllers.

TEST_F(Hall303, TheE303bCameraRewritesItsViewEveryCallAndCutsAtFrame100) {
  enter_hall();
  Camera* camera = cam_game_camera();
  ASSERT_NE(camera, nullptr);
  ControllerState s{1, 0, 0};
  for (uint16_t f : {uint16_t(1), uint16_t(99)}) {
    progress().event_frame = f;
    // Wiped before each call, so that 2000 at frame 99 must have been written by that call and not
    // left over from frame 1.
    camera->eye.x = 0;
    E303B_CAMERA_CONTROL(&s);
    EXPECT_EQ(camera->eye.x, 2000.0f) << f;
    EXPECT_EQ(camera->pitch, 0xf11);
    EXPECT_EQ(camera->yaw, 0);
  }
  progress().event_frame = 100;
  E303B_CAMERA_CONTROL(&s);
  // The expected w is the camera's own, so only x, y and z are compared.
  EXPECT_EQ(camera->eye, (Vec4{1921, 1912, 1393, camera->eye.w}));
  EXPECT_EQ(camera->pitch, 0xf32);
  EXPECT_EQ(camera->yaw, 0x174);
  EXPECT_EQ(camera->focal_length, 430.3f);
  EXPECT_EQ(camera->mode, 3);
  EXPECT_EQ(s.step, 0);
}

TEST_F(Hall303, TheT303cAndT303dCamerasWriteTheSameViewOnEveryCall) {
  enter_hall();
  Camera* camera = cam_game_camera();
  ASSERT_NE(camera, nullptr);
  // Both controllers are held to one set of numbers, each with a fresh state. The step staying at
  // 0 fits a view that is written on each call, not once.
  for (EventControllerFn fn : {T303C_CAMERA_CONTROL, T303D_CAMERA_CONTROL}) {
    ControllerState s{1, 0, 0};
    for (int call = 0; call < 2; ++call) {
      // Cleared inside the loop, so that the second call has to write the view again to pass.
      camera->eye.y = 0;
      camera->focal_length = 0;
      camera->mode = 0;
      progress().event_frame = uint16_t(10 + call);
      fn(&s);
      EXPECT_EQ(camera->eye.y, 1865.28f) << call;
      EXPECT_EQ(camera->pitch, 0xffd);
      EXPECT_EQ(camera->yaw, 0xebd);
      EXPECT_EQ(camera->focal_length, 710.3f);
      EXPECT_EQ(camera->mode, 3);
    }
    EXPECT_EQ(s.step, 0);
  }
}

TEST_F(Hall303, T303bsMotionsPutThePlayerAtTheOriginOnFrame1AndEndAt379) {
  enter_hall();
  CharacterObject& player = game_player();
  ControllerState s{1, 0, 0};
  player.position = Vec4{5, 6, 7, 1};
  player.angles.y = 0x123;
  // Frame 2 comes first to show that the player is moved on the cue frame itself and not merely on
  // the controller's first call.
  progress().event_frame = 2;
  T303B_MOTION_CONTROL(&s);
  EXPECT_EQ(player.position, (Vec4{5, 6, 7, 1}));  // not a cue frame
  progress().event_frame = 1;
  T303B_MOTION_CONTROL(&s);
  EXPECT_EQ(player.position, (Vec4{0, 0, 0, 1}));
  EXPECT_EQ(player.angles.y, 0);
  // The last of these, 378, is the frame just before the end, which pins the ending to 379.
  for (uint16_t f : {uint16_t(61), uint16_t(272), uint16_t(378)}) {
    progress().event_frame = f;
    T303B_MOTION_CONTROL(&s);
    EXPECT_EQ(s.active, 1) << f;
  }
  progress().event_frame = 379;
  T303B_MOTION_CONTROL(&s);
  EXPECT_EQ(s.active, 0);
}

TEST_F(Hall303, E303bsEffectsSwitchTheLayerAtOnceUnlessSkipped) {
  enter_hall();
  ControllerState s{1, 0, 0};
  // Status 3 is the skipped case: the controller neither switches the layer nor leaves step 0, so
  // the same state can be used for the normal run below.
  progress().script_status = 3;
  E303B_EFFECT_CONTROL(&s);
  EXPECT_EQ(g_EffectManager.layer_switch, 0);
  EXPECT_EQ(s.step, 0);
  progress().script_status = 1;
  progress().event_frame = 1;
  E303B_EFFECT_CONTROL(&s);
  EXPECT_EQ(g_EffectManager.layer_switch, 1);
  EXPECT_EQ(s.step, 1);
  // 499 and 500 lie on either side of the second step's frame.
  progress().event_frame = 499;
  E303B_EFFECT_CONTROL(&s);
  EXPECT_EQ(s.step, 1);
  progress().event_frame = 500;
  E303B_EFFECT_CONTROL(&s);
  EXPECT_EQ(s.step, 2);
}

class T303bGlow : public Hall303 {
 protected:
  void SetUp() override {
    Hall303::SetUp();
    // The id's two low bytes name the data: 0x161f0003 gives 3 and 0.
    for (uint32_t id : {0x0f1f0002u, 0x161f0003u}) effect_data(uint8_t(id), uint8_t(id >> 8));
    enter_hall();
    CharacterObject& player = game_player();
    for (uint32_t i = 0; i < kObjChildSlots; ++i) saved_[i] = player.children[i];
  }
  void TearDown() override {
    CharacterObject& player = game_player();
    for (uint32_t i = 0; i < kObjChildSlots; ++i) player.children[i] = saved_[i];
    Hall303::TearDown();
  }
  // The glow weapon's part (class 4, kind 17, key 0) in the player's last child slot.
  PartObject* give_part() {
    // The slots hold console pointers, so the part has to lie in console memory and not on the
    // test's stack. It is zeroed, and only the fields that identify it are filled in.
    auto* part = static_cast<PartObject*>(emu::console_static_bytes(sizeof(PartObject), 16));
    std::memset(static_cast<void*>(part), 0, sizeof(PartObject));
    part->alive = 1;
    part->class_id = 4;
    part->kind = 17;
    // Only the last slot holds the part, so the controller finds it only if it looks that far.
    game_player().children[kObjChildSlots - 1] = part;
    return part;
  }
  // The frames on which the step changed, walking frames 0..last.
  static std::vector<std::pair<uint16_t, uint8_t>> walk(ControllerState& s, uint16_t last) {
    // The state is the caller's and carries on between walks. A pair {60, 2} means that the call
    // on frame 60 moved the step to 2.
    std::vector<std::pair<uint16_t, uint8_t>> steps;
    for (uint16_t f = 0; f <= last; ++f) {
      progress().event_frame = f;
      const uint8_t before = s.step;
      T303B_EFFECT_CONTROL(&s);
      if (s.step != before) steps.push_back({f, s.step});
    }
    return steps;
  }
  emu::cptr<GameObject> saved_[kObjChildSlots];
};

TEST_F(T303bGlow, NothingHappensWithoutTheWeaponPartOrWhenSkipped) {
  ControllerState s{1, 0, 0};
  // Frame 120 lies past both later cues, 60 and 90, so an empty result means that the controller
  // stayed at step 0 throughout.
  EXPECT_TRUE(walk(s, 120).empty());
  give_part();
  progress().script_status = 3;
  EXPECT_TRUE(walk(s, 120).empty());
  EXPECT_EQ(effect_count(0x0f1f0002), 0u);
}

TEST_F(T303bGlow, TheGlowComesAtOnceAndTwoTrailsOnThePartAtFrame90) {
  PartObject* part = give_part();
  ControllerState s{1, 0, 0};
  EXPECT_EQ(walk(s, 200), (std::vector<std::pair<uint16_t, uint8_t>>{{0, 1}, {60, 2}, {90, 3}}));
  EXPECT_EQ(effect_count(0x0f1f0002), 1u);
  ASSERT_EQ(effect_count(0x161f0003), 2u);
  std::vector<float> ends;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get()) {
    if (e->id == 0x0f1f0002u) {
      // The glow belongs to the player, while the trails name the weapon part through their second
      // owner.
      EXPECT_EQ(e->owner.get(), &game_player());
      EXPECT_EQ(e->colour, 0x7f706c70u);  // the glow of the stage-2 room
      continue;
    }
    if (e->id != 0x161f0003u) continue;
    EXPECT_EQ(e->owner2.get(), part);
    const areatest::TrailValues v = areatest::trail_values(e);
    EXPECT_EQ(v, (areatest::TrailValues{0x100e2e, 192, -50, {0, 1, 0, 0}, 3.5f, 2.0f, 30, 64, nullptr}));
    // The rows are read through this pointer next, so the test stops here if it is null.
    ASSERT_NE(v.rows, nullptr);
    EXPECT_EQ(v.rows[0], (Vec4{0, 0, 0, 1}));
    ends.push_back(v.rows[1].z);
  }
  // The order of the two trails in the active list is not part of the test, so their end points
  // are sorted before they are compared.
  std::sort(ends.begin(), ends.end());
  EXPECT_EQ(ends, (std::vector<float>{-40, 100}));
}

}  // namespace
