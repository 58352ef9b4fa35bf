/*
 * Checks how jbody_setup lays out the records, bodies, hulls and point arrays of a model's joints,
 * and that jbody_buffer_size reserves enough for them. A joint with its own group-7 vertices gets
 * a hull merged from them, and the others share one default box carved from the static region. The
 * frame must be reset before a model is placed, and the model placed before it is sized or set up.
 */
#include <gtest/gtest.h>

#include "class/c_jbody.h"
#include "class/c_jbody_rigid.h"
#include "expect_near.h"
#include "jbody_fixture.h"
#include "platform/os/message_box.h"

namespace {

using namespace jbody_test;

constexpr uint32_t align16(uint32_t v) { return (v + 15) & ~15u; }
uint32_t records_and_bodies(uint32_t joints) {
  // The two arrays are rounded up separately because each must start on a 16-byte boundary.
  return align16(joints * uint32_t(sizeof(JointBodyRecord))) +
         align16(joints * uint32_t(sizeof(RigidBody)));
}

class JointBodySetup : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(test::reset_console_frame()); }
  JointBodySet* set = emu::to_ptr<JointBodySet>(kSetAt);
};

TEST_F(JointBodySetup, SizeAndLayoutFollowTheGroupSevenParts) {
  struct Case {
    const char* name;
    fixture::ModelChunkSpec spec;
    uint32_t expected;
  };
  fixture::ModelChunkSpec none = breakable_spec();
  // Group 7 is bit 0x80 of the group byte, so 0x02 leaves no such part and the size is 0.
  none.parts[1].groups = 0x02;  // the piece in an ordinary group: nothing can break loose
  fixture::ModelChunkSpec unbound = breakable_spec();
  unbound.parts[1].strips = {box_strip(7)};  // bound to a joint the model lacks
  fixture::ModelChunkSpec mixed = breakable_spec();
  mixed.parts[1].groups = 0x81;  // group 7 among others still counts
  fixture::ModelChunkSpec later = breakable_spec();
  fixture::ModelPartSpec second = later.parts[1];
  second.strips = {box_strip(1), box_strip(1)};
  later.parts.push_back(second);  // a later part on the same joint is not the one taken
  // Each vertex takes 48 bytes: a hull point, a previous and a current one, 16 bytes each. Joint 1
  // counts its 16 vertices before merging and joints 0 and 2 count the 8 corners of the default
  // box, so 48 * 32 = 1536; the last 16 bytes allow for aligning the start. A part bound elsewhere
  // leaves three default boxes, 8 * 3 = 24.
  const Case cases[] = {
      {"no group-7 part", none, 0},
      {"own part on joint 1", breakable_spec(), records_and_bodies(3) + 48 * (16 + 8 + 8) + 16},
      {"group byte 0x81", mixed, records_and_bodies(3) + 48 * (16 + 8 + 8) + 16},
      {"part bound elsewhere", unbound, records_and_bodies(3) + 48 * 24 + 16},
      {"first part only", later, records_and_bodies(3) + 48 * (16 + 8 + 8) + 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(test::reset_console_frame());
    Model* m = place(c.spec);
    const uint32_t size = jbody_buffer_size(m);
    EXPECT_EQ(size, c.expected);
    if (size == 0) continue;
    // Starting 4 bytes past a boundary uses up padding, so the check on the end shows that the
    // reserved 16 bytes cover it.
    const uint32_t end = jbody_setup(set, kBufferAt + 4, m, 5, 9);  // an unaligned start
    EXPECT_LE(end, kBufferAt + 4 + size);
    EXPECT_EQ(set->records.addr % 16, 0u);
    EXPECT_EQ(set->bodies.addr % 16, 0u);
    EXPECT_GE(set->records.addr, kBufferAt + 4);
    EXPECT_EQ(set->owner_class, 5u);
    EXPECT_EQ(set->owner_kind, 9u);
  }
}

TEST_F(JointBodySetup, OwnVerticesMergeIntoABoxHullAndDefaultJointsShareTheBox) {
  Model* m = place(breakable_spec());
  EXPECT_EQ(jbody_joint_vertex_count(m, 1), 16);
  EXPECT_EQ(jbody_joint_vertex_count(m, 0), 0);
  jbody_setup(set, kBufferAt, m, 0, 0);
  const JointBodyRecord* r = set->records.get();

  // The second copy of each corner lies a unit off: merged, the corner moves half a unit.
  ASSERT_EQ(r[1].hull_count, 8u);
  const Vec4* hull = r[1].hull.get();
  for (int c = 0; c < 8; ++c) {
    SCOPED_TRACE(c);
    // Hull points are relative to the joint's rest position. Corner 0 has copies at x = -20 and
    // -19, which merge to -19.5.
    test::expect_vec_near(hull[c],
                          Vec4{((c & 1) ? kBox[0] : -kBox[0]) + 0.5f, (c & 2) ? kBox[1] : -kBox[1],
                               (c & 4) ? kBox[2] : -kBox[2], 1.0f});
  }
  // Measured after merging: x runs from -19.5 to 20.5, half of which is 20. The unmerged copies
  // would give 20.5.
  for (int a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(r[1].half_size[a], kBox[a]);
  test::expect_vec_near(r[1].rest_position, kJoint1Rest);
  // Joint 2 adds its own offset of 10 in x to the rest position of its parent, joint 1.
  test::expect_vec_near(r[2].rest_position, Vec4{10, 50, 0, 1});

  // Box inertia: density sx sy sz, half extents 0.015 s.
  const RigidBody* b = set->bodies.get();
  const float hx = 0.015f * kBox[0], hy = 0.015f * kBox[1], hz = 0.015f * kBox[2];
  // The half extents are 0.3, 0.15 and 0.225, the density is 20 * 10 * 15 = 3000 and the volume
  // 0.081, which makes the mass 243.
  const float mass = kBox[0] * kBox[1] * kBox[2] * hx * hy * hz * 8;
  EXPECT_NEAR(b[1].mass, mass, mass * 1e-5f);
  EXPECT_NEAR(b[1].inertia.x, mass / 3 * (hy * hy + hz * hz), 1e-3f);
  EXPECT_NEAR(b[1].inertia.y, mass / 3 * (hx * hx + hz * hz), 1e-3f);
  EXPECT_NEAR(b[1].inertia.z, mass / 3 * (hx * hx + hy * hy), 1e-3f);

  for (uint32_t j : {0u, 2u}) {
    SCOPED_TRACE(j);
    EXPECT_EQ(r[j].hull.get(), jbody_default_hull());
    EXPECT_EQ(r[j].hull_count, 8u);
    EXPECT_FLOAT_EQ(b[j].mass, 294.52432f);
    test::expect_vec_near(b[j].inertia, Vec4{29.452431f, 29.452431f, 29.452431f, 0});
    EXPECT_EQ(r[j].collision_mask, 0x301u);
    EXPECT_EQ(r[j].active, 0);
  }
  // Every joint's previous and current points lie apart, after the hulls.
  for (uint32_t j = 0; j < 3; ++j) {
    // Points are 16 bytes each, and these arrays are packed by the merged count, not the 16
    // vertices first counted.
    EXPECT_EQ(r[j].current.addr, r[j].previous.addr + 16 * r[j].hull_count);
    if (j) {
      EXPECT_EQ(r[j].previous.addr, r[j - 1].current.addr + 16 * r[j - 1].hull_count);
    }
  }
  // Joint 1's hull keeps room for all 16 unmerged vertices although only 8 remain, so the points
  // start after the full 16.
  EXPECT_GE(r[0].previous.addr, r[1].hull.addr + 16 * 16);
}

TEST_F(JointBodySetup, TwoObjectsShareOneDefaultBoxCarvedAgainAfterAFreshStart) {
  Model* a = place(breakable_spec());
  Model* b = place(breakable_spec(), kStride);
  JointBodySet* other = emu::to_ptr<JointBodySet>(kSetAt + kStride);
  jbody_setup(set, kBufferAt, a, 0, 0);
  jbody_setup(other, kBufferAt + kStride, b, 0, 0);
  const Vec4* box = jbody_default_hull();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(emu::is_console_ptr(box));
  EXPECT_EQ(set->records.get()[0].hull.get(), box);
  EXPECT_EQ(other->records.get()[2].hull.get(), box);
  const Vec4 corners[8] = {{-30, -15, 20, 1}, {30, -15, 20, 1},   {-30, 15, 20, 1},
                           {30, 15, 20, 1},   {-30, -15, -20, 1}, {30, -15, -20, 1},
                           {-30, 15, -20, 1}, {30, 15, -20, 1}};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(box[k], corners[k]) << k;

  // Emptying the static region takes the box with it; the next use carves it again.
  ASSERT_TRUE(test::reset_console_frame());
  // The pointer has to be fetched again, since the reset cleared the memory the old box was in.
  box = jbody_default_hull();
  ASSERT_NE(box, nullptr);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(box[k], corners[k]) << k;
}

TEST_F(JointBodySetup, AParentAfterItsChildIsReportedAndTakesTheBindOffsetAlone) {
  fixture::ModelChunkSpec spec = breakable_spec();
  // Joints are handled in index order, so the rest position of joint 2 is not ready when joint 1
  // needs it. Joint 2 still names joint 1 as its parent, which is in order and adds no second
  // report.
  spec.joints[1].parent = 2;
  Model* m = place(spec);
  // The box count keeps running across tests, so only the difference means anything.
  const int boxes = os::message_box_count();
  jbody_setup(set, kBufferAt, m, 0, 0);
  EXPECT_EQ(os::message_box_count(), boxes + 1);
  test::expect_vec_near(set->records.get()[1].rest_position, Vec4{0, 50, 0, 1});
}

}  // namespace
