#include "base/calc.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "diag/dbg_output.h"
#include "sdk/vu0_convert.h"
#include "sdk/vu0_math.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

Mat4 CameraScreenMatrix;
Mat4 CameraClipMatrix;
Vec4 CameraDepthRow;

namespace {

// Depths are clamped to the GS Z range of the 16-bit depth buffer.
constexpr float kDepthMax = 65535.0f;
// calc_trans_pers_clip flags a depth from here up as out of range.
constexpr int32_t kDepthLimit = 65533;
constexpr int32_t kClipFlagDepth = 0x20;
// Report site of a radian value that is no angle.
constexpr int kCalcLineBadAngle = 2101;

// The product that applies a first, then b.
void mat_then(Mat4& out, const Mat4& a, const Mat4& b) { Vu0MultiplyMatrix(out, b, a); }

Mat4 rot_x(int32_t angle) {
  const float s = calc_sin(angle), c = calc_cos(angle);
  return {{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
}

Mat4 rot_y(int32_t angle) {
  const float s = calc_sin(angle), c = calc_cos(angle);
  return {{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}};
}

Mat4 rot_z(int32_t angle) {
  const float s = calc_sin(angle), c = calc_cos(angle);
  return {{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

void write_three_rows(Mat4& out, const Mat4& m) {
  for (int i = 0; i < 3; ++i) out.row[i] = {m.row[i].x, m.row[i].y, m.row[i].z, 0.0f};
}

Mat4 rot_xyz(const AngleVec& a) {
  const float sx = calc_sin(a.x), cx = calc_cos(a.x);
  const float sy = calc_sin(a.y), cy = calc_cos(a.y);
  const float sz = calc_sin(a.z), cz = calc_cos(a.z);
  return {{{cz * cy, sz * cy, -sy, 0},
           {cz * sy * sx - sz * cx, sz * sy * sx + cz * cx, cy * sx, 0},
           {cz * sy * cx + sz * sx, sz * sy * cx - cz * sx, cy * cx, 0},
           {0, 0, 0, 1}}};
}

// Angle units of atan2(y, x), truncated toward zero.
int32_t atan2_units(long double y, long double x) {
  return Vu0TruncToInt(std::atan2(y, x) * kRadiansToAngle);
}

int16_t turn_step(int32_t target, int32_t heading, int32_t max) {
  const int32_t d = int32_t((uint32_t(target) - uint32_t(heading)) & kAngleMask);
  int32_t step;
  if (d < kAngleHalf) {
    step = std::min(d, max);
  } else {
    step = kAngleUnits - d < max ? d - kAngleUnits : -max;
  }
  return int16_t(step);
}

// p.x row0 + p.y row1 + p.z row2 + row3: a point with the translation whatever p.w holds.
Vec4 transform_point(const Mat4& m, const Vec4& p) {
  Vec4 r;
  Vu0ApplyMatrix(r, m, Vec4{p.x, p.y, p.z, 1.0f});
  return r;
}

// Bits 0-2: x, y, z outside the clip volume (c.x^2 > c.w^2 and so on).
int32_t clip_flags(const Mat4& clip, const Vec4& p) {
  const Vec4 c = transform_point(clip, p);
  const float w2 = c.w * c.w;
  return (c.x * c.x > w2 ? 1 : 0) | (c.y * c.y > w2 ? 2 : 0) | (c.z * c.z > w2 ? 4 : 0);
}

// The vector unit's reciprocal: a table estimate refined by one Newton step.
float reciprocal_estimate(float w) {
#if defined(__SSE__)
  const float r = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(w)));
#else
  const float r = 1.0f / w;
#endif
  return 2.0f * r - w * r * r;
}

}  // namespace

uint16_t angle12(float radians) {
  const float units = radians * float(kRadiansToAngle);
  if (!std::isfinite(units)) {
    DbgReportOnce("base\\calc", kCalcLineBadAngle);
    return 0;
  }
  // Past the int range a float holds whole units only: the turns are dropped before converting.
  const double below_turn = std::fmod(std::trunc(double(units)), double(kAngleUnits));
  return uint16_t(int32_t(below_turn) & kAngleMask);
}

float calc_vec_length(const Vec4& v) { return Vu0SqrtAbs(v.x * v.x + v.y * v.y + v.z * v.z); }

float calc_vec_magnitude(const Vec4& v) { return calc_vec_length(v); }

float calc_vec_distance(const Vec4& p, const Vec4& q) {
  return calc_vec_length(Vec4{p.x - q.x, p.y - q.y, p.z - q.z, 0.0f});
}

float calc_point_distance(const Vec4& p, const Vec4& q) { return calc_vec_distance(p, q); }

float calc_vec_distance_sq(const Vec4& p, const Vec4& q) {
  const long double dx = (long double)p.x - q.x;
  const long double dy = (long double)p.y - q.y;
  const long double dz = (long double)p.z - q.z;
  return float(dx * dx + dy * dy + dz * dz);
}

void calc_rot_matrix_x(Mat4& out, int32_t angle) { out = rot_x(angle); }
void calc_rot_matrix_y(Mat4& out, int32_t angle) { out = rot_y(angle); }
void calc_rot_matrix_z(Mat4& out, int32_t angle) { out = rot_z(angle); }
void calc_rot_matrix3_x(Mat4& out, int32_t angle) { write_three_rows(out, rot_x(angle)); }
void calc_rot_matrix3_y(Mat4& out, int32_t angle) { write_three_rows(out, rot_y(angle)); }
void calc_rot_matrix3_z(Mat4& out, int32_t angle) { write_three_rows(out, rot_z(angle)); }

void calc_rot_matrix_xy(Mat4& out, int32_t x_angle, int32_t y_angle) {
  const float sx = calc_sin(x_angle), cx = calc_cos(x_angle);
  const float sy = calc_sin(y_angle), cy = calc_cos(y_angle);
  out = {{{cy, 0, -sy, 0}, {sx * sy, cx, sx * cy, 0}, {cx * sy, -sx, cx * cy, 0}, {0, 0, 0, 1}}};
}

void calc_rot_matrix_xyz(Mat4& out, const AngleVec& a) { out = rot_xyz(a); }

void calc_rot_matrix3_xyz(Mat4& out, const AngleVec& a) { write_three_rows(out, rot_xyz(a)); }

void calc_rot_matrix_zyx(Mat4& out, const AngleVec& a) {
  const float sx = calc_sin(a.x), cx = calc_cos(a.x);
  const float sy = calc_sin(a.y), cy = calc_cos(a.y);
  const float sz = calc_sin(a.z), cz = calc_cos(a.z);
  out = {{{cz * cy, sz * cx + cz * sy * sx, sz * sx - cz * sy * cx, 0},
          {-sz * cy, cz * cx - sz * sy * sx, cz * sx + sz * sy * cx, 0},
          {sy, -cy * sx, cy * cx, 0},
          {0, 0, 0, 1}}};
}

void calc_rot_matrix_zxy(Mat4& out, const AngleVec& a) {
  const AngleVec in = a;
  Mat4 m = rot_y(in.y);
  mat_then(m, rot_x(in.x), m);
  mat_then(out, rot_z(in.z), m);
}

void calc_rot_matrix_yzx(Mat4& out, const AngleVec& a) {
  const AngleVec in = a;
  Mat4 m = rot_x(in.x);
  mat_then(m, rot_z(in.z), m);
  mat_then(out, rot_y(in.y), m);
}

void calc_rot_matrix3_xzy_inv(Mat4& out, const AngleVec& a) {
  Mat4 m;
  mat_then(m, rot_x(a.x), rot_z(a.z));
  mat_then(m, m, rot_y(a.y));
  Vu0TransposeMatrix(m, m);
  write_three_rows(out, m);
}

void calc_rotate_matrix_y(Mat4& out, const Mat4& m, int32_t angle) {
  mat_then(out, m, rot_y(angle));
}

void calc_rotate_matrix_z(Mat4& out, const Mat4& m, int32_t angle) {
  mat_then(out, m, rot_z(angle));
}

void calc_rot_matrix_xyz_rad(Mat4& out, const Vec4& r) {
  const Vec4 angles = r;
  Vu0IdentityMatrix(out);
  Vu0RotateMatrixX(out, out, angles.x);
  Vu0RotateMatrixY(out, out, angles.y);
  Vu0RotateMatrixZ(out, out, angles.z);
}

int16_t calc_turn_toward_point(const Vec4& p, const Vec4& q, int32_t heading, int32_t max) {
  return calc_turn_toward_xz(heading, max, p.x, p.z, q.x, q.z);
}

int16_t calc_turn_toward_xz(int32_t heading, int32_t max, float px, float pz, float qx, float qz) {
  const int32_t target = atan2_units((long double)qx - px, (long double)qz - pz);
  return turn_step(target, heading, max);
}

uint32_t calc_vec_to_angles(const Vec4& v) {
  const float h = Vu0SqrtAbs(v.x * v.x + v.z * v.z);
  const uint32_t pitch =
      uint32_t(Vu0TruncToInt(-std::atan2((long double)v.y, (long double)h) * kRadiansToAngle)) &
      kAngleMask;
  uint32_t yaw;
  if (v.x >= 0.0f) {
    yaw = uint32_t(atan2_units(v.x, v.z));
  } else {
    yaw = uint32_t(kAngleUnits) - uint32_t(atan2_units(-v.x, v.z));
  }
  return ((yaw & kAngleMask) << 16) | pitch;
}

void calc_matrix_vec_to_vec(Mat4& out, const Vec4& a, const Vec4& b) {
  const float e = a.x * b.x + a.y * b.y + a.z * b.z;
  // A half turn has no single axis; the identity is the defined answer.
  if (e == -1.0f) {
    Vu0IdentityMatrix(out);
    return;
  }
  const float vx = a.y * b.z - a.z * b.y;
  const float vy = a.z * b.x - a.x * b.z;
  const float vz = a.x * b.y - a.y * b.x;
  const float h = 1.0f / (1.0f + e);
  out = {{{e + h * vx * vx, vz + h * vx * vy, h * vx * vz - vy, 0},
          {h * vx * vy - vz, e + h * vy * vy, vx + h * vy * vz, 0},
          {vy + h * vx * vz, h * vy * vz - vx, e + h * vz * vz, 0},
          {0, 0, 0, 1}}};
}

void calc_cubic_coeffs(Vec4* out, const Vec4* points) {
  const Vec4 p0 = points[0], p1 = points[1], p2 = points[2], p3 = points[3];
  for (size_t k = 0; k < 3; ++k) {
    out[0][k] = p0[k];
    out[1][k] = -1.8333334f * p0[k] + 3.0f * p1[k] - 1.5f * p2[k] + 0.33333334f * p3[k];
    out[2][k] = p0[k] - 2.5f * p1[k] + 2.0f * p2[k] - 0.5f * p3[k];
    out[3][k] = -0.16666667f * p0[k] + 0.5f * p1[k] - 0.5f * p2[k] + 0.16666667f * p3[k];
  }
}

void calc_cubic_eval(Vec4& out, const Vec4* coefficients, float x) {
  const float t = 3.0f * x;
  const Vec4* a = coefficients;
  Vec4 r;
  for (size_t k = 0; k < 3; ++k) r[k] = ((a[3][k] * t + a[2][k]) * t + a[1][k]) * t + a[0][k];
  r.w = 1.0f;
  out = r;
}

int32_t calc_trans_pers_q(IVec4& out, const Vec4& p, float* q) {
  const Vec4 s = transform_point(CameraScreenMatrix, p);
  const float r = 1.0f / s.w;
  if (q) *q = r;
  const float depth = std::min(s.z * r, kDepthMax);
  out = {Vu0TruncToInt(s.x * r * 16.0f), Vu0TruncToInt(s.y * r * 16.0f), Vu0TruncToInt(depth),
         std::bit_cast<int32_t>(r)};
  if (out.z < 0) return 0;
  return clip_flags(CameraClipMatrix, p) == 0 ? 1 : 0;
}

int32_t calc_trans_pers_flat(IVec4& out, const Vec4& p, float* q) {
  const Vec4 s = transform_point(CameraScreenMatrix, p);
  const float r = 1.0f / s.w;
  if (q) *q = r;
  const float depth = std::min(s.z * r, kDepthMax);
  out = {Vu0TruncToInt(s.x * 16.0f), Vu0TruncToInt(s.y * 16.0f), Vu0TruncToInt(depth),
         std::bit_cast<int32_t>(r)};
  return out.z >= 0 && clip_flags(CameraClipMatrix, p) == 0 ? 1 : 0;
}

namespace {

// The common part of calc_trans_pers_clip and calc_trans_pers_zoff; returns the depth flag.
int32_t trans_pers_offset(IVec4& out, const Vec4& p, float* q, bool own_divisor, int32_t k) {
  const Mat4& m = CameraScreenMatrix;
  const Vec4 s = transform_point(m, p);
  const float r = reciprocal_estimate(s.w);
  const float kf = float(k);
  const float bz =
      (p.x * m.row[0].z + p.y * m.row[1].z + p.z * m.row[2].z) + kf * CameraDepthRow.z + m.row[3].z;
  const float bw =
      (p.x * m.row[0].w + p.y * m.row[1].w + p.z * m.row[2].w) + kf * CameraDepthRow.w + m.row[3].w;
  float divisor = r;
  if (q) *q = r;
  if (own_divisor) divisor = reciprocal_estimate(bw);
  const float depth = std::min(bz * divisor, kDepthMax);
  out = {Vu0TruncToInt(s.x * r * 16.0f), Vu0TruncToInt(s.y * r * 16.0f), Vu0TruncToInt(depth),
         std::bit_cast<int32_t>(p.z)};
  return out.z < 0 || out.z >= kDepthLimit ? kClipFlagDepth : 0;
}

}  // namespace

int32_t calc_trans_pers_clip(IVec4& out, const Vec4& p, const Mat4& clip, float* q, int32_t k) {
  const int32_t flags = trans_pers_offset(out, p, q, q != nullptr, k) | clip_flags(clip, p);
  return flags == 0 ? 1 : 0;
}

int32_t calc_trans_pers_zoff(IVec4& out, const Vec4& p, float* q, int32_t k) {
  const int32_t flags = trans_pers_offset(out, p, q, true, k);
  out.w = 0;
  return flags == 0 ? 1 : 0;
}

int32_t calc_project_point(IVec4& out, const Mat4& m, const Vec4& p, float* flag) {
  Vec4 v;
  Vu0ApplyMatrix(v, m, p);
  const float d = 1.0f / v.w;
  const float zw_scale = flag && *flag != 0.0f ? 1.0f : 16.0f;
  out = {Vu0TruncToInt(v.x * d * 16.0f), Vu0TruncToInt(v.y * d * 16.0f),
         Vu0TruncToInt(v.z * d * zw_scale), Vu0TruncToInt(v.w * zw_scale)};
  if (flag) *flag = d;
  return out.w;
}
