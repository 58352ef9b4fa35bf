/*
 * Checks the vector and matrix routines against values worked out by hand. Vectors are rows: each
 * component weights one matrix row, and translation sits in row 3. Several tests pass the same
 * object as input and output, because the routines have to work in place. The projection tests
 * take a point through a matrix, the divide by w and the conversion to integers, where anything
 * out of range becomes INT32_MIN. The clip tests replace the global plane matrix and put it back.
 */
#include "sdk/vu0_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "expect_near.h"
#include "sdk/vu0_convert.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

using test::expect_mat_near;
using test::expect_vec_near;

Mat4 identity() {
  Mat4 m;
  Vu0IdentityMatrix(m);
  return m;
}

TEST(Vu0Convert, TruncationTowardZeroWithInvalidValueOutOfRange) {
  struct Case {
    double in;
    int32_t want;
  };
  const Case cases[] = {
      {17.9, 17},
      {-17.9, -17},
      {2147483647.5, 2147483647},
      {-2147483648.9, INT32_MIN},  // truncates to -2^31 itself
      {2147483648.0, INT32_MIN},
      {-2147483649.0, INT32_MIN},
      {1e300, INT32_MIN},
      {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Vu0TruncToInt(c.in), c.want) << c.in;
    // The long double overload has to agree with the double one on the same inputs.
    EXPECT_EQ(Vu0TruncToInt((long double)c.in), c.want) << c.in;
  }
  // Float: 2^31 is the first float out of range; -2^31 is in range.
  EXPECT_EQ(Vu0TruncToInt(2147483520.0f), 2147483520);
  // Floats just below 2^31 are 128 apart, so the 2147483520 checked above is the largest one that
  // still fits.
  EXPECT_EQ(Vu0TruncToInt(2147483648.0f), INT32_MIN);
  EXPECT_EQ(Vu0TruncToInt(-2147483648.0f), INT32_MIN);
  EXPECT_EQ(Vu0TruncToInt(-kInf), INT32_MIN);
  EXPECT_EQ(Vu0TruncToInt(kNaN), INT32_MIN);
}

