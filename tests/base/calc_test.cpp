/*
 * Checks the angle, rotation, heading, distance, curve and projection helpers against independent
 * results or values worked out by hand. Integer angles have 4096 units to a turn, so 1024 is a
 * quarter turn. Composed rotations are compared with products of the single-axis builders, which
 * are themselves checked by turning the axes. The projection fixture replaces the global camera
 * matrices with simple ones and restores them afterwards. Some outputs are filled with marker
 * values first, so that a row left alone can be told from one written.
 */
#include "base/calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "expect_near.h"
#include "sdk/vu0_math.h"

namespace {

using test::expect_rows_near;
using test::expect_vec_near;

Mat4 identity() {
  Mat4 m;
  Vu0IdentityMatrix(m);
  return m;
}

// The product that applies a, then b.
Mat4 then(const Mat4& a, const Mat4& b) {
  Mat4 out;
  // The later transform goes first in the argument list; swapping the two would reverse the order
  // of the turns.
  Vu0MultiplyMatrix(out, b, a);
  return out;
}

Mat4 rx(int32_t a) {
  Mat4 m;
  calc_rot_matrix_x(m, a);
  return m;
}
Mat4 ry(int32_t a) {
  Mat4 m;
  calc_rot_matrix_y(m, a);
  return m;
}
Mat4 rz(int32_t a) {
  Mat4 m;
  calc_rot_matrix_z(m, a);
  return m;
}

TEST(CalcSine, EveryEntryIsTheTrueSine) {
  for (int k = 0; k < kAngleUnits; ++k) {
    const long double want = std::sin(2.0L * 3.14159265358979323846264338327950288L * k / 4096);
    ASSERT_NEAR(SineTable[k], double(want), 2e-6) << k;
  }
  const float first[] = {0, 0.001534f, 0.003068f, 0.004602f, 0.006136f, 0.00767f};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(SineTable[k], first[k], 1e-6f) << k;
}

TEST(CalcSine, CosineIsSineAQuarterTurnOnAndAnglesWrap) {
  struct Case {
    int32_t angle;
    float sin, cos;
  };
  // Exact comparison needs exact 0, 1 and -1 at the quarter turns. The angle -1024 wraps to 3072,
  // whose sine is -1, and its cosine is the sine of 3072 + 1024 = 4096, which wraps to 0.
  const Case cases[] = {
      {0, 0, 1},     {1023, SineTable[1023], SineTable[2047]}, {1024, 1, 0},        {2048, 0, -1},
      {3072, -1, 0}, {4095, SineTable[4095], SineTable[1023]}, {4096 + 1024, 1, 0}, {-1024, -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(calc_sin(c.angle), c.sin) << c.angle;
    EXPECT_EQ(calc_cos(c.angle), c.cos) << c.angle;
  }
  EXPECT_EQ(rx(4096 + 300), rx(300));
  EXPECT_EQ(rz(-1), rz(4095));
}

TEST(CalcRotation, BasicRotationsTurnTheAxes) {
  Vec4 v;
  Vu0ApplyMatrix(v, rz(1024), Vec4{1, 0, 0, 0});
  expect_vec_near(v, {0, 1, 0, 0});
  Vu0ApplyMatrix(v, rx(1024), Vec4{0, 1, 0, 0});
  expect_vec_near(v, {0, 0, 1, 0});
  Vu0ApplyMatrix(v, ry(1024), Vec4{0, 0, 1, 0});
  expect_vec_near(v, {1, 0, 0, 0});
}

TEST(CalcRotation, ComposedBuildersApplyTheirAxesInOrder) {
  // Three different angles, none a multiple of a quarter turn, so that a wrong axis order gives a
  // different matrix.
  const AngleVec a{300, 1500, 3000};
  const Mat4 x = rx(a.x), y = ry(a.y), z = rz(a.z);
  struct Case {
    const char* name;
    void (*build)(Mat4&, const AngleVec&);
    Mat4 want;
  };
  const Case cases[] = {
      {"xyz", calc_rot_matrix_xyz, then(then(x, y), z)},
      {"zyx", calc_rot_matrix_zyx, then(then(z, y), x)},
      {"zxy", calc_rot_matrix_zxy, then(then(z, x), y)},
      {"yzx", calc_rot_matrix_yzx, then(then(y, z), x)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mat4 got;
    c.build(got, a);
    expect_rows_near(got, c.want, 4);
  }
  Mat4 got;
  calc_rot_matrix_xy(got, a.x, a.y);
  expect_rows_near(got, then(x, y), 4);

  Mat4 xzy_inv = then(then(x, z), y);
  // A rotation's inverse is its transpose, so x, then z, then y is composed first and transposed
  // here.
  Vu0TransposeMatrix(xzy_inv, xzy_inv);
  got.row[3] = {7, 8, 9, 10};
  calc_rot_matrix3_xzy_inv(got, a);
  expect_rows_near(got, xzy_inv, 3);
  EXPECT_EQ(got.row[3], (Vec4{7, 8, 9, 10}));
}

TEST(CalcRotation, ZeroAnglesGiveIdentityAndThreeRowBuildersKeepRowThree) {
  Mat4 m;
  calc_rot_matrix_xyz(m, AngleVec{});
  EXPECT_EQ(m, identity());

  struct Case {
    const char* name;
    void (*build)(Mat4&, int32_t);
    Mat4 want;
  };
  const Case cases[] = {
      {"x", calc_rot_matrix3_x, rx(700)},
      {"y", calc_rot_matrix3_y, ry(700)},
      {"z", calc_rot_matrix3_z, rz(700)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mat4 got;
    got.row[3] = {1, 2, 3, 4};
    c.build(got, 700);
    expect_rows_near(got, c.want, 3, 0);
    EXPECT_EQ(got.row[3], (Vec4{1, 2, 3, 4}));
  }
  Mat4 got;
  got.row[3] = {1, 2, 3, 4};
  calc_rot_matrix3_xyz(got, AngleVec{100, 200, 300});
  calc_rot_matrix_xyz(m, AngleVec{100, 200, 300});
  expect_rows_near(got, m, 3, 0);
  EXPECT_EQ(got.row[3], (Vec4{1, 2, 3, 4}));
}

TEST(CalcRotation, RotateMatrixAppliesTheTurnAfterM) {
  Mat4 m = rx(500);
  m.row[3] = {10, 0, 0, 1};
  Mat4 got;
  calc_rotate_matrix_y(got, m, 1024);
  expect_rows_near(got, then(m, ry(1024)), 4);
  // The translation turns with it: (10, 0, 0) about Y by a quarter turn.
  expect_vec_near(got.row[3], {0, 0, -10, 1});
  calc_rotate_matrix_z(got, m, 333);
  expect_rows_near(got, then(m, rz(333)), 4);
}

TEST(CalcRotation, RadianBuilderMatchesAngleBuilder) {
  Mat4 rad;
  // One angle unit in radians, about 0.001534, so both builders get the same turns: 300 units is
  // about 0.46.
  const float unit = float(2 * M_PI / 4096);
  calc_rot_matrix_xyz_rad(rad, Vec4{300 * unit, 1500 * unit, 3000 * unit, 0});
  Mat4 ang;
  calc_rot_matrix_xyz(ang, AngleVec{300, 1500, 3000});
  expect_rows_near(rad, ang, 4, 1e-5f);
}

TEST(CalcHeading, TurnTowardTakesTheShorterWayBoundedByMax) {
  // The target lies straight along +z (angle 0); the heading sets d = (0 - heading) & 0xfff.
  struct Case {
    int32_t heading, max, want;
  };
  // The result is the signed step to add to the heading, not the new heading. For 6, d = -6 &
  // 0xfff = 4090, and 4096 - 4090 = 6 is below 16, so the step is -6.
  const Case cases[] = {
      {-100, 16, 16},                             // 100 ahead
      {100, 16, -16},                             // 100 behind: d = 3996
      {-10, 16, 10},                              // within the step
      {6, 16, -6},                                // within the step the other way
      {2048, 16, -16},                            // exactly opposite: the negative way
      {2048, 2048, -2048},                        // 4096 - d is not below max
      {2048, 3000, -2048},                        // max above a half turn
      {0, 16, 0},          {4096 - 100, 16, 16},  // heading already wrapped
  };
  // The points differ in z by +100 and not in x, which makes the target angle 0; their differing y
  // must not matter.
  const Vec4 p{5, 9, 5, 1}, q{5, -3, 105, 1};
  for (const Case& c : cases) {
    EXPECT_EQ(calc_turn_toward_point(p, q, c.heading, c.max), c.want) << c.heading;
    EXPECT_EQ(calc_turn_toward_xz(c.heading, c.max, p.x, p.z, q.x, q.z), c.want) << c.heading;
  }
  // Target along +x is angle 1023 (a quarter turn truncated).
  EXPECT_EQ(calc_turn_toward_xz(1000, 30, 0, 0, 50, 0), 23);
}

TEST(CalcHeading, VecToAnglesPacksPitchLowAndYawHigh) {
  struct Case {
    Vec4 v;
    uint32_t pitch, yaw;
  };
  // Angles are truncated toward zero before they wrap: a quarter turn the negative way becomes
  // -1023, and -1023 & 0xfff is 3073, while the positive way gives 1023. A vector pointing down
  // has the positive pitch.
  const Case cases[] = {
      {{0, 0, 1, 0}, 0, 0},          {{1, 0, 0, 0}, 0, 1023},  {{0, -1, 0, 0}, 1023, 0},
      {{0, 1, 0, 0}, 3073, 0},       {{-1, 0, 0, 0}, 0, 3073}, {{0, 0, -1, 0}, 0, 2047},
      {{-1, 0, -1e-9f, 0}, 0, 3073},
  };
  for (const Case& c : cases) {
    const uint32_t got = calc_vec_to_angles(c.v);
    EXPECT_EQ(got & 0xffff, c.pitch) << c.v.x << " " << c.v.y << " " << c.v.z;
    EXPECT_EQ(got >> 16, c.yaw) << c.v.x << " " << c.v.y << " " << c.v.z;
  }
  // Out-of-range conversions become 0x80000000, masked to 0.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(calc_vec_to_angles(Vec4{nan, nan, nan, 0}), 0u);
}

TEST(CalcHeading, MatrixVecToVecTurnsAOntoB) {
  const float s = float(M_SQRT1_2);
  struct Case {
    Vec4 a, b;
  };
  const Case cases[] = {
      {{1, 0, 0, 0}, {0, 1, 0, 0}},
      {{0, 0, 1, 0}, {s, 0, s, 0}},
      {{0, 1, 0, 0}, {0, 1, 0, 0}},
      {{0.6f, 0.8f, 0, 0}, {0, -0.6f, -0.8f, 0}},
  };
  for (const Case& c : cases) {
    Mat4 m;
    calc_matrix_vec_to_vec(m, c.a, c.b);
    Vec4 got;
    Vu0ApplyMatrix(got, m, c.a);
    expect_vec_near(got, c.b);
  }
  Mat4 m;
  // Opposite vectors have a zero cross product and so no single axis to turn about; the result is
  // then the identity, which does not turn a onto b. The fives show that the row is really
  // written.
  m.row[0] = {5, 5, 5, 5};
  calc_matrix_vec_to_vec(m, Vec4{0, 0, 1, 0}, Vec4{0, 0, -1, 0});
  EXPECT_EQ(m, identity());
}

TEST(CalcDistance, LengthsAndDistances) {
  // w takes no part: the differences 3, 4 and 0 give 5 whatever 100 and -7 are.
  const Vec4 p{1, 2, 3, 100}, q{4, 6, 3, -7};
  EXPECT_FLOAT_EQ(calc_vec_length(Vec4{3, 0, -4, 9}), 5);
  EXPECT_FLOAT_EQ(calc_vec_magnitude(Vec4{3, 0, -4, 9}), 5);
  EXPECT_FLOAT_EQ(calc_vec_distance(p, q), 5);
  EXPECT_FLOAT_EQ(calc_point_distance(q, p), 5);
  EXPECT_FLOAT_EQ(calc_vec_distance_sq(p, q), 25);
}

TEST(CalcCubic, CurvePassesThroughItsFourPoints) {
  const Vec4 points[4] = {{0, 0, 0, 1}, {1, 4, -2, 1}, {3, 1, 5, 1}, {-2, 7, 0, 1}};
  Vec4 coeffs[4];
  calc_cubic_coeffs(coeffs, points);
  for (int i = 0; i < 4; ++i) {
    Vec4 out;
    // The four points sit at parameters 0, 1/3, 2/3 and 1.
    calc_cubic_eval(out, coeffs, i / 3.0f);
    expect_vec_near(out, points[i], 2e-5f);
  }
}

// A screen matrix whose w is the view depth z and whose screen depth is 101 / z, and a clip
// matrix for the volume |x|, |y| <= z.
class CalcProjection : public ::testing::Test {
 protected:
  void SetUp() override {
    // The camera matrices are globals, so they are saved here and put back in TearDown; otherwise
    // later tests in the same run would project with these.
    saved_screen_ = CameraScreenMatrix;
    saved_clip_ = CameraClipMatrix;
    saved_row_ = CameraDepthRow;
    CameraScreenMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 101, 0}}};
    CameraClipMatrix = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}}};
    // Each step of depth offset adds this row to the projected point: 10 to the depth and 1 to w.
    CameraDepthRow = {0, 0, 10, 1};
  }
  void TearDown() override {
    CameraScreenMatrix = saved_screen_;
    CameraClipMatrix = saved_clip_;
    CameraDepthRow = saved_row_;
  }
  Mat4 saved_screen_, saved_clip_;
  Vec4 saved_row_;
};

