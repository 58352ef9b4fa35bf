#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "base/calc.h"
#include "class/c_jcon.h"
#include "class/c_pchain.h"
#include "class/c_pchain_vec.h"
#include "class/c_sequence.h"
#include "class/c_system.h"
#include "pchain_skeleton.h"

namespace {

using pchain_test::g_scene;
using pchain_test::skeleton;
using pchain_test::world;

constexpr uint32_t kHeadersAt = 0x00600000;
constexpr uint32_t kPointsAt = 0x00601000;
constexpr uint32_t kUserAt = 0x00380000;
constexpr uint32_t kUserBufferAt = 0x00390000;
constexpr uint32_t kUserChunkAt = 0x00280000;

const JointConstraintRecord* row_of(uint8_t cls, uint8_t kind, int32_t first, uint8_t variant = 0) {
  for (int32_t i = 0; i < jcr_count(); ++i) {
    const JointConstraintRecord* r = jcr_row(i);
    if (r->cls == cls && r->kind == kind && r->variant == variant && pchain_joint_of(r, 0) == first)
      return r;
  }
  return nullptr;
}

float dot(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec4 sub(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
Vec4 at(float x, float y, float z) { return {x, y, z, 1.0f}; }
float len(const Vec4& a) { return std::sqrt(dot(a, a)); }

// Chains laid out by hand, consecutive like an object's headers.
struct Chains {
  PointChainHeader* h;
  uint32_t next;
  int32_t used = 0;

  Chains() : h(emu::to_ptr<PointChainHeader>(kHeadersAt)), next(kPointsAt) {}
  PointChainHeader* add(std::vector<Vec4> points, float rest = 10.0f) {
    PointChainHeader* c = &h[used++];
    const uint32_t n = uint32_t(points.size());
    c->count = n;
    c->positions = next;
    c->velocities = next + n * 16;
    c->rests = c->velocities + n * 16;
    next = (c->rests + (n + 1) * 4 + 15) & ~15u;
    for (uint32_t i = 0; i < n; ++i) {
      pos(c)[i] = points[i];
      vel(c)[i] = Vec4{};
      rests(c)[i] = rest;
    }
    rests(c)[n] = 0.0f;
    return c;
  }
  static Vec4* pos(PointChainHeader* c) { return emu::to_ptr<Vec4>(c->positions); }
  static Vec4* vel(PointChainHeader* c) { return emu::to_ptr<Vec4>(c->velocities); }
  static float* rests(PointChainHeader* c) { return emu::to_ptr<float>(c->rests); }
};

// Lays out the chains of an object of the class and kind on the model and steps them once (the
// first use runs 64 steps more).
PointChain* object_chains(Model* m, uint8_t cls, uint8_t kind, uint32_t user) {
  auto* chain = emu::to_ptr<PointChain>(pchain_test::kChainAt);
  const int32_t size = pchain_buffer_size(cls, kind);
  std::memset(emu::to_ptr<uint8_t>(pchain_test::kChainBufferAt), 0, size_t(size));
  pchain_setup(chain, pchain_test::kChainBufferAt, m, cls, kind, 0);
  pchain_set_user(chain, user);
  pchain_simulate(chain, 0);
  return chain;
}

// The callbacks read the user of the chain last stepped: an empty chain without one clears it.
void clear_current_user(Model* m) {
  static PointChain empty{};
  empty = PointChain{};
  empty.model = emu::to_addr(m);
  pchain_simulate(&empty, 0);
}

class Jcon : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pchain_test::system_reset());
    pchain_test::install_scene();
    // Joints 100 apart along -y, so spheres of neighbouring joints never overlap.
    model_ = skeleton(48, Vec4{0.0f, -100.0f, 0.0f, 0.0f});
    std::memset(emu::to_ptr<uint8_t>(kHeadersAt), 0, 0x8000);
  }
  void TearDown() override {
    g_System.state_b = 0;
    physics_scene_install(nullptr);
  }
  // Joint j's world matrix turned: X, Y, Z given, position kept.
  void turn(uint32_t j, Vec4 X, Vec4 Y, Vec4 Z) {
    Mat4& m = world(model_, j);
    m.row[0] = X;
    m.row[1] = Y;
    m.row[2] = Z;
  }
  static void call(const JointConstraintRecord* row, Model* m, PointChainHeader* h, int32_t i) {
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->callback, nullptr);
    row->callback(m, row, h, i);
  }
  Model* model_ = nullptr;
};

