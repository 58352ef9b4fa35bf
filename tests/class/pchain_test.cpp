#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "class/c_jcr.h"
#include "class/c_pause.h"
#include "class/c_pchain.h"
#include "class/c_pchain_vec.h"
#include "class/c_sway.h"
#include "expect_near.h"
#include "pchain_skeleton.h"
#include "sdk/vu0_math.h"

namespace {

using namespace pchain_test;

const Vec4 kOffset{3.0f, -4.0f, 0.0f, 0.0f};  // rest offsets of length 5

Vec4* points(const PointChainHeader& h) { return emu::to_ptr<Vec4>(h.positions); }
Vec4* velocities(const PointChainHeader& h) { return emu::to_ptr<Vec4>(h.velocities); }
float* rests(const PointChainHeader& h) { return emu::to_ptr<float>(h.rests); }
PointChainHeader* headers(const PointChain* c) { return emu::to_ptr<PointChainHeader>(c->headers); }

// A chain header with its arrays in console memory, filled from lists.
struct Strand {
  PointChainHeader* h;
  Strand(uint32_t at, std::vector<Vec4> p, std::vector<Vec4> v, std::vector<float> r) {
    h = emu::to_ptr<PointChainHeader>(at);
    const uint32_t n = uint32_t(p.size());
    h->count = n;
    h->positions = at + 16;
    h->velocities = h->positions + 16 * n;
    h->rests = h->velocities + 16 * n;
    for (uint32_t i = 0; i < n; ++i) {
      points(*h)[i] = p[i];
      velocities(*h)[i] = v[i];
      rests(*h)[i] = r[i];
    }
  }
};

bool finite(const Vec4& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

Vec4 rotate(const Vec4& v, const Mat4& m) {
  Vec4 out;
  Vu0ApplyMatrix(out, m, Vec4{v.x, v.y, v.z, 0.0f});
  return out;
}

class PointChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(system_reset());
    install_scene();
    scene_sway = SwayOscillator{};
    model = skeleton(48, kOffset);
  }
  void TearDown() override { physics_scene_install(nullptr); }
  PointChain* setup(uint8_t cls, uint8_t kind, uint8_t variant = 0) {
    PointChain* c = emu::to_ptr<PointChain>(kChainAt);
    end = pchain_setup(c, kChainBufferAt, model, cls, kind, variant);
    return c;
  }
  Model* model = nullptr;
  uint32_t end = 0;
};

TEST_F(PointChainTest, SizeAndLayoutFollowTheMatchingRows) {
  // Class 0 kind 1: four rows of variant 0 (one joint each) and one of variant 1 (three).
  struct Case {
    uint8_t variant;
    int32_t size;
    uint32_t chains;
  };
  const Case cases[] = {
      {0, 80 + 4 * 80 + 16, 4},           // 5 headers; each chain 72 + 4 bytes rounded to 80
      {1, 80 + 4 * 36 + 4 + 12 + 16, 1},  // 5 headers; one chain of 4 points (144 + 4)
      {5, 80 + 16, 0},                    // no row of this variant: header space only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.variant));
    g_scene.variant[1] = c.variant;
    EXPECT_EQ(pchain_buffer_size(0, 1), c.size);
    PointChain* chain = setup(0, 1, c.variant);
    ASSERT_EQ(chain->chain_count, c.chains);
    EXPECT_LE(end, kChainBufferAt + uint32_t(c.size));
    EXPECT_EQ(end % 16, 0u);
    EXPECT_EQ(chain->drive, 1);
    EXPECT_EQ(chain->first_use, 1u);
    EXPECT_EQ(chain->headers, kChainBufferAt);
    const PointChainHeader* h = headers(chain);
    uint32_t after = chain->headers + 16 * c.chains;
    for (uint32_t i = 0; i < c.chains; ++i) {
      const uint32_t n = uint32_t(pchain_joint_count(jcr_row(int32_t(chain->first_row + i)))) + 1;
      EXPECT_EQ(h[i].count, n);
      EXPECT_EQ(h[i].positions, (after + 15) & ~15u);
      EXPECT_EQ(h[i].velocities, h[i].positions + 16 * n);
      EXPECT_EQ(h[i].rests, h[i].velocities + 16 * n);
      after = h[i].rests + 4 * n + 4;  // one spare rest entry
    }
    // With no chain the step does nothing at all.
    if (c.chains == 0) {
      const Mat4 before = world(model, 23);
      pchain_simulate(chain, 0);
      EXPECT_EQ(world(model, 23), before);
    }
  }
  EXPECT_EQ(pchain_buffer_size(4, 1), 0);
  // Classes other than 0, 1 and 3 do not compare the variant.
  EXPECT_EQ(setup(6, 183, 0)->chain_count, 2u);
}

