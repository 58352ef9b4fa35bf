// Chests and lidded containers: the lid's pace and the flags its ends set, the open pose at
// load, the pick-up rows that replace a chest's item and the containers' sliding lid.
#include <gtest/gtest.h>

#include <algorithm>

#include "class/c_model.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/record/game_record.h"
#include "game/trigger/triggers.h"
#include "stageobj_world.h"

namespace {

using sotest::FrameRecord;
using sotest::KindCase;
using sotest::StageObjWorld;
using sotest::test_model;

// The object sets kOpened when the lid reaches its open end; kOpenNow, set from outside, starts
// the opening.
constexpr uint16_t kOpened = 1000, kOpenNow = 1001;

// Key order is opened flag, open-now flag, item, count. Key 4 stays 0 so that the object registers
// its trigger.
KindCase lidded(uint8_t kind, uint16_t item = 5, uint16_t count = 3, uint16_t opened = kOpened) {
  KindCase c;
  c.kind = kind;
  c.keys = {opened, kOpenNow, item, count, 0, 0};
  return c;
}
// Joint 1 carries the lid. 4096 is a full turn, so -1200 is about -105 degrees.
int16_t lid_angle(GameObject* o) { return model_joint(o->model.get(), 1)->angles[0]; }
bool has(const std::vector<uint32_t>& v, uint32_t n) {
  return std::find(v.begin(), v.end(), n) != v.end();
}
// The states run 0 closed, 1 opening, 2 open, 3 closing. Losing the opened flag while open is what
// sends the lid back.
TEST_F(StageObjWorld, ChestOpensInFortyTwoFramesAndClosesInFortyOneWhenItsItemIsRefused) {
  struct Case {
    uint8_t kind;
    uint32_t sound;
  } cases[] = {{0x14, 0x1405}, {0x15, 0x1505}};
  for (const Case& c : cases) {
    progress_init();
    GameObject* o = place(lidded(c.kind), test_model(1, 2));
    ASSERT_NE(o, nullptr);
    std::vector<FrameRecord> f = step(o, 2);
    EXPECT_TRUE(f[0].has_trigger);
    EXPECT_EQ(f[1].state, 0) << "closed until its open-now flag";
    game_flag_set(kOpenNow);
    f = step(o, 1);
    EXPECT_EQ(f[0].state, 1);
    ASSERT_EQ(f[0].sounds.size(), 1u);
    EXPECT_EQ(f[0].sounds[0].id, c.sound);
    EXPECT_EQ(f[0].sounds[0].key, emu::to_addr(o));
    // Records 0 to 40 are still opening; record 41 is the snap, which sets the angle, the state
    // and the opened flag in the same frame.
    f = step(o, 42);
    for (int i = 0; i < 41; ++i) {
      EXPECT_EQ(f[i].state, 1) << i;
      EXPECT_FALSE(has(f[i].flags_set, kOpened)) << "not before the snap, frame " << i;
    }
    EXPECT_EQ(f[41].state, 2);
    EXPECT_TRUE(has(f[41].flags_set, kOpened));
    EXPECT_EQ(lid_angle(o), -1200);
    // The item was refused: the handler clears the opened flag.
    game_flag_clear(kOpened);
    f = step(o, 42);
    for (int i = 0; i < 41; ++i) {
      EXPECT_EQ(f[i].state, 3) << i;
      EXPECT_TRUE(f[i].flags_cleared.empty()) << "the open-now flag stays until shut, " << i;
    }
    EXPECT_EQ(f[41].state, 0);
    // The open-now flag has to go once the lid is shut, because a closed chest that finds it set
    // starts to open.
    EXPECT_TRUE(has(f[41].flags_cleared, kOpenNow));
    EXPECT_EQ(lid_angle(o), 0);
    for (const FrameRecord& r : f) EXPECT_TRUE(r.sounds.empty());
  }
}

TEST_F(StageObjWorld, LiddedObjectWhoseFlagIsSetAtLoadStartsOpenWithoutSound) {
  struct Case {
    uint8_t kind;
    int16_t angle;
    float slide;
  } cases[] = {{0x14, -1200, 0.0f}, {0x15, -1200, 0.0f}, {0x5f, -460, -13.5f}, {0x61, -1200, 0.0f}};
  for (const Case& c : cases) {
    progress_init();
    // The flag is set before the object is placed, as on a return visit, so the lid takes its end
    // pose at load instead of moving there.
    game_flag_set(kOpened);
    GameObject* o = place(lidded(c.kind), test_model(1, 2));
    ASSERT_NE(o, nullptr);
    const std::vector<FrameRecord> f = step(o, 5);
    for (const FrameRecord& r : f) {
      EXPECT_EQ(r.state, 2) << int(c.kind);
      EXPECT_TRUE(r.sounds.empty()) << int(c.kind);
    }
    EXPECT_EQ(lid_angle(o), c.angle) << int(c.kind);
    // row[3] is the translation of the joint's matrix. Kind 0x5f has a slide to restore as well as
    // a tilt; the other kinds leave z at 0.
    EXPECT_EQ(model_joint(o->model.get(), 1)->local.row[3].z, c.slide) << int(c.kind);
  }
}

// The opened flag's number, together with the kind, picks the replacement row. Flag 1648 swaps
// item 5 x 3 for item 360 x 1 at difficulty 2 but not at 1; flag 1848 does so for kind 0x15 while
// item 7 is held.
TEST_F(StageObjWorld, ChestPickUpRowsReplaceItsItemByDifficultyAndHeldItem) {
  struct Case {
    uint8_t kind;
    uint16_t opened;
    uint8_t difficulty;
    bool holds_item7;
    uint16_t item, count;
  } cases[] = {
      {0x14, 1648, 2, false, 360, 1}, {0x14, 1652, 3, false, 360, 1},
      {0x14, 1648, 1, false, 5, 3},   {0x15, 1848, 0, true, 360, 1},
      {0x15, 1848, 0, false, 5, 3},   {0x14, 1848, 0, true, 5, 3},  // 0x15's row only
  };
  for (const Case& c : cases) {
    progress_init();
    // Empties the trigger list so that a case does not inherit records from the one before.
    g_MapTriggers = TriggerList{};
    game_record().difficulty = c.difficulty;
    // Item 7 is removed first, so that whether it is held depends on this case alone.
    item_remove(game_player().kind, 7);
    if (c.holds_item7) item_add(game_player().kind, 7, 1);
    ASSERT_EQ(item_count(game_player().kind, 7) != 0, c.holds_item7);
    GameObject* o = place(lidded(c.kind, 5, 3, c.opened), test_model(1, 2));
    ASSERT_NE(o, nullptr);
    step(o, 1);
    const TriggerNode* t = static_cast<ActorObject*>(o)->interaction_point.get();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->record->type, kTriggerTypePickup);
    EXPECT_EQ(t->record->param[2], c.item) << int(c.kind) << " " << c.opened;
    EXPECT_EQ(t->record->param[3], c.count) << int(c.kind) << " " << c.opened;
    obj_destroy(o);
    obj_remove_marked_all();
  }
  // Inventory and difficulty are global state, so they are put back after the last case.
  item_remove(game_player().kind, 7);
  game_record().difficulty = 0;
}

