// The item pickup: its bounces, how long it lies and fades, the ledge of item 399, one pickup
// per press, the item-get screen's outcomes and the companion's gift rows.
#include <gtest/gtest.h>

#include <cmath>

#include "class/c_pad.h"
#include "class/c_pause.h"
#include "game/flow/progress.h"
#include "game/object/object_manager.h"
#include "game/player/sb06.h"
#include "game/stageobj/object_services.h"
#include "game/stageobj/stage_kinds.h"
#include "game/stageobj/stageobj_services.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::StageObjWorld;
using sotest::test_model;

constexpr uint16_t kNoSuchItem = 0xffff;  // the item-get screen closes at once: -1

// Most tests drive one pickup frame by frame and read the recorded frames. An object of class 5,
// kind 0x2c stands in as the thing that drops it, and in the press and gift tests also as the
// player. A pickup comes either from drop(), which goes through the game's own drop call, or from
// placed(), which builds one directly.
class PickupTest : public StageObjWorld {
 protected:
  void SetUp() override {
    StageObjWorld::SetUp();
    source = obj_create(ObjectCreateParams{5, 0x2c, 0, 1, 0, 0, 0});
    ASSERT_NE(source, nullptr);
    sb06_globals() = Sb06Globals{};
    g_Pad.views[0] = PadInput{};
  }
  // The player pointer is cleared before the base tear-down. The pause bits and state word A go
  // too, because an item-get screen sets freeze bits in both and a test that stops halfway would
  // leave them to the next one.
  void TearDown() override {
    obj_player_set(nullptr);
    g_Pad.views[0] = PadInput{};
    pause_source_clear(kPauseE, 0xffffffffu);
    state_word_a() = 0;
    StageObjWorld::TearDown();
  }
  // The newest pickup.
  static GameObject* newest() {
    // Keeps the last match of the walk, so it relies on later objects coming later in the class
    // list. obj_next takes no argument, so the walk's place is kept outside this loop.
    GameObject* last = nullptr;
    for (GameObject* p = obj_first(5); p; p = obj_next())
      if (p->kind == 0xa3) last = p;
    return last;
  }
  // A refused drop gives null only while no other pickup is in the list, since newest() would
  // otherwise return the older one. The model is set before the first step.
  GameObject* drop(uint16_t item, Vec4 at, uint16_t flag = 0) {
    source->position = at;
    sobj5_a3_drop(source, item, 1, flag);
    GameObject* p = newest();
    if (p != nullptr) p->model = test_model(1, 1);
    return p;
  }
  // Goes round the drop call, so the variant, here 4, and the items must be set by hand before the
  // first step.
  GameObject* placed(uint16_t item, Vec4 at) {
    GameObject* p = obj_create_by_class(5, 0xa3, 0);
    if (p == nullptr) return nullptr;
    p->sub = 4;
    p->position = at;
    sobj5_a3_set_items(p, item, 1, 0);
    p->model = test_model(1, 1);
    return p;
  }
  // Valid only for kind 0xa3, as the extra work block is reinterpreted without a check.
  static PickupWork* work(GameObject* p) {
    return reinterpret_cast<PickupWork*>(p->extra_work.get());
  }
  GameObject* source = nullptr;
};

TEST_F(PickupTest, FreePickupHopsAtThirteenThenFiveThenAThirdOfTenAndLies) {
  GameObject* p = drop(360, Vec4{0, 100, 0, 1});
  ASSERT_NE(p, nullptr);
  const std::vector<FrameRecord> f = step(p, 80);
  // Frame 0 is the init, frame 1 the start of the fall; every later frame moves by the speed.
  std::vector<float> rises;  // the first rise after each take-off
  // A rise counts only when it is the first upward move since the last landing. From 100 the
  // pickup goes to 113 and then 125.2, and only the 13 is recorded.
  bool airborne = false;
  float prev = f[1].position.y;
  int landings = 0;
  for (size_t i = 2; i < f.size(); ++i) {
    const float y = f[i].position.y, dy = y - prev;
    if (!airborne && dy > 0.0f) {
      rises.push_back(dy);
      airborne = true;
    }
    // The exact comparison works because a landing puts the pickup back on its drop height to the
    // bit; a height that was merely close would leave it counted as airborne.
    if (airborne && y == 100.0f) {
      airborne = false;
      ++landings;
    }
    prev = y;
  }
  ASSERT_EQ(rises.size(), 3u);
  EXPECT_FLOAT_EQ(rises[0], 13.0f);
  EXPECT_FLOAT_EQ(rises[1], 5.0f);
  EXPECT_NEAR(rises[2], 10.0f / 3.0f, 1e-5f);
  EXPECT_EQ(landings, 3);
  EXPECT_FLOAT_EQ(f[3].position.y - f[2].position.y, 13.0f - 0.8f) << "gravity 0.8";
  EXPECT_EQ(f.back().sub_state, 4);
  EXPECT_EQ(work(p)->settled, 1);
}

