// The character and weapon records: their start values, the load into the player and the save
// back, and the weapons recorded for later.
#include <gtest/gtest.h>

#include <cstring>

#include "character_world.h"

namespace {

using chartest::CharacterWorld;

// Follows a character's state between the records in set() and the live player with its block.
// Initialisation writes the start values, play copies one record into the player and selects the
// weapon it names, and pl_state_save writes the player back. Weapon and rank changes for the
// character being played wait in the block until such a save, while those for another character go
// into its record at once. Play mode and play time have to be set before the call that reads them.
TEST_F(CharacterWorld, RecordsStartWithEachCharactersWeaponAndHitPoints) {
  struct Case {
    int32_t type;
    uint8_t kind, level, rank, slot;
    int32_t hp;
  } cases[] = {
      {0, 13, 2, 1, 0, 1280},   {1, 23, 0, 0, 255, 1280}, {2, 38, 0, 0, 16, 1280},
      {3, 40, 0, 0, 255, 1600}, {4, 13, 2, 1, 0, 1280},  // type 4 plays with record 0
  };
  for (const Case& c : cases) {
    const CharacterRecord* r = pl_char_record(c.type);
    ASSERT_NE(r, nullptr) << c.type;
    EXPECT_EQ(r->weapon_kind, c.kind) << c.type;
    EXPECT_EQ(r->weapon_level, c.level) << c.type;
    EXPECT_EQ(r->charge_rank, c.rank) << c.type;
    EXPECT_EQ(r->equip_slot, c.slot) << c.type;
    EXPECT_EQ(r->hp, c.hp) << c.type;
    EXPECT_EQ(r->hp_max, c.hp) << c.type;
    EXPECT_EQ(r->gauge_max, 1280) << c.type;
    EXPECT_EQ(r->variant, 0) << c.type;
  }
  EXPECT_EQ(pl_char_record(4), pl_char_record(0));
  EXPECT_EQ(pl_char_record(5), nullptr);
  EXPECT_EQ(pl_char_record(-1), nullptr);
  // The records lie in console memory, in the order the save block copies them.
  EXPECT_NE(emu::to_addr(&set()), 0u);
  // The weapon records begin at byte 4 x 936 = 3744, right where the save layout expects them, so
  // a change in the size of a character record shows up here.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(&set().weapons[0]) - reinterpret_cast<uint8_t*>(&set()),
            4 * 936);
}

TEST_F(CharacterWorld, AWeaponRecordBelongsToItsOwnerOnly) {
  struct Case {
    int32_t type, kind, record;  // -1: none
  } cases[] = {
      {0, 0, 0},    {0, 13, 1},  {0, 4, 7},   {4, 57, 8},  {4, 58, 9},  {1, 23, 10},
      {1, 27, 15},  {2, 32, 16}, {3, 40, 18}, {2, 36, 20}, {0, 57, -1},  // type 4's weapon
      {4, 13, -1},                // type 0's weapon, though they share a character record
      {1, 13, -1},  {0, 99, -1},  // no record holds kind 99
      {0, 255, -1}, {0, -1, -1},  // records 21-23 stand for no kind
  };
  for (const Case& c : cases) {
    const WeaponInfo* w = pl_weapon_info(c.type, c.kind);
    // The comparison is by address: the lookup has to return the record in the set itself, because
    // levels and gauges are changed through the returned pointer.
    const WeaponInfo* want = c.record < 0 ? nullptr : &set().weapons[c.record];
    EXPECT_EQ(w, want) << c.type << " " << c.kind;
  }
}