// The sliding lid moves back 0.5 a frame to -13.5, then tilts by 30 to -460, where the opened
// flag is set; the swinging lids only tilt. A hidden container plays no sound.
TEST_F(StageObjWorld, ContainerLidSlidesThenTiltsAndSetsItsFlagOnTheSnap) {
  struct Case {
    uint8_t kind, number;
    int opening_frames;
    uint32_t sound;  // 0 none
    bool shown;
  } cases[] = {{0x5f, 0, 28 + 17, 0x5f05, true},
               {0x5f, 1, 28 + 17, 0, false},
               {0x60, 0, 42, 0, true},
               {0x61, 0, 42, 0, true}};
  for (const Case& c : cases) {
    progress_init();
    KindCase k = lidded(c.kind);
    k.number = c.number;
    GameObject* o = place(k, test_model(1, 2));
    ASSERT_NE(o, nullptr);
    std::vector<FrameRecord> f = step(o, 1);
    EXPECT_TRUE(f[0].has_trigger);
    // Containers register a pick-up sequence, where the chests register a plain pick-up.
    EXPECT_EQ(static_cast<ActorObject*>(o)->interaction_point->record->type,
              kTriggerTypePickupSequence);
    EXPECT_EQ((o->model->flags & kModelFlagHidden) == 0, c.shown) << int(c.kind);
    game_flag_set(kOpenNow);
    f = step(o, 1);
    EXPECT_EQ(f[0].state, 1);
    EXPECT_EQ(f[0].sounds.size(), c.sound ? 1u : 0u) << int(c.kind);
    if (c.sound) EXPECT_EQ(f[0].sounds[0].id, c.sound);
    // For kind 0x5f, 13.5 / 0.5 = 27 moves and 460 / 30 rounds up to 16 tilts; the count of 28 +
    // 17 allows one frame more for each part. The last frame is the snap, so the loop below stops
    // one short of it.
    f = step(o, c.opening_frames);
    for (int i = 0; i + 1 < c.opening_frames; ++i) EXPECT_EQ(f[i].state, 1) << i;
    EXPECT_EQ(f.back().state, 2) << int(c.kind);
    EXPECT_TRUE(has(f.back().flags_set, kOpened));
    EXPECT_EQ(lid_angle(o), c.kind == 0x5f ? -460 : -1200);
    if (c.kind == 0x5f) {
      // The slide ends before the tilt starts.
      EXPECT_EQ(model_joint(o->model.get(), 1)->local.row[3].z, -13.5f);
    }
    // Containers stay open when the flag goes.
    game_flag_clear(kOpened);
    // A chest would go to state 3 here; a container has no way back from state 2.
    f = step(o, 3);
    EXPECT_EQ(f.back().state, 2);
  }
}

TEST_F(StageObjWorld, LiddedObjectWithKeyFourOneRegistersNoTrigger) {
  for (uint8_t kind : {0x14, 0x15, 0x5f, 0x60, 0x61}) {
    KindCase k = lidded(kind);
    k.keys[4] = 1;
    GameObject* o = place(k, test_model(1, 2));
    ASSERT_NE(o, nullptr);
    const std::vector<FrameRecord> f = step(o, 1);
    // Without a trigger the object still gets through its init to the main routine and keeps its
    // one collision sphere.
    EXPECT_EQ(f[0].routine, kRoutineMain) << int(kind);
    EXPECT_FALSE(f[0].has_trigger) << int(kind);
    EXPECT_EQ(o->sphere_count, 1) << int(kind);
  }
}

}  // namespace
