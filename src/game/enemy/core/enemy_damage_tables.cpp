/*
 * Holds the constant numbers behind hit damage, hit sounds, stun and down times, and random drops.
 * The large per-kind tables are built by constexpr helpers that first fill every row with a
 * default and then overwrite the kinds named in a short list, so a kind left out still has a
 * usable row. enemy_damage_amount reads the percentages and the finishing divisors, indexing by
 * kind, weapon attribute and difficulty. Nothing here changes at run time, and lookups are not
 * range-checked, so callers must bring their indices into range first.
 */
#include "game/enemy/core/enemy_damage_tables.h"

#include <initializer_list>

namespace {

using SoundRow = std::array<int32_t, 5>;
using Pct13 = std::array<uint16_t, 13>;

constexpr int32_t N = -1;

struct SoundRowSpec {
  std::initializer_list<uint8_t> kinds;
  SoundRow row;
};

// Specs are applied in order, so a kind listed twice keeps the later row. Each kind must be below
// kEnemyKinds, as it indexes the table directly.
constexpr std::array<SoundRow, kEnemyKinds> make_sounds(std::initializer_list<SoundRowSpec> specs) {
  std::array<SoundRow, kEnemyKinds> t{};
  // Needed because the array starts as zeros, and 0 would not read as "no sound". A kind in no
  // spec, such as 0x0d, keeps five times -1.
  for (auto& r : t) r = {N, N, N, N, N};
  for (const SoundRowSpec& s : specs)
    for (uint8_t k : s.kinds) t[k] = s.row;
  return t;
}

struct PctRowSpec {
  std::initializer_list<uint8_t> kinds;
  std::array<uint16_t, 12> pct;  // attribute bytes 1-12
};

// Entry i of a spec goes to column i + 1, so column 0, the unused attribute, stays at 100. For
// kind 0x08 the ninth number, 30, answers attribute 9 and turns a hit of 50 into 15.
constexpr std::array<Pct13, kEnemyKinds> make_weapon_pct(std::initializer_list<PctRowSpec> specs) {
  std::array<Pct13, kEnemyKinds> t{};
  for (auto& r : t)
    for (auto& v : r) v = 100;
  for (const PctRowSpec& s : specs)
    for (uint8_t k : s.kinds)
      for (uint32_t i = 0; i < 12; ++i) t[k][i + 1] = s.pct[i];
  return t;
}

// Kinds without a line of their own keep 300 and 100: a flagged hit of 20 does 60 through the
// first column and 20 through the second.
constexpr std::array<std::array<uint16_t, 2>, kEnemyKinds> make_damage_pct() {
  std::array<std::array<uint16_t, 2>, kEnemyKinds> t{};
  for (auto& r : t) r = {300, 100};
  t[0x0a] = t[0x0d] = {150, 50};
  t[0x17] = t[0x18] = {150, 60};
  for (uint8_t k = 0x19; k <= 0x1c; ++k) t[k] = {135, 40};
  t[0x1d] = {100, 100};
  t[0x2b] = t[0x2c] = {135, 100};
  return t;
}

// The first A entries hold one item and the other B the second. The assertion stops the build if
// the two counts do not fill the list exactly.
template <size_t A, size_t B>
constexpr std::array<uint16_t, 16> list_of(uint16_t first, uint16_t second) {
  static_assert(A + B == 16);
  std::array<uint16_t, 16> l{};
  for (size_t i = 0; i < 16; ++i) l[i] = i < A ? first : second;
  return l;
}

}  // namespace

