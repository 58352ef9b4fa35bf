// The camp's talkers: the message each gives by the camp's phase and its flags, the once- and
// toggle-flags a talk sets, and the four-message turn of kind 0x10.
#include <gtest/gtest.h>

#include <vector>

#include "game/flow/progress.h"
#include "game/flow/trigger_records.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/stage/area_state.h"
#include "game/stageobj/stageobj_services.h"
#include "stageobj_world.h"

namespace {

using sotest::StageObjWorld;
using sotest::test_model;

class Talkers : public StageObjWorld {
 protected:
  ActorObject* talker(uint16_t kind, uint16_t sub) {
    auto* a = static_cast<ActorObject*>(npc_create(npc_manager(), at(kind, sub)));
    EXPECT_NE(a, nullptr);
    if (a == nullptr) return nullptr;
    a->model = test_model(16, 24);
    npc_dispatch(a);  // init
    return a;
  }
  // The message the talker's trigger offers after one more frame.
  static int message(ActorObject* a) {
    npc_dispatch(a);
    const TriggerNode* n = a->interaction_point.get();
    const TriggerRecord* r = n != nullptr ? n->record.get() : nullptr;
    return r != nullptr ? r->param[0] : -1;
  }
  // One talk as the trigger runs it: started, opened by the character, over.
  static void talk(ActorObject* a) {
    a->think_state = 1;
    npc_dispatch(a);
    npc_dispatch(a);
    EXPECT_EQ(a->think_state, kTalkReady);
    a->think_state = 0;
    npc_dispatch(a);
  }
};

TEST_F(Talkers, FirstMessageIs60AndThenTheOneTheFlagsChoose) {
  struct Case {
    uint16_t kind, sub;
    std::vector<uint32_t> flags;
    int message;
  };
  const Case cases[] = {
      {0x0e, 0, {}, 0x3c},
      {0x0e, 0, {1412}, 0x3d},
      {0x0e, 0, {283}, 0x3e},
      {0x0e, 0, {283, 1413}, 0x3f},
      {0x0e, 1, {283, 1425}, 0x43},
      {0x0f, 1, {1410}, 0x3d},
      {0x0f, 2, {}, 75},
      {0x0f, 2, {1426}, 76},
      {0x0f, 2, {1426, 2587}, 78},
      {0x10, 0, {}, 68},
      {0x11, 1, {283}, 70},
      {0x11, 1, {283, 1409}, 72},  // character 1 holds no item 399
      {0x11, 1, {283, 1409, 2577}, 74},
      {0x11, 2, {}, 20},
      {0x11, 2, {1423}, 22},  // character 3 holds no item 151
      {0x11, 3, {}, 22},
      {0x11, 3, {383, 2578}, 24},
      {0x11, 3, {383, 2578, 1497}, 25},  // the counter is 0
      {0x12, 0, {1421}, 0x41},
      {0x12, 0, {283}, 66},
      {0x12, 0, {283, 1422}, 68},
      {0x14, 0, {}, 68},
      {0x14, 0, {1426}, 69},
  };
  for (const Case& c : cases) {
    progress_init();
    for (uint32_t f : c.flags) game_flag_set(f);
    ActorObject* a = talker(c.kind, c.sub);
    ASSERT_NE(a, nullptr);
    const TriggerNode* n = a->interaction_point.get();
    ASSERT_NE(n, nullptr) << std::hex << c.kind;
    EXPECT_EQ(n->record->type, 12);
    EXPECT_EQ(n->record->param[0], 60) << std::hex << c.kind << " " << c.sub;
    EXPECT_EQ(message(a), c.message) << std::hex << c.kind << " " << c.sub;
    obj_destroy(a);
    obj_remove_marked_all();
  }
}

// Before the second phase a once-flag keeps the second message after the first talk; after it
// the toggle-flag alternates the pair on every talk.
TEST_F(Talkers, OnceFlagKeepsTheSecondMessageAndToggleFlagAlternates) {
  ActorObject* a = talker(0x0e, 0);
  ASSERT_NE(a, nullptr);
  std::vector<int> said;
  for (int i = 0; i < 3; ++i) {
    said.push_back(message(a));
    talk(a);
  }
  game_flag_set(283);
  for (int i = 0; i < 4; ++i) {
    said.push_back(message(a));
    talk(a);
  }
  EXPECT_EQ(said, (std::vector<int>{0x3c, 0x3d, 0x3d, 0x3e, 0x3f, 0x3e, 0x3f}));
}

TEST_F(Talkers, Kind10GivesFourMessagesInTurnAfterTheSecondPhaseBegins) {
  game_flag_set(283);
  ActorObject* a = talker(0x10, 0);
  ASSERT_NE(a, nullptr);
  std::vector<int> said;
  for (int i = 0; i < 5; ++i) {
    said.push_back(message(a));
    talk(a);
  }
  EXPECT_EQ(said, (std::vector<int>{70, 71, 72, 73, 70}));
  ActorObject* second = talker(0x10, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->interaction_point.get(), nullptr);  // only variant 0 talks
}

// The pacer ends on its first step when flag 2587 is already set; set later, it offers 70, and
// 71 once flag 1435 is set too; a talk after 2587 sets 1435 itself.
TEST_F(Talkers, PacerEndsAtOnceAfterTheGiftAndOtherwiseOffersItsMessages) {
  game_flag_set(2587);
  ActorObject* a = talker(0x14, 0);
  ASSERT_NE(a, nullptr);
  npc_dispatch(a);
  EXPECT_EQ(a->routine, kRoutineEnd);

  progress_init();
  a = talker(0x14, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(message(a), 68);
  game_flag_set(1426);
  game_flag_set(2587);
  EXPECT_EQ(message(a), 70);
  a->think_state = 1;
  npc_dispatch(a);
  EXPECT_TRUE(game_flag_test(1435));
  EXPECT_EQ(message(a), 71);
}

}  // namespace

namespace {

using sotest::StageObjWorld;
using sotest::test_model;

class Villager : public StageObjWorld {
 protected:
  ActorObject* villager(uint16_t area, uint16_t sub) {
    g_AreaState.area = area;
    auto* a = static_cast<ActorObject*>(npc_create(npc_manager(), at(0x17, sub)));
    EXPECT_NE(a, nullptr);
    if (a == nullptr) return nullptr;
    a->model = test_model(12, 24);
    npc_dispatch(a);  // init
    return a;
  }
};

// Placed while its met flag is clear, it sets the flag on its first think, so it is placed once;
// its hit points come by area and variant.
TEST_F(Villager, FirstThinkMarksTheVillagerOfItsAreaMet) {
  struct Case {
    uint16_t area, sub;
    uint32_t met;
    int32_t hp;
  } cases[] = {{0x903, 1, 1481, 250}, {0x904, 1, 1482, 200}, {0x904, 2, 1482, 250},
               {0x906, 2, 1483, 250}, {0x90c, 1, 1496, 250}, {0x908, 0, 0, 1}};
  for (const Case& c : cases) {
    progress_init();
    ActorObject* a = villager(c.area, c.sub);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->hp, c.hp) << std::hex << c.area;
    if (c.met != 0) EXPECT_FALSE(game_flag_test(c.met));
    npc_dispatch(a);
    if (c.met != 0) EXPECT_TRUE(game_flag_test(c.met)) << std::hex << c.area;
    obj_destroy(a);
    obj_remove_marked_all();
  }
  // Area 0x906 on the second visit marks the second villager met as well.
  progress_init();
  game_flag_set(341);
  ActorObject* a = villager(0x906, 2);
  ASSERT_NE(a, nullptr);
  npc_dispatch(a);
  EXPECT_TRUE(game_flag_test(1484));
}

// Killed, it lies down and its death message (a type-2 trigger) can still be read.
TEST_F(Villager, KilledVillagerLiesDownWithItsDeathMessage) {
  ActorObject* a = villager(0x904, 2);
  ASSERT_NE(a, nullptr);
  npc_dispatch(a);  // met, fleeing
  HitVolume* v = a->hit_volumes[0].get();
  ASSERT_NE(v, nullptr);
  a->hits_taken = 1;
  a->last_hit.own_volume = v;
  a->last_hit.damage = 300;
  a->last_hit.param20 = 0xffffffff;
  npc_dispatch(a);
  EXPECT_EQ(a->state, 5);
  EXPECT_EQ(a->target_class, 0);
  npc_dispatch(a);
  const TriggerNode* n = a->interaction_point.get();
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->record->type, 2);
  EXPECT_EQ(n->record->param[0], 12);
}

}  // namespace