TEST_F(CalcProjection, TransPersQDividesByW) {
  IVec4 out;
  float q = 0;
  EXPECT_EQ(calc_trans_pers_q(out, Vec4{1, -1.5f, 2, 1}, &q), 1);
  EXPECT_EQ(q, 0.5f);
  // x and y carry four fraction bits: 1 * 0.5 * 16 = 8 and -1.5 * 0.5 * 16 = -12. The depth 101 /
  // 2 = 50.5 is truncated, and w holds the bits of q.
  EXPECT_EQ(out, (IVec4{8, -12, 50, std::bit_cast<int32_t>(0.5f)}));
  // Outside the clip volume but in front: projected, test fails.
  EXPECT_EQ(calc_trans_pers_q(out, Vec4{3, 0, 2, 1}, nullptr), 0);
  EXPECT_EQ(out.x, 24);
}

TEST_F(CalcProjection, PointBehindTheCameraFailsEveryProjection) {
  const Vec4 behind{0, 0, -2, 1};
  IVec4 out;
  float q = 0;
  EXPECT_EQ(calc_trans_pers_q(out, behind, &q), 0);
  // 101 / -2 is negative, so the depth alone marks the point as behind.
  EXPECT_LT(out.z, 0);
  EXPECT_EQ(calc_trans_pers_flat(out, behind, &q), 0);
  EXPECT_EQ(calc_trans_pers_clip(out, behind, CameraClipMatrix, nullptr, 0), 0);
  EXPECT_EQ(calc_trans_pers_zoff(out, behind, &q, 0), 0);
  EXPECT_EQ(calc_trans_pers_flat(out, Vec4{0, 0, 2, 1}, &q), 1);
}

