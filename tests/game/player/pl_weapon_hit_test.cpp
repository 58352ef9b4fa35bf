// The player's weapon hits: clean hit or deflection, the recoil, the window bonus and the swing's
// slow-down, the hit-stop by the struck enemy's class row, and the damage scaling.
#include "game/enemy/core/enemy_tables.h"
#include "game/player/pl00_state.h"
#include "game/player/player_actions.h"
#include "game/player/player_state_util.h"
#include "hit_world.h"

namespace {

using pltest::g_calls;

// The enemy that strikes the player in the base world is reused here as the one being struck, and
// the weapon is the player's own part of kind 1.
class WeaponHitTest : public hittest::HitWorld {
 protected:
  void SetUp() override {
    HitWorld::SetUp();
    part = part_of(player, 1);
    ASSERT_NE(part, nullptr);
    target = attacker;
    // A charge left from elsewhere could add its own scaling to the expected damages.
    b->charge_time = 0;
  }
  PartObject* part = nullptr;
  EnemyObject* target = nullptr;  // what the player's weapon strikes
};

// The inputs that choose the tables, and the damage before and after them. Level, percentage and
// charge are indices into tables, not multipliers.
struct ScaleCase {
  const char* name;
  uint8_t weapon;
  uint8_t level;
  uint8_t attack_pct;
  uint32_t id, hit_flags, hit_flags2;
  uint8_t charge;  // the stored charge level of the request
  int32_t damage, expected;
};

// Order and rounding show in the third row: the special alone turns 100 into 190, so 7 becomes
// 13.3, is cut to 13, and the charge is then taken from 13 to give 16. Indices past the end of a
// table use its last entry.
TEST_F(WeaponHitTest, DamageScaleTakesEachTableInTurnAndTruncatesEveryStep) {
  const ScaleCase cases[] = {
      {"weapon 1 level 1", 1, 1, 0, 1, 0, 0, 0, 7, 9},
      {"special of weapon 2 at percentage 2", 2, 0, 2, 1, 0x1, 0, 0, 100, 190},
      {"special then charge 3, each truncated", 2, 0, 2, 1, 0x1, 0, 3, 7, 16},
      {"attack kind 68 is a special", 2, 2, 1, 68, 0, 0, 0, 100, 150},
      {"no level percentage", 1, 2, 0, 1, 0, 0x20, 0, 50, 50},
      {"second special table", 17, 0, 1, 1, 0x1, 0x8, 0, 100, 130},
      {"a weapon without a table", 9, 2, 2, 1, 0x1, 0, 0, 100, 100},
      {"stored charge of a plain attack", 3, 0, 0, 1, 0x80000, 0, 2, 100, 115},
      {"level past the table clamps to its last", 1, 7, 0, 1, 0, 0, 0, 10, 20},
      {"charge past the table clamps to its last", 2, 0, 0, 1, 0x1, 0, 9, 10, 13},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.name);
    b->weapon_kind = c.weapon;
    b->weapon_level = c.level;
    b->attack_pct = c.attack_pct;
    b->act.charge_level = c.charge;
    // Scaling overwrites the damage in place, so each row needs a new record; scaling the same one
    // again would compound.
    part->attack = AttackRecord{};
    part->attack.id = c.id;
    part->attack.attack_flags = c.hit_flags;
    part->attack.second_flags = c.hit_flags2;
    part->attack.damage = c.damage;
    EXPECT_EQ(pl_weapon_damage_scale(player, part), 0u);
    EXPECT_EQ(part->attack.damage, c.expected);
  }
}

TEST_F(WeaponHitTest, BonusWeaponsScaleBySpecialStep) {
  b->weapon_kind = 57;
  // The base damage is 100, so these read as percentages. Steps 7 and 8 give the same 250.
  const int32_t expected[] = {100, 105, 115, 130, 140, 160, 200, 250, 250};
  for (uint8_t step = 0; step < 9; ++step) {
    b->special_weapon_step = step;
    part->attack = AttackRecord{};
    part->attack.damage = 100;
    pl_weapon_damage_scale(player, part);
    EXPECT_EQ(part->attack.damage, expected[step]) << int(step);
  }
  b->special_weapon_step = 0;
}

TEST_F(WeaponHitTest, SpecialModeMarksTheAttackUnlessKind69) {
  b->player_flags |= kPlSpecialMode;
  // Weapon 9 has no table of its own, so the special mode is the only thing at work here.
  b->weapon_kind = 9;
  part->attack.id = 1;
  EXPECT_EQ(pl_weapon_damage_scale(player, part), kPlSpecialMode);
  // All three bits have to be added to the attack; attack kind 69 must come out with none.
  EXPECT_EQ(part->attack.attack_flags & 0x11000400u, 0x11000400u);
  part->attack = AttackRecord{};
  part->attack.id = 69;
  pl_weapon_damage_scale(player, part);
  EXPECT_EQ(part->attack.attack_flags, 0u);
}

