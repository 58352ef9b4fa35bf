// Stage 2 rooms 0x205 and 0x207, loaded and run as the program does.
#include <gtest/gtest.h>

#include "area_harness.h"
#include "class/c_pause.h"
#include "game/area/area_scripts.h"
#include "game/area/ascr_freeze_wait.h"
#include "game/area/ascr_stage2b.h"
#include "game/effect/effect_core.h"
#include "game/event/event_controllers.h"
#include "game/flow/item_inventory.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/object/game_object.h"
#include "game/object/object_manager.h"
#include "game/stage/area_state.h"

namespace {

using areatest::AreaHarness;
using areatest::ObjectRow;
using areatest::TriggerRow;

// Covers rooms 0x205 and 0x207: the frozen wait before event E205B, the objects, triggers and
// masks the flags select, the small acceptances, and the flashes of event E205A. Flags are set
// first, then the room is entered and loaded, and after that the acceptances are called by hand,
// one call standing for one pass. The wait holds the world through two shared places, a bit in
// state word B and the same bit in a pause source. The pause bit, the progress fields and item 384
// are therefore put back after a test.
class Area205 : public AreaHarness {
 protected:
  void TearDown() override {
    progress().script_status = 0;
    progress().event_frame = 0;
    progress().area_frame_hook = 0;
    if (pause_source(kPauseE) & kAscrFreezeWaitBit) pause_source_clear(kPauseE, kAscrFreezeWaitBit);
    item_remove(0, 384);
    AreaHarness::TearDown();
  }
  // The room as E205B waits for it: E205A seen, E205B not.
  void ready() {
    flag(264);
    flag(265, false);
    enter(0x205);
    load();
  }
  static bool frozen() {
    return (state_word_b() & kAscrFreezeWaitBit) && (pause_source(kPauseE) & kAscrFreezeWaitBit);
  }
  // Not the plain opposite of frozen(): with one of the two bits set and the other clear both
  // answer false, so a half-finished freeze or thaw fails either check.
  static bool thawed() {
    return !(state_word_b() & kAscrFreezeWaitBit) && !(pause_source(kPauseE) & kAscrFreezeWaitBit);
  }
};

TEST_F(Area205, EventBStartsFortyOneCallsAfterArmingWithTheWorldFrozenMeanwhile) {
  ready();
  // This call starts the wait and is not counted: 1 arming call, 40 refusals, then the acceptance
  // on call 42.
  EXPECT_EQ(ascr_205_accept_b(), 0);  // arms
  EXPECT_TRUE(frozen());
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(ascr_205_accept_b(), 0) << i;
    ASSERT_TRUE(frozen()) << i;
  }
  EXPECT_EQ(ascr_205_accept_b(), 1);
  EXPECT_TRUE(thawed());
}

TEST_F(Area205, ALiveEnemyPausesTheCountWhichResumesWhereItWas) {
  ready();
  ascr_205_accept_b();
  // Uses up 15 of the 40 refusals before the enemy appears.
  for (int i = 0; i < 15; ++i) ascr_205_accept_b();
  GameObject* enemy = obj_create(ObjectCreateParams{2, 0, 0, 1, 0, 0, 0});
  ASSERT_NE(enemy, nullptr);
  // Far more calls than the wait has left, so a count that ran on beside the enemy would accept
  // within this loop.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(ascr_205_accept_b(), 0);
  EXPECT_TRUE(frozen());
  obj_destroy(enemy);
  // The removal pass follows the destroy so that the enemy is gone before the next call looks for
  // one.
  obj_remove_marked_all();
  // 25 refusals remain, since the 100 calls made beside the enemy counted for nothing. A restarted
  // count would need 40 and fail the acceptance below.
  for (int i = 0; i < 40 - 15; ++i) ASSERT_EQ(ascr_205_accept_b(), 0) << i;
  EXPECT_EQ(ascr_205_accept_b(), 1);
}