TEST_F(CalcProjection, TransPersFlatDoesNotDivideXY) {
  IVec4 out;
  EXPECT_EQ(calc_trans_pers_flat(out, Vec4{1, -1.5f, 2, 1}, nullptr), 1);
  EXPECT_EQ(out.x, 16);
  EXPECT_EQ(out.y, -24);
  EXPECT_EQ(out.z, 50);
}

TEST_F(CalcProjection, TransPersClipOffsetsDepthAndFlagsClipAndRange) {
  IVec4 out;
  // Away from integer results: the reciprocal is an estimate.
  const Vec4 p{1.1f, -1.6f, 2, 1};
  // Without q the depth divisor stays 1 / s.w: (101 + 3 * 10) / 2.
  EXPECT_EQ(calc_trans_pers_clip(out, p, CameraClipMatrix, nullptr, 3), 1);
  EXPECT_EQ(out.x, 8);
  EXPECT_EQ(out.y, -12);
  EXPECT_EQ(out.z, 65);
  EXPECT_EQ(out.w, std::bit_cast<int32_t>(2.0f));
  // With q the divisor is 1 / b.w: (101 + 30) / (2 + 3).
  float q = 0;
  EXPECT_EQ(calc_trans_pers_clip(out, p, CameraClipMatrix, &q, 3), 1);
  EXPECT_NEAR(q, 0.5f, 1e-6f);
  EXPECT_EQ(out.z, 26);
  // The given clip matrix decides, not the camera's.
  const Mat4 narrow = {{{4, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}}};
  // x becomes 4 * 1.1 = 4.4, beyond the w of 2, although the camera's own matrix accepts the same
  // point.
  EXPECT_EQ(calc_trans_pers_clip(out, p, narrow, nullptr, 0), 0);
  // A depth at 65533 or more is out of range.
  EXPECT_EQ(calc_trans_pers_clip(out, Vec4{0, 0, 0.001f, 1}, CameraClipMatrix, nullptr, 0), 0);
  // 101 / 0.001 is far past the limit and comes back held at 65535; x and y are 0, so it is not
  // the clip test that fails.
  EXPECT_EQ(out.z, 65535);
}

