// Stage A's areas 0xA03 and 0xA04 loaded and run as the program does: 0xA03's edge smoothing in
// and out of events and its event's hold on the enemies; 0xA04's door glint and sound by entry,
// its triggers in order, its stage-B exit and its camera-zone group.
#include <gtest/gtest.h>

#include <vector>

#include "../a404/stage4b_fixture.h"
#include "class/c_motion_services.h"
#include "emu/memory/console_memory.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_stage_a.h"
#include "game/effect/effect_core.h"
#include "game/event/event_controllers.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/screenfx/screenfx_services.h"

namespace {

// Loads 0xA03, 0xA04 and a few neighbouring areas, then checks their per-frame scripts, the accept
// functions of their triggers and the camera cuts of their events. An accept function answers 1 or
// 0 and may also act when it answers 1, so the tests look at flags and objects on both outcomes.
class StageAHalls : public areatest::FlagsClearedArea {
 protected:
  StageAHalls()
      : FlagsClearedArea({314, 541, 524, 497, 3073, 3086, 3181, 1169, 1175, 1182, 1183}) {}
  void SetUp() override {
    FlagsClearedArea::SetUp();
    effect_data(0, 0);
  }
  void enter_area(uint16_t area, uint8_t door = 0) {
    enter(area, door);
    load();
  }
  // The live family-11 effects at the point.
  static uint32_t glints_at(const Vec4& p) {
    // The family is the third byte of the id. The positions are compared exactly because the glint
    // is expected on the very coordinates of the door.
    uint32_t n = 0;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if ((e->id >> 16 & 0xff) == 11 && e->position.x == p.x && e->position.y == p.y &&
          e->position.z == p.z)
        ++n;
    return n;
  }
  std::vector<areatest::SoundRow> door_sounds() const {
    std::vector<areatest::SoundRow> out;
    for (const areatest::SoundRow& s : sounds)
      if (s.id == 0x4001a03u) out.push_back(s);
    return out;
  }
  // Makes an enemy whose state fields hold 1 to 5. As each differs from the values written by the
  // hold, a touched field can be told from an untouched one. Returns null if the object could not
  // be created.
  static GameObject* enemy(uint8_t kind) {
    GameObject* o = obj_create({2, kind, 0, 1, 0, 0, 0});
    if (o) {
      o->routine = 1;
      o->state = 2;
      o->sub_state = 3;
      o->parameter = 4;
      o->step = 5;
    }
    return o;
  }
};

TEST_F(StageAHalls, A03EdgeSmoothingIsOffWhileAnEventRuns) {
  enter_area(0xa03);
  // Only searched for and not added: the area's load has to have made the module.
  ScreenEffectModule* m = screfc_find_module(kScreenEffectEdgeAntialiase, nullptr);
  ASSERT_NE(m, nullptr);
  // Starts switched off, so the first frame has to turn it on for the check to pass.
  m->enable = 0;
  frame();
  EXPECT_EQ(m->enable, 1);
  event_runs(true);
  frame();
  EXPECT_EQ(m->enable, 0);
  event_runs(false);
  frame();
  EXPECT_EQ(m->enable, 1);
}

// Acceptance needs flag 314 set and flag 541 clear. When it is given, the function also stops the
// enemies, so a refusal must leave them exactly as they were.
TEST_F(StageAHalls, A03EventHoldsTheEnemiesOnlyWhileFlag541IsClear) {
  enter_area(0xa03);
  GameObject* a = enemy(1);
  GameObject* b = enemy(2);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(ascr_a03_event_accept(), 0);  // flag 314 clear
  flag(314);
  flag(541);
  EXPECT_EQ(ascr_a03_event_accept(), 0);
  for (GameObject* o : {a, b}) {
    EXPECT_EQ(o->routine, 1);
    EXPECT_EQ(o->state, 2);
    EXPECT_EQ(o->step, 5);
    EXPECT_EQ(o->flags & kObjTakenAway, 0);
  }
  flag(541, false);
  EXPECT_EQ(ascr_a03_event_accept(), 1);
  // The hold puts the enemy in routine 3, clears the fields below it so that the routine starts
  // from its beginning, and marks the object as taken away.
  for (GameObject* o : {a, b}) {
    EXPECT_EQ(o->routine, 3);
    EXPECT_EQ(o->state, 0);
    EXPECT_EQ(o->sub_state, 0);
    EXPECT_EQ(o->parameter, 0);
    EXPECT_EQ(o->step, 0);
    EXPECT_NE(o->flags & kObjTakenAway, 0);
  }
}

// The same area is loaded by two entries. Entry 0 makes neither glint nor sound, so what entry 1
// shows belongs to the door.
TEST_F(StageAHalls, A04DoorGlintsAndSoundsOnlyWhenEnteredByIt) {
  const Vec4 door = {2410, 200, 233, 1};
  enter_area(0xa04, 0);
  EXPECT_EQ(glints_at(door), 0u);
  EXPECT_TRUE(door_sounds().empty());
  enter_area(0xa04, 1);
  EXPECT_EQ(player_position().x, 2410.0f);
  EXPECT_EQ(player_yaw(), 0x3f1);
  EXPECT_EQ(glints_at(door), 1u);
  const auto s = door_sounds();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].param, 0xa040u);
  // Flags of 0 mean a placed sound, which is why its position is checked as well.
  EXPECT_EQ(s[0].flags, 0u);
  EXPECT_EQ(s[0].position.x, door.x);
  EXPECT_EQ(s[0].position.y, door.y);
  EXPECT_EQ(s[0].position.z, door.z);
}

