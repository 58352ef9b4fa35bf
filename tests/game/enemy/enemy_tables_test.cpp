/*
 * Checks the static enemy tables against expected values written out here: hit points by kind and
 * difficulty, scales, data file names, grab offsets, emerge records and kind routines. The tests
 * share no state and can run in any order. Hit-point rows are compared in two ways, as value
 * counts where order is left open and entry by entry where it is fixed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "game/enemy/core/enemy_tables.h"
#include "sdk/file_names.h"

namespace {

using Multiset = std::map<int32_t, int>;

// Counts how often a value occurs in the row, dropping its position, so two rows compare equal
// when their values have the same shares.
Multiset multiset_of(const HpRow& row) {
  Multiset m;
  for (int32_t v : row) ++m[v];
  return m;
}

struct HpCase {
  uint8_t kind;
  uint8_t difficulty;
  Multiset hp;
  float scale;
};

TEST(EnemyTables, HpRowsScaleAndDifficulty) {
  const HpCase cases[] = {
      {0x00, 0, {{230, 8}, {250, 8}}, 1.0f},
      {0x00, 3, {{550, 8}, {580, 8}}, 1.0f},
      {0x03, 3, {{1280, 16}}, 1.0f},
      {0x14, 0, {{850, 8}, {950, 8}}, 1.0f},
      {0x15, 1, {{2, 16}}, 1.1f},
      {0x16, 0, {{2, 16}}, 1.1f},
      {0x02, 3, {{480, 2}, {540, 6}, {580, 8}}, 1.0f},
      {0x29, 2, {{130, 16}}, 1.0f},
      {0x34, 3, {{3200, 16}}, 1.0f},
  };
  for (const HpCase& c : cases) {
    const EnemyParamRecord& r = EnemyParamTable[c.kind];
    // The cast makes the kind print as a number; a uint8_t would be streamed as a character.
    EXPECT_EQ(multiset_of(r.hp[c.difficulty]), c.hp) << "kind " << int(c.kind);
    EXPECT_FLOAT_EQ(r.scale, c.scale) << "kind " << int(c.kind);
  }
}

// Where a kind's own description orders its sixteen picks, the pick of a given random value is
// that entry, not only a value of the right share.
TEST(EnemyTables, KindsThatOrderTheirPicksKeepThatOrder) {
  struct Case {
    uint8_t kind, difficulty;
    HpRow row;
  };
  // In the first row picks 0 to 3 and 12 to 15 give 640 and 4 to 11 give 580; value counts alone
  // would be eight and eight in any order.
  const Case cases[] = {
      {0x0f, 0, {640, 640, 640, 640, 580, 580, 580, 580, 580, 580, 580, 580, 640, 640, 640, 640}},
      {0x0f, 1, {680, 680, 680, 680, 750, 750, 800, 800, 800, 800, 750, 750, 680, 680, 680, 680}},
      {0x13, 0, {850, 850, 850, 850, 950, 950, 950, 950, 950, 950, 950, 950, 850, 850, 850, 850}},
      {0x14, 1, {1000, 1000, 1000, 1000, 900, 900, 900, 900, 900, 900, 900, 900, 1000, 1000, 1000,
                 1000}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EnemyParamTable[c.kind].hp[c.difficulty], c.row)
        << "kind " << int(c.kind) << " difficulty " << int(c.difficulty);
}

TEST(EnemyTables, EveryKindNamesItsOwnDataFile) {
  for (uint32_t k = 0; k < kEnemyKinds; ++k) {
    // These three kinds expect em00's file, so 0x12 wants em00 while 0x13 wants em13.
    const bool shares_em00 = k == 0x12 || k == 0x2c || k == 0x30;
    char want[32];
    std::snprintf(want, sizeof want, "Enemy\\em%02x.ldt", shares_em00 ? 0u : k);
    const char* name = FileNameTableEntry(EnemyFileIdTable[k]);
    // Must stop the test here, since building a std::string from null is undefined.
    ASSERT_NE(name, nullptr) << "kind " << k;
    EXPECT_EQ(std::string(name), want) << "kind " << k;
  }
}

TEST(EnemyTables, GrabTablesAreConsoleRecordsOfTheKindsThatHaveThem) {
  const uint32_t a = enemy_grab_table(0x00, 0);
  // Zero means no table, so this has to hold before the address is turned into a pointer and read.
  ASSERT_NE(a, 0u);
  const GrabOffset* g = emu::to_ptr<GrabOffset>(a);
  EXPECT_FLOAT_EQ(g[0].x, 23.0f);
  EXPECT_FLOAT_EQ(g[5].z, 20.0f);
  EXPECT_FLOAT_EQ(g[3].w, 1.0f);
  EXPECT_EQ(enemy_grab_table(0x0c, 0), 0u) << "kind 0x0c has tables C and D only";
  EXPECT_NE(enemy_grab_table(0x0c, 2), 0u);
  EXPECT_EQ(enemy_grab_table(0x09, 3), 0u);
}

TEST(EnemyTables, EmergeRecordsAreSharedAsListed) {
  int with = 0;
  // Counts kinds that have a record, so one listed under two kinds counts twice.
  for (const EmergeRecord* r : EmergeTable) with += r != nullptr;
  EXPECT_EQ(with, 12);
  EXPECT_EQ(EmergeTable[0x31], EmergeTable[0x03]);
  EXPECT_EQ(EmergeTable[0x07], EmergeTable[0x02]);
  EXPECT_EQ(EmergeTable[0x06], nullptr);
}

TEST(EnemyTables, KindsWithoutCodeHaveNoRoutines) {
  EnemyKindCodes codes{};
  EXPECT_FALSE(enemy_kind_routine(0x0a, &codes)) << "a special kind whose row names none";
  // kEnemyKinds is one past the last kind and must be refused.
  EXPECT_FALSE(enemy_kind_routine(kEnemyKinds, &codes));
}

}  // namespace
