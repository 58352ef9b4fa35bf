#pragma once
// What em17 keeps in its extra work: the kind work, then the console copies of its joint-point
// block and spark set (the joint effects read them by console address), then its collision body.
#include <cstdint>

#include "game/object/collision_probe.h"
#include "game/special/em17.h"

struct Em17SparkRecord {
  uint32_t words[3];
  float size;
};
static_assert(sizeof(Em17SparkRecord) == 16);

inline constexpr uint32_t kEm17ListBytes = 200;
inline constexpr uint32_t kEm17GrabRecords = 12;

// A grab-point record's points: six for pairs 1 and 2, six for pair 3 (pair 4 takes its first
// two).
struct Em17GrabPoints {
  Vec4 near[6];
  Vec4 far[6];
};

struct alignas(16) Em17Layout {
  Em17Work work;
  uint32_t joint_points[kEm17JointWords];
  uint32_t lists[8];  // console addresses of the byte lists (0 and 1 are one list)
  uint8_t list_bytes[kEm17ListBytes];
  Em17SparkRecord sparks[2];
  uint32_t spark_set[4];  // none, A, B, A
  Em17GrabPoints grab[kEm17GrabRecords];
  CollisionBody body;
  // The pin test's own probe and the point it pushes, so that the test never moves the target.
  CollisionBody pin_body;
  Vec4 pin_at;
};
// The extra work of kind 0x17's class-2 row.
inline constexpr uint32_t kEm17ExtraWork = 4096;
static_assert(sizeof(Em17Layout) <= kEm17ExtraWork, "the kind's extra work holds its layout");

// Null without extra work.
Em17Layout* em17_layout(GameObject* enemy);
// Fills the copies and points the object's joint-point block and spark set at them.
void em17_layout_effect_block(GameObject* enemy, Em17Layout* layout);
// The grab-point records' joints (records 0-5 the parts intact, 6-11 broken) and their points.
extern const uint8_t Em17GrabJoints[kEm17GrabRecords];
void em17_layout_grab_points(Em17Layout* layout);
