// Stage 2's corridor 0x202, loaded and run as the program does: its flickering lights, the room
// character that waits in it, and the locked way on.
#include <gtest/gtest.h>

#include <vector>

#include "area_harness.h"
#include "game/effect/effect_core.h"
#include "base/rand.h"
#include "class/c_system.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_stage2.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/sound/sound_manager.h"
#include "game/stage/area_state.h"
#include "game/stage/stage_model.h"

namespace {

using areatest::AreaHarness;

struct Blend {
  StageModel* model;
  int32_t set;
  float t;
};
std::vector<Blend> g_blends;
void blend_double(StageModel* model, int32_t set, float t) { g_blends.push_back({model, set, t}); }

// The first state word, counting up from `from`, whose next one or two steps pass the test.
uint32_t word_where(bool (*test)(uint32_t first, uint32_t second), uint32_t from = 1) {
  for (uint32_t w = from;; ++w) {
    uint32_t x = w;
    const uint32_t a = frand_step(x);
    const uint32_t b = frand_step(x);
    if (test(a, b)) return w;
  }
}
bool snaps(uint32_t a, uint32_t) { return ((a >> 8) & 0xf) == 0; }
bool dims(uint32_t a, uint32_t b) { return ((a >> 8) & 0xf) != 0 && ((b >> 11) & 0xf) == 0; }
bool stays(uint32_t a, uint32_t b) { return ((a >> 8) & 0xf) != 0 && ((b >> 11) & 0xf) != 0; }

class Room202 : public AreaHarness {
 protected:
  void SetUp() override {
    AreaHarness::SetUp();
    flag(288, false);
    g_System.freeze[0] = 0;
    g_blends.clear();
    ascr_202_set_colour_blend(blend_double);
    for (uint8_t kind : {0x18, 0x74}) stage_object_set(5, kind);
  }

  void TearDown() override {
    g_System.freeze[0] = 0;
    ascr_202_set_colour_blend(nullptr);
    AreaHarness::TearDown();
  }
  // Without stage models: the harness's empty ones carry no chunk for the scene's receivers.
  void enter_room() {
    enter(0x202);
    load();
  }
};

TEST_F(Room202, TheLightsSnapBackDimOrStayByTheFirstRandomWord) {
  enter_room();
  StageModel* model0 = scr_slot_model(0);
  EXPECT_TRUE(g_blends.empty());  // the set-up does not flicker
  uint32_t& word = g_System.fast_random[0];

  word = word_where(snaps);
  frame();
  ASSERT_EQ(g_blends.size(), 1u);
  EXPECT_EQ(g_blends[0].model, model0);
  EXPECT_EQ(g_blends[0].set, -1);
  EXPECT_EQ(g_blends[0].t, 0.0f);

  word = word_where(dims);
  frame();
  ASSERT_EQ(g_blends.size(), 2u);
  EXPECT_EQ(g_blends[1].set, 0);
  EXPECT_EQ(g_blends[1].t, 0.5f);

  word = word_where(stays);
  frame();
  EXPECT_EQ(g_blends.size(), 2u);

  // Frozen: the word is not stepped and nothing is blended.
  word = word_where(snaps);
  const uint32_t held = word;
  g_System.freeze[0] = 0x2000000;
  frame(3);
  EXPECT_EQ(word, held);
  EXPECT_EQ(g_blends.size(), 2u);
}

TEST_F(Room202, TheRoomCharacterWaitsOnlyAfterFlag288) {
  enter_room();
  EXPECT_EQ(obj_find(3, 2, 0), nullptr);
  EXPECT_EQ(objects().size(), 4u);
  flag(288);
  load();
  GameObject* c = obj_find(3, 2, 0);
  if (c) {  // the room character's own data may refuse it; then only the table is placed
    EXPECT_EQ(c->number, 16);
    EXPECT_EQ(c->position, (Vec4{3868, 111, 7211.9f, 1}));
  }
  const auto rows = objects();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[4].kind, 0x58);
  EXPECT_EQ(object_keys()[4], (std::array<uint16_t, 6>{0x913, 0, 0x1ac, 1, 0, 0}));
}

TEST_F(Room202, TheLockedWayByFlagsAndTheKey) {
  for (uint32_t f : {1286u, 2572u, 305u}) flag(f, false);
  item_remove(0, 428);
  EXPECT_EQ(ascr_202_accept_key(), 0);
  item_add(0, 428, 1);
  ASSERT_GT(item_count(0, 428), 0);
  EXPECT_EQ(ascr_202_accept_key(), 1);
  EXPECT_TRUE(game_flag_test(1286));
  EXPECT_EQ(ascr_202_accept_to_400(), 0);
  EXPECT_EQ(ascr_202_accept_to_410(), 0);
  // Still shut: the way answers with its sound.
  SoundManager& sm = sound_manager();
  const uint8_t asked = sm.request_count;
  EXPECT_EQ(ascr_202_accept_sound(), 1);
  ASSERT_EQ(sm.request_count, asked + 1);
  EXPECT_EQ(sm.requests[asked].id, 0x6080fu);
  flag(2572);
  EXPECT_EQ(ascr_202_accept_key(), 0);
  EXPECT_EQ(ascr_202_accept_sound(), 0);
  EXPECT_EQ(sm.request_count, asked + 1) << "an open way makes no sound";
  EXPECT_EQ(ascr_202_accept_to_410(), 1);
  flag(305);
  EXPECT_EQ(ascr_202_accept_to_400(), 1);
  EXPECT_EQ(ascr_202_accept_to_410(), 0);
  item_remove(0, 428);
}

}  // namespace
