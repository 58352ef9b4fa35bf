// The player body's joint points: each word names one joint ((size << 16) | 0x8000 | joint) or
// the midpoint of two ((size << 16) | (b << 8) | a); the lists are byte lists of word indices in
// which 64 ends a group and 128 the list; the spark set names the feet and the chest.
#include "game/player/pl_joint_points.h"

#include <cstring>

#include "emu/memory/console_memory.h"
#include "game/effect/fx12_spark_points.h"
#include "game/object/game_object.h"

namespace {

constexpr uint8_t kGroup = 64, kEnd = 128;

constexpr uint32_t single(uint32_t joint, uint32_t size) { return size << 16 | 0x8000 | joint; }
constexpr uint32_t midpoint(uint32_t a, uint32_t b, uint32_t size) {
  return size << 16 | b << 8 | a;
}
constexpr uint32_t single_size(uint32_t joint) {
  if (joint == 0 || joint == 9 || joint == 10) return 16;
  if (joint == 1 || joint == 2 || joint == 5 || joint == 6) return 12;
  return 10;
}

struct Midpoint {
  uint8_t a, b, size;
};
constexpr Midpoint kMidpoints[] = {{1, 2, 12},   {2, 3, 10},   {5, 6, 12},   {6, 7, 10},
                                   {10, 14, 10}, {14, 15, 10}, {15, 16, 10}, {10, 18, 10},
                                   {18, 19, 10}, {19, 20, 10}};
static_assert(21 + sizeof(kMidpoints) / sizeof(kMidpoints[0]) == kPlJointPoints);

// Lists 0 and 1: every point once, along the limbs.
constexpr uint8_t kAll[] = {0,  1,  21, 2,  22, 3,  4,  5,  23, 6,  24, 7,  8,  10, 25, 28,
                            11, 12, 13, 14, 26, 15, 27, 16, 17, 18, 29, 19, 30, 20, kEnd};
// List 2: outward from the hips in groups; list 3 the other way, as the data has it (not the
// exact reverse of list 2).
constexpr uint8_t kOutward[] = {0,  kGroup, 1,  5,  10,     25, 28, kGroup, 21, 23, 11, 13,
                                14, 17,     18, kGroup, 2,  6,  12, 26, 29, kGroup, 22, 24,
                                15, 19,     kGroup, 3,  7,  27, 30, kGroup, 4,  8,  16, 20,
                                kEnd};
constexpr uint8_t kInward[] = {4,  8,  16, 20, kGroup, 3,  7,  27, 30, kGroup, 24, 26, 15,
                               19, kGroup, 2,  6,  26, 29, 12, kGroup, 23, 25, 14, 18, 11,
                               kGroup, 1,  5,  13, 25, 17, 28, 10, kGroup, 0,  kEnd};
constexpr uint8_t kLimb4[] = {13, 14, 26, 15, 27, 16, kEnd};
constexpr uint8_t kLimb5[] = {17, 18, 29, 19, 30, 20, kEnd};
constexpr uint8_t kLimb6[] = {1, 23, 2, 24, 3, 4, kEnd};
constexpr uint8_t kLimb7[] = {5, 25, 6, 26, 7, 8, kEnd};

struct ListSource {
  const uint8_t* bytes;
  uint32_t size;
};
constexpr ListSource kLists[kPlJointLists] = {
    {kAll, sizeof kAll},       {kAll, sizeof kAll},       {kOutward, sizeof kOutward},
    {kInward, sizeof kInward}, {kLimb4, sizeof kLimb4},   {kLimb5, sizeof kLimb5},
    {kLimb6, sizeof kLimb6},   {kLimb7, sizeof kLimb7},
};
constexpr uint32_t lists_size() {
  uint32_t n = 0;
  for (const ListSource& l : kLists) n += l.size;
  return n;
}

// The spark set: entry 0 unused, 1 the feet (joints 4 and 8), 2 the hips and chest, 3 the feet
// again.
struct SparkSource {
  uint32_t count;
  uint8_t joints[2];
  float radius;
};
constexpr SparkSource kFeet = {2, {4, 8}, 5.0f};
constexpr SparkSource kBody = {2, {0, 10}, 30.0f};

// The tables as they lie in console memory.
struct PlJointBlock {
  uint32_t points[kPlJointPoints];
  uint32_t lists[kPlJointLists];  // console addresses of the byte lists
  uint32_t sparks[4];             // console addresses of the spark-point sets, 0 for none
  SparkPointSet spark_sets[2];
  uint8_t list_bytes[lists_size()];
};

SparkPointSet spark_set(const SparkSource& s) {
  SparkPointSet out{};
  out.count = s.count;
  std::memcpy(out.joints, s.joints, sizeof s.joints);
  out.contact_radius = s.radius;
  return out;
}

void fill(PlJointBlock* t) {
  for (uint32_t j = 0; j < 21; ++j) t->points[j] = single(j, single_size(j));
  uint32_t at = 21;
  for (const Midpoint& m : kMidpoints) t->points[at++] = midpoint(m.a, m.b, m.size);
  uint32_t off = 0;
  for (uint32_t i = 0; i < kPlJointLists; ++i) {
    std::memcpy(t->list_bytes + off, kLists[i].bytes, kLists[i].size);
    t->lists[i] = emu::to_addr(t->list_bytes + off);
    off += kLists[i].size;
  }
  t->spark_sets[0] = spark_set(kFeet);
  t->spark_sets[1] = spark_set(kBody);
  t->sparks[0] = 0;
  t->sparks[1] = t->sparks[3] = emu::to_addr(&t->spark_sets[0]);
  t->sparks[2] = emu::to_addr(&t->spark_sets[1]);
}

PlJointBlock* block() {
  static PlJointBlock* t = nullptr;
  static uint32_t generation = 0;
  if (t == nullptr || generation != emu::console_static_generation()) {
    t = emu::console_static<PlJointBlock>(1);
    generation = emu::console_static_generation();
    if (t) fill(t);
  }
  return t;
}

constexpr uint8_t kJointBytes[4] = {kPlJointPointCount, 12, 12, 10};

}  // namespace

void pl_joint_points_set(GameObject* player) {
  if (player == nullptr) return;
  PlJointBlock* t = block();
  if (t == nullptr) return;
  std::memcpy(player->effect_params, kJointBytes, sizeof kJointBytes);
  player->effect_data[0] = emu::cptr<uint8_t>(emu::to_addr(t->points));
  player->effect_data[1] = emu::cptr<uint8_t>(emu::to_addr(t->lists));
  player->effect_data[2] = {};
  player->hit_effect = emu::cptr<uint8_t>(emu::to_addr(t->sparks));
}
