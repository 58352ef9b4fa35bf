// The counters of the character block with their caps, the charge timer with its charge level
// and the equipment slot.
#include <gtest/gtest.h>

#include "box_recorder.h"
#include "character_world.h"

namespace {

using chartest::CharacterWorld;

// Writes start values straight into the player and its character block, calls a counter function,
// then compares the returned value and the field that holds the result. The play call comes first
// because it loads the character whose caps and charge rows apply. Many checks build on the state
// left by the lines before them, so their order matters, while the table loops set up again the
// fields that an earlier case may have changed.
TEST_F(CharacterWorld, HitPointsStayBetweenMinusOneAndTheMaximum) {
  play(0);
  struct Case {
    int32_t hp, amount;
    bool guarded;
    uint8_t countdown;
    bool special;
    int32_t result;
    uint32_t damage_taken;
  } cases[] = {
      {1000, 200, false, 0, false, 1200, 0},
      {1000, 500, false, 0, false, 1280, 0},    // at most the maximum
      {1000, -1000, false, 0, false, 0, 1000},  // exactly 0 stays 0
      {1000, -1001, false, 0, false, -1, 1001},
      {1000, -300, true, 4, false, 1000, 0},    // guarded while the countdown runs
      {1000, -300, false, 4, false, 700, 300},  // unguarded: the countdown does not protect
      {1000, 300, true, 4, false, 1280, 0},     // gains always count
      {1000, -300, false, 0, true, 1000, 0},    // the special mode takes no loss
      {-1, 0x7fffffff, false, 0, false, 1280, 0},
  };
  for (const Case& c : cases) {
    player->hp = c.hp;
    player->countdown = c.countdown;
    block()->player_flags = c.special ? 0x80 : 0;
    block()->tally_damage = 0;
    EXPECT_EQ(pl_add_hp(player, c.amount, c.guarded), c.result) << c.hp << " " << c.amount;
    EXPECT_EQ(player->hp, c.result);
    // The tally takes the full size of an accepted loss: 1000 - 1001 ends at -1 and still counts
    // 1001. Gains and blocked losses add nothing.
    EXPECT_EQ(block()->tally_damage, c.damage_taken) << c.hp << " " << c.amount;
  }
  block()->player_flags = 0;
  block()->tally_damage = 999999990;
  player->hp = 500;
  pl_add_hp(player, -100, false);
  EXPECT_EQ(block()->tally_damage, 999999999u);
}

TEST_F(CharacterWorld, DamageWithFlagFourNeverKills) {
  play(0);
  player->hp = 300;
  player->countdown = 9;  // damage does not heed the countdown
  EXPECT_EQ(pl_take_damage(player, 200, 0, 0), 100);
  EXPECT_EQ(pl_take_damage(player, 500, 0x4, 0), 0);
  // Only the hit points really lost count here: 200 from the first hit and the 100 that were left
  // from the second, not its full 500.
  EXPECT_EQ(block()->tally_damage, 300u);
  EXPECT_EQ(pl_take_damage(player, 500, 0, 0), -1);
  player->hp = 300;
  block()->player_flags = 0x80;
  EXPECT_EQ(pl_take_damage(player, 200, 0, 0), 300);
}

TEST_F(CharacterWorld, ARefillFillsHitPointsAndEveryGaugeOfTheCharacter) {
  play(1);
  player->hp = -1;
  block()->gauge = 0;
  pl_weapon_info(1, 17)->gauge = 5;
  pl_weapon_info(0, 1)->gauge = 5;
  pl_refill(player);
  EXPECT_EQ(player->hp, 1280);
  EXPECT_EQ(block()->tally_damage, 0u);
  EXPECT_EQ(block()->gauge, 0);  // type 1 starts with a no-gauge weapon
  EXPECT_EQ(pl_weapon_info(1, 17)->gauge, 1280);
  EXPECT_EQ(pl_weapon_info(0, 1)->gauge, 5);
  pl_weapon_select(player, 17);
  block()->gauge = 3;
  pl_refill(player);
  EXPECT_EQ(block()->gauge, 1280);
}

TEST_F(CharacterWorld, MaximaGrowUpTo2560AndNeverBelowZero) {
  play(0);
  pl_max_hp_add(player, 1000);
  EXPECT_EQ(player->hp_max, 2280);
  EXPECT_FALSE(pl_max_hp_full(player));
  pl_max_hp_add(player, 1000);
  EXPECT_EQ(player->hp_max, 2560);
  EXPECT_TRUE(pl_max_hp_full(player));
  pl_max_hp_add(player, -9000);
  EXPECT_EQ(player->hp_max, 0);
  pl_gauge_max_add(player, 1280);
  EXPECT_EQ(block()->gauge_max, 2560);
  EXPECT_TRUE(pl_gauge_max_full(player));
  // 40000 does not fit in a signed 16-bit number. Cut to 16 bits it would be -25536 and push the
  // maximum to 0 instead of leaving it at 2560.
  pl_gauge_max_add(player, 40000);
  EXPECT_EQ(block()->gauge_max, 2560);
  pl_gauge_max_add(player, -3000);
  EXPECT_EQ(block()->gauge_max, 0);
  EXPECT_FALSE(pl_gauge_max_full(player));
}

TEST_F(CharacterWorld, PointsTalliesAndStockKeepTheirCaps) {
  play(0);
  CharacterBlock* b = block();
  b->point_balance = 200;
  b->points_earned = 1000;
  EXPECT_EQ(pl_add_points(player, -500), 0);
  EXPECT_EQ(b->points_earned, 1000u);
  EXPECT_EQ(pl_add_points(player, 99990), 99990);
  EXPECT_EQ(pl_add_points(player, 20), 99999);
  // The earned total takes the whole 20 although the balance could only rise by 9, from 99990 to
  // its cap of 99999.
  EXPECT_EQ(b->points_earned, 1000u + 99990 + 20);
  b->points_earned = 9999990;
  pl_add_points(player, 50);
  EXPECT_EQ(b->points_earned, 9999999u);

  b->defeated = 999998;
  b->tally_special = 999999;
  pl_count_kill(player, false);
  EXPECT_EQ(b->defeated, 999999u);
  EXPECT_EQ(b->tally_special, 999999u);
  pl_count_kill(player, true);
  EXPECT_EQ(b->defeated, 999999u);
  EXPECT_EQ(b->tally_special, 999999u);
  // Both counters sat at their cap of 999999 above, so this one is lowered to show that a kill
  // with true raises it by one.
  b->tally_special = 3;
  pl_count_kill(player, true);
  EXPECT_EQ(b->tally_special, 4u);

  b->tally_pickup = 999990;
  pl_tally_add(player, 9);
  EXPECT_EQ(b->tally_pickup, 999999u);
  pl_tally_add(player, 1);
  EXPECT_EQ(b->tally_pickup, 999999u);
  // 999999 - 1000000 is -1, which an unsigned tally would hold as a huge number, so the result has
  // to be limited to 0 before it is stored.
  pl_tally_add(player, -1000000);
  EXPECT_EQ(b->tally_pickup, 0u);

  struct Case {
    uint8_t stock;
    int32_t amount, result;
  } stock_cases[] = {{4, 3, 5}, {4, -9, 0}, {2, 1, 3}, {0, 300, 5}, {5, -1, 4}};
  for (const Case& c : stock_cases) {
    b->stock = c.stock;
    EXPECT_EQ(pl_add_stock(player, c.amount), c.result) << int(c.stock) << " " << c.amount;
    EXPECT_EQ(b->stock, c.result);
  }
}

TEST_F(CharacterWorld, InTheSpecialModeStockFillsTheSpecialGauge) {
  play(0);
  CharacterBlock* b = block();
  b->player_flags = 0x80;
  b->stock = 2;
  b->special_gauge_max = 1003;  // a fifth is 200
  b->special_gauge = 100;
  EXPECT_EQ(pl_add_stock(player, 2), 2);
  // Two units of stock add two fifths: 100 + 2 x 200 = 500. The gain of four further down would
  // reach 1300 and stops at the maximum of 1003.
  EXPECT_EQ(b->special_gauge, 500);
  pl_add_stock(player, -3);
  EXPECT_EQ(b->special_gauge, 500);
  EXPECT_EQ(b->stock, 2);
  pl_add_stock(player, 4);
  EXPECT_EQ(b->special_gauge, 1003);
}

TEST_F(CharacterWorld, ChargeTimeGivesTheChargeLevelByRankAndStopsAtTheHighestLevel) {
  play(0);  // rank 1
  CharacterBlock* b = block();
  struct Case {
    int16_t time;
    int32_t level;
  } cases[] = {{0, 0}, {719, 0}, {720, 1}, {1599, 1}, {1600, 2}, {2879, 2}, {2880, 3}};
  for (const Case& c : cases) {
    b->charge_time = c.time;
    EXPECT_EQ(pl_charge_level(player), c.level) << c.time;
  }
  // The limit is the entry for the highest level in the row of the rank, times 16, less 16. At
  // rank 1 a highest level of 1 gives 100 x 16 - 16 = 1584, just short of the 1600 where level 2
  // begins, so the time cannot run past the weapon's highest level.
  struct Limit {
    uint8_t type, rank, charge_max;
    int16_t limit;
  } limits[] = {
      {0, 1, 3, 3344}, {0, 1, 1, 1584}, {4, 2, 0, 544},
      {1, 3, 3, 2464}, {1, 1, 2, 2704}, {0, 0, 3, -16},  // rank 0 is a row of zeros
      {2, 1, 3, 0},    {3, 2, 2, 0},                     // the types that do not charge
  };
  for (const Limit& l : limits) {
    player->kind = l.type;
    b->charge_rank = l.rank;
    b->weapon_charge_max = l.charge_max;
    b->charge_time = 0;
    EXPECT_EQ(pl_charge_add(player, 5000), l.limit) << int(l.type) << " " << int(l.rank);
    EXPECT_EQ(b->charge_time, l.limit);
  }
  player->kind = 0;
  b->charge_rank = 0;
  b->charge_time = 0;
  // The limit of rank 0 is 0 x 16 - 16 = -16 and it wins over the floor of 0, so even a gain of
  // 100 ends below zero.
  EXPECT_EQ(pl_charge_add(player, 100), -16);
  EXPECT_EQ(pl_charge_level(player), 0);
  b->charge_rank = 1;
  b->charge_time = 3000;
  // A time of 3000 at rank 1 is level 3 for type 0; type 2 does not charge and stays at level 0.
  player->kind = 2;
  EXPECT_EQ(pl_charge_level(player), 0);
}

TEST_F(CharacterWorld, ADamagedRankOrHighestChargeLevelCountsAsZeroWithOneReport) {
  play(0);
  CharacterBlock* b = block();
  struct Limit {
    uint8_t rank, charge_max;
    int16_t limit;
  } limits[] = {
      {1, 4, 704},    // column 0 of rank 1: 45 x 16 - 16
      {2, 200, 544},  // column 0 of rank 2
      {4, 3, -16},    // rank 0
  };
  // The recorder has to exist before the first bad value, since repeats at the same place stay
  // silent. The two bad highest levels share one report, while rank 4 in pl_charge_add and rank 9
  // in pl_charge_level give one each.
  test::BoxRecorder boxes;
  for (const Limit& l : limits) {
    b->charge_rank = l.rank;
    b->weapon_charge_max = l.charge_max;
    b->charge_time = 0;
    EXPECT_EQ(pl_charge_add(player, 5000), l.limit) << int(l.rank) << " " << int(l.charge_max);
  }
  b->charge_rank = 9;
  b->charge_time = 3000;
  EXPECT_EQ(pl_charge_level(player), 0);
  EXPECT_EQ(boxes.count(), 3u) << "once for the highest charge level and once per rank site";
}

TEST_F(CharacterWorld, ChargeFlagsMarkGainAndLossAndTheResetClearsThem) {
  play(0);
  CharacterBlock* b = block();
  b->weapon_charge_max = 3;
  EXPECT_EQ(pl_charge_add(player, 100), 100);
  EXPECT_EQ(b->charge_flags, 0x2);
  EXPECT_EQ(pl_charge_add(player, -300), 0);  // never below 0
  EXPECT_EQ(b->charge_flags, 0x6);
  b->charge_flags |= 0x1;
  b->player_flags = 0x811 | 0x80;
  b->charge_time = 50;
  pl_charge_reset(player);
  EXPECT_EQ(b->charge_time, 0);
  EXPECT_EQ(b->charge_flags, 0);
  // The flags were 0x891 before the reset. It takes off 0x800 and 0x10 and keeps 0x1 and the
  // special mode bit 0x80.
  EXPECT_EQ(b->player_flags, 0x81u);
}

TEST_F(CharacterWorld, TheEquipmentSlotStandsForOneInventoryItem) {
  play(0);
  struct Case {
    uint8_t slot;
    uint16_t item;
  } cases[] = {{0, 250}, {4, 254}, {16, 276}, {32, 263}, {5, 0xffff}, {255, 0xffff}};
  for (const Case& c : cases) {
    block()->equip_slot = c.slot;
    EXPECT_EQ(pl_equip_item_id(player), c.item) << int(c.slot);
    if (c.item != 0xffff) {
      EXPECT_EQ(pl_equip_slot_of_item(c.item), c.slot) << c.item;
    }
  }
  // These are the neighbours of the valid items, to catch a range that is one too wide, and two
  // values far outside.
  for (int32_t item : {249, 255, 262, 264, 275, 277, -1, 0xffff})
    EXPECT_EQ(pl_equip_slot_of_item(item), 255) << item;
}

TEST_F(CharacterWorld, SelectingEquipmentLoadsTheItemsFileOnlyForASlot) {
  play(0);
  pl_equip_select(player, 263);
  EXPECT_EQ(block()->equip_slot, 32);
  pl_equip_select(player, 100);
  EXPECT_EQ(block()->equip_slot, 255);
  EXPECT_EQ(block()->equip_item_count, 0);
  EXPECT_EQ(chartest::g_loaded_items, std::vector<int32_t>{263});
}

}  // namespace
