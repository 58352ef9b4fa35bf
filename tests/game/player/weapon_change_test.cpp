/*
 * Checks that a weapon change is noted when asked for and carried out later. The tests start the
 * player as character type 0, whose record begins with weapon 13, make a request and then call
 * pl_weapon_change_apply. Pending work lives in bits of the block's weapon_change word, which is
 * why it is read between the two calls. The last tests cover equipping directly and releasing
 * parts.
 */
#include <gtest/gtest.h>

#include "game/player/player_state_words.h"
#include "switch_world.h"

namespace {

using switchtest::SwitchWorld;

TEST_F(SwitchWorld, AChangeRequestedNowIsAppliedAtTheNextFrameStart) {
  start(0);
  ASSERT_EQ(block()->weapon_kind, 13);
  // The weapon in use keeps a gauge of its own; the record must get it before the switch.
  block()->gauge = 777;
  pl_weapon_change_request(player, 1, 16);
  EXPECT_EQ(block()->weapon_kind, 13) << "applied at the request";
  EXPECT_EQ(pl_weapon_change_apply(player), 1);
  EXPECT_EQ(block()->weapon_kind, 1);
  EXPECT_EQ(block()->weapon_level, pl_weapon_info(0, 1)->level);
  // The gauge goes to the record of weapon 13, the one being left.
  EXPECT_EQ(pl_weapon_info(0, 13)->gauge, 777);
  EXPECT_EQ(block()->weapon_change & 0x1, 0);
  EXPECT_EQ(pl_weapon_change_apply(player), 0) << "nothing pending any more";
}

// The player is type 0, so applying the change drops the write meant for character 0 (flag 1 to
// 0), while the one for character 1 stays waiting.
TEST_F(SwitchWorld, ADeferredRecordWriteForTheOwnTypeIsDropped) {
  struct Case {
    uint8_t character;
    uint8_t kept;
  };
  for (const Case c : {Case{0, 0}, Case{1, 1}}) {
    start(0);
    block()->deferred_write_flag = 1;
    block()->deferred_write_character = c.character;
    block()->deferred_write_weapon = 16;
    pl_weapon_change_request(player, 2, 16);
    ASSERT_EQ(pl_weapon_change_apply(player), 1);
    EXPECT_EQ(block()->deferred_write_flag, c.kept) << int(c.character);
  }
}

TEST_F(SwitchWorld, AChangeToAWeaponTheCharacterDoesNotOwnFailsAndStaysPending) {
  start(0);
  pl_weapon_change_request(player, 17, 16);  // type 1's
  EXPECT_EQ(pl_weapon_change_apply(player), 0);
  EXPECT_EQ(block()->weapon_kind, 13);
  EXPECT_NE(block()->weapon_change & 0x1, 0);
}

TEST_F(SwitchWorld, DisplayRequestsWaitForThePendingChangeAndRunWithTheirKeptValues) {
  start(0);
  pl_weapon_change_request(player, 2, 16);
  // The part is of kind 2, the requested weapon, while 13 is still the one in use.
  GameObject* w = weapon_part(2);
  pl_weapon_show(player, 0);
  pl_weapon_power_parts(player, 0);
  EXPECT_FALSE(hidden(w->model.get(), 0)) << "shown or hidden while the change is pending";
  EXPECT_FALSE(hidden(w->model.get(), 1));
  // Bits 1 and 2 hold the two display requests beside bit 0 of the change itself; applying clears
  // all three.
  EXPECT_EQ(block()->weapon_change & 0x6, 0x6);
  ASSERT_EQ(pl_weapon_change_apply(player), 1);
  EXPECT_TRUE(hidden(w->model.get(), 0));
  EXPECT_TRUE(hidden(w->model.get(), 1));
  EXPECT_EQ(block()->weapon_change, 0);
}

TEST_F(SwitchWorld, ARequestDuringAnEventBecomesTheEventLook) {
  start(0);
  state_word_a() |= kPlStateAEventRuns;
  pl_weapon_change_request(player, 3, 0);
  EXPECT_EQ(block()->event_look, 3);
  state_word_a() &= ~kPlStateAEventRuns;
}

TEST_F(SwitchWorld, TheChargeRankSetsTheHighestChargeLevelOfTheChargeableWeapons) {
  start(0);
  ASSERT_EQ(pl_weapon_equip(player, 2), 1);
  EXPECT_EQ(block()->charge_rank, 2);
  for (const int kind : {1, 2, 3}) EXPECT_EQ(pl_weapon_info(0, kind)->charge_max, 2) << kind;
  EXPECT_EQ(pl_weapon_info(0, 13)->charge_max, 0) << "not chargeable";
  // The record now says 1 while the block still has 2, so the rank after equipping 16 tells which
  // of the two was used.
  pl_char_record(0)->charge_rank = 1;
  ASSERT_EQ(pl_weapon_equip(player, 16), 1);
  EXPECT_EQ(block()->charge_rank, 1) << "16 takes the record's rank";
}

TEST_F(SwitchWorld, PartsReleaseKeepsKey255PartsUnlessAllAreReleased) {
  start(0);
  // The hero's own parts made by its set-up carry key 255 as well.
  int own = 0;
  // Counted first because these parts survive the first release too: afterwards the slots hold
  // them and the one added part with key 255.
  for (const auto& s : player->children) own += s.get() != nullptr;
  GameObject* kept = weapon_part(5, 255);
  GameObject* gone = weapon_part(6, 3);
  pl_parts_release(player, 0);
  EXPECT_EQ(gone->routine, kRoutineEnd);
  EXPECT_EQ(kept->routine, 1);
  int slots = 0;
  for (const auto& s : player->children) slots += s.get() != nullptr;
  EXPECT_EQ(slots, own + 1);
  pl_parts_release(player, 1);
  EXPECT_EQ(kept->routine, kRoutineEnd);
}

}  // namespace