// The list is compared by index, so a trigger added or moved in the set-up shifts the entries
// checked below. The type 1 entries at 10, 11 and 13 carry the area they lead to.
TEST_F(StageAHalls, A04RegistersItsEighteenTriggersInOrder) {
  enter_area(0xa04);
  const auto t = triggers();
  const std::vector<int32_t> types = {2, 2, 2, 2, 2, 2, 2, 2, 5, 18, 1, 1, 2, 1, 13, 13, 2, 2};
  // The sizes must agree before the loop indexes both lists together.
  ASSERT_EQ(t.size(), types.size());
  for (size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i].type, types[i]) << i;
  EXPECT_EQ(t[10].first, 0xa05);
  EXPECT_EQ(t[11].first, 0xa03);
  EXPECT_EQ(t[11].second, 1);
  EXPECT_EQ(t[13].first, 0xb20);
}

// The event needs flag 3073 set and 524 clear, and accepting it sets flag 3086. The exit to stage
// B needs flag 3181.
TEST_F(StageAHalls, A04AcceptanceTests) {
  enter_area(0xa04);
  EXPECT_EQ(ascr_a04_event_accept(), 0);
  flag(3073);
  EXPECT_EQ(ascr_a04_event_accept(), 1);
  EXPECT_TRUE(game_flag_test(3086));
  flag(524);
  // Cleared again, so the check that follows shows that a refusal does not set it.
  flag(3086, false);
  EXPECT_EQ(ascr_a04_event_accept(), 0);
  EXPECT_FALSE(game_flag_test(3086));

  for (uint32_t f : {1169u, 1175u, 1182u, 1183u}) flag(f);
  EXPECT_EQ(ascr_a04_to_stage_b_accept(), 0);
  // The refused exit leaves the flags alone. Once accepted, it clears 1169, 1175 and 1182 but
  // keeps 1183.
  EXPECT_TRUE(game_flag_test(1175));
  flag(3181);
  EXPECT_EQ(ascr_a04_to_stage_b_accept(), 1);
  for (uint32_t f : {1169u, 1175u, 1182u}) EXPECT_FALSE(game_flag_test(f)) << f;
  EXPECT_TRUE(game_flag_test(1183));
}