TEST_F(CalcProjection, TransPersZoffDividesByItsOwnW) {
  IVec4 out;
  float q = 0;
  EXPECT_EQ(calc_trans_pers_zoff(out, Vec4{1, -1.5f, 2, 1}, &q, 3), 1);
  EXPECT_EQ(out.z, 26);
  EXPECT_EQ(out.w, 0);
  // No clip test: far outside the volume still passes.
  EXPECT_EQ(calc_trans_pers_zoff(out, Vec4{100, 0, 2, 1}, &q, 0), 1);
}

TEST(CalcProjectPoint, FlagSelectsScaleAndReceivesReciprocal) {
  const Mat4 m = identity();
  IVec4 out;
  float flag = 1;
  EXPECT_EQ(calc_project_point(out, m, Vec4{10, -20, 30, 2}, &flag), 2);
  // A non-zero flag leaves depth and w unscaled: 30 / 2 = 15 and 2. A zero flag gives them four
  // fraction bits like x and y: 240 and 32.
  EXPECT_EQ(out, (IVec4{80, -160, 15, 2}));
  EXPECT_EQ(flag, 0.5f);
  // The call stored the reciprocal 0.5 in flag, so it has to be cleared before it can select the
  // scaled form.
  flag = 0;
  EXPECT_EQ(calc_project_point(out, m, Vec4{10, -20, 30, 2}, &flag), 32);
  EXPECT_EQ(out, (IVec4{80, -160, 240, 32}));
}

TEST(CalcProjectPoint, ZeroWGivesNegativeDepth) {
  IVec4 out;
  for (float f : {0.0f, 1.0f}) {
    float flag = f;
    EXPECT_EQ(calc_project_point(out, identity(), Vec4{10, 0, 30, 0}, &flag), 0);
    EXPECT_LT(out.z, 0);
    EXPECT_TRUE(std::isinf(flag));
  }
}

}  // namespace
