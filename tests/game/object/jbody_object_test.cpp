/*
 * Builds a two-joint model in code, registers it as an asset and creates a class 3 object from it
 * to check its joint bodies. The fixture prepares heap, asset and video memory state on top of the
 * object world, so the test can go through the normal create, step and destroy calls. The kick
 * goes to the joint body set, and its effect is read back from the model's world matrices.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "class/c_asset.h"
#include "class/c_jbody.h"
#include "class/c_model.h"
#include "class/c_motion_services.h"
#include "class/c_vram.h"
#include "fixtures/fixtures.h"
#include "game/object/object_step.h"
#include "object_world.h"

namespace {

// A room character whose model has one breakable piece on joint 1.
fixture::ModelChunkSpec breakable() {
  fixture::ModelStripSpec s;
  // The bits of c pick the corner of a box centred on y 50: c = 5 gives (20, 40, 15).
  for (int c = 0; c < 8; ++c) {
    s.positions.insert(s.positions.end(), {(c & 1) ? 20.f : -20.f, 50 + ((c & 2) ? 10.f : -10.f),
                                           (c & 4) ? 15.f : -15.f});
    s.joint_pairs.insert(s.joint_pairs.end(), {4, 4});
    s.weights.push_back(31);
  }
  s.vertices = 8;
  fixture::ModelChunkSpec spec;
  fixture::ModelPartSpec piece;
  piece.groups = 0x80;
  piece.strips = {s};
  spec.parts = {fixture::ModelPartSpec{}, piece};
  // Joint 1's 50 matches the box's middle height and is the level the test expects it to drop
  // below.
  spec.joints = {{255, 0, 0, 0, 0}, {0, 0, 0, 50, 0}};
  return spec;
}

class ObjectJointBodies : public objtest::ObjectWorld {
 protected:
  void SetUp() override {
    ObjectWorld::SetUp();
    ASSERT_TRUE(sys_static_blocks_init());
    heap_init(g_System.system_heap.get(), emu::to_ptr<uint8_t>(g_SysBlocks.system_heap_buffer),
              kSystemHeapSize);
    asset_init();
    vram_init();
    const fixture::Bytes chunk = fixture::model_chunk(breakable());
    // Registration takes a console address, so the host-side chunk is first copied into console
    // memory.
    void* at = emu::console_static_bytes(chunk.size(), 16);
    ASSERT_NE(at, nullptr);
    std::memcpy(at, chunk.data(), chunk.size());
    ASSERT_EQ(asset_register(emu::to_addr(at), 132, 3, 0x17, 0, 0, 0), 1);
  }
};

TEST_F(ObjectJointBodies, TheLayoutGivesTheSetItsOwnRecordAndTheStepDrivesAKickedJoint) {
  GameObject* o = obj_create(ObjectCreateParams{3, 0x17, 0, 1, 0, 0, kCreateBuildModel});
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(o->joint_bodies);
  JointBodySet* set = obj_joint_bodies(o);
  EXPECT_EQ(set->model.get(), o->model.get());
  EXPECT_EQ(set->owner_class, 3u);
  EXPECT_EQ(set->owner_kind, 0x17u);
  // The records begin past the set's own record, so laying them out left the set whole.
  EXPECT_GE(set->records.addr, o->joint_bodies.addr + sizeof(JointBodySet));
  // One hull point for each of the eight box corners.
  EXPECT_EQ(set->records.get()[1].hull_count, 8u);

  o->flags = kObjActive | kObjVisible;
  jbody_kick(set, 1, Vec4{2, 0, 0, 0}, Vec4{});
  for (int f = 0; f < 5; ++f) obj_step(o);
  const Mat4& w = emu::to_ptr<Mat4>(o->model->world)[1];
  EXPECT_GT(w.row[3].x, 20.0f);  // 2 m/s for a few steps, in model units
  EXPECT_LT(w.row[3].y, 50.0f);
  obj_destroy(o);
  obj_remove_marked_all();
}

}  // namespace
