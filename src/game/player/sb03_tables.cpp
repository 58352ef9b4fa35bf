// Kind sb03's program data: its action and stance sequences, move rows, chance masks, waits,
// attack rules and the grab and throw tables.
#include <algorithm>
#include <iterator>

#include "base/rand.h"
#include "class/c_system.h"
#include "game/player/pl_hit.h"
#include "game/player/sb03.h"
#include "game/player/sb_react.h"

namespace {

// Supplies constant data through small lookups keyed by sequence number, chance class, difficulty
// or area. Sequences and rule lists carry no length: each ends in a marker entry, so whoever walks
// one has to test for the marker before using an entry. The tables are compile-time constants
// except the grab and throw set, which lives in console static memory and is filled at run time,
// again after each change of the memory generation.
constexpr uint16_t kSpeed = 0x100, kFlags = 0x840, kTurn = 24;

// Packs bank and motion into one word: row(1, 103, ...) gives 0x167. A motion above 255 would
// spill into the bank bits. The arguments are not in field order, so a new field has to be placed
// in the braces by hand.
constexpr Sb03Row row(uint16_t bank, uint16_t motion, uint8_t blend, uint8_t code,
                      uint16_t cancel = 0, uint8_t start = 0, uint16_t turn = kTurn,
                      uint8_t busy = 1) {
  return Sb03Row{uint16_t(bank << 8 | motion), turn, kSpeed, kFlags, blend, start, code, busy, 0,
                 cancel};
}
constexpr Sb03Row kEnd{kSb03RowEnd, 0, 0, 0, 0, 0, 0, 0, 0, 0};

constexpr Sb03Row kSeq0[] = {row(1, 103, 8, 34), kEnd};
constexpr Sb03Row kSeq1[] = {row(1, 0, 8, 20, 60), row(1, 1, 2, 21), kEnd};
constexpr Sb03Row kSeq2[] = {row(1, 37, 8, 22, 0, 0, 400), kEnd};
// The zero is the cancel value, spelled out only to reach the start argument, 35.
constexpr Sb03Row kSeq3[] = {row(1, 11, 8, 70, 0, 35), kEnd};
constexpr Sb03Row kSeq4[] = {row(0, 50, 8, 0), row(1, 19, 8, 82, 35), kEnd};
constexpr Sb03Row kSeq5[] = {row(1, 11, 5, 70, 80, 30), row(1, 24, 5, 24), kEnd};
constexpr Sb03Row kSeq6[] = {row(1, 0, 4, 20, 70, 35), row(1, 8, 6, 25), kEnd};
// Motion 0x1f1 fills four rows in succession, told apart by codes 26 to 29; the turn drops from 12
// to 0 after the first of them.
constexpr Sb03Row kSeq7[] = {row(1, 240, 4, 0, 30),        row(1, 241, 4, 26, 16, 0, 12),
                             row(1, 241, 6, 27, 16, 0, 0), row(1, 241, 6, 28, 16, 0, 0),
                             row(1, 241, 6, 29, 16, 0, 0), row(1, 240, 5, 30, 0, 24, 0),
                             kEnd};
constexpr Sb03Row kSeq8[] = {row(1, 18, 4, 31, 70, 0, 12), row(1, 1, 2, 32, 0, 0, 12), kEnd};
constexpr Sb03Row kSeq9[] = {row(1, 21, 4, 33, 0, 0, 0), kEnd};
// Holds nothing but the marker, which keeps sequences 11 and 12 at their own indexes.
constexpr Sb03Row kSeq10[] = {kEnd};
constexpr Sb03Row kSeq11[] = {row(1, 7, 4, 38, 0, 0, 0), kEnd};
constexpr Sb03Row kSeq12[] = {row(1, 8, 4, 39, 0, 0, 0), kEnd};
// The default turn is repeated only to reach the last argument: busy is 0 here, while the other
// rows built by row() have 1.
constexpr Sb03Row kStance0[] = {row(1, 51, 8, 0, 0, 0, kTurn, 0), kEnd};
constexpr Sb03Row kStance1[] = {row(1, 56, 8, 0), kEnd};

// The position is the sequence number, so the stances are 13 and 14. A new entry in the middle
// would renumber those after it.
constexpr const Sb03Row* kSequences[kSb03Sequences] = {
    kSeq0, kSeq1, kSeq2,  kSeq3,  kSeq4,  kSeq5,    kSeq6,   kSeq7,
    kSeq8, kSeq9, kSeq10, kSeq11, kSeq12, kStance0, kStance1,
};

// Rows are chance classes, columns are difficulties. The count of set bits grows along both: the
// first row has 10, 12, 16 and 18, the last 24, 28, 30 and 32.
constexpr uint32_t kChanceMasks[6][4] = {
    {0x3ff, 0xfff, 0xffff, 0x3ffff},         {0xfff, 0xffff, 0x3ffff, 0xfffff},
    {0x3fff, 0x3ffff, 0xfffff, 0x3fffff},    {0xffff, 0xfffff, 0x3fffff, 0xffffff},
    {0xfffff, 0xffffff, 0x3ffffff, 0xfffffff}, {0xffffff, 0xfffffff, 0x3fffffff, 0xffffffff},
};

constexpr uint16_t kWaits[4][8] = {
    {50, 45, 40, 35, 30, 30, 30, 25},
    {30, 26, 26, 22, 20, 20, 20, 15},
    {20, 18, 18, 16, 16, 14, 12, 10},
    {14, 12, 12, 10, 10, 10, 8, 8},
};

// Condition types and comparisons.
constexpr uint16_t kTarget = 1, kAlly = 2, kJump = 8, kTargetStunned = 32, kTargetAttacks = 48,
                   kAlways = 240;
constexpr uint16_t kLess = 16, kMore = 17;

// A rule has room for two conditions; a single one is paired with kAlways in the second place.
constexpr Sb03Rule one(uint16_t type, uint16_t cmp, float v, uint32_t action, Sb03Chance c) {
  return Sb03Rule{type, cmp, v, kAlways, 0, 0.0f, action, c};
}
constexpr Sb03Rule two(uint16_t type, uint16_t cmp, float v, uint16_t type2, uint16_t cmp2,
                       float v2, uint32_t action, Sb03Chance c) {
  return Sb03Rule{type, cmp, v, type2, cmp2, v2, action, c};
}
constexpr Sb03Rule kRuleEnd{kSb03RuleEnd, 0, 0.0f, 0, 0, 0.0f, 0, kChanceA};

// Action 65 appears twice: with the target under 350 at kChanceA, and with target and ally both
// under 350 at kChanceE.
constexpr Sb03Rule kDuelAreaRules[] = {
    two(kTarget, kLess, 200, kTargetStunned, 0, 0, 64, kChanceE),
    two(kTarget, kLess, 400, kTargetAttacks, 0, 0, 66, kChanceD),
    two(kAlly, kLess, 400, kTargetAttacks, 0, 0, 66, kChanceE),
    one(kTarget, kLess, 350, 72, kChanceA),
    one(kAlly, kLess, 350, 73, kChanceF),
    one(kTarget, kLess, 500, 71, kChanceC),
    one(kTarget, kLess, 350, 65, kChanceA),
    two(kTarget, kLess, 350, kAlly, kLess, 350, 65, kChanceE),
    one(kAlly, kLess, 350, 70, kChanceE),
    one(kAlly, kLess, 350, 72, kChanceE),
    one(kTarget, kMore, 450, 68, kChanceE),
    one(kTarget, kLess, 350, 74, kChanceA),
    one(kTarget, kLess, 350, 75, kChanceA),
    kRuleEnd,
};
// Unlike the duel list, this one has no ally conditions. Action 68 uses two conditions on the
// target to make a band, over 350 and under 600.
constexpr Sb03Rule kRules[] = {
    two(kTarget, kLess, 200, kTargetStunned, 0, 0, 64, kChanceE),
    one(kTarget, kLess, 350, 72, kChanceA),
    one(kTarget, kLess, 500, 71, kChanceC),
    one(kTarget, kLess, 350, 73, kChanceE),
    one(kTarget, kLess, 400, 69, kChanceC),
    one(kTarget, kLess, 350, 65, kChanceA),
    two(kTarget, kLess, 400, kTargetAttacks, 0, 0, 66, kChanceD),
    two(kTarget, kLess, 600, kTarget, kMore, 350, 68, kChanceE),
    Sb03Rule{kJump, 3, 0.0f, kAlways, 0, 0.0f, 0, kChanceA},
    one(kTarget, kLess, 350, 70, kChanceA),
    one(kTarget, kLess, 350, 74, kChanceA),
    one(kTarget, kLess, 350, 75, kChanceA),
    kRuleEnd,
};

// The copies take their length from the local arrays, so the arrays in Sb03GrabTables must be at
// least as long. The pointer must not be null.
void fill(Sb03GrabTables* t) {
  const Vec4 grab_a[6] = {{23, 7, 14, 1},   {25, 7, -8, 1}, {14, 7, -20, 1},
                          {-15, 7, -18, 1}, {-25, 7, 5, 1}, {0, 7, 20, 1}};
  const Vec4 grab_b[6] = {{0, 14, 22, 1}, {0, 14, -23, 1}, {0, 14, 22, 1},
                          {27, 14, 4, 1}, {-27, 14, 4, 1}, {27, 14, 4, 1}};
  const Vec4 throw_a[6] = {{11, 1, 9, 1}, {12, -4, 7, 1}, {10, -3, -1, 1},
                           {9, -2, -9, 1}, {8, 4, -8, 1}, {8, 5, 1, 1}};
  const Vec4 throw_b[2] = {{10, 2, 9, 1}, {-7, -4, -9, 1}};
  // Slots 1 and 2 hold 0x172 and 0x171, so a motion cannot be worked out as 0x170 plus the slot.
  const uint16_t motions[6] = {0x170, 0x172, 0x171, 0x173, 0x174, 0x175};
  std::copy(std::begin(grab_a), std::end(grab_a), t->grab_a);
  std::copy(std::begin(grab_b), std::end(grab_b), t->grab_b);
  std::copy(std::begin(throw_a), std::end(throw_a), t->throw_a);
  std::copy(std::begin(throw_b), std::end(throw_b), t->throw_b);
  std::copy(std::begin(motions), std::end(motions), t->throw_motions);
}

}  // namespace

