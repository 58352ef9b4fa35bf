// Blending overlay limb records into their base tracks' records.
#include <gtest/gtest.h>

#include "class/motion_joint_record_fixture.h"
#include "expect_near.h"

namespace {

using motion_test::LimbFixture;
using motion_test::v3;
using namespace motion_test;
using test::expect_vec_near;

void put(float* f, const Vec4& v) {
  for (int k = 0; k < 4; ++k) f[k] = v[k];
}

// Root at h, pole at k, end at e with the orientation rows given.
void placed(JointRecord* r, Vec4 h, Vec4 k, Vec4 e, const Mat4& rows) {
  put(r->root_position, h);
  put(r->pole_point, k);
  r->end_matrix = rows;
  // Set after the rows: copying the matrix overwrites row 3 too, so the opposite order would lose
  // the end position.
  r->end_matrix.row[3] = e;
  r->flags |= kJointRecordSampled;
}

constexpr Mat4 kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// With weight 0 the overlay adds nothing, yet the base record is still rewritten: its end is
// pulled within the limb's reach.
TEST_F(LimbFixture, OverlayWeightZeroKeepsTheBasePositionsWithinTheReach) {
  set_up_limbs();  // the leg reaches 8
  JointRecord* b = record(0, 0);
  JointRecord* o = record(1, 0);
  // A skewed orientation, the end 10 below the root.
  const Mat4 skewed{{{1, 0.2f, 0, 0}, {0, 0.9f, 0.1f, 0}, {0, 0, 1.1f, 0}, {}}};
  placed(b, {1, 10, 0, 1}, {1, 10, 3, 1}, {1, 0, 0, 1}, skewed);
  placed(o, {4, 4, 4, 1}, {5, 5, 5, 1}, {4, 2, 4, 1}, kIdentity);
  motion_joint_record_blend(&templates()[0], b, o, 0.0f);
  expect_vec_near(v3(b->root_position), {1, 10, 0, 1});
  expect_vec_near(v3(b->pole_point), {1, 10, 3, 1});
  // The base end lies 10 below the root and the leg reaches 8, so the end moves up to y = 10 - 8 =
  // 2.
  expect_vec_near(b->end_matrix.row[3], {1, 2, 0, 1});
  // The orientation is made orthonormal again.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const Vec4& p = b->end_matrix.row[i];
      const Vec4& q = b->end_matrix.row[j];
      EXPECT_NEAR(p.x * q.x + p.y * q.y + p.z * q.z, i == j ? 1.0f : 0.0f, 1e-5f) << i << j;
    }
}

TEST_F(LimbFixture, OverlayWeightBlendsPositionsAndTheLimbLength) {
  set_up_limbs();
  JointRecord* b = record(0, 0);
  JointRecord* o = record(1, 0);
  placed(b, {0, 10, 0, 1}, {0, 10, 2, 1}, {0, 4, 0, 1}, kIdentity);  // length 6
  placed(o, {2, 10, 0, 1}, {2, 10, 4, 1}, {2, 8, 0, 1}, kIdentity);  // length 2
  // Each base value moves a quarter of the way to the overlay's: root x 0 + 0.25 x 2 = 0.5, pole z
  // 2 + 0.25 x 2 = 2.5, length 6 - 0.25 x 4 = 5.
  motion_joint_record_blend(&templates()[0], b, o, 0.25f);
  expect_vec_near(v3(b->root_position), {0.5f, 10, 0, 1});
  expect_vec_near(v3(b->pole_point), {0.5f, 10, 2.5f, 1});
  // Length 5 from the blended root, towards the blended end (0.5, 5).
  expect_vec_near(b->end_matrix.row[3], {0.5f, 5, 0, 1});
}

TEST_F(LimbFixture, BlendPairsTheOverlayTracksWithTheirBases) {
  c = nullptr;
  // Two base and two overlay tracks need four layers. The fixture's helpers read through c, so it
  // must point to the new controller before set_up_limbs() fills the templates.
  motion_controller_create(kControllerAt, links(), 1, 4, 2, 0);
  c = static_cast<MotionControllerLayers*>(links()->motion.get());
  motion_bind_model(c, model, 0);
  set_up_limbs();
  // An overlay goes onto the base two tracks below it, and track 3 falls back to track 0 when
  // track 1 does not play. A blended root ends at 0 + 0.5 x 4 = 2, an untouched one stays at 0.
  struct Case {
    const char* name;
    bool track1_plays, track2_plays, track3_plays;
    float base0_x, base1_x;  // root x of the bases after the blend (overlays at 4, weight 0.5)
  } cases[] = {
      {"0 with 2, 1 with 3", true, true, true, 2, 2},
      {"track 2 not kept", true, false, true, 0, 2},
      {"track 1 not kept: 3 onto 0", false, false, true, 2, 0},
      {"no overlay", true, false, false, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (uint32_t i = 0; i < 4; ++i) {
      c->track[i] = uint8_t(i);
      layer(i)->flags = i;
      layer(i)->blend_remaining = 0.5f;
      // The blend writes into the base records, so each case has to clear and place them again.
      record(i, 0)->flags = 0;
      record(i, 1)->flags = 0;
      const float x = i < 2 ? 0.0f : 4.0f;
      placed(record(i, 0), {x, 10, 0, 1}, {x, 10, 2, 1}, {x, 4, 0, 1}, kIdentity);
    }
    const bool plays[4] = {true, k.track1_plays, k.track2_plays, k.track3_plays};
    for (uint32_t i = 0; i < 4; ++i)
      if (plays[i]) layer(i)->flags |= 0x8;
    motion_layers_blend(c);
    EXPECT_FLOAT_EQ(record(0, 0)->root_position[0], k.base0_x);
    EXPECT_FLOAT_EQ(record(1, 0)->root_position[0], k.base1_x);
    EXPECT_EQ(record(0, 1)->flags, 0u);  // never sampled: left alone
  }
}

TEST_F(LimbFixture, RecordNotSampledInBothLayersIsNotBlended) {
  set_up_limbs();
  play(0, 0);
  play(1, 2);
  layer(1)->blend_remaining = 1.0f;
  placed(record(0, 0), {0, 10, 0, 1}, {0, 10, 2, 1}, {0, 4, 0, 1}, kIdentity);
  placed(record(1, 0), {4, 10, 0, 1}, {4, 10, 2, 1}, {4, 4, 0, 1}, kIdentity);
  // The overlay keeps its positions and full weight, so only the missing flag can hold the base
  // root at 0 instead of 4.
  record(1, 0)->flags = 0;
  motion_layers_blend(c);
  EXPECT_FLOAT_EQ(record(0, 0)->root_position[0], 0.0f);
  record(1, 0)->flags = kJointRecordSampled;
  motion_layers_blend(c);
  EXPECT_FLOAT_EQ(record(0, 0)->root_position[0], 4.0f);
}

}  // namespace