TEST(Vu0Math, ClampToIntBoundsThenTruncates) {
  struct Case {
    float value, low, high;
    int32_t want;
  };
  // Infinity is cut to the upper bound before the conversion. NaN passes both bounds unchanged and
  // turns into INT32_MIN when truncated.
  const Case cases[] = {
      {300.5f, 0, 255, 255}, {-3, 0, 255, 0},     {17.9f, 0, 255, 17},
      {-0.5f, -10, 10, 0},   {kInf, 0, 255, 255}, {kNaN, 0, 255, INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(Vu0ClampToInt(c.value, c.low, c.high), c.want) << c.value;
}

TEST(Vu0Math, SqrtAbsTakesTheMagnitude) {
  EXPECT_FLOAT_EQ(Vu0SqrtAbs(-9.0f), 3.0f);
  EXPECT_FLOAT_EQ(Vu0SqrtAbs(2.25f), 1.5f);
  EXPECT_EQ(Vu0SqrtAbs(0.0f), 0.0f);
}

TEST(Vu0Math, ApplyMatrixTreatsVectorsAsRowsWithTranslationInRowThree) {
  Mat4 m = {{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}};
  Vec4 v{1, 0.5f, -1, 2};
  Vu0ApplyMatrix(v, m, v);  // output aliasing the input
  // The x sum is 1*1 + 0.5*5 - 1*9 + 2*13 = 20.5. Writing x into v before the other sums were done
  // would spoil them.
  expect_vec_near(v, {1 + 2.5f - 9 + 26, 2 + 3 - 10 + 28, 3 + 3.5f - 11 + 30, 4 + 4 - 12 + 32});
}

TEST(Vu0Math, MultiplyMatrixAppliesSecondOperandFirst) {
  Mat4 rz, rx, out;
  Vu0RotateMatrixZ(rz, identity(), 0.7f);
  Vu0RotateMatrixX(rx, identity(), -1.1f);
  Vu0MultiplyMatrix(out, rz, rx);

  const Vec4 v{0.3f, -2.0f, 1.5f, 1.0f};
  Vec4 through_out, first_rx, then_rz, first_rz, then_rx;
  Vu0ApplyMatrix(through_out, out, v);
  Vu0ApplyMatrix(first_rx, rx, v);
  Vu0ApplyMatrix(then_rz, rz, first_rx);
  // One product applied to v equals rx followed by rz, so the right-hand operand acts first.
  expect_vec_near(through_out, then_rz);
  // The other order gives a different point, so the test above can tell them apart.
  Vu0ApplyMatrix(first_rz, rz, v);
  Vu0ApplyMatrix(then_rx, rx, first_rz);
  EXPECT_GT(std::fabs(then_rx.y - then_rz.y) + std::fabs(then_rx.z - then_rz.z), 0.1f);

  // Output aliasing either operand.
  Mat4 a = rz;
  // A product written straight into an operand would overwrite entries that later rows still need.
  Vu0MultiplyMatrix(a, a, rx);
  expect_mat_near(a, out);
  Mat4 b = rx;
  Vu0MultiplyMatrix(b, rz, b);
  expect_mat_near(b, out);
}

TEST(Vu0Math, RotationsFollowTheBasicRotationRows) {
  Mat4 r;
  Vu0RotateMatrixZ(r, identity(), float(M_PI / 2));
  Vec4 v;
  Vu0ApplyMatrix(v, r, Vec4{1, 0, 0, 0});  // about Z: x turns toward y
  expect_vec_near(v, {0, 1, 0, 0});
  Vu0RotateMatrixX(r, identity(), float(M_PI / 2));
  Vu0ApplyMatrix(v, r, Vec4{0, 1, 0, 0});  // about X: y turns toward z
  expect_vec_near(v, {0, 0, 1, 0});
  Vu0RotateMatrixY(r, identity(), float(M_PI / 2));
  Vu0ApplyMatrix(v, r, Vec4{0, 0, 1, 0});  // about Y: z turns toward x
  expect_vec_near(v, {1, 0, 0, 0});
}

TEST(Vu0Math, RotateXyzTurnsAboutZThenYThenX) {
  const Vec4 r{0.4f, -0.9f, 1.3f, 0};
  Mat4 m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}}};
  Mat4 want, got;
  Vu0RotateMatrixZ(want, m, r.z);
  Vu0RotateMatrixY(want, want, r.y);
  // Each turn is applied after what the matrix already does, so the translation (5, 6, 7) in row 3
  // is rotated as well.
  Vu0RotateMatrixX(want, want, r.x);
  Vu0RotateMatrixXYZ(got, m, r);
  expect_mat_near(got, want);
}

TEST(Vu0Math, NormalizeLeavesOutputAloneForZeroLength) {
  Vec4 out{9, 8, 7, 6};
  // The length is taken from x, y and z only; the 5 in w does not save the vector from counting as
  // zero.
  Vu0NormalizeVector(out, Vec4{0, 0, 0, 5});
  EXPECT_EQ(out, (Vec4{9, 8, 7, 6}));
  Vu0NormalizeVector(out, Vec4{3, 0, -4, 5});
  // Dividing by the length 5 gives 0.6 and -0.8, and w comes out as 0, not as the input's 5.
  expect_vec_near(out, {0.6f, 0, -0.8f, 0});
}

TEST(Vu0Math, SmallVectorOperations) {
  Vec4 out{1, 2, 3, 4};
  Vu0ScaleVector3(out, Vec4{1, -2, 3, 9}, 2.0f);
  // Only three components are written: w keeps the 4 that out held before, and the input's 9 is
  // ignored.
  EXPECT_EQ(out, (Vec4{2, -4, 6, 4}));
  Vu0LerpPoint(out, Vec4{10, 20, 30, 0}, Vec4{0, 0, 10, 0}, 0.25f);
  // The factor weights the first point: z is 0.25*30 + 0.75*10 = 15. The result's w is set to 1,
  // although both inputs have 0.
  expect_vec_near(out, {2.5f, 5, 15, 1});
  Vu0ClampVector(out, Vec4{-5, 0.5f, 7, kNaN}, 0.0f, 1.0f);
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_EQ(out.y, 0.5f);
  EXPECT_EQ(out.z, 1.0f);
  EXPECT_TRUE(std::isnan(out.w));  // neither comparison holds for NaN
  IVec4 iv;
  Vu0FloatToIntVector(iv, Vec4{-1.9f, 2.9f, 3e9f, kNaN});
  EXPECT_EQ(iv, (IVec4{-1, 2, INT32_MIN, INT32_MIN}));
}