TEST_F(Area205, TheWaitNeverArmsUnlessEventASeenAndEventBNot) {
  struct Case {
    bool f264, f265;
  };
  for (const Case& c : {Case{false, false}, Case{true, true}, Case{false, true}}) {
    // Shows the flags as two digits: 11 for both set, 1 for 265 alone.
    SCOPED_TRACE(c.f264 * 10 + c.f265);
    flag(264, c.f264);
    flag(265, c.f265);
    enter(0x205);
    load();
    // 50 calls exceed the 42 that an armed wait takes to accept, so a wait armed by mistake would
    // show.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(ascr_205_accept_b(), 0);
    EXPECT_TRUE(thawed());
  }
}

// Leaving mid-count must not keep the world frozen, nor start the next visit mid-count.
TEST_F(Area205, EnteringAgainMidCountThawsTheWorldAndCountsAfresh) {
  ready();
  for (int i = 0; i < 20; ++i) ascr_205_accept_b();
  ASSERT_TRUE(frozen());
  enter(0x205);
  load();
  EXPECT_TRUE(thawed());
  EXPECT_EQ(ascr_205_accept_b(), 0);  // arms afresh
  // A full 40 refusals again: had the 20 calls of the first visit been kept, the acceptance would
  // come halfway through this loop.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(ascr_205_accept_b(), 0);
  EXPECT_EQ(ascr_205_accept_b(), 1);
}

TEST_F(Area205, TheItemHolderObjectStandsOnlyWhileFlag263IsSet) {
  for (bool f263 : {false, true}) {
    SCOPED_TRACE(f263);
    flag(263, f263);
    // Both kinds get their stage data whatever the flag, so the flag alone decides whether 0x58 is
    // placed.
    stage_object_set(5, 0x27);
    stage_object_set(5, 0x58);
    enter(0x205);
    load();
    std::vector<ObjectRow> expect = {{5, 0x27, 0, 0, {1710, 1500, 1939, 1}}};
    if (f263) expect.push_back({5, 0x58, 0, 0, {1580, 1500, 1450, 1}});
    EXPECT_EQ(objects(), expect);
  }
}

TEST_F(Area205, TheTriggerListAndItsMasksFollowTheEventFlags) {
  struct Case {
    bool f264, f265;
    uint32_t mask;
  };
  // Bit 0 stays set while 264 is clear and bit 1 while 265 is clear: with 264 set and 265 clear
  // the mask is 2.
  for (const Case& c :
       {Case{false, false, 3}, Case{true, false, 2}, Case{false, true, 1}, Case{true, true, 0}}) {
    SCOPED_TRACE(c.f264 * 10 + c.f265);
    flag(264, c.f264);
    flag(265, c.f265);
    progress().mask_a = 0;
    enter(0x205);
    load();
    EXPECT_EQ(progress().mask_a, c.mask);
    const std::vector<TriggerRow> list = triggers();
    ASSERT_EQ(list.size(), 16u);
    EXPECT_EQ(list[10], (TriggerRow{0, 1, 0, 0, kAccept205EventB}));
    EXPECT_EQ(list[11], (TriggerRow{0, 0, 0, 0, kAccept207HookInstall}));
    EXPECT_EQ(list[13], (TriggerRow{8, 0, 0x180, 2, kAccept205Item}));
  }
}

TEST_F(Area205, TheSmallAcceptancesReadTheirFlagsAndItem) {
  enter(0x205);
  load();
  flag(2560);
  sounds.clear();
  EXPECT_EQ(ascr_205_accept_sound(), 0);
  flag(2560, false);
  EXPECT_EQ(ascr_205_accept_sound(), 1);
  // The acceptance's sound is looked for after a frame has run; the list was emptied above, so an
  // ambient sound from the load cannot be mistaken for it.
  frame();
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds.back().id, 0x6080fu);

  flag(1280, false);
  EXPECT_EQ(ascr_205_accept_item(), 0);
  EXPECT_FALSE(game_flag_test(1280));
  // With the item held the acceptance also sets flag 1280, which the refusal before it left clear.
  item_add(0, 384, 1);
  EXPECT_EQ(ascr_205_accept_item(), 1);
  EXPECT_TRUE(game_flag_test(1280));

  flag(2560);
  flag(1280, false);
  EXPECT_EQ(ascr_205_accept_flags1280_2560(), 0);
  flag(1280);
  EXPECT_EQ(ascr_205_accept_flags1280_2560(), 1);
}