// A row may be filled in part: kind 0x0a has hit and guard sounds but no voices. Each entry
// therefore has to be tested for -1, not just the row.
const std::array<std::array<int32_t, 5>, kEnemyKinds> EnemySoundRows = make_sounds({
    {{0x00}, {N, N, N, N, 0x2d000002}},
    {{0x01, 0x32}, {0x0e000102, 0x22000102, 0x0f000102, 0x0b000102, 0x0a000102}},
    {{0x02, 0x07, 0x1e, 0x21, 0x22, 0x23, 0x24, 0x29},
     {0x14000202, 0x18000202, 0x1c000202, 0x0b000202, 0x0a000202}},
    {{0x03, 0x31}, {0x10000302, 0x14000302, 0x20000302, 0x0c000302, 0x0a000302}},
    {{0x04, 0x1f}, {0x14000402, 0x18000402, 0x19000402, 0x0c000402, 0x0a000402}},
    {{0x05, 0x20}, {0x1d000502, 0x21000502, 0x19000502, 0x0b000502, 0x0a000502}},
    {{0x06, 0x2d}, {0x18000602, 0x1c000602, 0x10000602, 0x0c000602, 0x0a000602}},
    {{0x08}, {0x14000802, 0x18000802, 0x19000802, 0x0b000802, 0x0a000802}},
    {{0x09}, {0x14000902, 0x18000902, 0x19000902, 0x0b000902, 0x0a000902}},
    {{0x0a}, {0x1a000a02, 0x24000a02, 0x12000a02, N, N}},
    {{0x0b, 0x10}, {0x18001002, 0x1c001002, 0x17001002, 0x0b001002, 0x0a001002}},
    {{0x0c}, {0x24000c02, 0x28000c02, 0x29000c02, 0x0b000c02, 0x0a000c02}},
    {{0x0e}, {0x15000e02, 0x15000e02, 0x0f000e02, 0x18000e02, 0x1a000e02}},
    {{0x0f}, {0x14000f02, 0x18000f02, 0x19000f02, 0x0b000f02, N}},
    {{0x11}, {0x0f001102, 0x11001102, 0x0d001102, N, N}},
    {{0x13}, {0x14001302, 0x18001302, 0x19001302, N, N}},
    {{0x14, 0x2e}, {0x14001402, 0x18001402, 0x19001402, N, N}},
    {{0x15}, {0x14001502, 0x18001502, 0x19001502, 0x0b001502, 0x0a001502}},
    {{0x16}, {0x14001602, 0x18001602, 0x19001602, 0x0b001602, 0x0a001602}},
    {{0x17, 0x18}, {0x0a001702, 0x0e001702, N, 0x3e001702, N}},
    {{0x19}, {0x1e001902, 0x20001902, 0x28001902, 0x0a001902, N}},
    {{0x1a}, {0x28001a02, 0x2b001a02, 0x2c001a02, 0x0a001a02, N}},
    {{0x1b}, {0x2f001b02, 0x32001b02, 0x1f001b02, 0x1b001b02, N}},
    {{0x1c}, {0x3a001c02, 0x3e001c02, 0x3f001c02, 0x0a001c02, N}},
    {{0x1d}, {0x37001d02, 0x3b001d02, 0x34001d02, 0x0b001d02, 0x0a001d02}},
    {{0x25}, {0x0b002502, 0x0b002502, N, N, N}},
    {{0x26}, {0x0d002602, 0x0d002602, 0x0c002602, 0x0e002602, 0x0e002602}},
    {{0x27}, {0x0e002702, 0x0e002702, 0x0e002702, N, N}},
    {{0x28, 0x33}, {0x1f002802, 0x23002802, 0x24002802, 0x0b002802, 0x0a002802}},
    {{0x2a}, {0x0f002a02, 0x11002a02, 0x0d002a02, N, N}},
    {{0x2b}, {0x23002b02, 0x24002b02, 0x25002b02, 0x0a002b02, N}},
    {{0x34}, {0x11003402, 0x11003402, 0x14003402, 0x0f003402, 0x10003402}},
});

const std::array<std::array<uint16_t, 2>, kEnemyKinds> KindDamagePct = make_damage_pct();

// The numbers start at attribute 1. For kind 0x34 attribute 2 has 200, so a hit of 30 does 60,
// while a kind not listed takes 100 percent from each weapon.
const std::array<std::array<uint16_t, 13>, kEnemyKinds> KindWeaponPct = make_weapon_pct({
    {{0x00}, {100, 100, 100, 100, 100, 100, 80, 120, 100, 100, 100, 100}},
    {{0x08, 0x09, 0x0b}, {100, 150, 100, 100, 150, 100, 150, 100, 30, 100, 100, 100}},
    {{0x0a}, {100, 100, 100, 75, 100, 100, 75, 30, 100, 100, 100, 100}},
    {{0x0c}, {100, 100, 150, 100, 50, 150, 100, 150, 50, 100, 100, 100}},
    {{0x0d}, {150, 100, 100, 70, 100, 100, 70, 150, 100, 100, 100, 100}},
    {{0x0e}, {100, 100, 100, 150, 100, 100, 100, 100, 100, 100, 100, 100}},
    {{0x0f}, {100, 150, 100, 100, 150, 100, 150, 50, 100, 100, 100, 100}},
    {{0x11}, {100, 100, 150, 100, 100, 150, 100, 100, 100, 100, 100, 100}},
    {{0x13}, {100, 100, 100, 120, 100, 100, 100, 100, 130, 100, 100, 100}},
    {{0x14}, {100, 60, 100, 120, 60, 100, 70, 100, 100, 100, 100, 100}},
    {{0x17, 0x18}, {80, 80, 50, 80, 80, 50, 100, 70, 70, 100, 100, 100}},
    {{0x19}, {50, 50, 70, 100, 40, 70, 100, 100, 100, 100, 100, 100}},
    {{0x1a}, {100, 100, 100, 100, 100, 100, 35, 45, 45, 100, 100, 100}},
    {{0x1b}, {40, 55, 55, 40, 55, 55, 100, 100, 100, 100, 100, 100}},
    {{0x1c}, {100, 100, 100, 100, 100, 100, 50, 50, 50, 100, 100, 100}},
    {{0x2b}, {50, 50, 50, 100, 100, 100, 100, 100, 100, 100, 100, 100}},
    {{0x2c}, {40, 40, 40, 40, 40, 40, 40, 40, 40, 100, 100, 100}},
    {{0x2d, 0x31}, {120, 100, 100, 120, 100, 100, 120, 100, 100, 100, 100, 100}},
    {{0x2e}, {100, 100, 100, 120, 75, 75, 100, 100, 100, 100, 100, 100}},
    {{0x34}, {50, 200, 50, 100, 150, 70, 150, 70, 70, 100, 100, 100}},
});