// Joint 12 turned so that its axes are not the world's: X = world y, Y = world x, Z = -z.
constexpr Vec4 kX12{0, 1, 0, 0}, kY12{1, 0, 0, 0}, kZ12{0, 0, -1, 0};

TEST_F(Jcon, LimitsEndOnTheLimitOrTheirLandingOffset) {
  turn(12, kX12, kY12, kZ12);
  // The point q sits far from every joint; p = q - (sY Y + sX X + sZ Z) of joint 12.
  const Vec4 q = at(500, 500, 500);
  auto p_for = [&](float sx, float sy, float sz) {
    return at(q.x - (sx * kX12.x + sy * kY12.x + sz * kZ12.x),
              q.y - (sx * kX12.y + sy * kY12.y + sz * kZ12.y),
              q.z - (sx * kX12.z + sy * kY12.z + sz * kZ12.z));
  };
  struct Case {
    const char* what;
    const JointConstraintRecord* row;
    float sx, sy, sz;  // before
    float ex, ey, ez;  // after
  };
  const Case cases[] = {
      {"01 from 37: upper 0 landing at -0.1", row_of(0, 0, 37), 2, 20, 0, -0.1f, 20, 0},
      {"01 from 37: lower 12 on Y", row_of(0, 0, 37), -3, 5, 1, -3, 12, 1},
      {"01 from 37: inside all limits", row_of(0, 0, 37), -3, 20, 7, -3, 20, 7},
      {"01 from 36: lower 0 on X", row_of(0, 0, 36), -3, 12.5f, 0, 0, 12.5f, 0},
      {"01 from 33: lower 6 and 2", row_of(0, 0, 33), 0, 1, -4, 0, 6, 2},
      {"13 from 33: landing at -0.1 from below", row_of(2, 27, 33), -5, 3, 0, -0.1f, 3, 0},
      {"13 from 36: landing at -0.1 from above", row_of(2, 27, 36), 5, 3, 0, -0.1f, 3, 0},
      {"27 from 27: the side chains' landing", row_of(3, 11, 27), 4, 12, 0, -0.1f, 12, 0},
      {"06 list row: lower 8, lower 0", row_of(0, 2, 24), 0, 3, -1, 0, 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chains chains;
    PointChainHeader* h = chains.add({q, p_for(c.sx, c.sy, c.sz)});
    call(c.row, model_, h, 1);
    const Vec4 d = sub(q, Chains::pos(h)[1]);
    EXPECT_NEAR(dot(d, kX12), c.ex, 1e-4f);
    EXPECT_NEAR(dot(d, kY12), c.ey, 1e-4f);
    EXPECT_NEAR(dot(d, kZ12), c.ez, 1e-4f);
  }
}

// The cone restores s_A to L times the segment's old length; fractions move part of the way.
TEST_F(Jcon, ConesAndFractions) {
  turn(12, kX12, kY12, kZ12);
  const Vec4 q = at(500, 500, 500);
  {
    // 01 from 33: s_Y 8, s_Z 3, s_X 10 -> |dn . X| > 0.4; s_X becomes 0.4 |d|.
    Chains chains;
    const Vec4 d{10 * kX12.x + 8 * kY12.x + 3 * kZ12.x, 10 * kX12.y + 8 * kY12.y + 3 * kZ12.y,
                 10 * kX12.z + 8 * kY12.z + 3 * kZ12.z, 0};
    PointChainHeader* h = chains.add({q, at(q.x - d.x, q.y - d.y, q.z - d.z)});
    call(row_of(0, 0, 33), model_, h, 1);
    const Vec4 after = sub(q, Chains::pos(h)[1]);
    EXPECT_NEAR(dot(after, kX12), 0.4f * len(d), 1e-4f);
    EXPECT_NEAR(dot(after, kY12), 8.0f, 1e-4f);
  }
  {
    // 02 from 25 (frame joint 1, unturned): s_X 5.5 above 3.5 moves 0.6 of the way, to 4.3.
    Chains chains;
    PointChainHeader* h = chains.add({q, at(q.x - 5.5f, q.y - 10.0f, q.z)});
    call(row_of(0, 0, 25), model_, h, 1);
    const Vec4 after = sub(q, Chains::pos(h)[1]);
    EXPECT_NEAR(after.x, 4.3f, 1e-4f);
    EXPECT_NEAR(after.y, 10.0f, 1e-4f);
    // From below it is held fully.
    Chains::pos(h)[1] = at(q.x - 1.0f, q.y - 10.0f, q.z);
    call(row_of(0, 0, 25), model_, h, 1);
    EXPECT_NEAR(q.x - Chains::pos(h)[1].x, 3.5f, 1e-4f);
  }
}

TEST_F(Jcon, SpherePushLandsOnTheSurface) {
  const JointConstraintRecord* row = row_of(2, 50, 30);  // spheres around joints 11, 0, 13, ...
  const Vec4 j11 = world(model_, 11).row[3];
  struct Case {
    Vec4 p;
    Vec4 expected;
  } cases[] = {
      {at(j11.x + 3, j11.y + 4, j11.z), at(j11.x + 12, j11.y + 16, j11.z)},  // |e| 5 -> 20
      {j11, at(j11.x, j11.y + 20, j11.z)},  // on the centre: out along joint 11's Y
      {at(j11.x + 30, j11.y, j11.z), at(j11.x + 30, j11.y, j11.z)},  // outside: untouched
  };
  for (const Case& c : cases) {
    Chains chains;
    std::vector<Vec4> pts(14, at(1000, 1000, 1000));
    pts[5] = c.p;
    PointChainHeader* h = chains.add(pts);
    call(row, model_, h, 5);
    const Vec4 p = Chains::pos(h)[5];
    EXPECT_NEAR(p.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(p.y, c.expected.y, 1e-3f);
    EXPECT_NEAR(p.z, c.expected.z, 1e-3f);
  }
}

// Pairing: m = (p + p2) / 2 - p; p += (|m| - D) m / |m|.
TEST_F(Jcon, PairedChainsReachTheirNeighbours) {
  // 0:3 chains from 28 (frame joint 1) and 31 (joint 5), rows one after the other; D = 10.
  const JointConstraintRecord* r28 = row_of(0, 3, 28);
  ASSERT_EQ(jcr_row(jcr_index(r28) + 1), row_of(0, 3, 31));
  Chains chains;
  const Vec4 q = at(500, 500, 500);
  // s_Z = -5 keeps the upper limit -2 quiet; the partner is 8 away along x (|m| = 4).
  PointChainHeader* a = chains.add({q, at(500, 490, 505), q, q});
  PointChainHeader* b = chains.add({q, at(508, 490, 505), q, q});
  call(r28, model_, a, 1);
  EXPECT_NEAR(Chains::pos(a)[1].x, 494.0f, 1e-4f);  // moved (4 - 10) along m
  call(row_of(0, 3, 31), model_, b, 1);
  // b pairs with a's new point: |m| = 7, still short of 10, so it moves 3 further away.
  EXPECT_NEAR(Chains::pos(b)[1].x, 511.0f, 1e-4f);
}

TEST_F(Jcon, UnknownChainsAndMissingUserModelsAreLeftAlone) {
  struct Case {
    const JointConstraintRecord* row;
    int32_t point;
  } cases[] = {
      {row_of(1, 0, 35), 1},       // jcon_01's type-9 chain from 35
      {row_of(0, 3, 24), 1},       // jcon_08's free chains
      {row_of(3, 26, 22), 1},      // jcon_28's free chains
      {row_of(6, 96, 5), 3},       // jcon_11 without a user model
      {row_of(6, 51, 1), 1},       // jcon_16
      {row_of(6, 63, 9), 2},       // jcon_22
      {row_of(6, 166, 5), 2},      // jcon_25
      {row_of(6, 176, 10, 1), 0},  // jcon_29, point 0 too
  };
  clear_current_user(model_);
  for (const Case& c : cases) {
    ASSERT_NE(c.row, nullptr);
    SCOPED_TRACE(jcr_index(c.row));
    Chains chains;
    std::vector<Vec4> pts(pchain_joint_count(c.row) + 1, at(0, 0, 0));
    for (size_t k = 0; k < pts.size(); ++k) pts[k] = at(float(k), 3.0f * float(k), -2.0f);
    PointChainHeader* h = chains.add(pts);
    Chains::vel(h)[c.point] = Vec4{1, 2, 3, 0};
    call(c.row, model_, h, c.point);
    EXPECT_EQ(Chains::pos(h)[c.point], pts[c.point]);
    EXPECT_EQ(Chains::vel(h)[c.point], (Vec4{1, 2, 3, 0}));
  }
}

// Chains of types 7 and 8 see point 0: these callbacks hold it on its joint, where the
// simulation alone would let it fall (65 steps on first use).
TEST_F(Jcon, PointZeroIsHeldOnItsJoint) {
  Model* user = skeleton(48, Vec4{0, -50, 0, 0}, kUserAt, kUserBufferAt, kUserChunkAt);
  struct Case {
    uint8_t cls, kind;
    int32_t joint;  // point 0's, on the object's first chain
  } cases[] = {{2, 50, 30}, {5, 192, 1}, {5, 216, 2}, {5, 222, 2}, {6, 166, 5}, {6, 176, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.cls) << ":" << int(c.kind));
    pchain_test::pose(model_);
    PointChain* chain = object_chains(model_, c.cls, c.kind, emu::to_addr(user));
    // 6:176 starts with two type-3 chains: its first type-8 chain is the third.
    const uint32_t k = c.kind == 176 ? 2 : 0;
    PointChainHeader* h = emu::to_ptr<PointChainHeader>(chain->headers) + k;
    const int32_t joint = c.kind == 176 ? 10 : c.joint;
    const Vec4 j = world(model_, uint32_t(joint)).row[3];
    EXPECT_EQ(Chains::pos(h)[0].x, j.x);
    EXPECT_EQ(Chains::pos(h)[0].y, j.y);
    EXPECT_EQ(Chains::pos(h)[0].z, j.z);
    EXPECT_EQ(Chains::vel(h)[0], Vec4{});
  }
}

// The callbacks read the user of the chain last stepped: an empty chain with one sets it.
void set_current_user(Model* m, uint32_t user) {
  static PointChain empty{};
  empty = PointChain{};
  empty.model = emu::to_addr(m);
  pchain_set_user(&empty, user);
  pchain_simulate(&empty, 0);
}

// jcon_25's spheres come from the registry's parameter record, whose range words are offsets from
// the record's start: the sphere there pushes the point out to 1.2 times its radius and gets its
// world centre, and nothing is written where the offsets would point as addresses.
TEST_F(Jcon, StrandSpheresLieAtTheirOffsetsInTheParameterRecord) {
  Model* user = skeleton(48, Vec4{0, -50, 0, 0}, kUserAt, kUserBufferAt, kUserChunkAt);
  constexpr uint32_t kRecordAt = 0x00620000;
  uint32_t* words = emu::to_ptr<uint32_t>(kRecordAt);
  std::memset(words, 0, 256);
  words[1] = 16;
  words[2] = 16 + 48;
  auto* sp = reinterpret_cast<uint8_t*>(words) + 16;
  sp[0] = 3;                             // joint
  const float entry[4] = {1, 2, 3, 10};  // offset x, y, z and radius
  std::memcpy(sp + 16, entry, sizeof entry);
  Mat4& skin = pchain::skinning_of(user)[3];
  skin = Mat4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {200, 300, 400, 1}}};
  const Vec4 centre = at(201, 302, 403);
  std::memset(emu::to_ptr<uint8_t>(16), 0, 64);
  seqreg_init();
  seqreg_add_param(kRecordAt, 0, 0, 0);
  set_current_user(model_, kUserAt);
  Chains chains;
  PointChainHeader* h = chains.add({at(1000, 1000, 1000), at(centre.x + 2, centre.y, centre.z)});
  call(row_of(6, 166, 5), model_, h, 1);
  const Vec4 p = Chains::pos(h)[1];
  EXPECT_NEAR(p.x, centre.x + 12.0f, 1e-3f);
  EXPECT_NEAR(p.y, centre.y, 1e-3f);
  EXPECT_NEAR(p.z, centre.z, 1e-3f);
  float world_centre[4];
  std::memcpy(world_centre, sp + 32, sizeof world_centre);
  EXPECT_EQ(world_centre[0], centre.x);
  EXPECT_EQ(world_centre[1], centre.y);
  EXPECT_EQ(world_centre[2], centre.z);
  const uint8_t* low = emu::to_ptr<uint8_t>(16);
  EXPECT_TRUE(std::all_of(low, low + 64, [](uint8_t b) { return b == 0; }));
  seqreg_init();
}