TEST_F(PickupTest, PickupLiesSixHundredOneFramesThenFadesUnlessPermanentOrPlaced) {
  struct Case {
    uint16_t item;
    bool placed;
    // The three kinds of value take different paths below: 128 steps through the fade, 0 goes
    // straight to the ending frame, and -1 leaves the loop early.
    int fade_frames;  // frames at falling strength after the 601; -1 never fades
  } cases[] = {{360, false, 128}, {360, true, 0}, {368, false, -1}, {399, false, -1}};
  for (const Case& c : cases) {
    GameObject* p = c.placed ? placed(c.item, Vec4{0, 0, 0, 1}) : drop(c.item, Vec4{0, 0, 0, 1});
    ASSERT_NE(p, nullptr);
    // One init frame and 601 lying frames. A free pickup then fades for 128 and ends on the next,
    // frame 731 in all, while a placed one ends on frame 603.
    std::vector<FrameRecord> f = step(p, 1 + 601);
    EXPECT_EQ(f.back().routine, kRoutineMain) << c.item;
    if (!c.placed) EXPECT_EQ(work(p)->timer1, 128) << c.item;
    if (c.fade_frames < 0) {
      // 300 frames is more than the 128 of a fade and its ending frame, so a pickup that had begun
      // to fade would be gone by now.
      f = step(p, 300);
      EXPECT_EQ(f.back().routine, kRoutineMain) << c.item << " never fades";
      EXPECT_EQ(work(p)->timer1, 128);
      continue;
    }
    f = step(p, c.fade_frames);
    if (c.fade_frames) {
      EXPECT_EQ(f.back().routine, kRoutineMain);
      EXPECT_EQ(work(p)->timer1, 0);
    }
    f = step(p, 1);
    EXPECT_EQ(f[0].routine, kRoutineEnd) << c.item << (c.placed ? " placed" : " free");
  }
}

TEST_F(PickupTest, ItemThreeNinetyNineLandsOnTheLedgeEdgeAndNeverDrifts) {
  struct Case {
    float z, start_z;
  } cases[] = {{1150.0f, 1080.0f}, {1300.0f, 1300.0f}};
  for (const Case& c : cases) {
    GameObject* p = drop(399, Vec4{900, 0, c.z, 1});
    ASSERT_NE(p, nullptr);
    // Checked before any step, so the move from 1150 to 1080 is made by the drop itself and not by
    // the fall.
    EXPECT_EQ(p->position.z, c.start_z);
    const std::vector<FrameRecord> f = step(p, 40);
    for (const FrameRecord& r : f) {
      EXPECT_EQ(r.position.x, 900.0f);
      EXPECT_EQ(r.position.z, c.start_z);
    }
  }
  // Any other item drifts along its hop.
  GameObject* p = drop(360, Vec4{900, 0, 1150, 1});
  const std::vector<FrameRecord> f = step(p, 5);
  // Only the horizontal distance is measured, so the test does not depend on which way the hop
  // heads.
  const float dx = f[4].position.x - 900.0f, dz = f[4].position.z - 1150.0f;
  EXPECT_GT(std::sqrt(dx * dx + dz * dz), 5.0f);
}

TEST_F(PickupTest, GlowItemIsNotDroppedWithoutTheCompanion) {
  EXPECT_EQ(drop(383, Vec4{0, 0, 0, 1}), nullptr);
  // Any live object will do for the companion here; the source is simply at hand.
  sb06_globals().live = source;
  EXPECT_NE(drop(383, Vec4{0, 0, 0, 1}), nullptr);
}