TEST_F(Area205, EventAsHookIsInstalledOnlyBeforeEventA) {
  // The load runs the map triggers once: with event A seen, its hook row refuses there too.
  flag(264);
  enter(0x205);
  load();
  EXPECT_EQ(ascr_207_hook_install(), 0);
  EXPECT_EQ(progress().area_frame_hook, 0u);
  flag(264, false);
  // Called directly, without another load: the flag is read at the time of the call, and success
  // shows in both the result and the stored hook.
  EXPECT_EQ(ascr_207_hook_install(), 1);
  EXPECT_EQ(progress().area_frame_hook, uint32_t(kHook207Frame));
}

TEST_F(Area205, EventAsFlashesStartAt1011And1081AndWaitForTheGunPart) {
  constexpr uint32_t kAuraId = 0x101f0130;  // bank 48, entry 1, family 31, kind 16
  effect_data(48, 1);
  enter(0x205);
  load();
  evop_controller_on(0);
  // Runs past the first flash's frame with no actor in slot 1, so nothing may be created.
  event_to(1100);
  EXPECT_EQ(effect_count(kAuraId), 0u);  // slot 1 empty
  // Entering again gives the event a fresh start, this time with an actor and its part in slot 1
  // before the controllers go on.
  enter(0x205);
  load();
  const auto a = areatest::event_actor_with_part(1, 2, 4, 32, 1);
  evop_controller_on(0);
  event_to(1010);
  EXPECT_EQ(effect_count(kAuraId), 0u);
  EXPECT_EQ(a.part->effect_marks, 0u);
  event_to(1011);
  ASSERT_EQ(effect_count(kAuraId), 1u);
  // The mark's top four bits hold the state: 6 here while the flash runs, 1 once it has ended.
  EXPECT_EQ(a.part->effect_marks >> 28, 6u);  // active and shown
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->id == kAuraId) {
      EXPECT_EQ(e->owner.get(), a.part);
      EXPECT_EQ(e->parameters[0], 1);  // flags 1: configuration 1 of the family's own data
      EXPECT_EQ(e->parameters[5], 255);
    }
  event_to(1052);
  EXPECT_EQ(a.part->effect_marks >> 28, 1u);  // ended after frame 1051
  event_to(1080);
  // The first flash is still in the list after its mark says ended, so the second raises the count
  // from 1 to 2.
  EXPECT_EQ(effect_count(kAuraId), 1u);
  event_to(1081);
  EXPECT_EQ(effect_count(kAuraId), 2u);
  for (EffectInstance* e = g_EffectManager.active_head.get(); e; e = e->next.get())
    if (e->id == kAuraId) {
      EXPECT_EQ(e->parameters[0], 1);  // the second flash takes the same configuration
      EXPECT_EQ(e->parameters[5], 255);
    }
  event_to(2000);
  EXPECT_EQ(effect_count(kAuraId), 2u);
}

class Area207 : public AreaHarness {};

TEST_F(Area207, TheSetUpPlacesItsObjectsAndTriggersAndNothingRunsAfterIt) {
  for (uint8_t cls : {5, 6})
    for (uint8_t kind : {0x14, 0x15, 0x5f, 0x56, 0x7f, 0xa2}) stage_object_set(cls, kind);
  // The second argument picks the entry, checked through the player's position and yaw.
  enter(0x207, 1);
  load();
  EXPECT_EQ(player_position().x, 3900.0f);
  EXPECT_EQ(player_yaw(), 0xc00);
  const std::vector<ObjectRow> objs = objects();
  ASSERT_EQ(objs.size(), 6u);
  EXPECT_EQ(objs[3], (ObjectRow{6, 0x7f, 0, 0, {2326, 456, 988, 1}}));
  const std::vector<TriggerRow> list = triggers();
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list[1], (TriggerRow{1, 0x208, 0, 2, 0}));
  EXPECT_EQ(list[3], (TriggerRow{6, 0x101, 0, 5, 0}));
  EXPECT_EQ(list[5], (TriggerRow{2, 5, 2, 9, 0}));
  // The rows, the triggers and the keys are all taken before the 30 frames, so a later change in
  // any of them shows.
  const auto keys = object_keys();
  frame(30);
  EXPECT_EQ(objects(), objs);
  EXPECT_EQ(triggers(), list);
  EXPECT_EQ(object_keys(), keys);
}

}  // namespace
