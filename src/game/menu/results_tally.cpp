// The tally at the end of the game: counters into points, a rank, the result rows and the new
// unlocks.
#include "class/c_system.h"
#include "game/menu/game_settings.h"
#include "game/menu/results.h"
#include "game/menu/save_build.h"
#include "game/menu/save_load.h"

namespace {

// Its hooks may be null, so the helpers below supply defaults: 0 for words and costumes, false for
// flags, and 1 for the difficulty.
ResultsLink g_link;

struct Pair {
  uint32_t value, bound;
};

// Per counter: the starting bound, then each range's points and far bound.
constexpr Pair kThresholds[kResultsCounters][7] = {
    {{0, 0},
     {10, 1296000},
     {6, 1728000},
     {4, 2376000},
     {3, 3024000},
     {2, 3672000},
     {1, 0xFFFFFFFF}},
    {{0, 0xFFFFFFFF}, {10, 170000}, {6, 145000}, {4, 125000}, {3, 100000}, {2, 70000}, {1, 0}},
    {{0, 0xFFFFFFFF}, {10, 2300}, {6, 2000}, {4, 1700}, {3, 1300}, {2, 1000}, {1, 0}},
    {{0, 0xFFFFFFFF}, {10, 600}, {6, 500}, {4, 350}, {3, 200}, {2, 50}, {1, 0}},
    {{0, 0xFFFFFFFF}, {10, 100}, {6, 70}, {4, 50}, {3, 40}, {2, 20}, {1, 0}},
};
// Upper limit for the first rank's range, well above the 50 points that can be reached.
constexpr uint32_t kRankStart = 999;
constexpr Pair kRanks[6] = {{0, 41}, {1, 34}, {2, 26}, {3, 18}, {4, 0}, {0, 0}};
// results_screen.cpp has its own copy of this value to choose the page files. Change both
// together, or the perfect picture and its file no longer match.
constexpr uint32_t kPerfect = 50;

// Counter n's byte in the character record, and whether character 2 adds to the first column.
constexpr uint32_t kCounterByte[kResultsCounters] = {56, 8, 4, 60, 64};
constexpr bool kWithCharacter2[kResultsCounters] = {true, false, true, true, true};
constexpr uint32_t kDamageByte = 68;

// A value within [low, high) of a range between two bounds, whichever way the table runs.
bool within(uint32_t v, uint32_t a, uint32_t b) {
  // The lower bound belongs to the range and the upper one does not. Ordering the two first lets
  // the time table ascend while the other four descend.
  const uint32_t lo = a < b ? a : b, hi = a < b ? b : a;
  return v >= lo && v < hi;
}

uint32_t word(int32_t character, uint32_t byte) {
  return g_link.record_word ? g_link.record_word(character, byte) : 0;
}
bool flag(int32_t n) { return g_link.game_flag && g_link.game_flag(n); }
uint8_t costume(int32_t c) { return g_link.costume ? g_link.costume(c) : 0; }
uint8_t difficulty() { return g_link.difficulty ? g_link.difficulty() : 1; }

// Where character 2 is left out of the first column, it is missing from the total as well, and so
// from the points.
void fill_columns(ResultsRecord* r) {
  for (uint32_t n = 0; n < kResultsCounters; ++n) {
    const uint32_t b = kCounterByte[n];
    r->columns[n][0] = word(0, b) + (kWithCharacter2[n] ? word(2, b) : 0);
    r->columns[n][1] = word(1, b);
    r->columns[n][2] = r->columns[n][0] + r->columns[n][1];
  }
}

// Rows 0-10 mean the same picture in both tables, so one number switches on both pages.
void show_row(uint32_t row) {
  if (row < kResultsRowsA) g_ResultsRowsA[row].active = 1;
  if (row < kResultsRowsB) g_ResultsRowsB[row].active = 1;
}

// Returns a row number for show_row, or 0 for no picture. Later tests override earlier ones, so
// their order is the priority: with both titles complete at rank 0, k goes from 8 to 7 and ends at
// 6.
uint32_t bonus_picture(uint32_t rank) {
  const uint8_t a = g_SaveLoad.unlock[kProfileTitleA], b = g_SaveLoad.unlock[kProfileTitleB];
  uint32_t k = 0;
  if (a & 1) k = 9;
  if (b & 1) k = 10;
  if ((a & 1) && (b & 1)) k = 8;
  if (rank == 0) {
    if ((a & 0x10) && (b & 2)) k = 7;
    if ((a & 0x1F) == 0x1F && (b & 0x3F) == 0x3F) k = 6;
  }
  return k;
}

}  // namespace

bool results_left_aligned() {
  const uint8_t l = g_System.language_code;
  return l >= 2 && l <= 7;
}