TEST(Vu0Math, InvertRigidUndoesRotationAndTranslation) {
  Mat4 m;
  Vu0RotateMatrixXYZ(m, identity(), Vec4{0.3f, 1.2f, -2.0f, 0});
  Vu0TranslateMatrix(m, m, Vec4{10, -20, 30, 0});
  Mat4 inv, product;
  Vu0InvertRigidMatrix(inv, m);
  Vu0MultiplyMatrix(product, inv, m);  // m first, then its inverse
  // The wider tolerance leaves room for rounding with translations as large as 30.
  expect_mat_near(product, identity(), 1e-4f);
  Vu0InvertRigidMatrix(m, m);  // in place
  expect_mat_near(m, inv);
}

TEST(Vu0Math, TransposeInPlace) {
  Mat4 m = {{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}};
  Vu0TransposeMatrix(m, m);
  EXPECT_EQ(m.row[0], (Vec4{1, 5, 9, 13}));
  EXPECT_EQ(m.row[3], (Vec4{4, 8, 12, 16}));
}

TEST(Vu0Math, CameraMatrixPutsTheCameraAtTheOriginLookingAlongZ) {
  const Vec4 pos{10, 5, -3, 1};
  const Vec4 dir{0, 0, -2, 0};  // looking toward -z, up +y
  Mat4 view;
  Vu0CameraMatrix(view, pos, dir, Vec4{0, 1, 0, 0});
  Vec4 v;
  Vu0ApplyMatrix(v, view, pos);
  expect_vec_near(v, {0, 0, 0, 1});
  Vu0ApplyMatrix(v, view, Vec4{10, 5, -13, 1});  // 10 units ahead
  expect_vec_near(v, {0, 0, 10, 1});
  Vu0ApplyMatrix(v, view, Vec4{10, 7, -3, 1});  // 2 units up
  // Only the size of y is checked, so the test does not settle whether up is positive or negative
  // in view space.
  EXPECT_NEAR(std::fabs(v.y), 2.0f, 1e-5f);
  EXPECT_NEAR(v.x, 0.0f, 1e-5f);
}

TEST(Vu0Math, CameraMatrixKeepsIdentityRowForZeroRight) {
  // Up parallel to the direction: no right axis; row 0 stays (1, 0, 0, 0).
  Mat4 view;
  Vu0CameraMatrix(view, Vec4{0, 0, 0, 1}, Vec4{0, 0, 1, 0}, Vec4{0, 0, 1, 0});
  Vec4 v;
  Vu0ApplyMatrix(v, view, Vec4{1, 0, 0, 1});
  EXPECT_NEAR(v.x, 1.0f, 1e-6f);
  Vu0ApplyMatrix(v, view, Vec4{0, 0, 4, 1});
  EXPECT_NEAR(v.z, 4.0f, 1e-6f);
  // Normalising the zero-length right axis by plain division would put NaN into the matrix.
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(std::isnan(view.row[i][k]));
  }
}

TEST(Vu0Math, ViewScreenMapsNearToZmaxAndFarToZmin) {
  Mat4 m;
  const float nearz = 10, farz = 1000, zmin = 16, zmax = 65000;
  Vu0ViewScreenMatrix(m, 500, 1, 1, 2048, 2048, zmin, zmax, nearz, farz);
  struct Case {
    float view_z, want_depth;
  };
  for (const Case c : {Case{nearz, zmax}, Case{farz, zmin}}) {
    Vec4 s;
    Vu0ApplyMatrix(s, m, Vec4{0, 0, c.view_z, 1});
    // The matrix carries the view depth into w, so the later divide by w gives the perspective.
    EXPECT_FLOAT_EQ(s.w, c.view_z);
    // Depth runs backwards: near maps to 65000 and far to 16. The tolerance scales with the
    // expected value.
    EXPECT_NEAR(s.z / s.w, c.want_depth, c.want_depth * 1e-5f);
    EXPECT_FLOAT_EQ(s.x / s.w, 2048);
  }
  // Off-axis: x scales by scrz / depth around cx.
  Vec4 s;
  Vu0ApplyMatrix(s, m, Vec4{4, 0, 100, 1});
  // The offset is 500 * 4 / 100 = 20, so x lands at 2068.
  EXPECT_FLOAT_EQ(s.x / s.w, 2048 + 500 * 4 / 100.0f);
}

