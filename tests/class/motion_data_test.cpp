#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "box_recorder.h"
#include "class/c_motion_data.h"
#include "expect_near.h"
#include "motion_fixture.h"

namespace {

using fixture::Bytes;
using fixture::MotionKey;
using motion_test::MotionFixture;

class MotionCurveTest : public MotionFixture {
 protected:
  // A layered controller whose evaluation layer has one channel with the given flag byte.
  MotionControllerLayers* controller(const Bytes& curves, uint8_t flags, bool root, float last) {
    auto* c = emu::to_ptr<MotionControllerLayers>(motion_test::kControllerAt);
    std::memset(static_cast<void*>(c), 0, sizeof *c);
    auto* layer = emu::to_ptr<MotionLayer>(motion_test::kControllerAt + 0x400);
    std::memset(static_cast<void*>(layer), 0, sizeof *layer);
    layer->channel_data[0] = place(curves);
    layer->flag_bytes = place(Bytes{flags});
    layer->channel_count = 1;
    layer->root_channel = root ? 0 : 255;
    layer->last_frame = last;
    c->eval_layer = layer;
    return c;
  }
};

// The same keys shifted by 10 and 20 on y and z, so a wrong curve offset shows.
Bytes three(const std::vector<MotionKey>& x, bool shift = true) {
  auto add = [&](float d) {
    std::vector<MotionKey> k = x;
    for (MotionKey& key : k) key.value += shift ? d : 0;
    return k;
  };
  return fixture::motion_curves(x, add(10), add(20));
}

TEST_F(MotionCurveTest, CurveCases) {
  struct Case {
    const char* name;
    std::vector<MotionKey> keys;
    uint8_t flags;
    bool root;
    float time;
    uint32_t mode;
    float last_root_x;
    float want;  // the x curve; y and z want + 10 and + 20 unless wrapped
  };
  const std::vector<MotionKey> two = {{0, 1, 0, 0}, {10, 3, 0, 0}};
  const Case cases[] = {
      {"one key inside", {{0, 5, 0, 0}}, 0x4, false, 3.5f, 0, 0, 5},
      {"exactly on a key", two, 0x4, false, 10.0f, 0, 0, 3},
      {"exactly on the first key", two, 0x4, false, 0.0f, 0, 0, 1},
      {"between keys", two, 0x4, false, 5.0f, 0, 0, 2},
      {"between keys with out-tangent",
       {{0, 1, 0, 1}, {10, 3, 0, 0}},
       0x4,
       false,
       5.0f,
       0,
       0,
       3.25f},
      // A segment takes its first key's out-tangent and its second key's in-tangent.
      {"between keys, out-tangent then in-tangent",
       {{0, 1, 5, 0}, {10, 3, 2, -7}},
       0x4,
       false,
       5.0f,
       0,
       0,
       -0.5f},
      {"past the end, the last key's out-tangent and the first key's in-tangent",
       {{0, 1, 4, 9}, {10, 3, 8, 2}},
       0x4,
       false,
       10.5f,
       0,
       0,
       1.75f},
      {"between keys searched backwards", two, 0x4, false, 2.5f, kEvalBackwards, 0, 1.3125f},
      // Past the last frame the segment runs from the last key to the first key's value one
      // frame on, a pass further for the root.
      {"past the end, translation", two, 0x4, false, 10.5f, 0, 0, 2},
      {"past the end, root", two, 0x5, true, 10.5f, 0, 0, 3.5f},
      {"past the end, root with last sample", two, 0x5, true, 10.5f, kEvalAddLastRoot, 2, 4.5f},
      // Keys that do not reach frame 0 or the last frame: the nearest key.
      {"before the first key", {{2, 7, 0, 0}, {6, 9, 0, 0}}, 0x4, false, 1.0f, 0, 0, 7},
      {"after the last key", {{0, 7, 0, 0}, {6, 9, 0, 0}}, 0x4, false, 8.0f, 0, 0, 9},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    data_next_ = motion_test::kDataAt;
    MotionControllerLayers* c = controller(three(k.keys), k.flags, k.root, 10.0f);
    c->eval_layer->root_last[0] = k.last_root_x;
    c->eval_time = k.time;
    c->eval_position = int32_t(k.time * 256);
    float out[3] = {-99, -99, -99};
    motion_layer_eval_channel(c, out, 0, k.mode);
    EXPECT_NEAR(out[0], k.want, 1e-5f);
    if (!k.root) {
      EXPECT_NEAR(out[1], k.want + 10, 1e-4f);
      EXPECT_NEAR(out[2], k.want + 20, 1e-4f);
    }
  }
}

TEST_F(MotionCurveTest, RotationPastPiWrapsToTheNegativeSide) {
  MotionControllerLayers* c =
      controller(three({{0, 3.0f, 0, 0}, {10, 3.4f, 0, 0}}, false), 0x2, false, 10.0f);
  c->eval_time = 10.0f;
  c->eval_position = 10 * 256;
  float out[3];
  motion_layer_eval_channel(c, out, 0, 0);
  EXPECT_NEAR(out[0], 3.4f - 2 * kMotionPi, 1e-5f);
}

TEST_F(MotionCurveTest, CursorRemembersTheSegment) {
  MotionControllerLayers* c = controller(
      three({{0, 0, 0, 0}, {4, 1, 0, 0}, {8, 2, 0, 0}, {10, 3, 0, 0}}), 0x4, false, 10.0f);
  c->eval_time = 9.0f;
  c->eval_position = 9 * 256;
  float out[3];
  motion_layer_eval_channel(c, out, 0, 0);
  EXPECT_EQ(c->eval_layer->cursor[0][0], 2);
  EXPECT_EQ(c->eval_layer->cursor[0][2], 2);
}

// A registered bank bounds its curves: a key list that runs past the bank's end is not read,
// though the bytes after it are there, and the channel keeps its values.
TEST_F(MotionCurveTest, KeysPastTheBanksEndAreNotRead) {
  test::BoxRecorder boxes;
  const Bytes curves = three({{0, 1, 0, 0}, {10, 3, 0, 0}});
  MotionControllerLayers* c = controller(curves, 0x4, false, 10.0f);
  MotionLayer* l = c->eval_layer.get();
  const uint32_t at = l->channel_data[0];
  c->eval_time = 5.0f;
  c->eval_position = 5 * 256;
  // The bank ends inside the z curve's keys, then just after them.
  struct Case {
    uint32_t size;
    bool read;
  } cases[] = {{uint32_t(curves.size()) - 4, false}, {uint32_t(curves.size()), true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.size);
    motion_bank_register(at, k.size);
    l->bank = at;
    float out[3] = {-99, -99, -99};
    motion_layer_eval_channel(c, out, 0, 0);
    EXPECT_EQ(out[2] == -99.0f, !k.read);
    if (k.read) EXPECT_NEAR(out[2], 22.0f, 1e-5f);
  }
  EXPECT_EQ(boxes.reports(kMotionModule, kLineMotionBadData), 1u);
}

// A curve of many keys evaluated at times far from the last one found: each lookup halves the
// keys instead of walking them, so these lookups take seconds where walking the keys would take
// over half an hour.
TEST_F(MotionCurveTest, FarLookupsInALongCurveDoNotWalkTheKeys) {
  constexpr uint32_t kKeys = 65535;
  std::vector<MotionKey> keys(kKeys);
  for (uint32_t k = 0; k < kKeys; ++k) keys[k] = {uint16_t(k), float(k), 1, 1};
  const Bytes curves = fixture::motion_curves(keys, {{0, 0, 0, 0}}, {{0, 0, 0, 0}});
  data_next_ = 0x01000000;
  MotionControllerLayers* c = controller(curves, 0x4, false, float(kKeys - 1));
  const uint32_t bank = c->eval_layer->channel_data[0];
  motion_bank_register(bank, c->eval_layer->flag_bytes + 1 - bank);
  c->eval_layer->bank = bank;
  uint32_t frame = 1;
  for (uint32_t i = 0; i < 300000; ++i) {
    frame = (frame * 7919 + 13) % (kKeys - 1);
    c->eval_time = float(frame) + 0.5f;
    c->eval_position = int32_t(frame) * 256 + 128;
    float out[3];
    motion_layer_eval_channel(c, out, 0, 0);
    ASSERT_NEAR(out[0], float(frame) + 0.5f, 1e-2f) << frame;
    ASSERT_EQ(c->eval_layer->cursor[0][0], frame);
  }
}

// Delta streams.
struct DeltaCase {
  const char* name;
  Bytes stream;
  uint32_t mode;
  float scale;
  float start[3];
  float want[3];
  bool sub;  // kind 4's decoder
};

class MotionDeltaTest : public MotionFixture {};

TEST_F(MotionDeltaTest, DecodesEveryCodeForm) {
  using fixture::concat;
  using fixture::delta_escape;
  using fixture::delta_long;
  using fixture::delta_raw;
  using fixture::delta_short;
  const float pi = kMotionPi;
  const DeltaCase cases[] = {
      {"raw mode",
       concat({delta_raw(1.5f), delta_raw(-2), delta_raw(0.25f)}),
       kDeltaRaw,
       9,
       {7, 7, 7},
       {1.5f, -2, 0.25f},
       false},
      {"one-byte codes add",
       concat({delta_short(2), delta_short(-3), delta_short(63)}),
       0,
       0.5f,
       {1, 1, 1},
       {2, -0.5f, 32.5f},
       false},
      {"two-byte codes",
       concat({delta_long(300), delta_long(-16383), delta_long(1)}),
       0,
       0.5f,
       {0, 0, 0},
       {150, -8191.5f, 0.5f},
       false},
      {"0x80 0x00 and 0xC0 0x00 are followed by a raw float",
       concat({delta_escape(4.25f), delta_escape(-6, true), delta_short(1)}),
       0,
       2,
       {1, 1, 1},
       {4.25f, -6, 3},
       false},
      {"absolute mode replaces",
       concat({delta_short(4), delta_short(-4), delta_escape(9)}),
       kDeltaAbsolute,
       0.25f,
       {5, 5, 5},
       {1, -1, 9},
       false},
      {"angle past pi wraps to the negative side",
       concat({delta_short(20), delta_short(-20), delta_short(0)}),
       kDeltaAngle,
       0.01f,
       {3.0f, -3.0f, 1},
       {3.2f - 2 * pi, -3.2f + 2 * pi, 1},
       false},
      {"kind 4: bit 2 is the angle mode",
       concat({delta_short(20), delta_short(1), delta_short(1)}),
       kSubAngle,
       0.01f,
       {3.0f, 0, 0},
       {3.2f - 2 * pi, 0.01f, 0.01f},
       true},
      {"kind 4: no absolute mode, codes add",
       concat({delta_short(4), delta_short(4), delta_short(4)}),
       0,
       0.25f,
       {5, 5, 5},
       {6, 6, 6},
       true},
  };
  for (const DeltaCase& k : cases) {
    SCOPED_TRACE(k.name);
    data_next_ = motion_test::kDataAt;
    const uint32_t at = place(k.stream);
    uint32_t cursor = at;
    float v[3] = {k.start[0], k.start[1], k.start[2]};
    if (k.sub)
      motion_sub_decode(v, &cursor, k.mode, k.scale);
    else
      motion_delta_decode(v, &cursor, k.mode, k.scale);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], k.want[i], 1e-4f) << i;
    EXPECT_EQ(cursor, at + k.stream.size());
  }
}

