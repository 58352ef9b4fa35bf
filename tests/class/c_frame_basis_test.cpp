#include "class/c_frame_basis.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/calc.h"
#include "expect_near.h"
#include "sdk/vu0_math.h"

namespace {

using test::expect_vec_near;

Vec4 axis(int i, float scale) {
  Vec4 v{};
  v[size_t(i)] = scale;
  return v;
}

// Unit vector at angle a (12-bit units) from axis i toward axis j, to within the table.
Vec4 in_plane(size_t i, size_t j, double units) {
  const double r = units * 2 * M_PI / 4096;
  Vec4 v{};
  v[i] = float(std::cos(r));
  v[j] = float(std::sin(r));
  return v;
}

TEST(FrameBasis, MaddLanes) {
  Vec4 out;
  vec_madd_y(out, Vec4{1, 2, 3, 4}, Vec4{9, 2, 5, 9}, Vec4{1, 1, 1, 1});
  EXPECT_EQ(out, (Vec4{3, 5, 7, 9}));
  vec_madd_z(out, Vec4{1, 2, 3, 4}, Vec4{9, 2, 5, 9}, Vec4{0, 0, 0, -20});
  EXPECT_EQ(out, (Vec4{5, 10, 15, 0}));
}

TEST(FrameBasis, FlagsFromAxisAlignedRestVectors) {
  struct Case {
    Vec4 p, q;
    uint16_t want;
  };
  const Case cases[] = {
      {{2, 0, 0, 0}, {0, 3, 0, 0}, 0x118},
      {{-2, 0, 0, 0}, {0, -3, 0, 0}, 0x1d8},
      {{2, 0, 0, 0}, {0, 0, 3, 0}, 0x024},
      {{-2, 0, 0, 0}, {0, 0, -3, 0}, 0x0e4},
      {{0, 2, 0, 0}, {3, 0, 0, 0}, 0x009},
      {{0, -2, 0, 0}, {-3, 0, 0, 0}, 0x0c9},
      {{0, 2, 0, 0}, {0, 0, 3, 0}, 0x121},
      {{0, 2, 0, 0}, {0, 0, -3, 0}, 0x1a1},
      {{0, 0, 2, 0}, {0, 3, 0, 0}, 0x012},
      {{0, 0, -2, 0}, {0, 3, 0, 0}, 0x052},
      {{0, 0, 2, 0}, {3, 0, 0, 0}, 0x106},
      {{0, 0, 2, 0}, {-3, 0, 0, 0}, 0x186},
      // q on p's own axis only: the row whose q component is zero.
      {{2, 0, 0, 0}, {5, 0, 0, 0}, 0x024},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frame_basis_flags(c.p, c.q), c.want)
        << c.p.x << c.p.y << c.p.z << " " << c.q.x << c.q.y << c.q.z;
  }
}

TEST(FrameBasis, RestVectorsBuildTheIdentityWhateverTheirAxesAndSigns) {
  // For every pairing of distinct axes and every sign, the flags chosen for the rest vectors
  // turn them back into the unit basis; row 3 is never written.
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 3; ++b) {
      if (a == b) continue;
      for (float sa : {2.0f, -2.0f}) {
        for (float sb : {0.5f, -0.5f}) {
          SCOPED_TRACE(testing::Message() << a << " " << b << " " << sa << " " << sb);
          const Vec4 p = axis(a, sa), q = axis(b, sb);
          Mat4 m;
          m.row[3] = {1, 2, 3, 4};
          frame_basis_build(m, p, q, frame_basis_flags(p, q));
          expect_vec_near(m.row[0], {1, 0, 0, 0});
          expect_vec_near(m.row[1], {0, 1, 0, 0});
          expect_vec_near(m.row[2], {0, 0, 1, 0});
          EXPECT_EQ(m.row[3], (Vec4{1, 2, 3, 4}));
        }
      }
    }
  }
}

TEST(FrameBasis, TurnedDirectionsBuildTheTurn) {
  // Rest vectors along -y and +z; the directions are the rest vectors turned by r, the second
  // one also tilted toward the first (only its orthogonal part counts).
  Mat4 r;
  calc_rot_matrix_xyz(r, AngleVec{200, -700, 1500});
  const Vec4 p{0, -1, 0, 0}, q{0, 0, 1, 0};
  const uint16_t flags = frame_basis_flags(p, q);
  Vec4 first, second;
  Vu0ApplyMatrix(first, r, Vec4{0, -3, 0, 0});
  Vu0ApplyMatrix(second, r, Vec4{0, -0.5f, 2, 0});
  Mat4 m;
  frame_basis_build(m, first, second, flags);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    expect_vec_near(m.row[i], r.row[i]);
  }
}