TEST_F(CharacterWorld, WeaponRecordsStartFreshWithAFullGaugeUnlessTheyHaveNone) {
  struct Case {
    int record;
    uint32_t flags;
    int16_t gauge;
    uint8_t level, type, charge_max, owner;
  } cases[] = {
      {0, 0x82021, 0, 0, 0, 0, 0},  {1, 0x10123, 1280, 2, 1, 0, 0}, {7, 0xa4023, 0, 0, 10, 3, 0},
      {8, 0xa2003, 0, 0, 12, 3, 4}, {12, 0xf, 1280, 0, 7, 1, 1},    {14, 0xc007, 1280, 0, 9, 1, 1},
      {18, 0x80021, 0, 0, 0, 0, 3}, {23, 0x1, 1280, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const WeaponInfo& w = set().weapons[c.record];
    EXPECT_EQ(w.flags, c.flags) << c.record;
    // The rows with bit 0x80000 in their flags start with a gauge of 0, the others with 1280.
    EXPECT_EQ(w.gauge, c.gauge) << c.record;
    EXPECT_EQ(w.level, c.level) << c.record;
    EXPECT_EQ(w.type, c.type) << c.record;
    EXPECT_EQ(w.charge_max, c.charge_max) << c.record;
    EXPECT_EQ(w.owner, c.owner) << c.record;
  }
}

TEST_F(CharacterWorld, InitialisationClearsEverythingElseAndTheSharedBlock) {
  // The reference stays good across the initialisation, which rewrites the records in place, so
  // the same r shows the values before and after.
  CharacterRecord& r = set().characters[2];
  r.defeated = 77;
  r.unused[100] = 5;
  r.frames_played = 9;
  set().weapons[3].unused[10] = 1;
  set().shared[5] = 0x33;
  // The shared bytes exist twice, in the set and in the player's block. Both have to be cleared,
  // or the next save would copy the old bytes from the block back into the set.
  block()->shared[7] = 0x44;
  pl_records_init(player);
  EXPECT_EQ(r.defeated, 0u);
  EXPECT_EQ(r.unused[100], 0);
  EXPECT_EQ(r.frames_played, 0u);
  EXPECT_EQ(set().weapons[3].unused[10], 0);
  EXPECT_EQ(set().shared[5], 0);
  EXPECT_EQ(block()->shared[7], 0);
  pl_records_init(nullptr);  // no player: the records alone
}

TEST_F(CharacterWorld, PlayModeOneStartsCharactersZeroAndOneWithTheirBestWeapons) {
  // The mode comes before the new initialisation because that call is what hands out the stronger
  // start values.
  chartest::g_play_mode = 1;
  pl_records_init(player);
  EXPECT_EQ(set().characters[0].variant, 2);
  EXPECT_EQ(set().characters[0].charge_rank, 3);
  EXPECT_EQ(set().characters[1].variant, 2);
  EXPECT_EQ(set().characters[1].charge_rank, 0);
  for (int kind : {1, 2, 3}) {
    EXPECT_EQ(pl_weapon_info(0, kind)->level, 2) << kind;
    EXPECT_EQ(pl_weapon_info(0, kind)->charge_max, 3) << kind;
  }
  for (int kind : {17, 21, 18}) {
    EXPECT_EQ(pl_weapon_info(1, kind)->level, 2) << kind;
    EXPECT_EQ(pl_weapon_info(1, kind)->charge_max, 3) << kind;
  }
  EXPECT_EQ(pl_weapon_info(0, 4)->level, 0);
  EXPECT_EQ(pl_weapon_info(1, 27)->charge_max, 3);  // already 3 by its row
  EXPECT_EQ(pl_weapon_info(1, 16)->charge_max, 1);
}

TEST_F(CharacterWorld, LoadingACharacterFillsTheBlockAndSelectsTheRecordsWeapon) {
  CharacterRecord& r = set().characters[1];
  r.reserved_word = 0xabcdef;
  r.defeated = 12;
  r.points_earned = 3400;
  r.point_balance = 560;
  r.hp = 900;
  r.stock = 3;
  r.variant = 2;
  r.weapon_kind = 17;
  r.weapon_level = 1;  // the weapon's own record gives the level
  r.special_defeats = 4;
  r.pickup_tally = 5;
  r.damage_taken = 6;
  set().shared[0] = 0x5a;
  chartest::g_play_time = 4000;
  play(1);
  const CharacterBlock* b = block();
  EXPECT_EQ(player->kind, 1);
  EXPECT_EQ(player->sub, 2);
  EXPECT_EQ(b->reserved_word, 0xabcdefu);
  EXPECT_EQ(b->defeated, 12u);
  EXPECT_EQ(b->points_earned, 3400u);
  EXPECT_EQ(b->point_balance, 560u);
  EXPECT_EQ(player->hp, 900);
  EXPECT_EQ(player->hp_max, 1280);
  EXPECT_EQ(b->stock, 3);
  EXPECT_EQ(b->weapon_kind, 17);
  EXPECT_EQ(b->weapon_level, 0);
  EXPECT_EQ(b->weapon_flags, 0xfu);
  EXPECT_EQ(b->weapon_type, 7);
  EXPECT_EQ(b->gauge, 1280);
  // Three counters have other names in the record: special_defeats, pickup_tally and damage_taken.
  // The distinct values 4, 5 and 6 would show a mix-up.
  EXPECT_EQ(b->tally_special, 4u);
  EXPECT_EQ(b->tally_pickup, 5u);
  EXPECT_EQ(b->tally_damage, 6u);
  EXPECT_EQ(b->play_time_mark, 4000u);
  EXPECT_EQ(b->shared[0], 0x5a);
  EXPECT_EQ(pl_record_of_type(player, 5), 0);
  EXPECT_EQ(pl_record_of_type(nullptr, 1), 0);
}

TEST_F(CharacterWorld, SavingWritesThePlayerBackWithTheFramesPlayedSinceTheMark) {
  chartest::g_play_time = 1000;
  play(2);
  CharacterBlock* b = block();
  b->defeated = 40;
  b->point_balance = 99;
  b->stock = 2;
  b->gauge = 300;
  b->tally_pickup = 8;
  b->shared[111] = 0x7e;
  player->hp = 640;
  player->sub = 1;
  player->position = Vec4{1.5f, -2.0f, 3.25f, 1.0f};
  player->angles.y = 0x123;
  g_AreaState.area = 0x305;
  // The load set the mark to 1000, so the save below adds 1600 - 1000 = 600 frames.
  chartest::g_play_time = 1600;
  ASSERT_EQ(pl_state_save(player, 2), 1);
  const CharacterRecord& r = set().characters[2];
  EXPECT_EQ(r.defeated, 40u);
  EXPECT_EQ(r.point_balance, 99u);
  EXPECT_EQ(r.stock, 2);
  EXPECT_EQ(r.hp, 640);
  EXPECT_EQ(r.variant, 1);
  EXPECT_EQ(r.weapon_kind, 38);
  EXPECT_FLOAT_EQ(r.position[0], 1.5f);
  EXPECT_FLOAT_EQ(r.position[1], -2.0f);
  EXPECT_FLOAT_EQ(r.position[2], 3.25f);
  EXPECT_EQ(r.yaw, 0x123);
  EXPECT_EQ(r.area, 0x305);
  EXPECT_EQ(r.pickup_tally, 8u);
  EXPECT_EQ(r.frames_played, 600u);
  EXPECT_EQ(set().shared[111], 0x7e);
  EXPECT_EQ(pl_weapon_info(2, 38)->gauge, 300);  // the current weapon is stored too

  // A play time behind the mark (a loaded save) adds nothing and moves the mark.
  chartest::g_play_time = 200;
  // Subtracted without a check, a mark later than 200 would wrap to a huge unsigned number of
  // frames.
  pl_state_save(player, 2);
  EXPECT_EQ(r.frames_played, 600u);
  EXPECT_EQ(b->play_time_mark, 200u);
}

TEST_F(CharacterWorld, SavingTakesTheDeferredWeaponAndRankOnce) {
  play(0);
  ASSERT_TRUE(pl_weapon_set_pending(player, 4, 3, 1));  // type 4 counts as type 0
  // The value given here ends up in charge_rank; the weapon's level is the last argument of the
  // call above.
  ASSERT_TRUE(pl_weapon_set_pending_level(player, 0, 3));
  EXPECT_EQ(set().characters[0].weapon_kind, 13);  // nothing written yet
  pl_state_save(player, 0);
  const CharacterRecord& r = set().characters[0];
  EXPECT_EQ(r.weapon_kind, 3);
  EXPECT_EQ(r.weapon_level, 1);
  EXPECT_EQ(r.charge_rank, 3);
  EXPECT_EQ(block()->weapon_kind, 13);  // the player keeps its weapon until it reloads
  // The first save used up the deferred values, so this one writes what the player really holds:
  // weapon 13 and rank 1.
  pl_state_save(player, 0);
  EXPECT_EQ(r.weapon_kind, 13);
  EXPECT_EQ(r.charge_rank, 1);
}

TEST_F(CharacterWorld, SavingRefusesCompanionsAndTypesWithoutRecord) {
  play(0);
  set().characters[0].defeated = 5;
  // The block holds 9 and the record 5, so a refused save that still wrote something would be seen
  // in the last check.
  block()->defeated = 9;
  EXPECT_EQ(pl_state_save(player, 7), 0);
  EXPECT_EQ(pl_state_save(nullptr, 0), 0);
  player->class_id = 1;
  EXPECT_EQ(pl_state_save(player, 0), 0);
  EXPECT_EQ(pl_weapon_store(player, 13), 0);
  EXPECT_EQ(set().characters[0].defeated, 5u);
}

TEST_F(CharacterWorld, AWeaponForAnotherCharacterGoesStraightIntoItsRecord) {
  play(0);
  ASSERT_TRUE(pl_weapon_set_pending(player, 1, 21, 16));  // 16: the weapon's own level
  EXPECT_EQ(set().characters[1].weapon_kind, 21);
  EXPECT_EQ(set().characters[1].weapon_level, 0);
  // Character 1 is not being played, so no later save of the player has to carry the change and
  // nothing is left deferred.
  EXPECT_EQ(block()->deferred_weapon_flag, 0);
  ASSERT_TRUE(pl_weapon_set_pending_level(player, 2, 2));
  EXPECT_EQ(set().characters[2].charge_rank, 2);
  EXPECT_EQ(block()->deferred_rank_flag, 0);

  EXPECT_FALSE(pl_weapon_set_pending(player, 1, 13, 16));  // type 1 has no record of kind 13
  EXPECT_EQ(set().characters[1].weapon_kind, 21);
  EXPECT_FALSE(pl_weapon_set_pending(player, 6, 13, 0));
  EXPECT_FALSE(pl_weapon_set_pending_level(player, 6, 1));
}

TEST_F(CharacterWorld, ADeferredRecordWriteCommitsTheWeaponWithItsOwnLevel) {
  play(0);
  CharacterBlock* b = block();
  EXPECT_FALSE(pl_pending_weapon_commit(player));
  // The weapon starts at level 0, so a level of 2 proves that the commit reads the weapon's
  // record.
  pl_weapon_info(1, 18)->level = 2;
  b->deferred_write_flag = 1;
  b->deferred_write_weapon = 18;
  b->deferred_write_character = 1;
  EXPECT_TRUE(pl_pending_weapon_commit(player));
  EXPECT_EQ(b->deferred_write_flag, 0);
  EXPECT_EQ(set().characters[1].weapon_kind, 18);
  EXPECT_EQ(set().characters[1].weapon_level, 2);
  EXPECT_FALSE(pl_pending_weapon_commit(player));

  b->deferred_write_flag = 1;
  b->deferred_write_weapon = 13;  // not type 1's
  EXPECT_FALSE(pl_pending_weapon_commit(player));
  // A request that fails is dropped as well; otherwise each later commit would try the same
  // impossible weapon again.
  EXPECT_EQ(b->deferred_write_flag, 0);
  EXPECT_EQ(set().characters[1].weapon_kind, 18);
}

TEST_F(CharacterWorld, TheVariantOfTheCharacterPlayedIsThePlayersOwn) {
  set().characters[1].variant = 3;
  set().characters[2].variant = 1;
  play(1);
  // The player's variant now differs from the 3 in the record, which tells the two sources apart.
  player->sub = 4;
  EXPECT_EQ(pl_variant_of(1), 4);
  EXPECT_EQ(pl_variant_of(2), 1);
  EXPECT_EQ(pl_variant_of(9), 0);
  obj_player_set(nullptr);
  // Without a player the record answers, and it still holds 3 because the player's 4 was never
  // saved.
  EXPECT_EQ(pl_variant_of(1), 3);
}

TEST_F(CharacterWorld, TypeOnesGlobalsResetSetsItsStartWeapon) {
  pl_globals_reset();
  // This differs from the start values after initialisation, where character 1 has weapon 23 and
  // charge rank 0.
  EXPECT_EQ(set().characters[1].weapon_kind, 16);
  EXPECT_EQ(set().characters[1].weapon_level, 0);
  EXPECT_EQ(set().characters[1].charge_rank, 1);
}

}  // namespace
