// em17's joint points, joint lists and spark set, copied into each em17's extra work.
#include <cstring>

#include "game/object/game_object.h"
#include "game/special/em17_layout.h"
#include "game/special/joint_lists.h"

namespace {

// Bit 15 marks a word that names a single joint; the size sits in the high half. joint(50, 0)
// gives 0x328000.
constexpr uint32_t joint(uint32_t size, uint32_t j) { return size << 16 | 0x8000 | j; }
// Names two joints, one in each low byte, with bit 15 clear: mid(25, 2, 1) gives 0x190201. The
// first joint must stay below 0x80 or the word would read as a single joint.
constexpr uint32_t mid(uint32_t size, uint32_t a, uint32_t b) { return size << 16 | a << 8 | b; }

// List entries are positions in Em17JointPoints, at most 52, so they cannot collide with the two
// end marks.
constexpr uint8_t G = 0x40, E = 0x80;
constexpr uint8_t kList0[] = {0,  1,  32, 2,  33, 3,  34, 4,  5,  35, 6,  36, 7,  37, 8,  10,
                              42, 46, 11, 39, 12, 14, 41, 15, 43, 18, 44, 19, 45, 20, 21, 47,
                              23, 48, 24, 49, 25, 26, 27, 50, 28, 51, 29, 30, 31, E};
// Ten groups that start at point 10 alone and work outward to the ends of the limbs and point 31.
constexpr uint8_t kList2[] = {10, G,  0,  42, 46, G,  27, 1, 5,  11, 14, 43, 47, G,
                              50, 32, 35, 39, 41, 18, 23, G, 28, 2,  6,  12, 15, 44,
                              48, G,  51, 33, 36, 19, 24, G, 29, 3,  7,  45, 49, G,
                              52, 34, 37, 20, 25, G,  30, 4, 8,  21, 26, G,  31, E};
// Eight groups in roughly the opposite direction, from the limb ends inward. Point 0 appears
// twice, in the sixth group and in the last.
constexpr uint8_t kList3[] = {4,  8,  21, 26, 12, 15, 31, G,  34, 37, 20, 25, 39, 41,
                              30, G,  3,  7,  45, 49, 11, 14, 52, G,  33, 36, 19, 24,
                              29, G,  10, 2,  6,  44, 48, 51, G,  0,  42, 46, 32, 35,
                              18, 23, 28, G,  1,  5,  43, 47, 50, G,  0,  27, E};
// Follows joints 17 to 21 with the points between them: entry 43 is the pair 18 and 17, 44 is 19
// and 18, 45 is 20 and 19. The next three lists do the same for 22 to 26, 1 to 4 and 5 to 8.
constexpr uint8_t kList4[] = {17, 43, 18, 44, 19, 45, 20, 21, E};
constexpr uint8_t kList5[] = {22, 47, 23, 48, 24, 49, 25, 26, E};
constexpr uint8_t kList6[] = {1, 32, 2, 33, 3, 34, 4, E};
constexpr uint8_t kList7[] = {5, 35, 6, 36, 7, 37, 8, E};
// Pointers and sizes are matched by position, so a list added or moved must change in both halves.
constexpr JointListSet kLists = {{kList0, kList2, kList3, kList4, kList5, kList6, kList7},
                                 {sizeof kList0, sizeof kList2, sizeof kList3, sizeof kList4,
                                  sizeof kList5, sizeof kList6, sizeof kList7}};
// joint_lists_place copies the lists into list_bytes; lists that outgrow it stop the build here.
static_assert(joint_list_bytes(kLists) <= kEm17ListBytes);

}  // namespace

