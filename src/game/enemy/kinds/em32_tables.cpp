// em32's attack sequences and distance-band pick tables.
#include "game/enemy/kinds/em01_rows.h"
#include "game/enemy/kinds/em32.h"

namespace {

using namespace em01_rows;

// Holds em32's constant data: step lists closed by kEnd, a table that sets them among em01's
// lists, and five rows in em01's band type. Each local list's number is its index in
// Em32Sequences, so q13 is entry 13, and moving an entry changes what an index gives. The lists
// taken from em01 do not all keep their em01 index: entry 11 is em01's 13 and entry 24 is its 21.
constexpr SeqStep q1[] = {s(45, 32, 8, 0, 0, 0), kEnd};
constexpr SeqStep q3[] = {s(34, 64, 8, 0, 0, 0), kEnd};
constexpr SeqStep q4[] = {s(35, 64, 8, 0, 0, 0), kEnd};
constexpr SeqStep q5[] = {s(45, 16, 8, 0, 0, 1), kEnd};
constexpr SeqStep q6[] = {s(45, 24, 8, 0, 0, 2, 0, 0xc0), kEnd};
constexpr SeqStep q13[] = {s(224, 0, 8, 0, 0, 1), kEnd};
constexpr SeqStep q17[] = {s(84, 0, 12, 0, 0, 1), s(80, 48, 8, 2, 2, 1), kEnd};
constexpr SeqStep q18[] = {s(86, 24, 8, 2, 4, 1), kEnd};
constexpr SeqStep q19[] = {s(87, 24, 8, 2, 7, 1), kEnd};
constexpr SeqStep q20[] = {s(85, 24, 8, 2, 0, 1), kEnd};
constexpr SeqStep q25[] = {s(40, 0, 12, 0, 0, 1, 41), kEnd};

}  // namespace

// The steps em01 plays too are em01's own.
const SeqStep* const Em32Sequences[kEm32Sequences] = {
    Em01Sequences[0],  q1,  Em01Sequences[2],  q3,  q4,  q5,  q6,  Em01Sequences[7],
    Em01Sequences[8],  Em01Sequences[9],  Em01Sequences[10], Em01Sequences[13],
    Em01Sequences[10], q13, Em01Sequences[14], Em01Sequences[15], Em01Sequences[16],
    q17, q18, q19, q20, Em01Sequences[16], Em01Sequences[19], Em01Sequences[20],
    Em01Sequences[21], q25,
};

// The share of ones in band's first argument falls down the rows: eight of eight in the first two,
// then six, four and two. Fewer rows than kEm01Bands would leave the remainder zeroed.
const Em01Band Em32Bands[kEm01Bands] = {
    band(all(1), rep({0, 2, 10, 8, 9, 10, 0, 2}), rep({0, 4, 5, 4, 5, 0, 0, 4}), runs(0, 1, 2, 3)),
    band(all(1),
         groups({0, 2, 8, 9, 12, 12, 10, 3}, {0, 2, 8, 9, 12, 12, 10, 3}, {0, 2, 8, 9, 12, 3, 10, 4},
                {0, 12, 8, 9, 12, 4, 10, 4}),
         rep({0, 1, 0, 1, 0, 1, 0, 2}), all(0)),
    band(rep({0, 0, 1, 1, 1, 1, 1, 1}),
         groups({0, 1, 3, 4, 5, 6, 0, 1}, {0, 1, 3, 4, 5, 6, 3, 4}, {0, 1, 3, 4, 5, 6, 5, 6},
                {0, 1, 3, 4, 5, 6, 0, 1}),
         rep({2, 3, 2, 3, 2, 3, 6, 6}), all(0)),
    band(rep({0, 0, 0, 0, 1, 1, 1, 1}), runs(0, 1, 5, 5), runs(2, 3, 2, 3), all(0)),
    band(rep({0, 0, 0, 0, 0, 0, 1, 1}), runs(0, 1, 5, 5),
         groups({2, 2, 2, 2, 2, 2, 6, 6}, {3, 3, 3, 3, 3, 3, 6, 6}, {2, 2, 2, 2, 2, 2, 6, 6},
                {3, 3, 3, 3, 3, 3, 6, 6}),
         all(0)),
};
