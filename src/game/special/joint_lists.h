#pragma once
// The joint lists of a special kind's joint-point block: byte lists (0x40 ends a group, 0x80 the
// list) that the joint effects read by console address from the kind's extra work.
#include <cstddef>
#include <cstdint>

struct JointByteList {
  const uint8_t* bytes;
  size_t size;
};

// Copies lists 0 and 2-7 one after another from `at` and points the table at their console
// copies; entry 1 names list 0 again.
void joint_lists_place(uint32_t (&table)[8], uint8_t* at, const JointByteList (&lists)[7]);
