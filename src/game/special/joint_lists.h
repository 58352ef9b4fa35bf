#pragma once
// The joint lists of a kind's joint-point description: the joint effects read eight byte lists
// by console address, and lists 0 and 1 are one list in every kind that has them.
#include <cstddef>
#include <cstdint>

// Lists 0 (also 1), 2, 3, 4, 5, 6 and 7 and their sizes.
struct JointListSet {
  const uint8_t* list[7];
  size_t size[7];
};
inline constexpr size_t joint_list_bytes(const JointListSet& s) {
  size_t n = 0;
  for (size_t b : s.size) n += b;
  return n;
}
// Copies the lists one after another into bytes (console memory) and stores the eight console
// addresses in out.
void joint_lists_place(uint8_t* bytes, const JointListSet& set, uint32_t out[8]);