// Words 0 to 31 are single joints whose position equals the joint number, and 32 to 52 are pairs.
// The byte lists refer to these positions, so a word inserted in the middle would shift every
// later reference.
const uint32_t Em17JointPoints[kEm17JointWords] = {
    joint(50, 0),    joint(35, 1),    joint(20, 2),    joint(20, 3),    joint(20, 4),
    joint(35, 5),    joint(20, 6),    joint(20, 7),    joint(20, 8),    joint(50, 9),
    joint(60, 10),   joint(50, 11),   joint(40, 12),   joint(30, 13),   joint(50, 14),
    joint(40, 15),   joint(30, 16),   joint(60, 17),   joint(50, 18),   joint(40, 19),
    joint(30, 20),   joint(20, 21),   joint(60, 22),   joint(50, 23),   joint(40, 24),
    joint(30, 25),   joint(20, 26),   joint(20, 27),   joint(10, 28),   joint(10, 29),
    joint(10, 30),   joint(10, 31),   mid(25, 2, 1),   mid(20, 3, 2),   mid(20, 4, 3),
    mid(25, 6, 5),   mid(20, 7, 6),   mid(20, 8, 7),   mid(55, 11, 10), mid(45, 12, 11),
    mid(55, 14, 10), mid(45, 15, 14), mid(55, 17, 9),  mid(55, 18, 17), mid(45, 19, 18),
    mid(35, 20, 19), mid(55, 22, 9),  mid(55, 23, 22), mid(45, 24, 23), mid(35, 25, 24),
    mid(10, 28, 27), mid(10, 29, 28), mid(10, 30, 29),
};

// Views the raw extra work as the layout without checking the kind, so the caller must pass an
// object whose extra work holds an Em17Layout.
Em17Layout* em17_layout(GameObject* enemy) {
  return reinterpret_cast<Em17Layout*>(enemy->extra_work.get());
}

// Builds the effect tables inside the object's own extra work and points the object at them. Those
// pointers are good only while that work exists.
void em17_layout_effect_block(GameObject* o, Em17Layout* l) {
  std::memcpy(l->joint_points, Em17JointPoints, sizeof Em17JointPoints);
  joint_lists_place(l->list_bytes, kLists, l->lists);
  for (Em17SparkRecord& s : l->sparks) s = Em17SparkRecord{{4, 0x1a150804, 0}, 30.0f};
  l->spark_set[0] = 0;
  // Slots 1 and 3 share the first spark record and slot 2 takes the second; both records hold the
  // same values at this point.
  l->spark_set[1] = l->spark_set[3] = emu::to_addr(&l->sparks[0]);
  l->spark_set[2] = emu::to_addr(&l->sparks[1]);
  o->effect_params[0] = 45;
  o->effect_params[1] = 12;
  o->effect_params[2] = 13;
  o->effect_params[3] = 10;
  // joint_point_word and joint_list read these two pointers, and em17fx_spawn_b36 and
  // em17fx_spawn_b37 create nothing while either is null.
  o->effect_data[0] = reinterpret_cast<uint8_t*>(l->joint_points);
  o->effect_data[1] = reinterpret_cast<uint8_t*>(l->lists);
  o->effect_data[2] = nullptr;
  o->hit_effect = reinterpret_cast<uint8_t*>(l->spark_set);
}

// Entry r belongs with kGrabRows[r], so both tables must keep the same order.
const uint8_t Em17GrabJoints[kEm17GrabRecords] = {36, 37, 38, 40, 32, 34, 13, 16, 19, 24, 2, 6};