TEST_F(WeaponHitTest, TheLoadedAttackIsScaledThroughTheInstalledRoutine) {
  b->weapon_kind = 1;
  b->weapon_level = 2;
  AttackRecord table[2] = {};
  table[0].id = 7;
  table[0].damage = 10;
  // The id 0xff closes the table, so a search for an absent id has somewhere to stop.
  table[1].id = 0xff;
  // The test never calls the scaling itself: loading the record runs it, and weapon 1 at level 2
  // turns the table's 10 into 20.
  ASSERT_EQ(part_attack_load(part, &part->attack, table, 7), 1);
  EXPECT_EQ(part->attack.damage, 20);
}

// The bonus is signed here although the attack record stores it as an unsigned byte.
struct StopCase {
  uint8_t class_row;
  int8_t bonus;
  uint8_t part_kind;
  uint8_t expected;
};

// Row 0 has a base of -1, so a bonus of 3 gives 2 and no bonus gives 0, not -1. Row 4 has a base
// of 1, and a bonus of -3 would give -2 and stops at 0.
TEST_F(WeaponHitTest, HitStopIsTheClassRowBasePlusTheBonusNeverBelowZero) {
  const StopCase cases[] = {
      {0, 3, 1, 2}, {0, 0, 1, 0}, {4, 0, 1, 1}, {2, 5, 1, 5}, {4, -3, 1, 0}, {9, 0, 1, 1},
      {4, 4, 17, 99},  // parts of kind 17 give no hit-stop
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.class_row) << " " << int(c.bonus));
    target->class_row = c.class_row;
    part->kind = c.part_kind;
    // A bonus of -3 is stored as 253, so the code under test must read the byte back as signed.
    part->attack.hit_stop = uint8_t(c.bonus);
    strike(part, target, false);
    // The odd starting value tells "left untouched" from "set to 0", which is what the row with
    // part kind 17 relies on.
    b->hit_stop = 99;
    pl_weapon_hitstop(part);
    EXPECT_EQ(b->hit_stop, c.expected);
  }
}

TEST_F(WeaponHitTest, NothingStruckIsNoHit) {
  EXPECT_EQ(pl_weapon_hit_apply(player, part), 0);
  EXPECT_EQ(b->action_flags[0], 0u);
}

