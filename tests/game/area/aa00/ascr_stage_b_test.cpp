// Stage B's one room script loaded and run as the program does: the slots that name it, the
// clear rule of ordinary and chain rooms, the extra pick-up and its delay, the chain rooms'
// sound, the seal effects of the treasure rooms, rooms without rows, the treasure conditions
// and the stage filter.
#include <gtest/gtest.h>

#include <vector>

#include "../a404/stage4b_fixture.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_stage_b.h"
#include "game/effect/effect_core.h"
#include "game/flow/item_inventory.h"
#include "game/flow/trigger_records.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/record/game_record.h"

namespace {

constexpr uint32_t kSealEffect = 0x00ff0002;  // bank 2, entry 0, family 0xff, kind 0
constexpr uint32_t kChainSound = 0x2006080f;

class StageB : public areatest::FlagsClearedArea {
 protected:
  // As the tests below use them, 3199 marks the room cleared and 3198 its way open, 3072 to 3074
  // are the chain rooms' switches, and 2207 stops the extra pick-up. Seals are 2609 for 0xb70,
  // 2610 for 0xb90, 2611 for 0xb40 and 2612 for 0xb50; the matching treasures taken are 1841,
  // 1842, 1839 and 1840.
  StageB()
      : FlagsClearedArea({3196, 3198, 3199, 3088, 3072, 3073, 3074, 2207, 2609, 2610, 2611, 2612,
                          1839, 1840, 1841, 1842}) {}
  void SetUp() override {
    FlagsClearedArea::SetUp();
    effect_data(2, 0);
    // Kind 49 is the common object that even a room without rows places, so it is registered
    // before a room loads.
    stage_object_set(5, 49);
  }
  void enter_room(uint16_t room, uint8_t door = 0) {
    enter(room, door);
    load();
  }
  static GameObject* enemy() { return obj_create({2, 1, 0, 1, 0, 0, 0}); }
  uint32_t sound_count(uint32_t id) const {
    uint32_t n = 0;
    for (const areatest::SoundRow& s : sounds) n += s.id == id;
    return n;
  }
  static bool has_trigger(int32_t type) {
    // A node may have no record, so the record is tested before its type is read. Type 3 is the
    // extra pick-up and type 4 the treasure.
    for (TriggerNode* n = g_MapTriggers.first.get(); n; n = n->next.get())
      if (n->record && n->record->type == type) return true;
    return false;
  }
  // Returns the first match in list order. The record belongs to the room now loaded, so callers
  // fetch it again after each entry.
  static const TriggerRecord* first_trigger(int32_t type) {
    for (TriggerNode* n = g_MapTriggers.first.get(); n; n = n->next.get())
      if (n->record && n->record->type == type) return n->record.get();
    return nullptr;
  }
};

TEST_F(StageB, EveryStageBSlotNamesTheRoomScript) {
  // Both ends of a run belong to it: 0xb70 to 0xb81 gives 18 slots, and the ten runs add up to
  // 116. Slots between the runs must have no function at all.
  const uint16_t runs[][2] = {{0xb00, 0xb07}, {0xb10, 0xb15}, {0xb20, 0xb27}, {0xb30, 0xb39},
                              {0xb40, 0xb4b}, {0xb50, 0xb5f}, {0xb60, 0xb63}, {0xb70, 0xb81},
                              {0xb90, 0xba3}, {0xbb0, 0xbbd}};
  uint32_t slots = 0;
  for (uint32_t a = 0xb00; a <= 0xbff; ++a) {
    bool listed = false;
    for (const auto& r : runs) listed = listed || (a >= r[0] && a <= r[1]);
    EXPECT_EQ(area_function(area_script_of(uint16_t(a))), listed ? ascr_b_shared_main : nullptr)
        << std::hex << a;
    slots += listed;
  }
  EXPECT_EQ(slots, 116u);
}

// The filter needs no room, so this test does without the fixture. A pass other than 1 gives -1
// and a model other than 0 gives 0. In what remains, the parts chosen are 1 and 2, 28 to 31 and 74
// to 76, tried at the edges of each run and just outside them.
TEST(StageBTables, PartFilter) {
  struct Case {
    uint32_t pass, model, part;
    int32_t want;
  } cases[] = {{0, 0, 1, -1}, {2, 0, 1, -1}, {1, 1, 1, 0},  {1, 0, 1, 1},  {1, 0, 2, 1},
               {1, 0, 28, 1}, {1, 0, 31, 1}, {1, 0, 74, 1}, {1, 0, 76, 1}, {1, 0, 0, 0},
               {1, 0, 3, 0},  {1, 0, 27, 0}, {1, 0, 32, 0}, {1, 0, 73, 0}, {1, 0, 77, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ascr_b_part_filter(c.pass, c.model, c.part), c.want)
        << c.pass << " " << c.model << " " << c.part;
}

// Clearing and opening are separate results. With no enemies each room clears on its first frame,
// but a chain room opens only when its own switches are set: 0xbb0 needs all three, 0xbb3 and
// 0xbb7 need just 3072, and for 0xbb5 that one is not enough.
TEST_F(StageB, ClearRuleByRoomAndSwitches) {
  struct Case {
    uint16_t room;
    std::vector<uint32_t> switches;
    bool cleared, open;
  } cases[] = {
      {0xb21, {}, true, true},
      {0xbb0, {3072, 3073}, true, false},
      {0xbb0, {3072, 3073, 3074}, true, true},
      {0xbb3, {3072}, true, true},
      {0xbb3, {}, true, false},
      {0xbb7, {3072}, true, true},
      {0xbb5, {3072}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.room);
    clear_flags();
    enter_room(c.room);
    for (uint32_t f : c.switches) flag(f);
    // Loading must not clear the room by itself; that is the work of the first frame.
    EXPECT_FALSE(game_flag_test(3199));
    frame();
    EXPECT_EQ(game_flag_test(3199), c.cleared);
    EXPECT_EQ(game_flag_test(3198), c.open);
  }
}

TEST_F(StageB, EnemiesLeftHoldTheClearButNotTheDelay) {
  enter_room(0xb21);
  // The enemy has to stand before the first frame runs, since an empty room would clear on it.
  ASSERT_NE(enemy(), nullptr);
  EXPECT_TRUE(has_trigger(3));
  EXPECT_EQ(ascr_b_pickup_delay_cond(), 0);
  frame();
  EXPECT_EQ(ascr_b_pickup_delay_cond(), 0);
  frame();  // the third frame's triggers find the delay run out
  EXPECT_EQ(ascr_b_pickup_delay_cond(), 1);
  EXPECT_FALSE(game_flag_test(3199));
  EXPECT_FALSE(game_flag_test(3198));
  // Flag 2207 overrules a delay that has already run out.
  flag(2207);
  EXPECT_EQ(ascr_b_pickup_delay_cond(), 0);
}

TEST_F(StageB, ChainRoomsAddNoExtraPickupAndPlayTheirSoundOnce) {
  enter_room(0xbb1);
  EXPECT_FALSE(has_trigger(3));
  // The sound belongs to loading the room, and the frames that follow must not repeat it.
  EXPECT_EQ(sound_count(kChainSound), 1u);
  frame(3);
  EXPECT_EQ(sound_count(kChainSound), 1u);
  enter_room(0xb21);
  EXPECT_TRUE(has_trigger(3));
  // Zero here also shows that the sounds recorded for the chain room do not carry over into the
  // next one.
  EXPECT_EQ(sound_count(kChainSound), 0u);
}

TEST_F(StageB, SealEffectsRunUntilTheSealOpens) {
  enter_room(0xb21);
  // The ordinary preroll is read from a room without a seal and used as the reference, so the test
  // does not depend on its value.
  const uint16_t plain = g_EffectManager.preroll_steps;
  EXPECT_EQ(effect_count(kSealEffect), 0u);

  // With its seal already open, 0xb40 loads like an ordinary room: no effects and no longer
  // preroll.
  flag(2611);
  enter_room(0xb40);
  EXPECT_EQ(effect_count(kSealEffect), 0u);
  EXPECT_EQ(g_EffectManager.preroll_steps, plain);

  flag(2611, false);
  enter_room(0xb40);
  ASSERT_EQ(effect_count(kSealEffect), 2u);
  EXPECT_EQ(g_EffectManager.preroll_steps, 360u);
  std::vector<EffectInstance*> seals;
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->id == kSealEffect) seals.push_back(e);
  ascr_b_seal_effect_update(seals[0]);
  EXPECT_FALSE(seals[0]->flags & kEffectKillAfter);
  flag(2612);  // another room's seal
  ascr_b_seal_effect_update(seals[0]);
  EXPECT_FALSE(seals[0]->flags & kEffectKillAfter);
  flag(2611);
  // The effect looks at its own room's flag at each update, so an opening seal ends it on the next
  // one, without a new entry.
  ascr_b_seal_effect_update(seals[0]);
  EXPECT_TRUE(seals[0]->flags & kEffectKillAfter);
}

TEST_F(StageB, ARoomWithoutRowsHasTheCommonObjectsAndClearsAtOnce) {
  enter_room(0xb06);
  const auto objs = objects();
  ASSERT_EQ(objs.size(), 4u);
  for (const auto& o : objs) EXPECT_EQ(o.kind, 49);
  const auto t = triggers();
  ASSERT_EQ(t.size(), 1u);  // the extra pick-up only
  EXPECT_EQ(t[0].type, 3);
  frame();
  EXPECT_TRUE(game_flag_test(3199));
  EXPECT_TRUE(game_flag_test(3198));
}

TEST_F(StageB, TreasurePickupTakesTheSpareItemWhenTheFirstIsHeld) {
  enter_room(0xb70);
  const TriggerRecord* pickup = first_trigger(4);
  ASSERT_NE(pickup, nullptr);
  // The first parameter is the flag that records the treasure as taken, and the third is the item
  // given: 247, or 360 as the spare.
  EXPECT_EQ(pickup->param[0], 1841);
  EXPECT_EQ(pickup->param[2], 247);
  // Entry and loading are split here because the item is chosen during loading, so the player must
  // hold 247 before that.
  enter(0xb70);
  item_add(game_player().kind, 247, 1);
  load();
  pickup = first_trigger(4);
  ASSERT_NE(pickup, nullptr);
  EXPECT_EQ(pickup->param[2], 360);
  item_remove(game_player().kind, 247);
  enter_room(0xb70);  // chosen again at every entry
  pickup = first_trigger(4);
  ASSERT_NE(pickup, nullptr);
  EXPECT_EQ(pickup->param[2], 247);
}

// The conditions are called from 0xb21, which is none of their rooms, so their answers rest on the
// flags alone. A pick-up needs its seal open and its treasure not yet taken: for 0xb40, 2611 alone
// gives 1, while 2611 with 1839 gives 0.
TEST_F(StageB, TreasureConditions) {
  enter_room(0xb21);
  struct Case {
    int32_t (*cond)();
    std::vector<uint32_t> flags;
    int32_t want;
  } cases[] = {
      {ascr_b40_message_cond, {}, 1},
      {ascr_b40_message_cond, {2611}, 0},
      {ascr_b40_check_cond, {}, 1},
      {ascr_b40_check_cond, {2611}, 0},
      {ascr_b40_pickup_cond, {}, 0},
      {ascr_b40_pickup_cond, {2611}, 1},
      {ascr_b40_pickup_cond, {2611, 1839}, 0},
      {ascr_b50_check_cond, {}, 1},
      {ascr_b50_check_cond, {1840}, 0},
      {ascr_b50_pickup_cond, {2612}, 1},
      {ascr_b50_pickup_cond, {2612, 1840}, 0},
      {ascr_b70_message_cond, {2609}, 0},
      {ascr_b70_pickup_cond, {2609}, 1},
      {ascr_b90_check_cond, {2610}, 0},
      {ascr_b90_pickup_cond, {2610}, 1},
      {ascr_b90_pickup_cond, {2610, 1842}, 0},
  };
  for (const Case& c : cases) {
    clear_flags();
    for (uint32_t f : c.flags) flag(f);
    // The difference of the two addresses is the index of the failing row.
    EXPECT_EQ(c.cond(), c.want) << &c - cases;
  }
}

}  // namespace