// A larger divisor means a weaker strike: at difficulty 2 an hp_max of 1000 gives 66 from the
// first row and 142 from the second. No entry may be 0, since hp_max is divided by it.
const std::array<std::array<uint8_t, 4>, 2> FinishDivisors = {{{9, 12, 15, 15}, {5, 7, 7, 7}}};
const std::array<uint8_t, 5> StunResist = {255, 0, 0, 0, 1};
const DifficultyTimers EnemyTimers = {
    {600, 600, 600, 600}, {480, 360, 240, 240}, {180, 180, 180, 180}};
// Times grow with the weapon level and shrink with difficulty until 2, after which difficulty 3
// repeats the same row.
const std::array<std::array<uint16_t, 3>, 4> DownTimeTable = {
    {{210, 240, 300}, {150, 180, 240}, {120, 150, 210}, {120, 150, 210}}};
const std::array<uint8_t, 6> ReactionRemap = {2, 2, 1, 0, 0, 2};

// Thresholds fall while the bonus rises, and the closing threshold of 0 leaves no unsigned value
// below the table.
const std::array<DropThreshold, 6> DropThresholds = {
    {{32, 0}, {20, 400}, {12, 800}, {8, 1200}, {5, 2400}, {0, 4800}}};
// Limits fall to a closing 0 within each difficulty, so every amount has a row. At difficulty 0
// the 3500 row gives 8 of 32, one in four, and even the last row keeps 1 of 32; on the others the
// last chance is 0.
const std::array<DropChanceRows, 4> DropChanceFirst = {{
    {{{5000, 10}, {3500, 8}, {2000, 5}, {500, 3}, {0, 1}}},
    {{{5000, 9}, {3500, 5}, {2000, 3}, {1000, 2}, {0, 0}}},
    {{{5000, 4}, {3500, 2}, {2000, 1}, {1000, 1}, {0, 0}}},
    {{{5000, 2}, {3500, 1}, {2000, 1}, {1000, 0}, {0, 0}}},
}};
const std::array<DropChanceRows, 4> DropChanceSecond = {{
    {{{5000, 9}, {3500, 4}, {2000, 3}, {500, 2}, {0, 1}}},
    {{{5000, 8}, {3500, 4}, {2000, 3}, {1000, 1}, {0, 0}}},
    {{{5000, 4}, {3500, 2}, {2000, 1}, {1000, 1}, {0, 0}}},
    {{{5000, 3}, {3500, 2}, {2000, 1}, {1000, 1}, {0, 0}}},
}};
// Position i stands for item 352 + i, so the 4 at position 4 belongs to item 356.
const std::array<uint8_t, 10> DropFirstWeights = {1, 1, 2, 2, 4, 2, 5, 6, 6, 8};
// Shares its positions with DropSecondItems: the closing 2 belongs to item 276. The two arrays
// must be reordered or extended together.
const std::array<uint8_t, 6> DropSecondDivisors = {4, 10, 10, 10, 10, 2};
const std::array<uint16_t, 6> DropSecondItems = {250, 251, 252, 253, 254, 276};
// Item 354 fills 8 of 16 entries at difficulty 0 and 2 of 16 above it; the rich lists raise that
// to 12 and 3. Item 352 takes the rest.
const std::array<std::array<std::array<uint16_t, 16>, 2>, 2> DropFirstLists = {{
    {{list_of<8, 8>(354, 352), list_of<2, 14>(354, 352)}},
    {{list_of<12, 4>(354, 352), list_of<3, 13>(354, 352)}},
}};

namespace {
// Fills n251 entries with item 251, the next n252 with 252 and the remainder with 250. Counts of 2
// and 1 therefore leave 13 entries of 250; the two counts together should not pass 16, or the tail
// is cut off.
constexpr std::array<uint16_t, 16> second_list(uint8_t n251, uint8_t n252) {
  std::array<uint16_t, 16> l{};
  for (size_t i = 0; i < 16; ++i) l[i] = i < n251 ? 251 : i < size_t(n251 + n252) ? 252 : 250;
  return l;
}
}  // namespace

const std::array<std::array<uint16_t, 16>, 2> DropSecondLists = {second_list(2, 2),
                                                                 second_list(2, 1)};

// Items without a case, such as 352 and 354 from the first lists, come as a single piece, so the
// count is never 0.
uint8_t drop_item_count(uint16_t item) {
  switch (item) {
    case 250:
      return 5;
    case 251:
    case 252:
    case 276:
      return 4;
    case 253:
    case 254:
      return 3;
    default:
      return 1;
  }
}