TEST_F(PickupTest, FlaggedDropTakenBeforeIsFreedWithoutShowing) {
  game_flag_set(2306);
  GameObject* p = drop(360, Vec4{0, 0, 0, 1}, 2306);
  ASSERT_NE(p, nullptr);
  const std::vector<FrameRecord> f = step(p, 3);
  // The drop still creates the object, and it is the pickup's own first step that finds the flag
  // set and frees it.
  EXPECT_EQ(f[0].routine, kRoutineFree);
  EXPECT_FALSE(f.back().alive);
}

// One new press within 50 takes one pickup; the lock keeps the second for later.
TEST_F(PickupTest, OnePressTakesOnePickupAndRefusedItemLeavesItsFlagClear) {
  obj_player_set(source);
  source->position = Vec4{0, 0, 0, 1};
  GameObject* a = placed(kNoSuchItem, Vec4{10, 0, 0, 1});
  GameObject* b = placed(kNoSuchItem, Vec4{0, 0, 20, 1});
  GameObject* far = placed(kNoSuchItem, Vec4{60, 0, 0, 1});
  ASSERT_TRUE(a && b && far);
  // Two frames first, so that the init is behind all three before the press arrives.
  for (GameObject* p : {a, b, far}) step(p, 2);
  g_Pad.views[0].game_pressed = 0x1000;
  // The order decides who wins: a is stepped first and takes the press, b at distance 20 finds the
  // lock set, and the last one at 60 is out of reach anyway.
  for (GameObject* p : {a, b, far}) step(p, 1);
  // Taken by the main, its screen started by the frame callback under the freeze.
  EXPECT_EQ(a->state, 2);
  EXPECT_EQ(b->state, 0) << "the same press takes no second pickup";
  EXPECT_EQ(far->state, 0);
  EXPECT_EQ(sb06_globals().interact_wait, 2);
  EXPECT_EQ(pause_source(kPauseE) & 0x6ff00000u, 0x6ff00000u);
  EXPECT_NE(state_word_a() & 0x800000u, 0u);
  // Held, not pressed: the lock counted down, still no second one.
  g_Pad.views[0].game_pressed = 0;
  g_Pad.views[0].game_held = 0x1000;
  // With the lock forced to 0, the missing new press is the only thing left that can keep b from
  // being taken.
  sb06_globals().interact_wait = 0;
  step(b, 1);
  EXPECT_EQ(b->state, 0);
  // The unknown item closes the screen at once (-1): hidden, the freeze released.
  std::vector<FrameRecord> f = step(a, 5);
  EXPECT_EQ(f[0].state, 3);
  EXPECT_EQ(f[0].flags & 0x2, 0) << "hidden";
  EXPECT_EQ(pause_source(kPauseE) & 0x6ff00000u, 0u);
  EXPECT_EQ(state_word_a() & 0x800000u, 0u);
  EXPECT_EQ(sb06_globals().interact_wait, 2);
  EXPECT_EQ(f[1].routine, kRoutineEnd);
  EXPECT_FALSE(f.back().alive);
}