// The limits, drifts and steps of three callbacks, each met from outside: s_A = (q - p) . A in
// the frame joint's axes (the world's here), where q is the point before.
TEST_F(Jcon, BoxLimitsStepsAndDriftsOfThreeCallbacks) {
  const Vec4 q = at(500, 500, 500);
  struct Case {
    const char* what;
    const JointConstraintRecord* row;
    int32_t point;
    float sx, sy, sz;  // before
    float ex, ey, ez;  // after
    Vec4 v;            // the velocity after, from 0
  } cases[] = {
      // jcon_07: s_Y into [-6.5, 6.5], s_Z <= -12.5, s_X into [-6, 6], each correction also in
      // v; then v += 0.002 s_X X + 0.2 Z.
      {"07 from 23", row_of(0, 2, 23), 1, 10, 9, -5, 6, 6.5f, -12.5f, {4.012f, 2.5f, 7.7f, 0}},
      {"07 from 23, low side",
       row_of(0, 2, 23),
       1,
       -8,
       -7,
       -20,
       -6,
       -6.5f,
       -20,
       {-2.012f, -0.5f, 0.2f, 0}},
      // jcon_23: 1 and 7 lift s_Y to 12 and s_Z to 16, and push s_X past 4 or below -4.
      {"23 from 1", row_of(6, 94, 1), 1, 0, 0, 0, 4, 12, 16, {}},
      {"23 from 7", row_of(6, 94, 7), 1, 0, 0, 0, -4, 12, 16, {}},
      // 4: s_Y into [-12, 0] for point 1, [-12, 4] later; s_Z >= 4; a fixed step of 0.1 toward
      // the cone past |dn . X| = 0.1; v -= 0.1 Z.
      {"23 from 4, point 1", row_of(6, 94, 4), 1, 0, 5, 0, 0, 0, 4, {0, 0, -0.1f, 0}},
      {"23 from 4, point 2", row_of(6, 94, 4), 2, 0, 10, 10, 0, 4, 10, {0, 0, -0.1f, 0}},
      {"23 from 4, cone", row_of(6, 94, 4), 2, 5, -2, 10, 4.9f, -2, 10, {0, 0, -0.1f, 0}},
      {"23 from 4, low", row_of(6, 94, 4), 2, 0, -20, 10, 0, -12, 10, {0, 0, -0.1f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chains chains;
    std::vector<Vec4> pts(4, at(0, 0, 0));
    pts[size_t(c.point) - 1] = q;
    pts[size_t(c.point)] = at(q.x - c.sx, q.y - c.sy, q.z - c.sz);
    PointChainHeader* h = chains.add(pts);
    call(c.row, model_, h, c.point);
    const Vec4 d = sub(q, Chains::pos(h)[c.point]);
    EXPECT_NEAR(d.x, c.ex, 1e-4f);
    EXPECT_NEAR(d.y, c.ey, 1e-4f);
    EXPECT_NEAR(d.z, c.ez, 1e-4f);
    const Vec4 v = Chains::vel(h)[c.point];
    EXPECT_NEAR(v.x, c.v.x, 1e-4f);
    EXPECT_NEAR(v.y, c.v.y, 1e-4f);
    EXPECT_NEAR(v.z, c.v.z, 1e-4f);
  }
}

// jcon_30 waves the first chain (phase 0) by the frame counter t: at point i,
// v.x += sin(32 (t + 4 i)) + 1 - 0.1 i, v.z += 0.2 i cos(16 (t + 16 i)), v.y += 0.2 i
// cos(32 (t + 4 i)), in units of the sine table.
TEST_F(Jcon, BannerWavesByTheFrameCounter) {
  for (int step = 0; step < 3; ++step) {
    clear_current_user(model_);
    const int32_t t = int32_t(pchain_frame_counter());
    for (int32_t i : {1, 3}) {
      SCOPED_TRACE(testing::Message() << "t " << t << " point " << i);
      Chains chains;
      PointChainHeader* h = chains.add(std::vector<Vec4>(6, at(0, 0, 0)));
      call(row_of(6, 183, 1, 1), model_, h, i);
      const Vec4 v = Chains::vel(h)[i];
      const float fi = float(i);
      EXPECT_NEAR(v.x, calc_sin(32 * (t + 4 * i)) + 1.0f - 0.1f * fi, 1e-5f);
      EXPECT_NEAR(v.y, 0.2f * fi * calc_cos(32 * (t + 4 * i)), 1e-5f);
      EXPECT_NEAR(v.z, 0.2f * fi * calc_cos(16 * (t + 16 * i)), 1e-5f);
    }
  }
}

// jcon_19's point 5 lies past the last joint: it only continues the last segment.
TEST_F(Jcon, RopeTipContinuesTheLastSegment) {
  Chains chains;
  PointChainHeader* h =
      chains.add({at(0, 0, 0), at(1, 1, 1), at(2, 3, 4), at(5, 5, 5), at(6, 8, 3), at(40, 40, 40)});
  Chains::vel(h)[4] = Vec4{0.5f, -1, 2, 0};
  Chains::vel(h)[5] = Vec4{9, 9, 9, 0};
  call(row_of(5, 215, 1), model_, h, 5);
  EXPECT_EQ(Chains::pos(h)[5].x, 7.0f);
  EXPECT_EQ(Chains::pos(h)[5].y, 11.0f);
  EXPECT_EQ(Chains::pos(h)[5].z, 1.0f);
  EXPECT_EQ(Chains::vel(h)[5], (Vec4{0.5f, -1, 2, 0}));
  EXPECT_EQ(Chains::pos(h)[4], at(6, 8, 3));  // nothing else moves
}

// The cases chosen by the area, the stream-timed event and the event player's bytes.
TEST_F(Jcon, AreaAndEventCases) {
  const Vec4 q = at(500, 500, 500);
  {
    // jcon_04: during a stream-timed event point 1 hangs 16 along -Y of joint 10 from point 0.
    Chains chains;
    PointChainHeader* h = chains.add({q, at(503, 480, 500)});
    call(row_of(0, 1, 23), model_, h, 1);
    EXPECT_EQ(Chains::pos(h)[1].y, 480.0f);
    g_System.state_b |= kStateBEventPlaying;
    call(row_of(0, 1, 23), model_, h, 1);
    EXPECT_EQ(Chains::pos(h)[1].x, 500.0f);
    EXPECT_EQ(Chains::pos(h)[1].y, 484.0f);
    g_System.state_b = 0;
  }
  {
    // jcon_06: in area 0x80b every point is raised to at least 120.
    Chains chains;
    PointChainHeader* h = chains.add({at(0, 130, 0), at(0, 100, 0)});
    g_scene.area = 0x80b;
    call(row_of(0, 2, 25), model_, h, 1);
    EXPECT_GE(Chains::pos(h)[1].y, 120.0f);
    g_scene.area = 0;
  }
  {
    // jcon_20 in area 0x504 during a stream-timed event with A = 0 and B = 5: p.z lowered by 8.
    Chains chains;
    std::vector<Vec4> pts(6, q);
    PointChainHeader* h = chains.add(pts);
    call(row_of(5, 216, 2), model_, h, 2);
    EXPECT_EQ(Chains::pos(h)[2].z, 500.0f);
    g_scene.area = 0x504;
    g_scene.event.list = 0;
    g_scene.event.number = 5;
    g_System.state_b |= kStateBEventPlaying;
    call(row_of(5, 216, 2), model_, h, 2);
    EXPECT_EQ(Chains::pos(h)[2].z, 492.0f);
    g_scene.event.number = 4;
    call(row_of(5, 216, 2), model_, h, 2);
    EXPECT_EQ(Chains::pos(h)[2].z, 492.0f);
    g_System.state_b = 0;
    g_scene = pchain_test::Scene{};
  }
}

// A chain stepped by the simulation with its callback bound: joint 12 turned so that its X axis
// points up makes jcon_01's chain from 37 stand on the far side of that plane against gravity.
TEST_F(Jcon, SimulatedChainKeepsItsCallbacksSide) {
  turn(12, kX12, kY12, kZ12);
  PointChain* chain = object_chains(model_, 0, 0, 0);
  ASSERT_EQ(chain->chain_count, 5u);
  for (int f = 0; f < 200; ++f) {
    pchain_simulate(chain, 0);
    PointChainHeader* h = emu::to_ptr<PointChainHeader>(chain->headers) + 2;  // from 37
    ASSERT_EQ(h->count, 2u);
    const Vec4 d = sub(Chains::pos(h)[0], Chains::pos(h)[1]);
    // The link pass rescales the segment, which keeps the signs the callback left.
    ASSERT_LT(dot(d, kX12), 0.0f) << f;
    ASSERT_GT(dot(d, kY12), 0.0f) << f;
  }
}

bool finite(const Vec4& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// Every object with callbacks, with and without a user model, its points scattered at random
// or all on one spot (a joint, a sphere's centre), stepped 1,000 times: nothing becomes NaN.
TEST_F(Jcon, NoCallbackProducesNaN) {
  Model* user = skeleton(48, Vec4{0, -50, 0, 0}, kUserAt, kUserBufferAt, kUserChunkAt);
  std::set<std::tuple<int, int, int>> objects;
  for (int32_t r = 0; r < jcr_count(); ++r)
    if (jcr_row(r)->callback)
      objects.insert({jcr_row(r)->cls, jcr_row(r)->kind, jcr_row(r)->variant});
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-300.0f, 300.0f);
  int scenario = 0;
  for (const auto& [cls, kind, variant] : objects) {
    SCOPED_TRACE(testing::Message() << cls << ":" << kind << " variant " << variant);
    for (int v = 0; v < 3; ++v) g_scene.variant[v] = uint8_t(variant);
    const bool with_user = (scenario++ & 1) == 0;
    g_scene.area = scenario % 3 == 0 ? 0x504 : 0x80b;
    g_System.state_b = scenario % 4 == 0 ? kStateBEventPlaying : 0;
    PointChain* chain = object_chains(model_, uint8_t(cls), uint8_t(kind), with_user ? kUserAt : 0);
    PointChainHeader* h = emu::to_ptr<PointChainHeader>(chain->headers);
    const Vec4 spot = world(user, 12).row[3];
    for (uint32_t c = 0; c < chain->chain_count; ++c)
      for (uint32_t i = 0; i < h[c].count; ++i)
        Chains::pos(&h[c])[i] = (c + scenario) % 2 ? spot : at(coord(rng), coord(rng), coord(rng));
    for (int step = 0; step < 1000; ++step) {
      pchain_simulate(chain, 0);
      for (uint32_t c = 0; c < chain->chain_count; ++c)
        for (uint32_t i = 0; i < h[c].count; ++i) {
          ASSERT_TRUE(finite(Chains::pos(&h[c])[i]))
              << "step " << step << " chain " << c << " " << i;
          ASSERT_TRUE(finite(Chains::vel(&h[c])[i]))
              << "step " << step << " chain " << c << " " << i;
        }
    }
  }
  g_System.state_b = 0;
}

}  // namespace