namespace {

// Sets rows 11-16 directly, as they exist in table B alone. It needs the columns filled and the
// rows already cleared.
void badges(const ResultsRecord* r) {
  LayoutRow20* b = g_ResultsRowsB;
  const uint32_t c2 = r->columns[2][2], c3 = r->columns[3][2];
  b[11].active = g_SaveLoad.save_counter == 1;
  // The zero test guards the division. With 2000 in counter 2, a count of 1000 in counter 3 gives
  // 0.5 and lights the badge.
  b[12].active = c2 != 0 && float(c3) / float(c2) >= 0.4f;
  // 1080000 frames are exactly 5 hours, which still counts.
  b[13].active = r->columns[0][2] <= 1080000;
  b[14].active = g_link.turn_latch && g_link.turn_latch() == 23;
  b[15].active = c2 >= 3000;
  b[16].active = word(0, kDamageByte) + word(1, kDamageByte) <= 5120;
}

// An unlock already held changes nothing and is not announced again. Several unlock bits may share
// one announcement: 0x40000000 and 0x80000000 both set new bit 0.
void grant(ResultsRecord* r, uint32_t bit, uint32_t new_bit) {
  if (g_Settings.unlock & bit) return;
  g_Settings.unlock |= bit;
  g_Settings.new_unlock |= bit;
  r->new_unlocks |= 1u << new_bit;
}

void unlocks(ResultsRecord* r) {
  const uint8_t d = difficulty();
  grant(r, 0x40000000, 0);
  if (d == 1) {
    grant(r, 0x80000000, 0);
    grant(r, 0x00100000, 1);
  }
  bool all = true;
  // Stops at the first clear flag; all fourteen, and 1809 as well, must be set.
  for (int32_t n = 1792; n <= 1805 && all; ++n) all = flag(n);
  if (all && flag(1809)) grant(r, 0x10000000, 0);
  if (g_link.challenge && g_link.challenge() == -3) grant(r, 0x20000000, 0);
  if (d == 2) grant(r, 0x00400000, 1);
  if (g_link.special_start && g_link.special_start() == 2) grant(r, 0x00080000, 1);
  // 1 means character 0 wears costume 3, 2 means character 1 wears costume 1. Both together give
  // 3, which grants nothing here.
  const uint32_t costume_case = 2u * (costume(1) == 1) + (costume(0) == 3);
  if (costume_case == 1) grant(r, 0x02000000, 2);
  if (costume_case == 2) grant(r, 0x08000000, 2);
  if (costume_case == 0 && !(g_Settings.unlock & (0x08000000 | 0x02000000))) {
    const uint32_t c0 = word(0, kCounterByte[1]), c1 = word(1, kCounterByte[1]);
    if (c0 >= c1) {
      grant(r, 0x08000000, 2);
      r->new_unlocks |= 0x100;
    }
    // Not an else: on a tie both costumes are granted and both comparison bits set, under the
    // single announcement 2.
    if (c0 <= c1) {
      grant(r, 0x02000000, 2);
      r->new_unlocks |= 0x200;
    }
  }
  if (r->rank == 0) grant(r, 0x01000000, 2);
  if (flag(1843)) grant(r, 0x00040000, 3);
  if (flag(1847)) grant(r, 0x00020000, 4);
  if (flag(1844)) grant(r, 0x00010000, 5);
}

}  // namespace

void results_link_install(const ResultsLink& link) { g_link = link; }
const ResultsLink& results_link() { return g_link; }

// Finds the range between neighbouring bounds that holds the total. For counter 1, 170000 earns 10
// points and 169999 earns 6; for counter 0, 1296000 frames already fall to 6.
uint32_t results_points(uint32_t counter, uint32_t total) {
  if (counter >= kResultsCounters) return 0;
  const Pair* t = kThresholds[counter];
  for (uint32_t i = 1; i < 7; ++i)
    if (within(total, t[i - 1].bound, t[i].bound)) return t[i].value;
  return 0;
}

// Each entry's bound is the lowest total for its rank and the upper limit for the next one. 34
// points fail the first bound of 41, then fit 34 to 40 and give rank 1.
uint32_t results_rank(uint32_t point_total) {
  uint32_t upper = kRankStart;
  for (const Pair& p : kRanks) {
    if (point_total >= p.bound && point_total < upper) return p.value;
    upper = p.bound;
  }
  return 4;
}

// The order matters: points need the columns, pictures and unlocks need the final rank, and the
// rows must be cleared before any is switched on.
void results_tally(ResultsRecord* r) {
  r->state = 0;
  r->new_unlocks = 0;
  r->announcement = 0;
  save_state_save();
  fill_columns(r);
  r->point_total = 0;
  for (uint32_t n = 0; n < kResultsCounters; ++n) {
    r->points[n] = results_points(n, r->columns[n][2]);
    r->point_total += r->points[n];
  }
  r->rank = results_rank(r->point_total);
  // Done before the pictures and unlocks are chosen, so difficulty 0 gets neither the rank 0 bonus
  // pictures nor the rank 0 unlock.
  if (difficulty() == 0 && r->rank == 0) r->rank = 1;
  for (uint8_t& a : r->line_alphas) a = 0;
  r->current_line = 0;
  for (LayoutRow20& row : g_ResultsRowsA) row.active = 0;
  for (LayoutRow20& row : g_ResultsRowsB) row.active = 0;
  // Row 0 is the perfect picture, so ranks are shifted by one: rank 2 shows row 3.
  show_row(r->point_total == kPerfect ? 0 : r->rank + 1);
  const uint32_t k = bonus_picture(r->rank);
  if (k > 0 && !results_left_aligned()) show_row(k);
  badges(r);
  unlocks(r);
}