TEST(Vu0Math, ProjectToScreenScalesByFlag) {
  const Mat4 m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  IVec4 out;
  Vu0ProjectToScreen(out, m, Vec4{10, -20, 30, 2}, 1);
  // x is 10 / 2 * 16 = 80, in sixteenths. With flag 1, z is the plain 30 / 2 = 15 and w stays 2;
  // with flag 0 both are multiplied by 16 too, giving 240 and 32.
  EXPECT_EQ(out, (IVec4{80, -160, 15, 2}));
  Vu0ProjectToScreen(out, m, Vec4{10, -20, 30, 2}, 0);
  EXPECT_EQ(out, (IVec4{80, -160, 240, 32}));
}

TEST(Vu0Math, ProjectToScreenWithZeroWGivesNegativeDepth) {
  const Mat4 m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  for (int flag : {0, 1}) {
    for (float z : {30.0f, 0.0f, -30.0f}) {
      IVec4 out;
      Vu0ProjectToScreen(out, m, Vec4{10, 0, z, 0}, flag);
      // A zero w gives a negative depth whatever the sign of z, including z = 0, where the
      // quotient is NaN.
      EXPECT_LT(out.z, 0) << flag << " " << z;
      EXPECT_EQ(out.w, 0);
      EXPECT_EQ(out.x, INT32_MIN);
    }
  }
}

TEST(Vu0Math, ClipPlaneTests) {
  // Two planes x = 10 and x = -10 (positive beyond), the other two never reached.
  const Mat4 saved = Vu0ClipPlaneMatrix;
  // Each column is one plane, so the first two distances are x - 10 and -x - 10. The -1e9 in the
  // other two keeps them far on the inner side.
  Vu0ClipPlaneMatrix = {{{1, -1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {-10, -10, -1e9f, -1e9f}}};
  struct Case {
    Vec4 sphere;
    int32_t outside, not_inside;
  };
  // A sphere is outside when a distance exceeds its radius, and not inside when one exceeds minus
  // the radius. At x = 9 the distance is -1, above -2 but not above 2, so only the second test
  // answers 1. At x = 8 it is exactly -2, which still counts as inside.
  const Case cases[] = {
      {{0, 0, 0, 2}, 0, 0},      // wholly inside
      {{9, 0, 0, 2}, 0, 1},      // straddles x = 10
      {{11, 0, 0, 2}, 0, 1},     // centre beyond, still touching
      {{12.5f, 0, 0, 2}, 1, 1},  // wholly beyond
      {{-13, 5, 5, 2}, 1, 1},    // beyond the other plane
      {{8, 0, 0, 2}, 0, 0},      // touching from inside counts as inside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sphere.x);
    EXPECT_EQ(Vu0SphereOutsideClipPlanes(c.sphere), c.outside);
    EXPECT_EQ(Vu0SphereNotInsideClipPlanes(c.sphere), c.not_inside);
  }
  // The second argument is a margin: 10.5 is 0.5 beyond the plane and passes, 11.5 is 1.5 beyond
  // and fails. The 99 in w plays no part.
  EXPECT_EQ(Vu0PointOutsideClipPlanes(Vec4{10.5f, 0, 0, 99}, 1.0f), 0);
  EXPECT_EQ(Vu0PointOutsideClipPlanes(Vec4{11.5f, 0, 0, 99}, 1.0f), 1);
  // The plane matrix is global, so leaving the test's planes in place would affect whatever uses
  // it next.
  Vu0ClipPlaneMatrix = saved;
}

}  // namespace
