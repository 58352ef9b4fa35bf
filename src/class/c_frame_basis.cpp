/*
 * Builds joint orientations from two directions and limits how a direction may turn.
 * frame_basis_flags works out row numbers, signs and handedness from rest vectors, and
 * frame_basis_build applies such a word to a pair of directions. frame_aim_limit is separate: it
 * turns a vector in two stages, each choosing a kept angle in zone_turn and rotating to it. The
 * kept angles belong to the caller and must persist between calls, since the step limit is
 * measured from them.
 */
#include "class/c_frame_basis.h"

#include <algorithm>
#include <cmath>

#include "base/calc.h"
#include "sdk/vu0_convert.h"
#include "sdk/vu0_math.h"

namespace {

Vec4 cross3(const Vec4& a, const Vec4& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// Normalised x, y, z with w = 0; false when the vector has no length to divide by.
bool normalise(Vec4& out, const Vec4& v) {
  const float len = Vu0SqrtAbs(v.x * v.x + v.y * v.y + v.z * v.z);
  // Written as a negated test so that a NaN length is refused as well as zero.
  if (!(len > 0.0f)) return false;
  out = {v.x / len, v.y / len, v.z / len, 0.0f};
  return true;
}

Vec4 negated(const Vec4& v) { return {-v.x, -v.y, -v.z, -v.w}; }

// A 12-bit difference taken in -2048..2047.
int32_t signed12(int32_t x) { return ((x + kAngleHalf) & kAngleMask) - kAngleHalf; }

// atan2 in angle units, truncated to 16 bits.
int16_t measured_angle(float y, float x) {
  return int16_t(Vu0TruncToInt(std::atan2((long double)y, (long double)x) * kRadiansToAngle));
}

// Moves the kept angle toward the window around measured angle d by at most the zone's step;
// returns the turn that brings the measured angle onto the new kept angle.
int32_t zone_turn(int16_t d, const FrameAimZone& zone, int16_t& kept) {
  int32_t target;
  // Masking the offset makes the test work across the wrap. With start -100 and width 200, d = 50
  // has offset 150 and is inside; d = 300 is nearer the far edge and gets 100, and d = -300 gets
  // -100.
  if (((d - zone.start) & kAngleMask) < zone.width) {
    target = d;
  } else if (((d - zone.start - zone.width / 2) & kAngleMask) < kAngleHalf) {
    target = zone.start + zone.width;
  } else {
    target = zone.start;
  }
  const int32_t max = zone.max_step;
  // signed12 takes the short way round: from kept 2000 to target -2000 is +96, not -4000. max_step
  // must not be negative, as std::clamp needs ordered bounds.
  const int32_t step = std::clamp(signed12(target - kept), -max, max);
  const int32_t turned = kept + step;
  kept = int16_t(signed12(turned));
  // Uses the unwrapped sum, as whole turns do not affect a rotation.
  return turned - d;
}

void rotate_about(Vec4& v, uint32_t axis, int32_t angle) {
  Mat4 r;
  if (axis == 0) {
    calc_rot_matrix_x(r, angle);
  } else if (axis == 1) {
    calc_rot_matrix_y(r, angle);
  } else {
    calc_rot_matrix_z(r, angle);
  }
  Vu0ApplyMatrix(v, r, v);
}

void unit_rotated_about(Mat4& out, uint32_t axis, float radians) {
  Mat4 unit;
  Vu0IdentityMatrix(unit);
  if (axis == 0) {
    Vu0RotateMatrixX(out, unit, radians);
  } else if (axis == 1) {
    Vu0RotateMatrixY(out, unit, radians);
  } else {
    Vu0RotateMatrixZ(out, unit, radians);
  }
}

}  // namespace

void vec_madd_y(Vec4& out, const Vec4& a, const Vec4& b, const Vec4& c) {
  const float s = b.y;
  out = {a.x * s + c.x, a.y * s + c.y, a.z * s + c.z, a.w * s + c.w};
}

void vec_madd_z(Vec4& out, const Vec4& a, const Vec4& b, const Vec4& c) {
  const float s = b.z;
  out = {a.x * s + c.x, a.y * s + c.y, a.z * s + c.z, a.w * s + c.w};
}

uint16_t frame_basis_flags(const Vec4& p, const Vec4& q) {
  uint16_t rows;
  bool neg_first, neg_second, third;
  if (p.x != 0.0f) {
    neg_first = p.x < 0.0f;
    if (q.y != 0.0f) {
      rows = 0x18;
      neg_second = q.y < 0.0f;
      // Absolute values stand for the sign flips already noted, so the result describes the
      // corrected axes. For p = (-1, 0, 0) and q = (0, 2, 0) the test is -2 < 0, and the flags
      // come to 0x158.
      third = q.x * p.y - std::fabs(q.y) * std::fabs(p.x) < 0.0f;
    } else {
      rows = 0x24;
      neg_second = q.z < 0.0f;
      third = std::fabs(q.z) * std::fabs(p.x) - p.z * q.x < 0.0f;
    }
  } else if (p.y != 0.0f) {
    neg_first = p.y < 0.0f;
    if (q.x != 0.0f) {
      rows = 0x09;
      neg_second = q.x < 0.0f;
      third = std::fabs(q.x) * std::fabs(p.y) - q.y * p.x < 0.0f;
    } else {
      rows = 0x21;
      neg_second = q.z < 0.0f;
      third = p.z * q.y - std::fabs(p.y) * std::fabs(q.z) < 0.0f;
    }
  } else {
    neg_first = p.z < 0.0f;
    if (q.y != 0.0f) {
      rows = 0x12;
      neg_second = q.y < 0.0f;
      third = std::fabs(p.z) * std::fabs(q.y) - p.y * q.z < 0.0f;
    } else {
      rows = 0x06;
      neg_second = q.x < 0.0f;
      third = q.z * p.x - std::fabs(p.z) * std::fabs(q.x) < 0.0f;
    }
  }
  return uint16_t(rows | (neg_first ? kBasisNegateFirst : 0) |
                  (neg_second ? kBasisNegateSecond : 0) |
                  (third ? kBasisThirdFirstCrossSecond : 0));
}

void frame_basis_build(Mat4& matrix, const Vec4& first, const Vec4& second, uint16_t flags) {
  Vec4 f, s, s2, third;
  if (!normalise(f, (flags & kBasisNegateFirst) ? negated(first) : first)) return;
  if (!normalise(s, (flags & kBasisNegateSecond) ? negated(second) : second)) return;
  if (flags & kBasisThirdFirstCrossSecond) {
    // Crossing twice leaves the part of s at right angles to f; parallel inputs give zero here and
    // return before a row is written.
    if (!normalise(s2, cross3(cross3(f, s), f))) return;
    if (!normalise(third, cross3(f, s2))) return;
  } else {
    if (!normalise(s2, cross3(f, cross3(s, f)))) return;
    if (!normalise(third, cross3(s2, f))) return;
  }
  // All normalising is done by now, so a failure cannot leave the rows half replaced. The three
  // row numbers must differ, or a later row overwrites an earlier one.
  matrix.row[flags & kBasisFirstRowMask] = f;
  matrix.row[(flags >> kBasisSecondRowShift) & 3] = s2;
  matrix.row[(flags >> kBasisThirdRowShift) & 3] = third;
}

Vec4& frame_aim_limit(Vec4& out, const Vec4& v, uint32_t axes, const FrameAimZone* limits,
                      int16_t* state) {
  const uint32_t i = axes & 3, j = (axes >> 2) & 3, k = (axes >> 4) & 3;

  // Stage 1: about axis k, third zone.
  Vec4 u = v;
  const int32_t turn1 = zone_turn(measured_angle(u[j], u[i]), limits[2], state[2]);
  if (turn1 != 0) rotate_about(u, k, turn1);

  // Bring u into the plane of axes i and k, so that stage 2 measures its elevation alone.
  const float a = float(std::atan2((long double)u[j], (long double)u[i]));
  // redo turns back by the same angle that undo removes, so the result keeps the heading stage 1
  // settled.
  Mat4 undo, redo;
  unit_rotated_about(undo, k, -a);
  unit_rotated_about(redo, k, a);
  Vec4 m;
  Vu0ApplyMatrix(m, undo, u);

  // Stage 2: about axis j, second zone.
  const int32_t turn2 = zone_turn(measured_angle(-m[k], m[i]), limits[1], state[1]);
  if (turn2 != 0) rotate_about(m, j, turn2);

  Vu0ApplyMatrix(out, redo, m);
  return out;
}
