#pragma once
// The vector and matrix records shared by the vector-unit maths and the game's maths module.
// Points are row vectors: p' = p.x row0 + p.y row1 + p.z row2 + p.w row3, so row 3 holds the
// translation and the product A x B applies A first, then B.
#include <cstddef>
#include <cstdint>

struct alignas(16) Vec4 {
  float x = 0, y = 0, z = 0, w = 0;

  // Lane by index (0 = x ... 3 = w), for code that picks its axes from data.
  constexpr float& operator[](size_t i) {
    switch (i) {
      case 0:
        return x;
      case 1:
        return y;
      case 2:
        return z;
      default:
        return w;
    }
  }
  constexpr float operator[](size_t i) const {
    switch (i) {
      case 0:
        return x;
      case 1:
        return y;
      case 2:
        return z;
      default:
        return w;
    }
  }
  bool operator==(const Vec4&) const = default;
};
static_assert(sizeof(Vec4) == 16);

struct alignas(16) Mat4 {
  Vec4 row[4];
  bool operator==(const Mat4&) const = default;
};
static_assert(sizeof(Mat4) == 64);

// Screen results: GS coordinates in 12.4 fixed point, the depth as an integer.
struct alignas(16) IVec4 {
  int32_t x = 0, y = 0, z = 0, w = 0;
  bool operator==(const IVec4&) const = default;
};
static_assert(sizeof(IVec4) == 16);
