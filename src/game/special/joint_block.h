#pragma once
// The joint-point block a special kind gives its object for the joint and hit effects, which
// read it by console address: the kind's copies of its byte lists (0x40 ends a group, 0x80 the
// list) in its extra work, and the object's counts and table pointers.
#include <cstddef>
#include <cstdint>

struct GameObject;

struct JointList {
  const uint8_t* bytes;
  size_t size;
};

// Copies the eight lists one after another into `bytes` and stores their console addresses; a
// list named again by the next entry (the same bytes) is copied once and shared.
void joint_lists_place(uint32_t (&lists)[8], uint8_t* bytes, const JointList (&from)[8]);
// The object's counts (points, joints a, b, c), its point and list tables and its offsets
// (none by default).
void joint_block_set(GameObject* object, const uint8_t (&counts)[4], uint32_t* points,
                     uint32_t* lists, void* offsets = nullptr);
