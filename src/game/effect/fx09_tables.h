#pragma once
// Family 9's row tables: what a joint effect of each row looks like and sounds like.
#include <array>
#include <cstdint>

namespace fx09 {

inline constexpr uint8_t kRowKindMask = 0x0f;
inline constexpr uint8_t kRowWaitBit = 0x80;  // the effect waits for the owner's motion mark
inline constexpr uint32_t kRows = 16;

// 12 bytes.
struct JointEffectRow {
  uint8_t kind;         // low nibble the kind, bit 7 the wait
  uint8_t draw_option;  // the draw option byte
  uint8_t life;         // default joint_life
  uint8_t many_embers;  // non-zero: ember flags 63, else 31
  uint32_t colour;
  uint32_t sound;  // 0 none
};
static_assert(sizeof(JointEffectRow) == 12);

extern const std::array<JointEffectRow, kRows> JointEffectRows;   // with bank 3
extern const std::array<JointEffectRow, kRows> JointEffectRowsB;  // with bank 5

}  // namespace fx09
