#pragma once
// The joints of an object kind that make contact sparks. A kind's SparkPointTable is an array of
// console addresses of SparkPointSets: entry 1 the attacking or stepping part, entry 2 a second
// set, entry 0 unused. Both are the kinds' static data, in console memory.
#include <cstdint>

inline constexpr uint32_t kSparkPointJoints = 8;

// 16 bytes.
struct SparkPointSet {
  uint32_t count;  // 1-8
  uint8_t joints[kSparkPointJoints];
  float contact_radius;
};
static_assert(sizeof(SparkPointSet) == 16);
