// Kind sb02's data: the idle and move rows, the attack choice tables and reaches, the area
// point rules, the ledge jump points and the behaviour rules.
#include "game/player/sb02.h"
#include "game/player/sb_fighter.h"

namespace {

// Holds the constant tables that steer kind sb02 and the small functions that hand them out. Idle
// and move rows are returned by reference, the point and ledge lists as a pointer with a count,
// and the rules as a pointer alone, closed by the 0xff row. The attack tables yield kind numbers,
// which sb02_reaches can then test.
constexpr uint8_t kNo = 0xff;
constexpr uint16_t b1(uint16_t m) { return uint16_t(0x100 | m); }

constexpr Sb02Row kIdle[9] = {
    {48, 0, 0x100, 0, 0},      {48, 0, 0x100, 1, 0},      {b1(51), 0, 0x100, 1, 0},
    {b1(64), 24, 0x100, 1, 0}, {48, 24, 0x100, 1, 0},     {b1(112), 0, 0x100, 1, 0},
    {208, 0, 0x100, 0, 0},     {b1(46), 0, 0x100, 1, 0},  {0x300, 0, 0x100, 0, 0},
};
// The state code names rows 2, 5, 10, 11, 12 and 14 by number and treats rows past 6 differently
// in st_move, so add new rows at the end and raise the bound in sb02_move_row.
constexpr Sb02Row kMove[17] = {
    {b1(49), 24, 0x100, 2, 63}, {b1(50), 24, 0x100, 0, 26}, {b1(58), 0, 0x100, 1, 0},
    {b1(59), 0, 0x100, 1, 0},   {b1(60), 0, 0x100, 1, 0},   {b1(49), 24, 0x100, 1, 0},
    {b1(56), 24, 0x100, 1, 0},  {b1(50), 24, 0x100, 1, 26}, {78, 0, 0x100, 1, 0},
    {79, 0, 0x100, 1, 0},       {70, 0, 0x100, 1, 0},       {76, 0, 0x100, 1, 0},
    {73, 0, 0x100, 1, 0},       {72, 0, 0x100, 1, 0},       {75, 0, 0x100, 1, 0},
    {74, 0, 0x100, 1, 0},       {b1(111), 0, 0x100, 1, 0},
};

using Row = uint8_t[32];
// Repeated entries set how often a kind comes up across the 32 columns: row 0 here holds kind 0 in
// 20 of them and kinds 1, 3 and 4 in four each.
constexpr Row kTableA[4] = {
    {0, 0, 0, 0, 0, 1, 3, 4, 0, 0, 0, 0, 0, 1, 3, 4, 0, 0, 0, 0, 0, 1, 3, 4, 0, 0, 0, 0, 0, 1, 3, 4},
    {2, 5, 5, 5, 5, 5, 2, kNo, 2, 5, 5, 5, 5, 5, 2, kNo,
     2, 5, 5, 5, 5, 2, 4, kNo, 2, 5, 5, 5, 5, 2, 4, kNo},
    {6, 6, 6, 6, 6, 4, kNo, kNo, 6, 6, 6, 6, 6, 4, kNo, kNo,
     6, 6, 6, 6, 0, 4, kNo, kNo, 6, 6, 6, 6, 0, 4, kNo, kNo},
    {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, kNo, 0, 0, 0, 0, 0, 0, 1, kNo},
};
constexpr Row kTableB[4] = {
    {0, 0, 0, 0, 0, 1, 3, 4, 0, 0, 0, 0, 0, 1, 3, 4, 0, 0, 0, 0, 1, 3, 3, 4, 0, 0, 0, 0, 1, 3, 3, 4},
    {5, 5, 5, 5, 5, 5, 5, 2, 5, 5, 5, 5, 5, 5, 5, 2, 5, 5, 5, 5, 5, 5, 245, 2, 5, 5, 5, 5, 5, 5, 245, 2},
    {6, 6, 6, 6, 6, 6, 4, 4, 6, 6, 6, 6, 6, 6, 4, 4, 6, 6, 6, 6, 6, 6, 4, 4, 6, 6, 6, 6, 6, 6, 4, 4},
    {0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 4},
};
constexpr float kReach[7] = {900.0f, 900.0f, 200.0f, 250.0f, 700.0f, 250.0f, 150.0f};

constexpr Vec4 p(float x, float y, float z) { return Vec4{x, y, z, 1.0f}; }
constexpr Sb02PointRule kPoints[] = {
    {0x400, 7, p(9222, 900, 7937), p(8996, 650, 8050)},
    {0x400, 1, p(9202, 900, 7959), p(9201, 649, 8067)},
    {0x400, 0, p(7995, 900, 7950), p(7994, 649, 8067)},
    {0x400, 4, p(9201, 649, 8067), p(9205, 900, 7937)},
    {0x402, 6, p(2913, 99, 2130), p(2431, 499, 1933)},
    {0x403, 7, p(8005, 900, 7939), p(7778, 650, 8061)},
    {0x403, 1, p(7995, 900, 7950), p(7994, 649, 8067)},
    {0x403, 2, p(7997, 653, 8070), p(8011, 901, 7939)},
    {0x403, 5, p(8800, 900, 7851), p(9065, 900, 7850)},
    {0x405, 3, p(6477, 652, 8069), p(6478, 902, 7938)},
};
// Rows with 1 lead from the high point down and rows with 2 lead up. Four of the five point pairs
// also stand in kPoints, so a moved ledge must be changed in both; the upward 0x403 row differs
// there in its first point.
constexpr Sb02LedgeRow kLedges[] = {
    {0x400, 1, 0, 0, 40.0f, p(9202, 900, 7959), p(9201, 649, 8067)},
    {0x403, 1, 0, 0, 20.0f, p(7995, 900, 7950), p(7994, 649, 8067)},
    {0x400, 2, 2048, 0, 40.0f, p(9201, 649, 8067), p(9205, 900, 7937)},
    {0x403, 2, 2048, 0, 40.0f, p(8000, 649, 8062), p(8011, 901, 7939)},
    {0x405, 2, 2048, 1, 100.0f, p(6477, 652, 8069), p(6478, 902, 7938)},
};
// Type 4's test words: 18, the distance, the comparison (16 <=, 17 >).
constexpr Sb02Rule kRules[] = {
    {4, {18, 320, 17}, 82, {19, 0}}, {3, {34, 0, 0}, 81, {0, 4}},  {5, {20, 0, 0}, 81, {96, 4}},
    {5, {6, 0, 0}, 80, {19, 240}},   {5, {6, 0, 0}, 81, {97, 4}},  {3, {33, 0, 0}, 80, {19, 360}},
    {0xff, {0, 0, 0}, 0, {0, 0}},
};

}  // namespace

