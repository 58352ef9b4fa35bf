#pragma once
// Family 8's tables: the lens-flare styles and their element shapes, the part-glow and streak
// angles and the streak's colour ramp.
#include <array>
#include <cstdint>

namespace fx08 {

inline constexpr uint32_t kFlareStyles = 6;
inline constexpr uint32_t kFlareElements = 20;

// 12 bytes: the frame list of the element's image, its size, colour (red, green, blue, alpha
// bytes from low to high) and its distance along the flare line (negative: behind the light).
struct FlareRow {
  int16_t list;
  int16_t size;
  uint32_t colour;
  float distance;
};
static_assert(sizeof(FlareRow) == 12);

struct FlareShift {
  uint8_t x, y;  // half-width = size >> x, half-height = size >> y
};

using FlareStyle = std::array<FlareRow, kFlareElements>;
using FlareShifts = std::array<FlareShift, kFlareElements>;
extern const std::array<FlareStyle, kFlareStyles> FlareStyleTable;
extern const std::array<FlareShifts, kFlareStyles> FlareShiftTable;

inline constexpr uint32_t kPartGlowKinds = 10;
inline constexpr uint32_t kStreakStyles = 10;
inline constexpr uint32_t kStreakColours = 32;

struct AnglePair {
  int16_t x, y;
};
extern const std::array<AnglePair, kPartGlowKinds> PartGlowAngles;
extern const std::array<int16_t, kStreakStyles> StreakStyleAngles;
extern const std::array<uint32_t, kStreakColours> StreakColorTable;

// The streak colours in console memory, where a colour cycle can point at them.
uint32_t streak_colours_addr();

}  // namespace fx08
