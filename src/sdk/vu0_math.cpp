/*
 * Vector and matrix routines for row vectors, in which most matrix work comes down to
 * Vu0ApplyMatrix: products run it once per row, and rotations and the camera build on products and
 * on the rigid inverse. Because an output may also be an input, routines copy their inputs or
 * finish the result in a local before writing. The clip tests share one global plane matrix, which
 * has to be set before their answers mean anything. Conversions to integer go through
 * Vu0TruncToInt.
 */
#include "sdk/vu0_math.h"

#include <cmath>

#include "sdk/vu0_convert.h"

// All planes zero until the camera sets them: no point lies beyond any of them.
Mat4 Vu0ClipPlaneMatrix;

namespace {

// The order of arguments sets the sign: x cross y gives +z. The w lane is 0, so the result is a
// direction and takes no translation.
Vec4 cross3(const Vec4& a, const Vec4& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// The basic rotations as rows, row-vector convention.
Mat4 basic_rotation(int axis, float radians) {
  const float s = float(std::sin((long double)radians));
  const float c = float(std::cos((long double)radians));
  // For a quarter turn (s = 1, c = 0) axis 0 takes +y to +z, axis 1 takes +z to +x, and the
  // default takes +x to +y. An axis number other than 0 or 1 means Z.
  switch (axis) {
    case 0:
      return {{{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}}};
    case 1:
      return {{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}}};
    default:
      return {{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  }
}

// Plane values of (p.x, p.y, p.z) against the four clip planes.
Vec4 clip_plane_values(const Vec4& p) {
  Vec4 v;
  // The point's own w is replaced by 1, since callers keep a radius there and each plane's
  // constant term has to be added exactly once.
  Vu0ApplyMatrix(v, Vu0ClipPlaneMatrix, Vec4{p.x, p.y, p.z, 1.0f});
  return v;
}

// Strictly above: a value equal to the limit does not count, and neither does NaN.
bool any_lane_above(const Vec4& v, float limit) {
  return v.x > limit || v.y > limit || v.z > limit || v.w > limit;
}

}  // namespace

float Vu0SqrtAbs(float x) { return std::sqrt(std::fabs(x)); }

// The upper bound is applied last and wins if the bounds cross: value 4 with low 5 and high 3
// gives 3. NaN passes both tests and comes out as kVu0IntInvalid.
int32_t Vu0ClampToInt(float value, float low, float high) {
  if (value < low) value = low;
  if (value > high) value = high;
  return Vu0TruncToInt(value);
}

void Vu0ApplyMatrix(Vec4& out, const Mat4& m, const Vec4& v) {
  // v may be out itself, and out may be a row of m, so nothing is written until all four lanes are
  // done.
  const Vec4 in = v;
  Vec4 r;
  for (size_t k = 0; k < 4; ++k) {
    r[k] = in.x * m.row[0][k] + in.y * m.row[1][k] + in.z * m.row[2][k] + in.w * m.row[3][k];
  }
  out = r;
}

void Vu0NormalizeVector(Vec4& out, const Vec4& v) {
  const float len = Vu0SqrtAbs(v.x * v.x + v.y * v.y + v.z * v.z);
  // Written as a negated test so that a NaN length leaves out alone too, not just a zero one.
  if (!(len > 0.0f)) return;
  out = {v.x / len, v.y / len, v.z / len, 0.0f};
}

void Vu0ScaleVector3(Vec4& out, const Vec4& v, float s) {
  out.x = v.x * s;
  out.y = v.y * s;
  out.z = v.z * s;
}

// The end point comes before the start point. With from.x = 10, to.x = 20 and t = 0.25, x is 7.5 +
// 5 = 12.5. t is not clamped, so values outside 0 to 1 extrapolate.
void Vu0LerpPoint(Vec4& out, const Vec4& to, const Vec4& from, float t) {
  const float u = 1.0f - t;
  out = {from.x * u + to.x * t, from.y * u + to.y * t, from.z * u + to.z * t, 1.0f};
}

void Vu0CopyVector3(Vec4& out, const Vec4& v) {
  out.x = v.x;
  out.y = v.y;
  out.z = v.z;
}

void Vu0SetPoint(Vec4& out, float x, float y, float z) { out = {x, y, z, 1.0f}; }

void Vu0ClampVector(Vec4& out, const Vec4& v, float lo, float hi) {
  Vec4 r;
  for (size_t k = 0; k < 4; ++k) {
    const float lane = v[k];
    // Here the lower bound wins if the bounds cross, the reverse of Vu0ClampToInt: lane 4 with lo
    // 5 and hi 3 gives 5. A NaN lane passes through unchanged.
    r[k] = lo > lane ? lo : (hi < lane ? hi : lane);
  }
  out = r;
}

void Vu0FloatToIntVector(IVec4& out, const Vec4& v) {
  out = {Vu0TruncToInt(v.x), Vu0TruncToInt(v.y), Vu0TruncToInt(v.z), Vu0TruncToInt(v.w)};
}

void Vu0CopyShort4(int16_t* out, const int16_t* in) {
  for (int i = 0; i < 4; ++i) out[i] = in[i];
}

void Vu0IdentityMatrix(Mat4& out) {
  out = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

void Vu0CopyMatrix(Mat4& out, const Mat4& m) { out = m; }

void Vu0SetMatrixRows(Mat4& out, const Vec4& r0, const Vec4& r1, const Vec4& r2, const Vec4& r3) {
  out = {{r0, r1, r2, r3}};
}

void Vu0MultiplyMatrix(Mat4& out, const Mat4& a, const Mat4& b) {
  const Mat4 ma = a;
  const Mat4 mb = b;
  for (int i = 0; i < 4; ++i) Vu0ApplyMatrix(out.row[i], ma, mb.row[i]);
}

void Vu0TransposeMatrix(Mat4& out, const Mat4& m) {
  const Mat4 in = m;
  for (size_t i = 0; i < 4; ++i) {
    for (size_t k = 0; k < 4; ++k) out.row[i][k] = in.row[k][i];
  }
}

// Holds only while the 3x3 part is a pure rotation, whose transpose is its inverse; scaling would
// give a wrong result. With no rotation, a translation of (5, 0, 0) becomes (-5, 0, 0).
void Vu0InvertRigidMatrix(Mat4& out, const Mat4& m) {
  const Mat4 in = m;
  Mat4 r;
  for (size_t i = 0; i < 3; ++i) {
    for (size_t k = 0; k < 3; ++k) r.row[i][k] = in.row[k][i];
    r.row[i].w = 0.0f;
  }
  const Vec4& t = in.row[3];
  for (size_t k = 0; k < 3; ++k) {
    r.row[3][k] = -(t.x * r.row[0][k] + t.y * r.row[1][k] + t.z * r.row[2][k]);
  }
  r.row[3].w = 1.0f;
  out = r;
}

void Vu0TranslateMatrix(Mat4& out, const Mat4& m, const Vec4& v) {
  // v may be a row of out, which the assignment below overwrites. Its w is added as well, so a
  // point with w = 1 would turn a bottom-right 1 into 2.
  const Vec4 add = v;
  out = m;
  for (size_t k = 0; k < 4; ++k) out.row[3][k] += add[k];
}

void Vu0RotateMatrixX(Mat4& out, const Mat4& m, float radians) {
  Vu0MultiplyMatrix(out, basic_rotation(0, radians), m);
}

void Vu0RotateMatrixY(Mat4& out, const Mat4& m, float radians) {
  Vu0MultiplyMatrix(out, basic_rotation(1, radians), m);
}

void Vu0RotateMatrixZ(Mat4& out, const Mat4& m, float radians) {
  Vu0MultiplyMatrix(out, basic_rotation(2, radians), m);
}

void Vu0RotateMatrixXYZ(Mat4& out, const Mat4& m, const Vec4& r) {
  // Copied because r may be a row of out, which the first rotation rewrites before the other two
  // angles are read.
  const Vec4 angles = r;
  Vu0RotateMatrixZ(out, m, angles.z);
  Vu0RotateMatrixY(out, out, angles.y);
  Vu0RotateMatrixX(out, out, angles.x);
}

void Vu0CameraMatrix(Mat4& out, const Vec4& position, const Vec4& direction, const Vec4& up) {
  Mat4 m;
  Vu0IdentityMatrix(m);
  Vu0NormalizeVector(m.row[2], direction);
  Vu0NormalizeVector(m.row[0], cross3(up, direction));
  // Needs no normalising: both factors are perpendicular unit vectors. Looking along +z with +y up
  // gives +x for row 0 and +y here.
  m.row[1] = cross3(m.row[2], m.row[0]);
  m.row[3] = position;
  Vu0InvertRigidMatrix(out, m);
}

void Vu0ViewScreenMatrix(Mat4& out, float scrz, float ax, float ay, float cx, float cy, float zmin,
                         float zmax, float nearz, float farz) {
  // Moves view depth into w and puts 1 into z, so the later divide by w is the perspective divide.
  const Mat4 a = {{{scrz, 0, 0, 0}, {0, scrz, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}}};
  const float span = farz - nearz;
  // After the divide, depth is K / z + L, K and L being this matrix's two z terms, so farz must
  // differ from nearz. With zmin 0, zmax 100, nearz 1 and farz 5, K is 125 and L is -25: depth 1
  // gives 100 and depth 5 gives 0.
  const Mat4 b = {{{ax, 0, 0, 0},
                   {0, ay, 0, 0},
                   {0, 0, (zmax - zmin) * nearz * farz / span, 0},
                   {cx, cy, (zmin * farz - zmax * nearz) / span, 1}}};
  // A x B applies A first: with our product order that is Vu0MultiplyMatrix(out, B, A).
  Vu0MultiplyMatrix(out, b, a);
}

void Vu0ProjectToScreen(IVec4& out, const Mat4& m, const Vec4& p, int32_t flag) {
  Vec4 v;
  Vu0ApplyMatrix(v, m, p);
  // A w of 0 makes this infinite; the products are then infinite or NaN, and the truncation turns
  // them into kVu0IntInvalid.
  const float d = 1.0f / v.w;
  const float zw_scale = flag != 0 ? 1.0f : 16.0f;
  out = {Vu0TruncToInt(v.x * d * 16.0f), Vu0TruncToInt(v.y * d * 16.0f),
         Vu0TruncToInt(v.z * d * zw_scale), Vu0TruncToInt(v.w * zw_scale)};
}

int32_t Vu0SphereOutsideClipPlanes(const Vec4& p) {
  // Comparing with a radius takes plane values as distances, so the planes need unit normals. With
  // radius 2, a value of 3 is wholly beyond and 1 is not.
  return any_lane_above(clip_plane_values(p), p.w) ? 1 : 0;
}

int32_t Vu0SphereNotInsideClipPlanes(const Vec4& p) {
  // With radius 2, a value of -1 still crosses the plane and gives 1, while -3 is wholly inside
  // it.
  return any_lane_above(clip_plane_values(p), -p.w) ? 1 : 0;
}

int32_t Vu0PointOutsideClipPlanes(const Vec4& p, float margin) {
  return any_lane_above(clip_plane_values(p), margin) ? 1 : 0;
}