// A lone row with no end marker after it, so it must not be walked as a sequence.
const Sb03Row kSb03CatchHitRow = row(1, 20, 4, 33, 0, 0, 0);

const Sb03MoveRow kSb03Moves[kSb03MoveRows] = {
    {0x030, 0, kSpeed, 0}, {0x031, 4, kSpeed, 2}, {0x032, 4, kSpeed, 2},
    {0x03a, 0, kSpeed, 1}, {0x03b, 0, kSpeed, 1}, {0x03c, 0, kSpeed, 1},
    {0x135, 0, kSpeed, 1}, {0x137, 0, kSpeed, 1}, {0x136, 0, kSpeed, 1},
};

// Gives null for a number past the table, which the caller has to test.
const Sb03Row* sb03_sequence(uint8_t s) { return s < kSb03Sequences ? kSequences[s] : nullptr; }

// A class past the table uses row 0, the one with the fewest bits. The difficulty is used as it
// comes and has to be 0 to 3.
bool sb03_chance(Sb03Chance r) {
  return sb_mask_chance(kChanceMasks[r < 6 ? r : 0][pl_hit_difficulty()]);
}

// Both indexes wrap instead of failing: difficulty 5 and column 9 read row 1, column 1, which is
// 26.
uint16_t sb03_wait_of(uint32_t difficulty, uint32_t column) {
  return kWaits[difficulty & 3][column & 7];
}

const Sb03Rule* sb03_rules(uint16_t area) { return area == kSbDuelArea ? kDuelAreaRules : kRules; }

Sb03GrabTables* sb03_grab_tables() {
  static Sb03GrabTables* t = nullptr;
  static uint32_t generation = 0;
  // A changed generation means the kept pointer belongs to earlier console memory, so the table is
  // taken and filled anew.
  if (t == nullptr || generation != emu::console_static_generation()) {
    t = emu::console_static<Sb03GrabTables>(1);
    generation = emu::console_static_generation();
    // With no memory the result is null, and the null test above makes the next call try again.
    if (t) fill(t);
  }
  return t;
}
