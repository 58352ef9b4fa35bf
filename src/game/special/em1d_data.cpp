// em1d's constant data: the values by difficulty, and the joint points, lists and offsets the
// effects read, copied into each em1d's extra work.
#include <cstring>

#include "emu/memory/console_memory.h"
#include "game/object/game_object.h"
#include "game/special/em1d.h"
#include "game/special/em1d_internal.h"
#include "game/special/joint_block.h"

// Holds em1d's constants and gives each enemy its own copy of the tables that the effects read. A
// joint word packs a size above a 16-bit selector, the lists name joint words by index, and the
// last eight words name rows of the offset table, so these tables have to change together.
// em1d_effect_block copies them into the extra work and then passes their addresses to
// joint_block_set, so the extra work must exist first. The table below has one row for each of
// four difficulties.
const Em1dDifficulty kEm1dDifficulty[4] = {
    {80000, 2, 3, 500, 0x100, 30, 600.0f, 20, 5, 50.0f, 1, 4},
    {120000, 8, 5, 300, 0x180, 20, 520.0f, 40, 20, 55.0f, 1, 8},
    {150000, 12, 6, 200, 0x200, 15, 400.0f, 55, 10, 57.0f, 2, 8},
    {190000, 16, 8, 200, 0x300, 10, 350.0f, 60, 10, 59.0f, 3, 10},
};

namespace {

// Bit 15 marks a single joint: joint(28, 0) is 0x1c8000, with the size in the upper half and the
// joint in the low byte.
constexpr uint32_t joint(uint32_t size, uint32_t j) { return size << 16 | 0x8000 | j; }
// Bit 15 stays clear and the first joint takes the low byte: pair(18, 1, 2) is 0x120201.
constexpr uint32_t pair(uint32_t size, uint32_t a, uint32_t b) { return size << 16 | b << 8 | a; }
// Counting n from 0x40 keeps this form apart from pair, as long as joints stay below 0x40:
// offset(10, 12, 1) is 0x0a410c.
constexpr uint32_t offset(uint32_t size, uint32_t j, uint32_t n) {
  return size << 16 | (0x40 + n) << 8 | j;
}

// G stands between groups and E closes each list. Neither can be mistaken for a point, since the
// indices used here stop at 38.
constexpr uint8_t G = 0x40, E = 0x80;
constexpr uint8_t kList0[] = {0,  1,  21, 2,  22, 3,  4,  5,  23, 6,  24, 7,  8,
                              10, 25, 28, 11, 12, 13, 14, 26, 15, 27, 16, 17, 18,
                              29, 19, 30, 20, 31, 32, 33, 34, 35, 36, 37, 38, E};
constexpr uint8_t kList2[] = {0, G,  1,  5,  10, 25, 28, G,  21, 23, 11, 13, 14, 17, 18,
                              G, 2,  6,  12, 26, 29, G,  22, 24, 31, 32, 15, 19, G,  3,
                              7, 27, 33, 30, 35, G,  4,  8,  16, 34, 37, 20, 36, 38, E};
constexpr uint8_t kList3[] = {4,  8,  16, 34, 37, 20, 36, 38, G,  3,  7,  27, 33, 30, 35,
                              G,  24, 26, 15, 19, 31, 32, G,  2,  6,  26, 29, 12, G,  23,
                              25, 14, 18, 11, G,  1,  5,  13, 25, 17, 28, 10, G,  0,  E};
constexpr uint8_t kList4[] = {13, 14, 26, 15, 27, 16, 37, E};
constexpr uint8_t kList5[] = {17, 18, 29, 19, 30, 20, 38, E};
constexpr uint8_t kList6[] = {1, 23, 2, 24, 3, 4, E};
constexpr uint8_t kList7[] = {5, 25, 6, 26, 7, 8, E};
static_assert(sizeof kList0 + sizeof kList2 + sizeof kList3 + sizeof kList4 + sizeof kList5 +
                  sizeof kList6 + sizeof kList7 <=
              kEm1dListBytes);

// Row n serves the words built with offset(size, j, n), so rows can't be reordered alone: row 0
// goes with joint 12, row 7 with joint 20.
constexpr Vec4 kOffsets[kEm1dJointOffsets] = {
    {-26, 18, -10, 1}, {26, 18, -10, 1}, {-8, 30, 0, 1},  {-60, 24, 0, 1},
    {8, 30, 0, 1},     {60, 24, 0, 1},   {-20, -5, 0, 1}, {20, -5, 0, 1},
};

}  // namespace

// The lists hold positions in this table, so a word inserted early would shift every later index.
// Words 0 to 20 are single joints, 21 to 30 pairs and 31 to 38 offsets.
const uint32_t Em1dJointPoints[kEm1dJointWords] = {
    joint(28, 0),      joint(20, 1),      joint(16, 2),      joint(12, 3),      joint(10, 4),
    joint(20, 5),      joint(16, 6),      joint(12, 7),      joint(10, 8),      joint(28, 9),
    joint(32, 10),     joint(20, 11),     joint(18, 12),     joint(20, 13),     joint(16, 14),
    joint(14, 15),     joint(14, 16),     joint(20, 17),     joint(16, 18),     joint(14, 19),
    joint(14, 20),     pair(18, 1, 2),    pair(14, 2, 3),    pair(18, 5, 6),    pair(14, 6, 7),
    pair(20, 10, 14),  pair(16, 14, 15),  pair(14, 15, 16),  pair(20, 10, 18),  pair(16, 18, 19),
    pair(14, 19, 20),  offset(10, 12, 0), offset(10, 12, 1), offset(10, 15, 2), offset(10, 15, 3),
    offset(10, 19, 4), offset(10, 19, 5), offset(15, 16, 6), offset(15, 20, 7),
};

Em1dLayout* em1d_layout(GameObject* enemy) {
  return enemy != nullptr ? reinterpret_cast<Em1dLayout*>(enemy->extra_work.get()) : nullptr;
}

Em1dWork* em1d_work(GameObject* enemy) {
  Em1dLayout* l = em1d_layout(enemy);
  // Tested first because the address of a member of a null layout need not be null.
  return l != nullptr ? &l->work : nullptr;
}

void em1d_effect_block(GameObject* o, Em1dLayout* l) {
  std::memcpy(l->joint_points, Em1dJointPoints, sizeof Em1dJointPoints);
  std::memcpy(l->offsets, kOffsets, sizeof kOffsets);
  // kList0 is given for slots 0 and 1, which puts each other list in the slot of its own number.
  joint_lists_place(l->lists, l->list_bytes,
                    {{kList0, sizeof kList0},
                     {kList0, sizeof kList0},
                     {kList2, sizeof kList2},
                     {kList3, sizeof kList3},
                     {kList4, sizeof kList4},
                     {kList5, sizeof kList5},
                     {kList6, sizeof kList6},
                     {kList7, sizeof kList7}});
  // Comes last because it is given the copies filled above, not the constants.
  joint_block_set(o, {uint8_t(kEm1dJointWords - 1), 12, 12, 0}, l->joint_points, l->lists,
                  l->offsets);
}