// A delta stream's raw floats and scales can carry any value into the angle wrap: a far angle
// wraps at once to where the turns would take it, and one that is not finite becomes 0 with one
// report (stepping by 2 pi never ends on either).
TEST_F(MotionDeltaTest, AngleModeWrapsAnyFloatAtOnce) {
  test::BoxRecorder boxes;
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float start;
    float scale;
    float want;
  } cases[] = {
      {inf, 1, 0},
      {-inf, 1, 0},
      {nan, 1, 0},
      {1.0f, 3e38f, 0},  // the sum overflows to inf
      {3e38f, 1, float(std::remainder(double(3e38f), double(2 * kMotionPi)))},
      {-1e9f, 0, float(std::remainder(-1e9, double(2 * kMotionPi)))},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.start);
    data_next_ = motion_test::kDataAt;
    uint32_t cursor = place(fixture::concat(
        {fixture::delta_short(10), fixture::delta_short(10), fixture::delta_short(10)}));
    float v[3] = {k.start, k.start, k.start};
    motion_delta_decode(v, &cursor, kDeltaAngle, k.scale);
    uint32_t sub_cursor = cursor - 3;
    float w[3] = {k.start, k.start, k.start};
    motion_sub_decode(w, &sub_cursor, kSubAngle, k.scale);
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(std::isfinite(v[i]));
      EXPECT_GT(v[i], -kMotionPi);
      EXPECT_LT(v[i], kMotionPi);
      EXPECT_EQ(w[i], v[i]);
      EXPECT_NEAR(v[i], k.want, 1e-3f);
    }
  }
  EXPECT_EQ(boxes.reports(kMotionModule, kLineMotionBadAngle), 1u);
  EXPECT_NEAR(motion_wrap_angle(200 * kMotionPi + 0.5f), 0.5f, 1e-3f);
  // Within a few turns the wrap still steps, so its rounding is the stepped one.
  float stepped = 5 * kMotionPi + 0.25f;
  while (stepped >= kMotionPi) stepped -= kMotionTwoPi;
  EXPECT_EQ(motion_wrap_angle(5 * kMotionPi + 0.25f), stepped);
}