// The variant compared is that of the character the class and kind name; the other characters'
// variants (9 here, which no row has) do not count.
TEST_F(PointChainTest, VariantComesFromTheCharacterOfTheClassAndKind) {
  struct Case {
    uint8_t cls, kind;
    int character;  // whose variant is set; -1: none compared
    uint8_t variant;
    uint32_t chains;
  };
  const Case cases[] = {
      {0, 0, 0, 1, 3},  {0, 0, 0, 0, 5},  {0, 1, 1, 1, 1},  {0, 2, 2, 1, 4},  {0, 2, 2, 3, 0},
      {1, 7, 0, 1, 3},  {1, 7, 0, 0, 5},  {1, 1, 1, 1, 1},  {1, 2, 2, 0, 4},  {3, 28, 0, 1, 3},
      {3, 29, 1, 1, 1}, {3, 29, 1, 0, 4}, {3, 30, 2, 5, 0}, {1, 0, -1, 9, 7}, {3, 26, -1, 9, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.cls) << ":" << int(c.kind) << " v" << int(c.variant));
    for (int k = 0; k < 3; ++k) g_scene.variant[k] = k == c.character ? c.variant : 9;
    EXPECT_EQ(setup(c.cls, c.kind, c.variant)->chain_count, c.chains);
  }
}

// The constraints copy the last rest length one entry past the last point; that entry is the
// chain's own for every object of the table, never the next chain's first position.
TEST_F(PointChainTest, RestEntryPastTheLastPointBelongsToItsChain) {
  for (int32_t r = 0; r < jcr_count(); ++r) {
    const JointConstraintRecord* row = jcr_row(r);
    if (r > 0 && jcr_row(r - 1)->cls == row->cls && jcr_row(r - 1)->kind == row->kind) continue;
    SCOPED_TRACE(testing::Message() << int(row->cls) << ":" << int(row->kind));
    g_scene.variant[0] = g_scene.variant[1] = g_scene.variant[2] = row->variant;
    const int32_t size = pchain_buffer_size(row->cls, row->kind);
    PointChain* chain = setup(row->cls, row->kind, row->variant);
    ASSERT_GT(chain->chain_count, 0u);
    const PointChainHeader* h = headers(chain);
    for (uint32_t c = 0; c < chain->chain_count; ++c) {
      const uint32_t spare_end = h[c].rests + 4 * (h[c].count + 1);
      if (c + 1 < chain->chain_count) {
        EXPECT_LE(spare_end, h[c + 1].positions) << c;
      }
      EXPECT_LE(spare_end, kChainBufferAt + uint32_t(size)) << c;
    }
  }
}