TEST_F(PickupTest, RefusedDropSetsNoFlagAndAGiftRowIsEmptiedEitherWay) {
  obj_player_set(source);
  source->position = Vec4{0, 0, 0, 1};
  GameObject* p = drop(kNoSuchItem, Vec4{0, 0, 0, 1}, 2307);
  ASSERT_NE(p, nullptr);
  step(p, 1);
  // Setting state 1 by hand enters the taking path without a press or a player in reach.
  p->state = 1;
  std::vector<FrameRecord> f = step(p, 8);
  EXPECT_FALSE(f.back().alive);
  for (const FrameRecord& r : f) EXPECT_TRUE(r.flags_set.empty());

  Sb06Globals& g = sb06_globals();
  // Item, count and character, in that order. Rows 1 and 3 are filled with a gap between them, so
  // a pickup that took its place in the list for its row would be caught.
  g.gifts[1] = Sb06GiftRow{kNoSuchItem, 2, 1};
  g.gifts[3] = Sb06GiftRow{kNoSuchItem, 1, 0};
  g.gift_copy[1] = g.gifts[1];
  sobj5_a3_create_set(source);
  std::vector<GameObject*> gifts;
  // Variant 0 picks out the pickups made from the gift rows.
  for (GameObject* o = obj_first(5); o; o = obj_next())
    if (o->kind == 0xa3 && o->sub == 0) gifts.push_back(o);
  ASSERT_EQ(gifts.size(), 2u);
  // The pickup's flag holds the row number, while the row's own field of that name holds the item,
  // which is why an emptied row reads 0 there.
  EXPECT_EQ(work(gifts[0])->flag, 1);
  EXPECT_EQ(work(gifts[0])->count, 2);
  EXPECT_EQ(work(gifts[0])->character, 1);
  EXPECT_EQ(gifts[0]->number, 0) << "the first one glows";
  EXPECT_EQ(gifts[1]->number, 1);
  EXPECT_EQ(work(gifts[1])->flag, 3);
  sb06_player_fields().flags |= 0x40;  // the companion carries them
  GameObject* g0 = gifts[0];
  g0->model = test_model(1, 1);
  step(g0, 1);
  g0->state = 1;
  f = step(g0, 2);
  EXPECT_EQ(g.gifts[1].flag, 0) << "emptied although refused";
  EXPECT_EQ(g.gift_copy[1].flag, 0);
  // Row 3 keeps its item, as its own pickup was never taken.
  EXPECT_EQ(g.gifts[3].flag, kNoSuchItem);
  // This fixture's own set-up and tear-down leave the player fields alone, so the bit is cleared
  // here.
  sb06_player_fields().flags &= uint8_t(~0x40);
}

}  // namespace

namespace {

// An enemy's carried pickup falls (variant 1, held off 8 frames) only when the enemy dies; it
// leaves with an enemy that goes alive.
TEST_F(PickupTest, JointPickupFallsWhenItsOwnerDiesAndLeavesWithALivingOne) {
  struct Case {
    int32_t hp;
    uint8_t variant;
    bool ends;
  } cases[] = {{-1, 1, false}, {5, 3, true}};
  for (const Case& c : cases) {
    GameObject* owner = obj_create(ObjectCreateParams{5, 0x2c, 0, 1, 0, 0, 0});
    ASSERT_NE(owner, nullptr);
    owner->flags |= kObjVisible;
    sobj5_a3_create(owner, Vec4{0, 10, 0, 1}, 360, 1, 0);
    GameObject* p = newest();
    ASSERT_NE(p, nullptr);
    p->model = test_model(1, 1);
    EXPECT_EQ(p->sub, 3);
    std::vector<FrameRecord> f = step(p, 3);
    EXPECT_EQ(f.back().routine, kRoutineMain);
    // Both cases end the owner in the same way, so the hit points alone decide: -1 turns variant 3
    // into the falling 1, and 5 ends the pickup as it is.
    static_cast<ActorObject*>(owner)->hp = c.hp;
    owner->routine = kRoutineEnd;
    f = step(p, 1);
    EXPECT_EQ(p->sub, c.variant) << c.hp;
    EXPECT_EQ(f[0].routine, c.ends ? kRoutineEnd : kRoutineMain) << c.hp;
    if (!c.ends) EXPECT_EQ(p->parameter, 8 - 1) << "held off 8, counted down in state 0";
  }
}

// A pickup with number 0 binds its glow to itself; when no effect can be made it goes without.
TEST_F(PickupTest, FirstPickupBindsItsGlowEffect) {
  effects_for({0x0003});
  GameObject* p = drop(360, Vec4{0, 0, 0, 1});
  ASSERT_NE(p, nullptr);
  std::vector<FrameRecord> f = step(p, 1);
  ASSERT_EQ(f[0].effects.size(), 1u);
  EXPECT_EQ(f[0].effects[0].id, 0x091e0003u);
  EXPECT_EQ(f[0].effects[0].owner, p);
  GameObject* q = drop(360, Vec4{0, 0, 0, 1});
  // Set after the drop but before the first step, because the glow is made in the init frame.
  effects_fail = true;
  f = step(q, 2);
  EXPECT_TRUE(f[0].effects.empty());
  EXPECT_EQ(f[1].routine, kRoutineMain);
}

}  // namespace
