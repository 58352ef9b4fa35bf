/*
 * Checks the table that maps file numbers to disc names, and the lookups in both directions. Known
 * entries pin single numbers, while the counts per folder cover the whole table. The test for
 * names equal but for case backs the lookup by name, which could not otherwise give one definite
 * number.
 */
#include "sdk/file_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

TEST(FileNames, HasEveryEntryAndANullEnd) {
  EXPECT_EQ(kFileNameCount, 1276);
  // An ASSERT, since a null entry would make the rest of the checks pointless.
  for (int32_t i = 0; i < kFileNameCount; ++i) ASSERT_NE(FileNameTable[i], nullptr) << i;
  EXPECT_EQ(FileNameTable[kFileNameCount], nullptr);
  // One below the first number and one past the last both give null.
  EXPECT_EQ(FileNameTableEntry(-1), nullptr);
  EXPECT_EQ(FileNameTableEntry(kFileNameCount), nullptr);
}

TEST(FileNames, KnownEntries) {
  struct Case {
    int32_t number;
    const char* name;
  } cases[] = {
      {0, "Etc\\rslt_jn1.ldt"},         {31, "Area\\areaA06.ldt"},
      {448, "stream\\BGM\\bgm02C.adx"}, {796, "Area\\area100.ldt"},
      {1072, "Etc\\korlogo.vz3"},       {1110, "modules\\cri_adxi.irx"},
      {1126, "modules\\snddrv.irx"},    {1173, "stream\\BGM\\T033B_01.ADX"},
      {1180, "Pld\\pl0100.ldt"},        {1206, "Pld\\pl000b.ldt"},
      {1239, "movie\\OPENING.SFD"},     {1275, "Etc\\tokuten_k.ldt"},
  };
  for (const Case& c : cases) EXPECT_STREQ(FileNameTableEntry(c.number), c.name) << c.number;
}

TEST(FileNames, NoTwoNamesEqualIgnoringCase) {
  std::set<std::string> seen;
  for (int32_t i = 0; i < kFileNameCount; ++i)
    EXPECT_TRUE(seen.insert(lower(FileNameTable[i])).second) << i << " " << FileNameTable[i];
}

// The make-up of the disc's file list by folder; a slip in the table shows up here.
TEST(FileNames, EntriesPerFolder) {
  std::map<std::string, int> count;
  for (int32_t i = 0; i < kFileNameCount; ++i) {
    std::string name = FileNameTable[i];
    // The key is all that precedes the last backslash, so "stream\\BGM\\bgm02C.adx" counts under
    // "stream\\BGM". A name without a backslash would become its own key and fail the comparison.
    count[name.substr(0, name.rfind('\\'))]++;
  }
  // These counts add up to 1276, the size of the table.
  std::map<std::string, int> want = {
      {"stream\\BGM", 334}, {"Item", 271}, {"Area", 233},   {"Event", 106},
      {"Etc", 91},          {"Npc", 59},   {"Enemy", 53},   {"Weapon", 39},
      {"movie", 31},        {"Pld", 29},   {"modules", 17}, {"Sb", 13},
  };
  EXPECT_EQ(count, want);
}

// Names the game composes in either case find their entry; anything else finds none.
TEST(FileNames, LookupByNameIgnoresCase) {
  struct Case {
    const char* name;
    int32_t number;
  };
  // The whole name must match: "Area\\areaA06" without its extension finds nothing.
  const Case cases[] = {
      {"Etc\\rslt_jn1.ldt", 0},  {"Area\\area108.ldt", 3},   {"Area\\areaA06.ldt", 31},
      {"AREA\\AREAa06.LDT", 31}, {"area\\aread01.ldt", 137}, {"Area\\areaD01.ldt", 137},
      {"Area\\areaA06", -1},     {"", -1},                    {"Area\\zz.ldt", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FileNameLookup(c.name), c.number) << c.name;
  EXPECT_EQ(FileNameLookup(nullptr), -1);
  // Steps of 97 sample 14 entries, from 0 to 1261, and check that each name leads back to its
  // number.
  for (int32_t i = 0; i < kFileNameCount; i += 97) EXPECT_EQ(FileNameLookup(FileNameTable[i]), i);
}

}  // namespace
