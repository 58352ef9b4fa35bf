#pragma once
// The broken-off parts of em00: where their pieces hang on the enemy, and the set-up of the
// class-5 object that carries them.
#include <cstdint>

struct GameObject;

struct BreakJoint {
  uint8_t joint;  // of the part model
  uint8_t bone;   // of the enemy's model
  float x, y, z;
};
inline constexpr uint32_t kBrokenRows = 14;
extern const BreakJoint kBreakPartJoints[kBrokenRows];

// Part 0 uses rows 0-1, part 1 rows 2-13.
struct BrokenRows {
  uint8_t first, last;
};
inline constexpr BrokenRows kBrokenPartRows[2] = {{0, 1}, {2, 13}};

// The carrier's routines (class-5 kind 0x44), which the stage-object kind table runs: the init
// makes it step and draw as no target; the main flies its pieces and ends once all are down.
void em00_broken_part_init(GameObject* part);
void em00_broken_part_main(GameObject* part);