// Each controller sets the camera on the first event frame and leaves it alone afterwards. Of
// these cases only 0xA04's controller 1 also moves the actor in slot 0.
TEST_F(StageAHalls, LastViewsAreCutOnceAndA04PlacesTheFirstActor) {
  struct Case {
    uint16_t area;
    uint32_t controller;
    Vec4 eye;
    uint16_t pitch, yaw;
    float focal, distance;  // 0: not set by the cut
  } cases[] = {
      {0xa01, 2, {4867.89f, 488.31f, 7960.58f, 1}, 0xec1, 0xe0f, 430.3f, 0},
      {0xa03, 0, {1880.98f, 2109.92f, 4000.43f, 1}, 0xe9a, 0xdf4, 478.3f, 0},
      {0xa04, 0, {1448.58f, 417.78f, 2724.74f, 1}, 0xfdb, 0xfe7, 470.3f, 370.57f},
      {0xa04, 1, {1398.37f, 452.28f, 2786.41f, 1}, 0xe71, 0xfb3, 470.3f, 379.97f},
      {0xa06, 1, {4899.19f, 519.81f, 7999.05f, 1}, 0xedd, 0xedb, 430.3f, 0},
      {0xa07, 1, {4787.53f, 509.24f, 7966.32f, 1}, 0xf09, 0xe4c, 430.3f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.area << " " << c.controller);
    enter_area(c.area);
    GameObject* actor = enemy(9);
    ASSERT_NE(actor, nullptr);
    // The slot holds a console address and not a host pointer, hence the conversion.
    progress().actor_slots[0] = emu::to_addr(actor);
    // Puts the actor at the origin, so that any placing by the controller shows and the other
    // cases can expect 0.
    actor->position = Vec4{0, 0, 0, 1};
    Camera* camera = cam_game_camera();
    ASSERT_NE(camera, nullptr);
    camera->distance = 0;
    evop_controller_on(c.controller);
    progress().event_frame = 1;
    progress().script_status = 1;
    controllers_run();
    EXPECT_EQ(camera->eye.x, c.eye.x);
    EXPECT_EQ(camera->eye.z, c.eye.z);
    EXPECT_EQ(camera->pitch, c.pitch);
    EXPECT_EQ(camera->yaw, c.yaw);
    EXPECT_EQ(camera->focal_length, c.focal);
    if (c.distance != 0) EXPECT_EQ(camera->distance, c.distance);
    const bool placed = c.area == 0xa04 && c.controller == 1;
    EXPECT_EQ(actor->position.x, placed ? 2477.0f : 0.0f);
    EXPECT_EQ(actor->angles.y, placed ? 0x47c : 0);
    // Overwrites the cut's result. If the second frame made the cut again, this 0 would be
    // replaced.
    camera->eye.x = 0;
    progress().event_frame = 2;
    controllers_run();
    EXPECT_EQ(camera->eye.x, 0.0f);  // once
  }
  // Empties the slot, so it does not keep the address of this test's actor.
  progress().actor_slots[0] = 0;
}

// The frame queues the change of the groups and run_callbacks carries it out, so both are needed
// before looking. All groups are first hidden or shown by hand, which makes it visible whether the
// area touched them.
TEST_F(StageAHalls, A04ZoneGroupFollowsTheCameraZoneWhenItChanges) {
  stage_models();
  enter_area(0xa04);
  camera_zone(1);
  set_groups(0);
  frame();
  run_callbacks();  // the first frame always applies the zone
  EXPECT_TRUE(stage_group_shown(0, 1));
  set_groups(0);
  // Drops what the previous frame queued. Otherwise run_callbacks could repeat the old change and
  // hide that this frame asked for none.
  callback_list_reset(&game_record().callbacks);
  frame();
  run_callbacks();  // the same zone: left alone
  EXPECT_FALSE(stage_group_shown(0, 1));
  // The zone changes while an event runs. The change is held back then and applied on the first
  // frame after the event.
  zone_value(2);
  set_groups(0xff);
  event_runs(true);
  callback_list_reset(&game_record().callbacks);
  frame();
  run_callbacks();
  EXPECT_TRUE(stage_group_shown(0, 1));  // not during an event
  event_runs(false);
  callback_list_reset(&game_record().callbacks);
  frame();
  run_callbacks();
  EXPECT_FALSE(stage_group_shown(0, 1));
  // Model 1 keeps its group although all were shown alike, so the zone acts on model 0 alone.
  EXPECT_TRUE(stage_group_shown(1, 1));  // the first model only

  // Entering again applies the zone on the first frame, though it is the zone last applied.
  enter_area(0xa04);
  // Zone 2 was also the last one applied before leaving. A remembered value that survived the load
  // would make this frame skip the change.
  camera_zone(2);
  set_groups(0xff);
  callback_list_reset(&game_record().callbacks);
  frame();
  run_callbacks();
  EXPECT_FALSE(stage_group_shown(0, 1));
}

// Each plain message of 0xA04 stands while none of its flags is set.
TEST_F(StageAHalls, A04sMessagesStandWhileNoneOfTheirFlagsIsSet) {
  enter_area(0xa04);
  struct Case {
    int32_t (*accept)();
    std::vector<uint32_t> flags;
  } cases[] = {{ascr_a04_accept_msg1, {3074, 3080}},
               {ascr_a04_accept_msg3, {3076, 3081, 3083}},
               {ascr_a04_accept_msg5, {3078, 3082}}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.accept(), 1) << c.flags[0];
    // Sets one flag at a time and clears it again, which proves that each alone is enough to
    // silence the message. For the first message that is 3074 or 3080.
    for (uint32_t f : c.flags) {
      flag(f);
      EXPECT_EQ(c.accept(), 0) << f;
      flag(f, false);
    }
  }
}

}  // namespace
