#pragma once
// The swing-direction table of the flash rings the chain character's struck effects throw: the
// (x, y) angles of a ring by the swing index of the player's current weapon part. Families 23
// and 25 read the same rows.
#include <cstdint>
#include <iterator>

namespace fx2 {

struct SwingDirection {
  int16_t x, y;
};
inline constexpr SwingDirection kSwingDirections[] = {
    {0, 0}, {0x200, 0x200}, {0x200, 0},     {0x400, 0x600}, {0x200, 0x200},
    {0, 0}, {0, 0x200},     {0x400, 0x600}, {0x200, 0},     {0, 0},
};
// A swing index past the table turns the ring no way (the first row).
inline SwingDirection swing_direction(uint32_t index) {
  return index < std::size(kSwingDirections) ? kSwingDirections[index] : kSwingDirections[0];
}

}  // namespace fx2
