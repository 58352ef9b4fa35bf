// Kind sb00's data: the attack sequences, the idle and move rows, the two attack choice tables
// and the reach of each attack kind.
#include "game/player/sb00.h"
#include "game/player/sb_fighter.h"

namespace {

// Serves the constant data behind kind sb00's fighting and movement. sb00_attack_table picks a
// cell from table A or B; the cells hold values 0 to 7, which fit both kReach and kSequences, or
// kNo for no attack. A sequence is a run of steps closed by an end row, handed out as a bare
// pointer. Nothing here changes at run time, and the index lookups accept an out-of-range index.
constexpr uint16_t kTurn = 24, kSpeed = 0x100;
constexpr uint8_t kNo = 0xff;

// Packs bank and motion into one word, so step(1, 2, ...) gives 0x0102. Turn and speed are the
// same for each step.
constexpr Sb00Seq step(uint8_t bank, uint8_t motion, uint8_t blend, uint8_t hit_kind, uint8_t busy,
                       uint16_t flags = 0) {
  return Sb00Seq{uint16_t(bank << 8 | motion), kTurn, kSpeed, flags, blend, 2, hit_kind, busy, 0,
                 {0, 0, 0}};
}
// The arrays carry no length, so whoever walks a sequence stops at this row; a sequence without it
// would be read past its end.
constexpr Sb00Seq kEnd{kSb00SeqEnd, 0, 0, 0, 0, 2, 0, 0, 0, {0, 0, 0}};

constexpr Sb00Seq kSeq0[] = {step(1, 2, 12, 83, 1), step(1, 3, 12, 84, 1), step(1, 4, 12, 85, 1),
                             step(1, 5, 12, 86, 1), kEnd};
constexpr Sb00Seq kSeq1[] = {step(1, 2, 8, 83, 1), step(1, 3, 12, 84, 1), step(1, 4, 8, 85, 1),
                             kEnd};
constexpr Sb00Seq kSeq2[] = {step(1, 2, 12, 83, 1), step(1, 3, 12, 84, 1), step(1, 4, 9, 85, 1),
                             kEnd};
constexpr Sb00Seq kSeq3[] = {step(0, 0, 4, 70, 1), kEnd};
constexpr Sb00Seq kSeq5[] = {step(1, 1, 8, 74, 1), kEnd};
constexpr Sb00Seq kSeq6[] = {step(1, 9, 8, 75, 1), kEnd};
constexpr Sb00Seq kSeq7[] = {step(1, 16, 0, 119, 1), kEnd};
constexpr Sb00Seq kSeq8[] = {step(1, 51, 8, 0, 0, 0x840), kEnd};
constexpr Sb00Seq kSeq9[] = {step(1, 56, 8, 0, 1, 0x840), kEnd};
// The position is the sequence number, and numbers 3 and 4 share one sequence.
constexpr const Sb00Seq* kSequences[kSb00Sequences] = {kSeq0, kSeq1, kSeq2, kSeq3, kSeq3,
                                                       kSeq5, kSeq6, kSeq7, kSeq8, kSeq9};

constexpr Sb00MoveRow kIdleRows[5] = {{48, 0, 0}, {48, 0, 1}, {48, 0, 1}, {48, 0, 1}, {80, 0, 1}};
constexpr Sb00MoveRow kMoveRows[4] = {{49, 24, 2}, {50, 24, 2}, {58, 0, 1}, {59, 0, 1}};

// Rows 0, 1, 3 and 4 (there is no row 2), 32 columns each.
using Row = uint8_t[32];
// In each row, columns 0-7 repeat as 8-15 and 16-23 as 24-31. Row 0 has kNo in 8 of its 32
// columns, so an even draw gives no attack a quarter of the time.
constexpr Row kTableA[4] = {
    {0, 0, 1, 1, 1, 2, kNo, kNo, 0, 0, 1, 1, 1, 2, kNo, kNo,
     0, 0, 1, 1, 2, 4, kNo, kNo, 0, 0, 1, 1, 2, 4, kNo, kNo},
    {5, 6, 6, 6, 6, 6, 6, 6, 5, 6, 6, 6, 6, 6, 6, 6,
     5, 6, 6, 6, 6, 6, 6, kNo, 5, 6, 6, 6, 6, 6, 6, kNo},
    {7, 7, 7, 7, 7, 7, 7, kNo, 7, 7, 7, 7, 7, 7, 7, kNo,
     7, 7, 7, 7, 7, 7, kNo, kNo, 7, 7, 7, 7, 7, 7, kNo, kNo},
    {0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 2, 2,
     0, 0, 0, 0, 0, 0, 2, kNo, 0, 0, 0, 0, 0, 0, 2, kNo},
};
constexpr Row kTableB[4] = {
    {1, 1, 1, 2, 2, 3, 4, 4, 1, 1, 1, 2, 2, 3, 4, 4,
     1, 1, 1, 2, 3, 3, 4, 4, 1, 1, 1, 2, 3, 3, 4, 4},
    {6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
     6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6},
    {7, 7, 7, 7, kNo, kNo, kNo, kNo, 7, 7, 7, 7, kNo, kNo, kNo, kNo,
     7, 7, 7, 7, kNo, kNo, kNo, kNo, 7, 7, 7, 7, kNo, kNo, kNo, kNo},
    {0, 0, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 0, 0, 2, 2,
     0, 0, 0, 0, 0, 0, 2, kNo, 0, 0, 0, 0, 0, 0, 2, kNo},
};

constexpr float kReach[8] = {220.0f, 240.0f, 220.0f, 180.0f, 220.0f, 270.0f, 250.0f, 150.0f};

}  // namespace

// A number of 10 or more gets sequence 0, so the result is never null.
const Sb00Seq* sb00_sequence(uint8_t s) { return kSequences[s < kSb00Sequences ? s : 0]; }

const Sb00MoveRow& sb00_idle_row(uint8_t i) { return kIdleRows[i < 5 ? i : 0]; }
const Sb00MoveRow& sb00_move_row(uint8_t i) { return kMoveRows[i < 4 ? i : 0]; }

uint8_t sb00_attack_table(uint8_t lone, uint8_t row, uint32_t column) {
  return sb_attack_table_pick(kTableA, kTableB, lone, row, column);
}

// kNo (0xff) also ends up at 0 here instead of reading past the table.
float sb00_reach(uint8_t kind) { return kind < 8 ? kReach[kind] : 0.0f; }

float sb00_ranged_reach(uint8_t weapon) {
  switch (weapon) {
    case 13:
      return 220.0f;
    case 14:
      return 600.0f;
    case 15:
      return 400.0f;
    default:
      return 0.0f;
  }
}