// An index past the table falls back to row 0, so callers always get a valid row.
const Sb02Row& sb02_idle_row(uint32_t i) { return kIdle[i < 9 ? i : 0]; }
const Sb02Row& sb02_move_row(uint32_t i) { return kMove[i < 17 ? i : 0]; }

uint8_t sb02_attack_table(uint8_t lone, uint8_t row, uint32_t column) {
  return sb_attack_table_pick(kTableA, kTableB, lone, row, column);
}

// Kind 1 also has a lower bound and reaches only from 300 up to, but not including, 900. At 240,
// for example, kinds 0, 3, 4 and 5 reach, while 1, 2 and 6 do not.
bool sb02_reaches(uint8_t kind, float h) {
  // Only kinds 0-6 have a reach: 245 and 0xff reach nothing.
  if (kind > 6) return false;
  return h < kReach[kind] && (kind != 1 || h >= 300.0f);
}

const Sb02PointRule* sb02_point_rules(uint32_t* count) {
  *count = sizeof(kPoints) / sizeof(kPoints[0]);
  return kPoints;
}
const Sb02LedgeRow* sb02_ledge_rows(uint32_t* count) {
  *count = sizeof(kLedges) / sizeof(kLedges[0]);
  return kLedges;
}
// No count is given, so a reader has to stop at the 0xff row; keep that row last.
const Sb02Rule* sb02_rule_rows() { return kRules; }