TEST(MotionMatrix, QuaternionRowsOfAQuarterTurnAboutEachAxis) {
  const float s = std::sqrt(0.5f);
  struct Case {
    float q[4];
    Mat4 want;
  } cases[] = {
      {{s, 0, 0, s}, {{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {}}}},
      {{0, s, 0, s}, {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {}}}},
      {{0, 0, s, s}, {{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {}}}},
  };
  for (const Case& k : cases) {
    Mat4 m{};
    motion_quat_rows(&m, k.q);
    test::expect_rows_near(m, k.want, 3);
  }
}

Mat4 rotation_y(float r, Vec4 t) {
  const float c = std::cos(r), s = std::sin(r);
  return Mat4{{{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, t}};
}

TEST(MotionMatrix, BlendAtOneGivesAReorthogonalisedAndAtZeroB) {
  Mat4 a = rotation_y(0.5f, {1, 2, 3, 7});
  // Rows stretched and row 1 bent: the blend rebuilds them from rows 0 and 2.
  a.row[0].x *= 2;
  a.row[0].z *= 2;
  a.row[2].x *= 3;
  a.row[2].z *= 3;
  a.row[1] = Vec4{0.3f, 5, 0, 0};
  const Mat4 b = rotation_y(-1.0f, {-4, 5, 6, 1});
  Mat4 out;
  motion_matrix_blend(&out, a, b, 1.0f, 0, 1);
  test::expect_rows_near(out, rotation_y(0.5f, {1, 2, 3, 1}), 4);
  motion_matrix_blend(&out, a, b, 0.0f, 0, 1);
  test::expect_rows_near(out, b, 4);
}

TEST(MotionMatrix, BlendHalfwayIsOrthonormalBetweenTheTwo) {
  const Mat4 a = rotation_y(0.0f, {0, 0, 0, 1});
  const Mat4 b = rotation_y(1.0f, {2, 0, 0, 1});
  Mat4 out = a;
  motion_matrix_blend(&out, a, out, 0.5f, 0, 1);  // the output may be an input
  motion_matrix_blend(&out, a, b, 0.5f, 0, 1);
  test::expect_rows_near(out, rotation_y(0.5f, {1, 0, 0, 1}), 4);
}

}  // namespace