TEST(FrameBasis, DegenerateDirectionsLeaveTheMatrixAlone) {
  Mat4 before;
  for (int i = 0; i < 4; ++i) before.row[i] = {float(i), 1, 2, 3};
  struct Case {
    const char* name;
    Vec4 first, second;
  };
  const Case cases[] = {
      {"zero first", {0, 0, 0, 1}, {0, 1, 0, 0}},
      {"zero second", {1, 0, 0, 0}, {0, 0, 0, 0}},
      {"parallel", {1, 0, 0, 0}, {-3, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint16_t flags : {uint16_t(0x118), uint16_t(0x024)}) {
      Mat4 m = before;
      frame_basis_build(m, c.first, c.second, flags);
      EXPECT_EQ(m, before);
    }
  }
}

// Axes i = x, j = y, k = z: stage 1 measures atan2(y, x) and turns about z; stage 2 measures
// the elevation atan2(-z, x) of the flattened vector and turns about y.
constexpr uint32_t kAxesXYZ = 0 | 1 << 2 | 2 << 4;
// A second zone wide enough around 0 that stage 2 leaves in-plane vectors alone.
constexpr FrameAimZone kOpen{-1000, 2000, 4000};

TEST(FrameAim, StageOneKeepsTheAngleInItsZoneAndStepsByAtMostMax) {
  struct Case {
    const char* name;
    double angle;  // of v, in units, from x toward y
    FrameAimZone zone;
    int16_t kept_before, kept_after;
  };
  const Case cases[] = {
      {"inside, free", 300.5, {0, 1000, 4000}, 0, 300},
      {"inside, bounded step", 300.5, {0, 1000, 16}, 0, 16},
      {"step 0 freezes", 300.5, {0, 1000, 0}, 40, 40},
      {"past the end", 500.5, {100, 200, 4000}, 0, 300},
      {"before the start", -95.5, {100, 200, 4000}, 0, 100},
      {"width 0, after", 300.5, {100, 0, 4000}, 0, 100},
      {"width 0, before", -300.5, {100, 0, 4000}, 0, 100},
      {"wraps into -2048..2047", 2100.5, {0, 4095, 200}, 2000, -1995},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameAimZone limits[3] = {{123, 0, 0}, kOpen, c.zone};
    int16_t state[3] = {77, 0, c.kept_before};
    Vec4 out;
    const Vec4 v = in_plane(0, 1, c.angle);
    EXPECT_EQ(&frame_aim_limit(out, v, kAxesXYZ, limits, state), &out);
    EXPECT_EQ(state[2], c.kept_after);
    EXPECT_EQ(state[1], 0);
    EXPECT_EQ(state[0], 77);
    // The vector now points at the kept angle (to within the 12-bit truncation).
    expect_vec_near(out, in_plane(0, 1, c.kept_after), 2e-3f);
  }
}

TEST(FrameAim, StageTwoLimitsTheElevation) {
  // v rises 300 units from x toward -z (elevation 300 measured as atan2(-z, x) = -300 ...).
  const Vec4 v = in_plane(0, 2, 300.5);  // (cos, 0, sin): measured elevation -300
  const FrameAimZone limits[3] = {{}, {-100, 200, 4000}, {-1000, 2000, 4000}};
  int16_t state[3] = {0, 0, 0};
  Vec4 out;
  frame_aim_limit(out, v, kAxesXYZ, limits, state);
  EXPECT_EQ(state[1], -100);  // clamped to the zone's start
  EXPECT_EQ(state[2], 0);
  expect_vec_near(out, in_plane(0, 2, 100), 2e-3f);
}

TEST(FrameAim, BothStagesTogetherKeepTheLength) {
  Vec4 v = in_plane(0, 1, 900);
  v.x *= 0.6f;
  v.y *= 0.6f;
  v.z = 0.8f;  // a tilted vector of length about 1
  const FrameAimZone limits[3] = {{}, {-200, 400, 50}, {0, 300, 50}};
  int16_t state[3] = {0, 0, 0};
  Vec4 out{};
  for (int frame = 0; frame < 20; ++frame) frame_aim_limit(out, v, kAxesXYZ, limits, state);
  EXPECT_EQ(state[2], 300);   // reached the end of its zone 50 units a call
  EXPECT_EQ(state[1], -200);  // elevation clamped at the start of its zone
  EXPECT_NEAR(calc_vec_length(out), calc_vec_length(v), 1e-4f);
}

}  // namespace
