// The current weapon and its gauge: selection, the gauge shared by a character's weapons, its
// use, the shortfall and whether a weapon can be used; costs and their scale.
#include <gtest/gtest.h>

#include "box_recorder.h"
#include "character_world.h"
#include "class/c_pause.h"

namespace {

using chartest::CharacterWorld;

TEST_F(CharacterWorld, SelectingAWeaponFillsTheGaugeOnlyWhenItIsFreshWithoutAFixedNeed) {
  play(0);
  block()->gauge_max = 2000;
  struct Case {
    int32_t kind;
    uint32_t clear;  // flags taken off the record first
    int16_t stored;
    int16_t gauge;
  } cases[] = {
      {1, 0, 500, 2000},            // fresh: filled to the maximum
      {1, kWeaponFresh, 500, 500},  // used before: keeps its gauge
      {13, 0, 700, 700},            // fixed need: keeps its gauge though fresh
      {4, 0, 0, 2000},              // no-gauge weapons are fresh too
  };
  for (const Case& c : cases) {
    WeaponInfo* w = pl_weapon_info(0, c.kind);
    w->flags &= ~c.clear;
    w->gauge = c.stored;
    ASSERT_EQ(pl_weapon_select(player, c.kind), 1) << c.kind;
    EXPECT_EQ(block()->weapon_kind, c.kind);
    EXPECT_EQ(block()->weapon_flags, w->flags);
    EXPECT_EQ(block()->weapon_level, w->level);
    EXPECT_EQ(block()->weapon_type, w->type);
    EXPECT_EQ(block()->weapon_charge_max, w->charge_max);
    EXPECT_EQ(block()->gauge, c.gauge) << c.kind;
  }
  // Another character's weapon changes nothing.
  EXPECT_EQ(pl_weapon_select(player, 17), 0);
  EXPECT_EQ(block()->weapon_kind, 4);
}

TEST_F(CharacterWorld, StoringAWeaponWritesTheCurrentValuesIntoItsRecord) {
  play(0);
  pl_weapon_select(player, 2);
  CharacterBlock* b = block();
  b->gauge = 333;
  b->weapon_level = 2;
  b->weapon_flags = 0x2102;  // fresh taken off
  b->weapon_charge_max = 3;
  ASSERT_EQ(pl_weapon_store(player, 2), 1);
  const WeaponInfo* w = pl_weapon_info(0, 2);
  EXPECT_EQ(w->gauge, 333);
  EXPECT_EQ(w->level, 2);
  EXPECT_EQ(w->flags, 0x2102u);
  EXPECT_EQ(w->charge_max, 3);
  EXPECT_EQ(pl_weapon_store(player, 23), 0);
  // Selected again it keeps the stored gauge.
  pl_weapon_select(player, 1);
  pl_weapon_select(player, 2);
  EXPECT_EQ(b->gauge, 333);
}

TEST_F(CharacterWorld, AGaugeGainFillsEveryGaugeWeaponOfTheCharacterUpToTheMaximum) {
  play(0);
  CharacterBlock* b = block();
  pl_weapon_select(player, 1);
  b->gauge = 100;
  pl_weapon_info(0, 2)->gauge = 1200;
  pl_weapon_info(0, 3)->gauge = 10;
  pl_weapon_info(1, 17)->gauge = 10;  // another character's
  EXPECT_EQ(pl_add_weapon_gauge(player, 200), 300);
  EXPECT_EQ(pl_weapon_info(0, 2)->gauge, 1280);
  EXPECT_EQ(pl_weapon_info(0, 3)->gauge, 210);
  EXPECT_EQ(pl_weapon_info(0, 4)->gauge, 0);  // no gauge
  EXPECT_EQ(pl_weapon_info(0, 0)->gauge, 0);  // no gauge
  EXPECT_EQ(pl_weapon_info(1, 17)->gauge, 10);
  // A loss takes only from the current gauge, down to 0.
  EXPECT_EQ(pl_add_weapon_gauge(player, -500), 0);
  EXPECT_EQ(pl_weapon_info(0, 3)->gauge, 210);
  // The amount is 16 bits.
  EXPECT_EQ(pl_add_weapon_gauge(player, 0x10000 + 50), 50);
}

TEST_F(CharacterWorld, ANoGaugeWeaponKeepsTheCurrentGaugeAndPlayModeOneNeverLoses) {
  play(0);
  CharacterBlock* b = block();
  pl_weapon_select(player, 4);  // 0x80000
  b->gauge = 70;
  EXPECT_EQ(pl_add_weapon_gauge(player, -50), 70);
  EXPECT_EQ(pl_add_weapon_gauge(player, 50), 70);

  chartest::g_play_mode = 1;
  pl_weapon_select(player, 1);
  b->gauge = 500;
  EXPECT_EQ(pl_add_weapon_gauge(player, -300), 500);
  EXPECT_EQ(pl_add_weapon_gauge(player, 30), 530);
}

TEST_F(CharacterWorld, UsingAWeaponCostsItsNeedByLevelAndTheChargeAtTheAttacksStart) {
  play(0);
  CharacterBlock* b = block();
  struct Case {
    int32_t kind;
    uint8_t level, charge;
    int16_t cost;
  } cases[] = {
      {1, 0, 0, 480}, {1, 0, 3, 260},  {1, 1, 2, 480},
      {1, 2, 3, 540}, {13, 2, 1, 640},  // fixed need
      {0, 0, 2, 0},                     // no gauge: the current gauge stays
  };
  for (const Case& c : cases) {
    pl_weapon_select(player, c.kind);
    b->weapon_level = c.level;
    b->charge_level_at_attack = c.charge;
    b->gauge = 1000;
    pl_gauge_drain(player);
    EXPECT_EQ(b->gauge, 1000 - c.cost) << c.kind << " " << int(c.level) << " " << int(c.charge);
  }
}

TEST_F(CharacterWorld, InTheSpecialModeUseTakesFromTheSpecialGauge) {
  play(0);
  CharacterBlock* b = block();
  pl_weapon_select(player, 1);
  b->gauge = 1000;
  b->player_flags |= 0x80;
  b->special_gauge = 400;
  pl_gauge_drain(player);
  EXPECT_EQ(b->special_gauge, 220);
  EXPECT_EQ(b->gauge, 1000);
  b->special_gauge = 180;
  pl_gauge_drain(player);
  EXPECT_EQ(b->special_gauge, 1);
}

TEST_F(CharacterWorld, TheShortfallIsTheLargestGapOverGaugeWeaponsInUse) {
  play(0);
  CharacterBlock* b = block();
  // Fresh weapons are filled when selected, so they count only once used.
  EXPECT_EQ(pl_weapon_gauge_need(player), 0);
  pl_weapon_info(0, 2)->flags &= ~kWeaponFresh;
  pl_weapon_info(0, 2)->gauge = 1000;
  pl_weapon_info(0, 3)->flags &= ~kWeaponFresh;
  pl_weapon_info(0, 3)->gauge = 900;
  EXPECT_EQ(pl_weapon_gauge_need(player), 380);
  // The current weapon counts with its current flags and gauge, not its stored ones.
  pl_weapon_select(player, 3);
  b->weapon_flags &= ~kWeaponFresh;
  b->gauge = 1200;
  EXPECT_EQ(pl_weapon_gauge_need(player), 280);
  b->gauge = -100;  // never above the maximum
  EXPECT_EQ(pl_weapon_gauge_need(player), 1280);
  // Free weapons and weapons without the gauge bit are ignored.
  pl_weapon_info(0, 2)->flags |= kWeaponFree;
  b->weapon_flags &= ~kWeaponUsesGauge;
  EXPECT_EQ(pl_weapon_gauge_need(player), 0);
  player->kind = 4;
  EXPECT_EQ(pl_weapon_gauge_need(player), 0);
}

TEST_F(CharacterWorld, AWeaponIsUsableWhenTheAmountCoversItsNeedOrItsThreshold) {
  play(0);
  CharacterBlock* b = block();
  pl_weapon_select(player, 1);  // level 0, charge rank 1
  b->charge_time = 1600;        // charge level 2
  struct Case {
    uint8_t action_kind;
    uint32_t extra_flags;
    int32_t amount;
    bool usable;
  } cases[] = {
      {0, 0, 359, false},
      {0, 0, 360, true},  // need of level 0, charge 2
      {0, kWeaponFlatCost, 479, false},
      {0, kWeaponFlatCost, 480, true},  // charge 0
      {7, 0, 199, false},
      {7, 0, 200, true},  // threshold of level 0, charge 2
      {7, kWeaponFlatCost, 9998, false},
      {7, kWeaponFlatCost, 9999, true},
  };
  const uint32_t flags = b->weapon_flags;
  for (const Case& c : cases) {
    b->action_kind = c.action_kind;
    b->weapon_flags = flags | c.extra_flags;
    EXPECT_EQ(pl_weapon_usable(player, c.amount), c.usable)
        << int(c.action_kind) << " " << c.extra_flags << " " << c.amount;
  }
  b->action_kind = 0;
  b->weapon_flags = flags & ~kWeaponUsesGauge;
  EXPECT_FALSE(pl_weapon_usable(player, 100000));
}

TEST_F(CharacterWorld, TheLevelQueryTestsAWeaponWithItsOwnGauge) {
  play(0);
  CharacterBlock* b = block();
  pl_weapon_select(player, 1);
  b->gauge = 479;
  pl_weapon_info(0, 2)->gauge = 480;
  EXPECT_EQ(pl_weapon_level_query(player, 1), 0);  // current: the current gauge
  EXPECT_EQ(pl_weapon_level_query(player, 2), 1);
  pl_weapon_info(0, 2)->gauge = 479;
  EXPECT_EQ(pl_weapon_level_query(player, 2), 0);
  EXPECT_EQ(pl_weapon_level_query(player, 17), 0);  // not this character's
  EXPECT_EQ(pl_weapon_level_query(player, 0), 0);   // no gauge bit
}

TEST_F(CharacterWorld, CostsFallToTwoThirdsWithTheKindSixCompanionInModeSeven) {
  play(0);
  block()->mode = 7;
  EXPECT_EQ(pl_cost_scale(player, 5), 5);  // no companion yet
  add_companion(6);
  struct Case {
    int32_t amount, scaled;
  } cases[] = {{5, 3}, {-5, -3}, {480, 320}, {0, 0}, {1, 0}};
  for (const Case& c : cases) EXPECT_EQ(pl_cost_scale(player, c.amount), c.scaled) << c.amount;
  EXPECT_EQ(pl_gauge_need_of(player, 0x2, 0, 0), 320);
  EXPECT_EQ(pl_gauge_need_of(player, 0x10002, 0, 0), 426);
  EXPECT_EQ(pl_gauge_threshold(player, 2, 3), 213);

  block()->mode = 6;
  EXPECT_EQ(pl_cost_scale(player, 5), 5);
  block()->mode = 7;
  state_word_a() |= 0x1000;
  EXPECT_EQ(pl_cost_scale(player, 5), 5);
  state_word_a() = 0;
  player->kind = 3;
  EXPECT_EQ(pl_cost_scale(player, 5), 5);
  player->kind = 4;
  EXPECT_EQ(pl_cost_scale(player, 5), 3);
}

TEST_F(CharacterWorld, TheGaugeTablesAnswerByLevelAndChargeLevel) {
  play(0);
  struct Case {
    int32_t level, charge, need, threshold, cost, raw;
  } cases[] = {
      {0, 0, 480, 9999, 0, 0}, {0, 3, 260, 170, 0, 0},  {1, 1, 420, 220, 0, 0},
      {1, 2, 480, 270, 1, 1},  {2, 0, 640, 9999, 2, 0}, {2, 3, 540, 320, 2, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pl_gauge_need_of(player, 0x2, c.level, c.charge), c.need) << c.level << c.charge;
    EXPECT_EQ(pl_gauge_threshold(player, c.level, c.charge), c.threshold) << c.level << c.charge;
    EXPECT_EQ(pl_gauge_cost(c.level, c.charge), c.cost) << c.level << c.charge;
    EXPECT_EQ(pl_gauge_threshold_raw(c.level, c.charge), c.raw) << c.level << c.charge;
  }
  EXPECT_EQ(pl_gauge_need_of(player, 0x20002, 1, 1), 0);
  EXPECT_EQ(pl_gauge_need_of(player, 0x10002, 0, 3), 640);
}

TEST_F(CharacterWorld, ADamagedLevelCountsAsLevelZeroWithOneReport) {
  play(0);
  struct Case {
    int32_t level, charge, need, threshold, cost;
  } cases[] = {
      {3, 1, 420, 220, 0},   // weapon level 0, charge level 1
      {-1, 3, 260, 170, 0},  // weapon level 0, charge level 3
      {2, 4, 640, 9999, 2},  // charge level 0
      {255, 7, 480, 9999, 0},
  };
  test::BoxRecorder boxes;
  for (const Case& c : cases) {
    EXPECT_EQ(pl_gauge_need_of(player, 0x2, c.level, c.charge), c.need) << c.level << c.charge;
    EXPECT_EQ(pl_gauge_threshold(player, c.level, c.charge), c.threshold) << c.level << c.charge;
    EXPECT_EQ(pl_gauge_cost(c.level, c.charge), c.cost) << c.level << c.charge;
  }
  EXPECT_EQ(boxes.count(), 2u) << "one report for the weapon level, one for the charge level";
}

}  // namespace