TEST_F(PointChainTest, LoadingPutsPointsOnJointsAndTheTipBeyond) {
  struct Case {
    JointConstraintRecord row;
    Vec4 tip;
  };
  const Case cases[] = {
      {{0, 0, 1, 36, 36, 0, nullptr}, {0, -16, 0, 0}},   // one joint: two points
      {{0, 2, 10, 23, 23, 0, nullptr}, {-16, 0, 0, 0}},  // types 10 and 11 go along -x
      {{0, 2, 11, 5, 7, 0, nullptr}, {-16, 0, 0, 0}},
      {{0, 0, 2, 25, 27, 0, nullptr}, {0, -16, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row.type);
    const int32_t n = pchain_joint_count(&c.row);
    Strand s(0x00580000, std::vector<Vec4>(size_t(n + 1)),
             std::vector<Vec4>(size_t(n + 1), {9, 9, 9, 9}), std::vector<float>(size_t(n + 1)));
    pchain_load_points(model, &c.row, s.h);
    for (int32_t i = 0; i < n; ++i) {
      EXPECT_EQ(points(*s.h)[i], world(model, uint32_t(c.row.first + i)).row[3]);
      EXPECT_EQ(velocities(*s.h)[i], Vec4{});
      if (i > 0) {
        EXPECT_FLOAT_EQ(rests(*s.h)[i], 5.0f);
      }
    }
    const Vec4& last = points(*s.h)[n - 1];
    EXPECT_EQ(points(*s.h)[n], (Vec4{last.x + c.tip.x, last.y + c.tip.y, last.z, 1.0f}));
    EXPECT_EQ(velocities(*s.h)[n], Vec4{});
    EXPECT_EQ(rests(*s.h)[n], 16.0f);
  }
}

// One step from the same three points under every chain type. The joint's axes are turned a
// quarter about z (x axis (0, 1, 0), y axis (-1, 0, 0)); the wind, for types 2 and 4, is row 5's
// at frame 100 with the sway's output (0.25, 0, -0.5).
TEST_F(PointChainTest, OneStepOfEachType) {
  struct Case {
    int32_t type;
    Vec4 p[3], v[3];
  };
  // clang-format off
  const Case cases[] = {
{0, {{0.00000f, 0.00000f, 0.00000f}, {1.78097f, -9.84013f, 0.00000f}, {-0.14228f, -25.67117f, 1.29587f}}, {{0.50000f, 0.00000f, 0.00000f}, {0.88765f, -0.42955f, 0.00000f}, {-0.01423f, -0.61712f, -1.79041f}}},
{1, {{0.00000f, 0.00000f, 0.00000f}, {1.68996f, -9.85617f, 0.00000f}, {-0.13612f, -25.67947f, 1.51276f}}, {{0.50000f, 0.00000f, 0.00000f}, {0.78855f, -0.43115f, 0.00000f}, {-0.01361f, -0.61795f, -1.58872f}}},
{2, {{0.00000f, 0.00000f, 0.00000f}, {1.98305f, -9.79092f, -0.45324f}, {0.05704f, -25.62370f, 0.81696f}}, {{0.50000f, 0.00000f, 0.00000f}, {1.09317f, -0.33463f, -0.47841f}, {0.19102f, -0.52237f, -2.27139f}}},
{3, {{0.00000f, 0.00000f, 0.00000f}, {1.79755f, -9.83711f, 0.00000f}, {-0.15599f, -25.66376f, 1.30414f}}, {{0.50000f, 0.00000f, 0.00000f}, {0.88931f, -0.33924f, 0.00000f}, {-0.01560f, -0.52638f, -1.78959f}}},
{4, {{0.00000f, 0.00000f, 0.00000f}, {1.98305f, -9.79092f, -0.45324f}, {0.05704f, -25.62370f, 0.81696f}}, {{0.50000f, 0.00000f, 0.00000f}, {1.09317f, -0.33463f, -0.47841f}, {0.19102f, -0.52237f, -2.27139f}}},
{5, {{0.00000f, 0.00000f, 0.00000f}, {1.79755f, -9.83711f, 0.00000f}, {-0.15599f, -25.66376f, 1.30414f}}, {{0.50000f, 0.00000f, 0.00000f}, {0.88931f, -0.33924f, 0.00000f}, {-0.01560f, -0.52638f, -1.78959f}}},
{6, {{0.00000f, 2.00000f, 0.00000f}, {1.64151f, -7.86435f, 0.00000f}, {0.02544f, -23.74994f, 1.01809f}}, {{0.49000f, -0.00000f, 0.00000f}, {0.93089f, 0.39667f, 0.00000f}, {0.00697f, 0.06850f, -1.97028f}}},
{7, {{0.54834f, 0.71997f, 0.00000f}, {1.88219f, -9.67728f, 0.00000f}, {0.00000f, -24.10000f, 1.20000f}}, {{0.46356f, -0.26276f, 0.00000f}, {0.89754f, -0.04169f, 0.00000f}, {0.00000f, -0.10000f, -1.80000f}}},
{8, {{0.48348f, 1.81827f, 0.00000f}, {1.72586f, -8.10424f, -0.01457f}, {0.01149f, -23.97367f, 1.09100f}}, {{0.48348f, -0.18173f, 0.00000f}, {0.94497f, 0.14585f, -0.01714f}, {0.00174f, -0.06398f, -1.90270f}}},
{9, {{0.00000f, 0.00000f, 0.00000f}, {8.61934f, -5.07020f, 0.00000f}, {12.61052f, -20.33501f, 2.65633f}}, {{0.50000f, 0.00000f, 0.00000f}, {0.90000f, -0.20000f, 0.00000f}, {0.00000f, -0.20000f, -1.80000f}}},
{10, {{0.00000f, 0.00000f, 0.00000f}, {4.18263f, -9.08326f, 0.00000f}, {-4.41617f, -22.22599f, 3.05438f}}, {{0.50000f, 0.00000f, 0.00000f}, {0.97032f, 0.72114f, 0.00000f}, {0.02893f, 1.10970f, -1.52456f}}},
{11, {{0.00000f, 0.00000f, 0.00000f}, {4.18263f, -9.08326f, 0.00000f}, {-4.41617f, -22.22599f, 3.05438f}}, {{0.50000f, 0.00000f, 0.00000f}, {0.97032f, 0.72114f, 0.00000f}, {0.02893f, 1.10970f, -1.52456f}}},
{12, {{0.00000f, 0.00000f, 0.00000f}, {1.79755f, -9.83711f, 0.00000f}, {-0.15599f, -25.66376f, 1.30414f}}, {{0.50000f, 0.00000f, 0.00000f}, {0.88931f, -0.33924f, 0.00000f}, {-0.01560f, -0.52638f, -1.78959f}}},
{13, {{0.00000f, 0.00000f, 0.00000f}, {1.79755f, -9.83711f, 0.00000f}, {-0.15599f, -25.66376f, 1.30414f}}, {{0.50000f, 0.00000f, 0.00000f}, {0.88931f, -0.33924f, 0.00000f}, {-0.01560f, -0.52638f, -1.78959f}}},
{14, {{0.00000f, 0.00000f, 0.00000f}, {1.79755f, -9.83711f, 0.00000f}, {-0.15599f, -25.66376f, 1.30414f}}, {{0.50000f, 0.00000f, 0.00000f}, {0.88931f, -0.33924f, 0.00000f}, {-0.01560f, -0.52638f, -1.78959f}}},
  };
  // clang-format on
  Mat4& joint = world(model, 0);
  Vu0SetMatrixRows(joint, {0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1});
  scene_sway.output_a = Vec4{0.25f, 0.0f, -0.5f, 0.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const JointConstraintRecord row{9, 9, c.type, 0, 1, 0, nullptr};
    Strand s(0x00580000, {{0, 2, 0, 1}, {1, -10, 0, 1}, {0, -24, 3, 1}},
             {{0.5f, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, -2, 0}}, {0, 10, 16});
    pchain_step(model, &row, 5, s.h, 100);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const Vec4& p = points(*s.h)[i];
      const Vec4& v = velocities(*s.h)[i];
      test::expect_vec_near(Vec4{p.x, p.y, p.z, 0}, c.p[i], 2e-4f);
      test::expect_vec_near(Vec4{v.x, v.y, v.z, 0}, c.v[i], 2e-4f);
      EXPECT_EQ(p.w, 1.0f);
    }
  }
  // A type above 14 is never stepped.
  const JointConstraintRecord row{9, 9, 15, 0, 1, 0, nullptr};
  Strand s(0x00580000, {{0, 2, 0, 1}, {1, -10, 0, 1}, {0, -24, 3, 1}}, {{}, {1, 0, 0, 0}, {}},
           {0, 10, 16});
  pchain_step(model, &row, 5, s.h, 100);
  EXPECT_EQ(points(*s.h)[1], (Vec4{1, -10, 0, 1}));
}

