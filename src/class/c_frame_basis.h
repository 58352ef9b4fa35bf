#pragma once
// Small vector and matrix operations of the joint dynamics: lane-wise multiply-adds for the
// motion controllers, a joint orientation built from two directions, the choice of rows those
// directions take, and a limit on how far and how fast a joint turns toward a direction.
#include <cstdint>

#include "sdk/vu0_types.h"

// Flags word of frame_basis_build and result of frame_basis_flags.
inline constexpr uint16_t kBasisFirstRowMask = 0x03;  // row of the first direction
inline constexpr int kBasisThirdRowShift = 2;         // bits 2-3: row of the third axis
inline constexpr int kBasisSecondRowShift = 4;        // bits 4-5: row of the second direction
inline constexpr uint16_t kBasisNegateFirst = 0x40;
inline constexpr uint16_t kBasisNegateSecond = 0x80;
inline constexpr uint16_t kBasisThirdFirstCrossSecond = 0x100;  // handedness of the third axis

// out = a * b.y + c (resp. b.z), over all four lanes.
void vec_madd_y(Vec4& out, const Vec4& a, const Vec4& b, const Vec4& c);
void vec_madd_z(Vec4& out, const Vec4& a, const Vec4& b, const Vec4& c);

// The flags for rest vectors p (first direction) and q (second) that each lie along one axis;
// components are compared with 0 exactly.
uint16_t frame_basis_flags(const Vec4& p, const Vec4& q);

// Writes three rows of matrix: the normalised first direction, the part of the second
// orthogonal to it and their third axis, in the rows the flags give (w = 0); row 3 is not
// written. When the first direction has no length, or the second has none across the first
// (zero or parallel), nothing is written and the matrix keeps its previous orientation.
void frame_basis_build(Mat4& matrix, const Vec4& first, const Vec4& second, uint16_t flags);

// One angular window of frame_aim_limit: start (12-bit angle), width and largest step per call.
struct FrameAimZone {
  int16_t start = 0;
  int16_t width = 0;
  int16_t max_step = 0;
};

// out = v turned within two windows: about axis k by the third zone (its kept angle in
// state[2]), then about axis j by the second zone (state[1]); zone 0 and state[0] are not
// used. axes packs the component indices i (bits 0-1), j (bits 2-3), k (bits 4-5). The kept
// angles are stored in -2048..2047. Returns out.
Vec4& frame_aim_limit(Vec4& out, const Vec4& v, uint32_t axes, const FrameAimZone* limits,
                      int16_t* state);