// A clean hit returns 1 and a deflection 0. The attack bit 0x400 makes a guarded strike count as
// clean. A recoil sends the action to recovery and drops the hit-stop; the weapon bit 0x4000 or
// the attack bit 0x2000 prevents both, though the deflection still sounds.
TEST_F(WeaponHitTest, CleanHitsAndDeflections) {
  struct Case {
    const char* name;
    bool guarded;
    uint32_t hit_flags;
    uint8_t type;
    uint32_t weapon_flags;
    int32_t result;
    uint32_t act_flags;
    bool sound;
    uint8_t hit_stop;
  };
  const Case cases[] = {
      {"clean", false, 0, 0, 0, 1, kActHitLanded, false, 7},
      {"through the guard", true, 0x400, 0, 0, 1, kActHitLanded, false, 7},
      {"heavy deflection", true, 0, 0, 0, 0, kActToRecovery1, true, 0},
      {"type 2 deflects silently", true, 0, 2, 0, 0, kActToRecovery1, false, 0},
      {"no recoil by the weapon", true, 0, 0, 0x4000, 0, 0, true, 7},
      {"no recoil by the attack", true, 0x2000, 0, 0, 0, 0, true, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_calls.sounds.clear();
    player->kind = c.type;
    b->weapon_kind = 3;
    b->weapon_flags = c.weapon_flags;
    b->action_flags[0] = 0;
    b->player_flags2 = 0x1000;  // no window bonus in this table
    // Starting at 7 shows which outcomes clear the hit-stop and which leave it as it was.
    b->hit_stop = 7;
    part->attack = AttackRecord{};
    part->attack.attack_flags = c.hit_flags;
    strike(part, target, c.guarded);
    EXPECT_EQ(pl_weapon_hit_apply(player, part), c.result);
    EXPECT_EQ(b->action_flags[0], c.act_flags);
    EXPECT_EQ(b->hit_stop, c.hit_stop);
    // The sound id carries the weapon kind in its second byte, here 3.
    const bool sounded = !g_calls.sounds.empty() && g_calls.sounds[0].id == 0x37000004u + 3 * 256;
    EXPECT_EQ(sounded, c.sound);
  }
  player->kind = 0;
}

TEST_F(WeaponHitTest, DeflectionOfAnotherPartIsLight) {
  // A part of kind 1 recoils into the other recovery flag; any caller that tells the two recoils
  // apart depends on this difference.
  part->kind = 2;
  strike(part, target, true);
  EXPECT_EQ(pl_weapon_hit_apply(player, part), 0);
  EXPECT_EQ(b->action_flags[0], kActToRecovery);
}

TEST_F(WeaponHitTest, RepeatingStrikesEnd) {
  part->attack.id = 94;
  // The mark is set by hand so that its clearing can be seen, first for attack kind 94 on a guard,
  // then for action code 75 on a clean hit.
  part->attack_found = 1;
  strike(part, target, true);
  pl_weapon_hit_apply(player, part);
  EXPECT_EQ(part->attack_found, 0) << "attack kinds 94 and 95 end their repeat";
  part->attack.id = 1;
  part->attack_found = 1;
  pl_actor(player)->action_code = 75;
  strike(part, target, false);
  pl_weapon_hit_apply(player, part);
  EXPECT_EQ(part->attack_found, 0) << "the sword's clean hit under hit kind 75";
}

TEST_F(WeaponHitTest, SpecialModeGivesTheWindowBonusOncePerAction) {
  b->player_flags |= kPlSpecialMode;
  strike(part, target, false);
  ASSERT_EQ(pl_weapon_hit_apply(player, part), 1);
  EXPECT_EQ(b->act.window_bonus, 5);
  EXPECT_TRUE(b->player_flags2 & 0x1000);
  // The bonus is zeroed but the mark 0x1000 is kept, so a second grant would show up as a non-zero
  // value.
  b->act.window_bonus = 0;
  pl_weapon_hit_apply(player, part);
  EXPECT_EQ(b->act.window_bonus, 0) << "once until the action reset clears the mark";
  // Clearing the word removes the mark, so from here only the challenge flag can hold the bonus
  // back.
  b->player_flags2 = 0;
  state_word_a() |= kSysChallenge;
  pl_weapon_hit_apply(player, part);
  EXPECT_EQ(b->act.window_bonus, 0) << "none in the challenge mode";
  // An enemy of a kind whose flag word has bit 0x1 gives 2.
  state_word_a() &= ~kSysChallenge;
  b->player_flags2 = 0;
  // The special mode is still on, so the result of 2 shows that the enemy's kind bit decides
  // before the mode's 5.
  target->kind_flags = KindFlagTable[0x0a];
  ASSERT_TRUE(target->kind_flags & 0x1);
  pl_weapon_hit_apply(player, part);
  EXPECT_EQ(b->act.window_bonus, 2);
}

TEST_F(WeaponHitTest, AHitSlowsTheSwingByMovingTheTrackBackOneFrame) {
  struct Case {
    uint8_t type, enemy_kind;
    int32_t frame;
    uint16_t ramp;
  };
  // Kind 0 slows for 3 frames, or 20 against enemy kind 15; kind 1 gets 3 even against that enemy,
  // and kind 2 gets none. A swing still at frame 1 is not slowed.
  const Case cases[] = {{0, 5, 5, 3}, {0, 15, 5, 20}, {1, 15, 5, 3}, {2, 5, 5, 0}, {0, 5, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.type) << " " << int(c.enemy_kind) << " " << c.frame);
    player->kind = c.type;
    target->kind = c.enemy_kind;
    pl_state_word_set(player, kPlStAction);
    b->act.ramp_left = b->act.ramp_len = 0;
    // The mark keeps the window bonus out of this test.
    b->player_flags2 = 0x1000;
    part->attack.attack_flags = 0x200000;
    part->attack_found = 1;
    motion_script(c.frame, false, 0);
    strike(part, target, false);
    ASSERT_EQ(pl_weapon_hit_apply(player, part), 1);
    EXPECT_EQ(b->act.ramp_left, c.ramp);
    EXPECT_EQ(b->act.ramp_len, c.ramp);
    // At frame 5 the track goes back to 4 while the ramp remembers 5, the frame at which the hit
    // landed. Without a ramp the track stays put.
    EXPECT_EQ(pl_track_frame(player), c.ramp ? c.frame - 1 : c.frame);
    // Only the long ramp of 20 also ends the attack's search.
    EXPECT_EQ(part->attack_found, c.ramp == 20 ? 0 : 1);
    if (c.ramp) {
      EXPECT_EQ(b->act.ramp_frame, c.frame);
    }
  }
  player->kind = 0;
}

}  // namespace