// The callback sees each point right after it moved: types 7 and 8 from point 0, type 6 twice
// (points 1 on in the first pass, every point in the last), the others from point 1.
std::vector<int32_t> g_calls;
int32_t record_call(Model*, const JointConstraintRecord*, PointChainHeader*, int32_t i) {
  g_calls.push_back(i);
  return 0;
}

TEST_F(PointChainTest, CallbacksSeeThePointsInTheirPasses) {
  struct Case {
    int32_t type;
    std::vector<int32_t> calls;
  };
  const Case cases[] = {{0, {1, 2, 3}},    {9, {1, 2, 3}},    {10, {1, 2, 3}},
                        {7, {0, 1, 2, 3}}, {8, {0, 1, 2, 3}}, {6, {1, 2, 3, 0, 1, 2, 3}},
                        {3, {1, 2, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    g_calls.clear();
    const JointConstraintRecord row{9, 9, c.type, 1, 3, 0, record_call};
    Strand s(0x00580000, std::vector<Vec4>(4), std::vector<Vec4>(4), std::vector<float>(4, 5.0f));
    pchain_load_points(model, &row, s.h);
    pchain_step(model, &row, 0, s.h, 0);
    EXPECT_EQ(g_calls, c.calls);
  }
}

// Points on one spot give no direction: the corrections that would divide by zero are skipped,
// and the joint keeps its last turn.
TEST_F(PointChainTest, PointsOnOneSpotStayFinite) {
  for (int32_t type = 0; type <= 14; ++type) {
    SCOPED_TRACE(type);
    Model* m = skeleton(8, kOffset);
    const JointConstraintRecord row{9, 9, type, 1, 3, 0, nullptr};
    const Vec4 at = world(m, 1).row[3];
    Strand s(0x00580000, std::vector<Vec4>(4, at), std::vector<Vec4>(4), {0, 0, 0, 0});
    const Mat4 before = world(m, 2);
    for (int k = 0; k < 3; ++k) {
      pchain_step(m, &row, 0, s.h, uint32_t(k));
      for (uint32_t i = 1; i < 4; ++i) points(*s.h)[i] = points(*s.h)[0];
      pchain_write_joints(m, &row, s.h);
    }
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(finite(points(*s.h)[i]) && finite(velocities(*s.h)[i]));
    for (uint32_t j = 0; j < m->joint_count; ++j)
      for (const Vec4& r : world(m, j).row) EXPECT_TRUE(finite(r)) << j;
    test::expect_rows_near(world(m, 2), before, 3);
  }
}

// Rotation rows of the joint on a link from p0 to p1 under the parent's axes (identity here).
TEST_F(PointChainTest, JointAxesByType) {
  const Vec4 p0{0, 0, 0, 1}, p1{0, -6, 8, 1};  // link down and forward, length 10
  struct Case {
    int32_t type;
    Vec4 x, y, z;
  };
  const Case cases[] = {
      {0, {1, 0, 0, 0}, {0, 0.6f, -0.8f, 0}, {0, 0.8f, 0.6f, 0}},
      {10, {1, 0, 0, 0}, {0, 0.8f, 0.6f, 0}, {0, -0.6f, 0.8f, 0}},
      {12, {0, -0.6f, 0.8f, 0}, {1, 0, 0, 0}, {0, 0.8f, 0.6f, 0}},
      {13, {0, 0.6f, -0.8f, 0}, {-1, 0, 0, 0}, {0, 0.8f, 0.6f, 0}},
      {14, {1, 0, 0, 0}, {0, -0.8f, -0.6f, 0}, {0, 0.6f, -0.8f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Model* m = skeleton(4, kOffset);
    Vu0IdentityMatrix(world(m, 0));
    const JointConstraintRecord row{9, 9, c.type, 1, 1, 0, nullptr};  // one joint: no correction
    Strand s(0x00580000, {p0, p1}, {{}, {}}, {0, 10});
    pchain_write_joints(m, &row, s.h);
    const Mat4& w = world(m, 1);
    test::expect_vec_near(w.row[0], c.x);
    test::expect_vec_near(w.row[1], c.y);
    test::expect_vec_near(w.row[2], c.z);
    EXPECT_EQ(w.row[3], p0);
    // The skinning matrix is the inverse bind followed by the new world matrix.
    Mat4 skin;
    Vu0MultiplyMatrix(skin, w, model_joint(m, 1)->inverse_bind);
    EXPECT_EQ(emu::to_ptr<Mat4>(m->buffer[0].skinning)[1], skin);
    // Only that one joint is written.
    Mat4 rest2;
    Vu0MultiplyMatrix(rest2, world(m, 1), model_joint(m, 2)->local);
    EXPECT_NE(world(m, 2), rest2);
  }
}

// A joint without a parent takes its reference axes from the model's root matrix.
TEST_F(PointChainTest, RootJointTakesTheRootMatrixAxes) {
  Model* m = skeleton(3, kOffset);
  Vu0IdentityMatrix(m->root);
  Vu0RotateMatrixY(m->root, m->root, 1.5707964f);  // x axis becomes -z
  const JointConstraintRecord row{9, 9, 0, 0, 0, 0, nullptr};
  Strand s(0x00580000, {{0, 0, 0, 1}, {0, -10, 0, 1}}, {{}, {}}, {0, 10});
  pchain_write_joints(m, &row, s.h);
  // Y = (0, 1, 0); Z = root x axis cross Y; X = Y cross Z.
  const Vec4 rx = m->root.row[0];
  Vec4 z{-rx.z, 0, rx.x, 0};
  test::expect_vec_near(world(m, 0).row[2], z);
  test::expect_vec_near(world(m, 0).row[1], Vec4{0, 1, 0, 0});
}

// After the correction each joint's rest direction toward its child lies along its link.
TEST_F(PointChainTest, RestPoseCorrectionTurnsTheRestDirectionOntoTheLink) {
  const JointConstraintRecord row{9, 9, 0, 1, 3, 0, nullptr};
  Strand s(0x00580000, {{0, 0, 0, 1}, {2, -9, 1, 1}, {-3, -17, 4, 1}, {1, -30, 2, 1}},
           std::vector<Vec4>(4), {0, 5, 5, 16});
  pchain_write_joints(model, &row, s.h);
  const Vec4* p = points(*s.h);
  for (int32_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Mat4& w = world(model, uint32_t(i));
    Vec4 link;
    Vu0NormalizeVector(link, pchain::sub(p[i], p[i - 1]));
    test::expect_vec_near(rotate(kOffset, w), pchain::scale(link, 5.0f), 1e-4f);
    EXPECT_EQ(w.row[3], (Vec4{p[i - 1].x, p[i - 1].y, p[i - 1].z, 1}));
  }
}

TEST_F(PointChainTest, JointsBelowType4And5ChainsFollowThem) {
  for (int32_t type : {4, 5, 3}) {
    SCOPED_TRACE(type);
    Model* m = skeleton(6, kOffset);
    const JointConstraintRecord row{9, 9, type, 1, 2, 0, nullptr};
    Strand s(0x00580000, {{0, 0, 0, 1}, {5, 0, 0, 1}, {5, -16, 0, 1}}, std::vector<Vec4>(3),
             {0, 5, 16});
    pchain_write_joints(m, &row, s.h);
    for (uint32_t j = 3; j < 6; ++j) {
      Mat4 want;
      Vu0MultiplyMatrix(want, world(m, j - 1), model_joint(m, j)->local);
      if (type == 3) {
        if (j == 3) {
          EXPECT_NE(world(m, j), want);  // left at the pose of the old joint 2
        }
      } else {
        EXPECT_EQ(world(m, j), want) << j;
      }
    }
  }
}

// The first step loads the points and pre-runs 64 steps without writing the joints; the frame
// counter ends where one ordinary step leaves it.
TEST_F(PointChainTest, FirstStepPreRuns64StepsThenItsOwn) {
  PointChain* chain = setup(5, 190);  // two type-2 chains (wind on), no callbacks
  ASSERT_EQ(chain->chain_count, 2u);
  scene_sway.output_a = Vec4{0.3f, 0, 0.1f, 0};
  // The same by hand on a copy.
  std::vector<Strand> copies;
  for (uint32_t c = 0; c < 2; ++c) {
    const PointChainHeader& h = headers(chain)[c];
    copies.emplace_back(0x00580000 + 0x1000 * c, std::vector<Vec4>(h.count),
                        std::vector<Vec4>(h.count), std::vector<float>(h.count));
    const int32_t index = int32_t(chain->first_row + c);
    pchain_load_points(model, jcr_row(index), copies[c].h);
    for (uint32_t k = 0; k < 64; ++k)
      pchain_step(model, jcr_row(index), index, copies[c].h, k - 62);
    pchain_step(model, jcr_row(index), index, copies[c].h, 1);
  }
  pchain_simulate(chain, 0);
  EXPECT_EQ(chain->frame_counter, 1u);
  EXPECT_EQ(chain->first_use, 0u);
  EXPECT_EQ(pchain_presettling(), 0);
  EXPECT_EQ(chain->drive, 1);
  for (uint32_t c = 0; c < 2; ++c)
    for (uint32_t i = 0; i < headers(chain)[c].count; ++i)
      EXPECT_EQ(points(headers(chain)[c])[i], points(*copies[c].h)[i]) << c << " " << i;
  // The joints follow the points of the last step.
  EXPECT_EQ(world(model, 1).row[3], points(headers(chain)[0])[0]);
  EXPECT_EQ(world(model, 2).row[3], points(headers(chain)[0])[1]);
  pchain_simulate(chain, 0);
  EXPECT_EQ(chain->frame_counter, 2u);
}

TEST_F(PointChainTest, EventFrameDrivesTheCounter) {
  PointChain* chain = setup(5, 194);  // one chain of two points
  g_System.state_b = kStateBEventPlaying;
  g_scene.event.frame = 300;
  pchain_simulate(chain, 0);
  EXPECT_EQ(chain->frame_counter, 300u);
  EXPECT_EQ(pchain_frame_counter(), 300u);
}

TEST_F(PointChainTest, WhatStopsTheStepAndWhatStopsTheWrite) {
  struct Case {
    const char* what;
    uint16_t area;
    uint32_t model_flags, freeze, system_freeze, hold, state_b;
    uint8_t drive;
    bool stepped, written;
  };
  const Case cases[] = {
      {"plain", 0, 0, 0, 0, 0, 0, 1, true, true},
      {"area 0x102, hidden", 0x102, 1, 0, 0, 0, 0, 1, false, false},
      {"area 0x102, shown", 0x102, 0, 0, 0, 0, 0, 1, true, true},
      {"hidden elsewhere", 0x103, 1, 0, 0, 0, 0, 1, true, true},
      {"object freeze", 0, 0, 0x200, 0, 0, 0, 1, false, true},
      {"world freeze", 0, 0, 0, kFreezeWorld, 0, 0, 1, false, true},
      {"hold word", 0, 0, 0, 0, 1, 0, 1, false, true},
      {"drive off", 0, 0, 0, 0, 0, 0, 0, true, false},
      {"cut outside an event", 0, 0, 0, 0, 0, kStateBCameraCut, 1, true, true},
      {"cut in an event, no record", 0, 0, 0, 0, 0, kStateBCameraCut | kStateBEventPlaying, 1,
       false, true},
      {"cut in an event, drive off", 0, 0, 0, 0, 0, kStateBCameraCut | kStateBEventPlaying, 0, true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    model = skeleton(48, kOffset);
    PointChain* chain = setup(5, 190);
    pchain_simulate(chain, 0);  // first use done
    // Move the first chain's tip off its rest and scramble the joint, then one frame.
    Vec4* p = points(headers(chain)[0]);
    p[2].x += 3.0f;
    const Vec4 tip = p[2];
    world(model, 2).row[3] = Vec4{99, 99, 99, 1};
    model->flags = c.model_flags;
    g_scene.area = c.area;
    pause_source_clear(kPauseE, ~0u);
    pause_source_set(kPauseE, c.system_freeze);
    g_System.state_b = c.state_b;
    pchain_set_update_flags(chain, c.hold);
    pchain_set_presettle(chain, c.drive);
    const uint32_t counter = chain->frame_counter;
    pchain_simulate(chain, c.freeze);
    EXPECT_EQ(!(p[2] == tip), c.stepped);
    EXPECT_EQ(world(model, 2).row[3] == p[1], c.written);
    if (c.area == 0x102 && c.model_flags) {
      EXPECT_EQ(chain->frame_counter, counter);
    }
  }
}

TEST_F(PointChainTest, HeldChainTranslatesWithoutVelocity) {
  PointChain* chain = setup(5, 190);
  pchain_simulate(chain, 0);
  pchain_set_update_flags(chain, 1);
  const PointChainHeader& h = headers(chain)[1];
  std::vector<Vec4> p0(points(h), points(h) + h.count), v0(velocities(h), velocities(h) + h.count);
  pchain_translate(chain, Vec4{10, 0, -5, 1});
  for (uint32_t i = 0; i < h.count; ++i) {
    EXPECT_EQ(points(h)[i], (Vec4{p0[i].x + 10, p0[i].y, p0[i].z - 5, p0[i].w + 1}));
    EXPECT_EQ(velocities(h)[i], v0[i]);
  }
  pchain_simulate(chain, 0);
  // Still held, but the joints follow the moved points (the second chain's joints are 3-5).
  EXPECT_EQ(points(h)[1], (Vec4{p0[1].x + 10, p0[1].y, p0[1].z - 5, p0[1].w + 1}));
  EXPECT_EQ(world(model, 4).row[3], (Vec4{points(h)[1].x, points(h)[1].y, points(h)[1].z, 1}));
}

}  // namespace

namespace {

// A model without the joints its rows name (class 0 kind 3 reaches joint 46) is reported once;
// those chains are neither loaded, stepped nor written, and nothing outside the model is read.
TEST_F(PointChainTest, RowsBeyondTheModelsJointsAreLeftAlone) {
  model = skeleton(30, kOffset);
  PointChain* chain = setup(0, 3);
  ASSERT_EQ(chain->chain_count, 11u);
  std::vector<Mat4> before(emu::to_ptr<Mat4>(model->world), emu::to_ptr<Mat4>(model->world) + 30);
  pchain_simulate(chain, 0);
  pchain_simulate(chain, 0);
  // Rows 9: 24, 2: 25 and 2: 26-27 fit; 2: 28-30 does not, nor any later row.
  EXPECT_NE(world(model, 25), before[25]);
  for (uint32_t j = 28; j < 30; ++j) EXPECT_EQ(world(model, j), before[j]) << j;
  EXPECT_EQ(points(headers(chain)[3])[0], Vec4{});
}

}  // namespace
