// em01's attack sequences, distance-band pick tables, difficulty masks and leap rows.
#include "game/enemy/kinds/em01_rows.h"

namespace {

using namespace em01_rows;

// Holds the data behind em01's choices: em01_think draws a number from a band's rows, and that
// number, sometimes with a base added, selects a row here for em01_seq_step to play. Positions are
// therefore part of the meaning, and each row must finish with kEnd.
constexpr SeqStep q0[] = {s(24, 0, 8, 0, 0, 0), kEnd};
constexpr SeqStep q1[] = {s(32, 32, 8, 0, 0, 0), kEnd};
constexpr SeqStep q2[] = {s(33, 32, 8, 0, 0, 1), kEnd};
constexpr SeqStep q3[] = {s(34, 32, 8, 0, 0, 0), kEnd};
constexpr SeqStep q4[] = {s(35, 32, 8, 0, 0, 0), kEnd};
// The explicit 0 for no_hit is there to reach speed: 0x180 is one and a half times the usual
// 0x100, and 0xc0 in the next row three quarters.
constexpr SeqStep q5[] = {s(32, 16, 8, 0, 0, 1, 0, 0x180), kEnd};
constexpr SeqStep q6[] = {s(32, 24, 8, 0, 0, 2, 0, 0xc0), kEnd};
constexpr SeqStep q7[] = {s(40, 0, 8, 0, 0, 1), kEnd};
constexpr SeqStep q8[] = {s(36, 8, 8, 0, 0, 1), kEnd};
constexpr SeqStep q9[] = {s(37, 8, 8, 0, 0, 1), kEnd};
constexpr SeqStep q10[] = {s(41, 0, 8, 3, 0, 1), kEnd};
constexpr SeqStep q11[] = {s(208, 0, 8, 1, 0, 1), kEnd};
constexpr SeqStep q13[] = {s(209, 0, 8, 1, 0, 1), kEnd};
constexpr SeqStep q14[] = {s(80, 48, 8, 2, 0, 1), kEnd};
constexpr SeqStep q15[] = {s(82, 48, 8, 2, 1, 1), kEnd};
constexpr SeqStep q16[] = {s(40, 0, 12, 0, 0, 1, 56), s(40, 15, 12, 0, 0, 1, 41),
                           s(81, 24, 8, 2, 2, 1), kEnd};
constexpr SeqStep q17[] = {s(84, 64, 12, 0, 0, 1), s(80, 24, 8, 2, 2, 1), kEnd};
constexpr SeqStep q19[] = {s(40, 0, 12, 0, 0, 1, 41), s(80, 24, 8, 2, 0, 1), kEnd};
constexpr SeqStep q20[] = {s(36, 0, 12, 0, 0, 1, 37), s(81, 24, 8, 2, 2, 1), kEnd};
constexpr SeqStep q21[] = {s(36, 0, 12, 0, 0, 1, 37), s(80, 24, 8, 2, 0, 1), kEnd};

}  // namespace

// Slots 12 and 18 repeat q10 and q16. em01_think counts on these positions: 10 and 12 turn round,
// 11 and 13 open, and mode-1 picks start at 14, so pick 6 is q20.
const SeqStep* const Em01Sequences[kEm01Sequences] = {
    q0, q1, q2, q3, q4, q5, q6, q7, q8, q9, q10, q11,
    q10, q13, q14, q15, q16, q17, q16, q19, q20, q21,
};

// Band 0 is the nearest. The share of 1s in choice falls with distance: 32 of 32 in the first two
// bands, then 24, 16 and 8.
const Em01Band Em01Bands[kEm01Bands] = {
    band(all(1),
         groups({0, 2, 10, 8, 9, 10, 0, 2}, {0, 2, 10, 8, 9, 10, 0, 2}, {0, 2, 10, 8, 9, 10, 0, 2},
                {0, 12, 10, 8, 9, 10, 0, 2}),
         all(0), runs(0, 1, 2, 3)),
    band(all(1),
         groups({0, 2, 8, 9, 12, 12, 10, 3}, {0, 2, 8, 9, 12, 12, 10, 3}, {0, 2, 8, 9, 12, 3, 10, 4},
                {0, 12, 8, 9, 12, 4, 10, 4}),
         rep({0, 1, 0, 1, 0, 1, 0, 2}), all(0)),
    band(rep({0, 0, 1, 1, 1, 1, 1, 1}),
         groups({0, 1, 3, 4, 5, 6, 0, 1}, {0, 1, 3, 4, 5, 6, 3, 4}, {0, 1, 3, 4, 5, 6, 5, 6},
                {0, 1, 3, 4, 5, 6, 0, 1}),
         rep({2, 3, 2, 3, 2, 3, 2, 3}), all(0)),
    band(rep({0, 0, 0, 0, 1, 1, 1, 1}), runs(0, 1, 5, 5), runs(2, 3, 2, 3), all(0)),
    band(rep({0, 0, 0, 0, 0, 0, 1, 1}), runs(0, 1, 5, 5), runs(2, 3, 2, 3), all(0)),
};

// One random bit of 32 is tested, so the 8, 12, 16 and 24 set bits give chances of 25, 37.5, 50
// and 75 percent by difficulty.
const uint32_t Em01AttackMask[4] = {0x000000ff, 0x00000fff, 0x0000ffff, 0x00ffffff};
const uint32_t Em01ReactionMask[4] = {0x000000ff, 0x00000fff, 0x0000ffff, 0x00ffffff};

const Em01LeapRow Em01Leap[3] = {{8.0f, -0.6f, 8.0f}, {12.5f, -0.6f, 11.0f}, {20.0f, -0.9f, 2.0f}};