namespace {

struct P3 {
  float x, y, z;
};
// In every row below far[2] repeats far[0] and far[5] repeats far[3]; a changed point has to be
// changed in both places.
struct GrabRow {
  P3 near[6], far[6];
};
// Records 0, 2, 3 (parts 1, 4 and 5 share them) and 6-11.
constexpr GrabRow kFront = {
    {{3, 0, 43}, {1, 4, 40}, {0, 0, 35}, {-1, -4, 39}, {-3, 0, 43}, {-2, 3, 40}},
    {{0, -7, 11}, {0, 4, -12}, {0, -7, 11}, {8, 0, 8}, {-8, 0, 8}, {8, 0, 8}}};
constexpr GrabRow kRearLeft = {
    {{-49, 0, -10}, {-47, 4, -11}, {-40, 0, -11}, {-44, -5, -12}, {-49, -2, -14}, {-49, 2, -15}},
    {{-20, 0, -3}, {2, 24, 0}, {-20, 0, -3}, {-17, 6, 9}, {-10, 6, -15}, {-17, 6, 9}}};
// The near points mirror kRearLeft in x, but the far points do not, so this row cannot be derived
// from the other.
constexpr GrabRow kRearRight = {
    {{49, 0, -10}, {47, 4, -11}, {40, 0, -11}, {44, -5, -12}, {49, -2, -14}, {49, 2, -15}},
    {{20, 0, -6}, {-4, 23, -1}, {20, 0, -6}, {10, 6, -15}, {-17, 6, 9}, {10, 6, -15}}};
constexpr GrabRow kBroken[6] = {
    {{{-22, -11, 30}, {0, -14, 30}, {22, -11, 30}, {20, 12, 30}, {0, 26, 36}, {-20, 13, 31}},
     {{0, -22, 36}, {0, 36, 20}, {0, -22, 36}, {21, -3, 31}, {-23, -3, 31}, {21, -3, 31}}},
    {{{22, -11, 30}, {0, -14, 30}, {-22, -11, 30}, {-20, 12, 30}, {0, 26, 36}, {20, 13, 31}},
     {{0, -22, 36}, {0, 36, 20}, {0, -22, 36}, {23, -3, 31}, {-21, -3, 31}, {23, -3, 31}}},
    {{{-11, -1, 27}, {12, -1, 24}, {25, -1, -6}, {12, -1, -37}, {-22, 0, -32}, {-36, 1, -2}},
     {{-10, 10, 26}, {-10, 10, -39}, {-10, 10, 26}, {-34, 8, -1}, {26, 5, -1}, {-34, 8, -1}}},
    {{{12, -1, 26}, {-19, -1, 9}, {-16, -1, -29}, {0, 0, -41}, {26, 0, -21}, {37, 0, 7}},
     {{13, 10, 28}, {13, 10, -39}, {13, 10, 28}, {-26, 5, 3}, {33, 7, 3}, {-26, 5, 3}}},
    {{{-32, -1, 30}, {-4, -1, 42}, {15, -1, 23}, {13, -1, -17}, {-22, -1, -23}, {-46, -1, 4}},
     {{-12, 3, 44}, {-19, 3, -24}, {-12, 3, 44}, {-46, 5, 6}, {23, 4, 6}, {-46, 5, 6}}},
    {{{18, -1, 42}, {-11, -1, 26}, {-19, -1, -9}, {0, -1, -26}, {39, -1, -13}, {43, -1, 22}},
     {{14, 4, 44}, {14, 4, -27}, {14, 4, 44}, {-19, -5, 11}, {45, -5, 13}, {-19, -5, 11}}},
};
// Records 0 and 1, 2 and 4, and 3 and 5 point to the same rows, so editing one row moves the
// points of two records. Record r from 6 up uses kBroken[r - 6].
const GrabRow* const kGrabRows[kEm17GrabRecords] = {
    &kFront,     &kFront,     &kRearLeft,  &kRearRight, &kRearLeft,  &kRearRight,
    &kBroken[0], &kBroken[1], &kBroken[2], &kBroken[3], &kBroken[4], &kBroken[5]};

}  // namespace

// Expands the compact rows into the layout. The w of 1 makes each a position, so a matrix applied
// to it also moves it.
void em17_layout_grab_points(Em17Layout* l) {
  for (uint32_t r = 0; r < kEm17GrabRecords; ++r) {
    for (int i = 0; i < 6; ++i) {
      const P3& n = kGrabRows[r]->near[i];
      const P3& f = kGrabRows[r]->far[i];
      l->grab[r].near[i] = Vec4{n.x, n.y, n.z, 1.0f};
      l->grab[r].far[i] = Vec4{f.x, f.y, f.z, 1.0f};
    }
  }
}
