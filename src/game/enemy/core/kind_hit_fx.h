#pragma once
// A kind's hit-effect block as the effect code reads it from an enemy: four counts, the joint
// points (one joint, or the midpoint of two), the joint lists (byte lists of point indices in
// which 64 ends a group and 128 the list), no joint offsets, and the footstep spark sets. The
// kinds keep the block as constant data; it is laid in console memory on first use, and again
// after the static region is emptied.
#include <array>
#include <cstddef>
#include <cstdint>

struct GameObject;

inline constexpr uint8_t kFxAlone = 0x80;  // second joint of a point that names one joint
inline constexpr uint8_t kFxGroup = 64, kFxListEnd = 128;
inline constexpr uint32_t kFxLists = 8;

struct KindFxPoint {
  uint8_t a, b;  // b == kFxAlone: joint a alone
  uint16_t size;
};
struct KindFxList {
  const uint8_t* bytes;  // ends with kFxListEnd
  uint32_t size;
};
// Lists 0 and 1 name every point, 2 and 3 go outward and inward in groups, 4 to 7 the limbs.
template <size_t A, size_t O, size_t I, size_t L4, size_t L5, size_t L6, size_t L7>
constexpr std::array<KindFxList, kFxLists> kind_fx_lists(
    const uint8_t (&all)[A], const uint8_t (&outward)[O], const uint8_t (&inward)[I],
    const uint8_t (&l4)[L4], const uint8_t (&l5)[L5], const uint8_t (&l6)[L6],
    const uint8_t (&l7)[L7]) {
  return {{{all, A}, {all, A}, {outward, O}, {inward, I}, {l4, L4}, {l5, L5}, {l6, L6},
           {l7, L7}}};
}

struct KindFxSparks {
  uint32_t count;  // joints used
  uint8_t joints[8];
  float radius;
};
struct KindFxSource {
  uint8_t counts[4];
  const KindFxPoint* points;
  uint32_t point_count;
  std::array<KindFxList, kFxLists> lists;
  KindFxSparks sparks[2];  // sparks A and B
  uint8_t spark_slots[4];  // 0 none, 1 sparks A, 2 sparks B
};

// Where a kind keeps its laid block between calls.
struct KindFxCache {
  uint32_t block = 0;
  uint32_t generation = 0;
};

// Points the enemy's effect block at the kind's tables; false (and the block left empty) when
// the static region has no room.
bool kind_hit_fx_set(GameObject* enemy, const KindFxSource& source, KindFxCache& cache);
