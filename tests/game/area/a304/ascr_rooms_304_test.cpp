// Stage 3's rooms 0x304-0x308, loaded and run as the program does: their entries, objects and
// trigger lists, the sway and sounds of 0x304, the drifting items and zone layer of 0x305, the
// zone watches of 0x306 and 0x307, and their acceptances and stage callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "../stage3_fixture.h"
#include "base/calc.h"
#include "class/c_sway.h"
#include "class/c_system.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_stage3b.h"
#include "game/area_control/area_mode_view.h"
#include "game/effect/effect_core.h"
#include "game/flow/item_inventory.h"
#include "game/flow/trigger_records.h"
#include "game/record/game_record.h"
#include "game/stage/scene.h"

namespace {

using areatest::ObjectRow;
using areatest::TriggerRow;

// Every event flag that these tests set, cleared around each of them together with items 114 and
// 415.
constexpr uint32_t kFlags[] = {281, 340, 682, 683, 710, 735, 736, 2435, 2589};

class Rooms304 : public areatest::Stage3Area {
 protected:
  void SetUp() override {
    Stage3Area::SetUp();
    clear();
  }
  void TearDown() override {
    clear();
    // The drift test writes the frame counter by hand, so it goes back to 0 for whatever runs
    // next.
    g_System.frame_count = 0;
    Stage3Area::TearDown();
  }
  void clear() {
    for (uint32_t f : kFlags) flag(f, false);
    item_remove(1, 114);
    item_remove(1, 415);
  }
  void enter_room(uint16_t area, uint8_t door = 0) {
    // One list serves all five rooms, and each places only its share: 0x306 uses just class 5 kind
    // 0xf3. The sets are registered before the load that places the objects.
    for (auto [cls, kind] : {std::pair{5, 0x14},
                             {5, 0x15},
                             {5, 0x32},
                             {5, 0x50},
                             {5, 0x5f},
                             {5, 0x80},
                             {5, 0xf3},
                             {6, 0x6a},
                             {6, 0x6b}})
      stage_object_set(uint8_t(cls), uint8_t(kind));
    enter(area, door);
    load();
    stage_models_after_load();
  }
};

// What a room must look like after its load. The index into entries is the door number, so a room
// has as many doors under test as entries.
struct Room {
  uint16_t area;
  std::vector<std::pair<Vec4, uint16_t>> entries;  // by door
  std::vector<ObjectRow> objects;
  std::vector<TriggerRow> triggers;
};

TEST_F(Rooms304, EachRoomPlacesThePlayerByDoorItsObjectsAndItsTriggers) {
  // A trigger's second value is an unsigned halfword, so -1000 in room 0x305 is kept as 0xfc18.
  const std::vector<Room> rooms = {
      {0x304,
       {{{2000, 2020, 6899, 1}, 0x400}, {{2625, 2300, 4600, 1}, 0}},
       {{5, 0x14, 0, 0, {2600, 2127, 6490, 1}}, {5, 0x80, 0, 0, {2654, 2098, 6954, 1}}},
       {{1, 0x303, 1, 1, 0},
        {1, 0x305, 0, 2, 0},
        {3, 0x90b, 0, 0, kAccept304Item},
        {13, 0, 0, 6, 0},
        {13, 1, 0, 7, 0}}},
      {0x305,
       {{{2636, 2429, 4100, 1}, 0x800}},
       {{5, 0x14, 0, 0, {2126, 2418, 1768, 1}},
        {5, 0x14, 0, 0, {2346, 3438, 1144, 1}},
        {5, 0x32, 0, 0, {2258, 2418, 1568, 1}},
        {5, 0x32, 0, 0, {2238, 2414, 3860, 1}},
        {5, 0x5f, 0, 0, {2012, 1952, 2517, 1}},
        {6, 0x6b, 0, 0, {2476, 3466, 1028, 1}}},
       {{1, 0x304, 1, 2, 0},
        {7, uint16_t(-1000), 0, 3, 0},
        {7, 1000, 0, 4, 0},
        {2, 2, 1, 5, kAccept305Flag682Clear},
        {2, 2, 1, 6, kAccept305Flag682Clear},
        {2, 3, 1, 13, 0},
        {2, 4, 1, 11, kAccept305Flag682Clear},
        {2, 4, 1, 12, kAccept305Flag735Clear},
        {13, 0, 0, 10, 0}}},
      {0x306,
       {{{2090, 1350, 2040, 1}, 0xbf6}, {{623, 332, 2506, 1}, 0x400}},
       {{5, 0xf3, 0, 0, {2203, 1543, 2141, 1}}},
       {{1, 0x303, 2, 1, 0}, {1, 0x307, 0, 2, 0}, {13, 0, 0, 4, 0}, {13, 1, 0, 6, 0}}},
      {0x307,
       {{{2936, 87, 1086, 1}, 0xc78}, {{463, 84, 940, 1}, 0x400}},
       {{5, 0x50, 0, 0, {2004.74f, 105.5f, 928.41f, 1}},
        {5, 0x80, 0, 0, {964, 88, 744, 1}},
        {5, 0x32, 0, 0, {2193, 663, 1300, 1}},
        {5, 0x32, 0, 0, {1637, 95, 655, 1}},
        {5, 0x14, 0, 0, {2202, 663, 1375, 1}},
        {6, 0x6a, 0, 0, {1800, 664, 860, 1}}},
       {{1, 0x306, 1, 1, 0},
        {1, 0x308, 0, 2, kAccept307To308},
        {0, 0, 0, 0, kAccept307A},
        {2, 4, 1, 4, kAccept307Sound},
        {2, 2, 1, 5, kAccept307Sound},
        {8, 0, 415, 4, kAccept307Check},
        {2, 1, 1, 6, 0},
        {2, 5, 1, 9, kAccept307Flag710Clear},
        {2, 5, 1, 10, kAccept307Flag736Clear},
        {13, 0, 0, 7, 0},
        {13, 0, 0, 11, 0},
        {13, 1, 0, 8, 0},
        {13, 1, 0, 12, 0}}},
      {0x308,
       {{{2686, 100, 1252, 1}, 0xc00}},
       {{5, 0x32, 0, 0, {2285, 80, 770, 1}}, {5, 0x15, 0, 0, {1017, 501, 1522, 1}}},
       {{1, 0x309, 0, 1, 0},
        {1, 0x307, 1, 2, 0},
        {6, 0x101, 0, 4, 0},
        {2, 1, 1, 7, kAccept308Flag683Clear},
        {13, 0, 0, 5, 0},
        {13, 1, 0, 6, 0}}},
  };
  for (const Room& r : rooms) {
    // The objects and triggers are compared for each door, which shows that the door changes only
    // where the player stands and faces.
    for (uint8_t door = 0; door < r.entries.size(); ++door) {
      SCOPED_TRACE(testing::Message() << std::hex << r.area << " door " << int(door));
      enter_room(r.area, door);
      EXPECT_EQ(player_position(), r.entries[door].first);
      EXPECT_EQ(player_yaw(), r.entries[door].second);
      EXPECT_EQ(objects(), r.objects);
      EXPECT_EQ(triggers(), r.triggers);
    }
  }
}

// The effects each room places at its load, where they stand and what they are given.
TEST_F(Rooms304, Rooms306And308PlaceTheirEffects) {
  // The parameters checked for each effect are its first five bytes and the halfword at offset 12.
  // Where a row leaves the bytes empty, as for 0x308, they are expected to be zero.
  struct Placed {
    Vec4 position;
    uint8_t bytes[5];
    uint16_t halfword12;
  };
  struct Case {
    uint16_t area;
    uint32_t id;
    std::vector<Placed> placed;
  } cases[] = {{0x306,
                0x110b0005,
                {{{1500, 1000, 2350, 0}, {0x3f, 0x3f, 0x3f, 0, 0x0a}, 50},
                 {{880, 550, 1810, 0}, {0x3f, 0x3f, 0x3f, 0, 0x0a}, 50}}},
               {0x308, 0x060b0002, {{{1027.52f, 620.8f, 1011.45f, 0}, {}, 0}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.area);
    enter_room(c.area);
    std::vector<const EffectInstance*> made;
    for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
      if (e->id == c.id) made.push_back(e);
    // Stops on a wrong count before the loop indexes placed by made's size. The pairs are matched
    // by position, so the order in the active list counts too.
    ASSERT_EQ(made.size(), c.placed.size());
    for (size_t i = 0; i < made.size(); ++i) {
      EXPECT_EQ(made[i]->position, c.placed[i].position) << i;
      EXPECT_EQ(std::vector<uint8_t>(made[i]->parameters, made[i]->parameters + 5),
                std::vector<uint8_t>(c.placed[i].bytes, c.placed[i].bytes + 5));
      uint16_t h12;
      // The parameters are plain bytes, so the halfword is copied out instead of being read
      // through a cast pointer.
      std::memcpy(&h12, made[i]->parameters + 12, 2);
      EXPECT_EQ(h12, c.placed[i].halfword12);
    }
  }
}

// The second views that in-area modes 13 and 14 show.
TEST_F(Rooms304, FourAreasSetTheirOwnModeView) {
  struct Case {
    uint16_t area;
    float eye[3];
    uint16_t pitch, yaw;
  } cases[] = {{0x303, {2018.5f, 1723.31f, 2159.65f}, 0xed8, 0x482},
               {0x304, {2943.58f, 3027.3f, 6307.2f}, 0xd07, 0x20c},
               {0x305, {3307.3f, 2592.08f, 3871.39f}, 0x21, 0x22e},
               {0x308, {1244.83f, 613.47f, 1106.05f}, 0xfc7, 0x33c}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.area);
    // Reset before each room, so that the view of the room before cannot pass for this one's.
    area_mode_view_set(0);
    enter_room(c.area);
    const TriggerView* v = area_mode_view();
    ASSERT_NE(v, nullptr);
    // Copied into vectors because comparing the arrays themselves would compare addresses.
    EXPECT_EQ(std::vector<float>(v->eye, v->eye + 3), std::vector<float>(c.eye, c.eye + 3));
    EXPECT_EQ(v->pitch, c.pitch);
    EXPECT_EQ(v->yaw, c.yaw);
    EXPECT_EQ(v->roll, 0);
    EXPECT_EQ(v->focal, 430.3f);
  }
}

TEST_F(Rooms304, Room304SwaysFromBase0xb00AndKeepsItsPlacedSound) {
  enter_room(0x304);
  EXPECT_EQ(scene_sway.active, 1);
  EXPECT_EQ(scene_sway.base_angle, 0xb00);
  frame();
  // One frame makes two requests with the same id, parameter and place; only the flags, 0 and 4,
  // tell them apart.
  ASSERT_EQ(sounds.size(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(sounds[i].id, 0x1006080fu);
    EXPECT_EQ(sounds[i].param, 0x3040u);
    EXPECT_EQ(sounds[i].position, (Vec4{2600, 2500, 4600, 1}));
  }
  EXPECT_EQ(sounds[0].flags, 0u);
  EXPECT_EQ(sounds[1].flags, 4u);
}

TEST_F(Rooms304, Room304AsksForItsItemEventOnlyBeforeIt) {
  // The mask is set at the load, so the room is entered once with flag 281 clear and once with it
  // set.
  for (bool seen : {false, true}) {
    flag(281, seen);
    progress().mask_a = 0;
    enter_room(0x304);
    EXPECT_EQ(progress().mask_a, seen ? 0 : 1) << seen;
  }
  // Flag 281 is still set from the loop and does not matter here: the answer turns on 2435 and on
  // item 114 not being held.
  EXPECT_EQ(ascr_304_accept_item(), 0);  // 2435 clear
  flag(2435);
  EXPECT_EQ(ascr_304_accept_item(), 1);
  item_add(1, 114, 1);
  EXPECT_EQ(ascr_304_accept_item(), 0);
}

// The items' points as the script writes them at frame counter c: the sine table at
// trunc(k c) & 0xfff, halved.
float s(float k, uint32_t c) { return SineTable[int64_t(k * float(c)) & 0xfff] / 2; }
// The cosine is the sine a quarter turn on, 1024 of the table's 4096 steps. For k = 80 and c =
// 1000 the product 80000 masks to 2176 for the sine and 3200 for the cosine. The 64-bit cast holds
// products too large for 32 bits.
float cs(float k, uint32_t c) { return SineTable[(int64_t(k * float(c)) + 1024) & 0xfff] / 2; }
// Flattens the items to six floats each, position before target, so index 0 is the first item's x
// and index 3 its target's x.
std::vector<float> points(const SceneEffectItem* items) {
  std::vector<float> out;
  for (uint32_t i = 0; i < kRoom305Items; ++i) {
    out.insert(out.end(), items[i].pos, items[i].pos + 3);
    out.insert(out.end(), items[i].target, items[i].target + 3);
  }
  return out;
}

TEST_F(Rooms304, Room305sItemsDriftWithTheGameFrameCounter) {
  enter_room(0x305);
  const SceneEffectItem* items = ascr_305_items();
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items[0].type, kSceneItemProjected);
  // The array has one entry more than the drawn items, and its type 0 marks the end of the list.
  EXPECT_EQ(items[kRoom305Items].type, 0u);
  // The last value tests a counter close to wrapping: as a float it rounds to 2^32, so each
  // product masks to index 0.
  for (uint32_t c : {0u, 1000u, 0xfffffff0u}) {
    SCOPED_TRACE(c);
    // The points depend on the counter's present value alone. Nothing builds up from frame to
    // frame, which is why it can jump here and go back to 0 below.
    g_System.frame_count = c;
    frame();
    const std::vector<float> expect = {
        s(80, c) + 2380,  s(80, c) + 1300,  s(60, c) + 1310, cs(70, c) + 4000, cs(70, c) + 4000,
        2500 - s(30, c),  s(30, c) + 2350,  1230 - s(70, c), cs(50, c) + 4050, cs(50, c) + 4050,
        cs(50, c) + 4050, cs(50, c) + 4050, 2500 - s(60, c), s(30, c) + 1280,  s(30, c) + 1330,
        s(30, c) + 1330,  2250 - s(60, c),  2030 - s(60, c)};
    EXPECT_EQ(points(items), expect);
  }
  // At c = 0 every sine is 0 and every cosine 1.
  g_System.frame_count = 0;
  frame();
  // Half of cosine 1 is added to the base of 4000.
  EXPECT_EQ(points(items)[3], 4000.5f);
  EXPECT_EQ(points(items)[0], 2380.0f);
  // An event does not stop them.
  event_runs(true);
  g_System.frame_count = 1000;
  frame();
  EXPECT_EQ(points(items)[0], s(80, 1000) + 2380);
}

TEST_F(Rooms304, Room305sLayerSwitchFollowsZoneChangesOnly) {
  enter_room(0x305);
  EXPECT_EQ(g_EffectManager.layer_switch, 254);
  EXPECT_EQ(g_EffectManager.draw_range, 2500.0f);
  // Zone 1 must give a value other than the 254 left by the load, or the change could not be seen.
  camera_zone(1);
  frame();
  EXPECT_EQ(g_EffectManager.layer_switch, 253);
  // 7 is a value that neither zone sets, so it survives only if the frame writes nothing.
  g_EffectManager.layer_switch = 7;
  frame();  // the same zone: nothing is set
  EXPECT_EQ(g_EffectManager.layer_switch, 7);
  zone_value(2);
  frame();
  EXPECT_EQ(g_EffectManager.layer_switch, 254);
}

TEST_F(Rooms304, Room305sMessagesWaitForTheirFlags) {
  // No room is entered: these acceptances read nothing but their flag.
  EXPECT_EQ(ascr_305_accept_flag682_clear(), 1);
  EXPECT_EQ(ascr_305_accept_flag735_clear(), 1);
  flag(682);
  flag(735);
  EXPECT_EQ(ascr_305_accept_flag682_clear(), 0);
  EXPECT_EQ(ascr_305_accept_flag735_clear(), 0);
}

// ---- The zone watches of 0x306 and 0x307.

TEST_F(Rooms304, Room306AppliesItsSetOnTheFirstFrameAndThenOnlyOnZoneChanges) {
  enter_room(0x306);
  // All hidden after the load, so that the groups shown below are the first frame's doing.
  set_groups(0);
  frame();
  run_callbacks();  // zone 0 (no camera data) against the set-up's 0xff: a change
  EXPECT_EQ(groups(0), 1 << 1 | 1 << 3);
  EXPECT_EQ(groups(1), 1 << 1 | 1 << 3);
  // 0x55 has groups 1 and 3 clear. If the zone's set were applied again, the result would be 0x5f.
  set_groups(0x55);
  frame();
  run_callbacks();
  EXPECT_EQ(groups(0), 0x55);  // the same zone: no show or hide
  camera_zone(1);
  set_groups(0xff);
  // The zone changes while the event runs. The change must not be lost: the first frame after the
  // event still applies it, turning 0xff into 0xf5.
  event_runs(true);
  frame();
  run_callbacks();
  EXPECT_EQ(groups(0), 0xff);  // not during an event
  event_runs(false);
  frame();
  run_callbacks();
  EXPECT_EQ(groups(0), 0xff & ~(1 << 1 | 1 << 3));  // zone 1: hide 1, show 2, hide 3
  zone_value(2);
  set_groups(0);
  frame();
  run_callbacks();
  EXPECT_EQ(groups(0), 1 << 1);  // zone 2: show 1, hide 2 and 3
}

TEST_F(Rooms304, Room306sStageCallbackPicksItsFirstPassParts) {
  // Passes 1 and 2 answer -1 whatever the part. In pass 0 the answer is 1 for a part that is
  // picked and 0 for one that is not; the cases test the neighbours of the picked parts, such as 8
  // against 9 and 26 against 25 and 27.
  struct Case {
    uint32_t pass, model, part;
    int32_t answer;
  } cases[] = {{1, 0, 26, -1}, {2, 1, 0, -1}, {0, 0, 26, 1}, {0, 0, 2, 0}, {0, 0, 0, 1},
               {0, 0, 1, 1},   {0, 0, 3, 1},  {0, 0, 8, 1},  {0, 0, 9, 0}, {0, 0, 25, 0},
               {0, 0, 27, 0},  {0, 1, 0, 1},  {0, 1, 1, 0},  {0, 1, 26, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ascr_306_stage_callback(c.pass, c.model, c.part), c.answer)
        << c.pass << " " << c.model << " " << c.part;
}

TEST_F(Rooms304, Room307HidesTheGroupOfItsZoneAndShowsTheOthers) {
  enter_room(0x307);
  camera_zone(1);
  // Zones 1 to 3 hide the group of their own number; zones 4 and 0 hide none of the three.
  struct Case {
    uint8_t zone;
    uint8_t shown;  // of groups 1-3
  } cases[] = {{1, 1 << 2 | 1 << 3},
               {2, 1 << 1 | 1 << 3},
               {3, 1 << 1 | 1 << 2},
               {4, 1 << 1 | 1 << 2 | 1 << 3},
               {0, 1 << 1 | 1 << 2 | 1 << 3}};
  for (const Case& c : cases) {
    for (uint8_t start : {uint8_t(0x00), uint8_t(0xff)}) {
      SCOPED_TRACE(testing::Message() << int(c.zone) << " from " << int(start));
      zone_value(0xfe);  // another zone first, so that the case's zone is a change
      ascr_307_zone_groups();
      zone_value(c.zone);
      // Set only after the call for zone 0xfe, since that call may change the groups itself. Zone
      // 1 then gives 0x0c from 0x00 and 0xfd from 0xff: group 1 is hidden, and the bits outside
      // 1-3 keep their start value.
      set_groups(start);
      ascr_307_zone_groups();
      EXPECT_EQ(groups(1), (start & ~0x0e) | c.shown);
    }
  }
}

TEST_F(Rooms304, Room307sTriggersAndAcceptancesReadItsEventFlags) {
  for (bool seen : {false, true}) {
    flag(340, seen);
    // Cleared before each entry, so that the bit set on the first pass does not carry over into
    // the second.
    progress().mask_a = 0;
    enter_room(0x307);
    EXPECT_EQ(progress().mask_a, seen ? 0 : 1) << seen;
    // The event file goes with the mask: once E307A was seen no part of it is wanted.
    EXPECT_EQ(std::count(queued_files.begin(), queued_files.end(), 385), seen ? 0 : 1) << seen;
  }
  using Fn = int32_t (*)();
  // A row gives the flags that are set and whether item 415 is held. The event needs 2589 set and
  // 340 clear, while the check needs the item and 2589 still clear.
  struct Case {
    const char* name;
    Fn fn;
    std::vector<uint32_t> flags;
    bool item;
    int32_t answer;
  } cases[] = {
      {"to 308", ascr_307_accept_to_308, {340}, false, 1},
      {"to 308 before", ascr_307_accept_to_308, {}, false, 0},
      {"a", ascr_307_accept_a, {2589}, false, 1},
      {"a seen", ascr_307_accept_a, {2589, 340}, false, 0},
      {"a not asked", ascr_307_accept_a, {}, false, 0},
      {"check", ascr_307_accept_check, {}, true, 1},
      {"check asked", ascr_307_accept_check, {2589}, true, 0},
      {"check no item", ascr_307_accept_check, {}, false, 0},
      {"710", ascr_307_accept_flag710_clear, {}, false, 1},
      {"710 set", ascr_307_accept_flag710_clear, {710}, false, 0},
      {"736", ascr_307_accept_flag736_clear, {}, false, 1},
      {"736 set", ascr_307_accept_flag736_clear, {736}, false, 0},
      {"683", ascr_308_accept_flag683_clear, {}, false, 1},
      {"683 set", ascr_308_accept_flag683_clear, {683}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes away the item as well as the flags, so no row sees what the one before it left.
    clear();
    for (uint32_t f : c.flags) flag(f);
    if (c.item) item_add(1, 415, 1);
    EXPECT_EQ(c.fn(), c.answer);
  }
}

TEST_F(Rooms304, Room307sSoundMessageRingsOnlyBeforeItsEvent) {
  enter_room(0x307);
  // Zeroed after the load, so that only requests made by the acceptance itself are counted.
  sound_manager().request_count = 0;
  flag(340);
  EXPECT_EQ(ascr_307_accept_sound(), 0);
  EXPECT_EQ(sound_manager().request_count, 0u);
  flag(340, false);
  // Accepting has a side effect: it queues the sound. A refusal, as above, must leave the queue
  // empty.
  EXPECT_EQ(ascr_307_accept_sound(), 1);
  ASSERT_EQ(sound_manager().request_count, 1u);
  EXPECT_EQ(sound_manager().requests[0].id, 0x6080fu);
}

// None of 0x307's triggers turns the camera to a view: their records name view 0.
TEST_F(Rooms304, Room307sTriggersShowNoView) {
  enter_room(0x307);
  uint32_t records = 0;
  // Walks the live trigger list; a node without a record is passed over and not counted.
  for (const TriggerNode* n = g_MapTriggers.first.get(); n; n = n->next.get())
    if (const TriggerRecord* r = n->record.get()) {
      EXPECT_EQ(r->view, 0) << records;
      ++records;
    }
  // Thirteen is the number of rows in the room's trigger list, so each trigger had a record, and
  // the loop cannot pass by finding none.
  EXPECT_EQ(records, 13u);
}

}  // namespace
