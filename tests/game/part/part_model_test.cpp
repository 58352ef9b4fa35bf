/*
 * Checks what a part's model takes from its owner's and how its skinning is rebuilt.
 * part_init_common copies culling and attack level once, the main routine follows the owner's
 * detail groups on later frames, and part_model_matrices_update combines joint and world matrices.
 * The models are bare, so only the fields set here matter.
 */
#include <gtest/gtest.h>

#include "class/c_model.h"
#include "class/c_system.h"
#include "part_world.h"
#include "sdk/vu0_math.h"

namespace {

using parttest::kHigh;
using parttest::kLow;
using parttest::PartWorld;

// Models without parts: their groups are only the visible-group bits.
Model* bare_model() {
  Model* m = emu::console_static<Model>(1);
  *m = Model{};
  return m;
}

TEST_F(PartWorld, FirstFrameTakesTheOwnersCullingAndAttackLevel) {
  GameObject* owner = actor(2);
  Model* om = bare_model();
  om->bound_radius = 75.0f;
  om->flags = kModelFlagViewTest;
  owner->model = om;
  static_cast<ActorObject*>(owner)->attack_level = 130;
  PartObject* p = attach(owner, kHigh);
  Model* m = bare_model();
  m->visible_groups = 0xff;
  p->model = m;
  // The values set here all differ from those expected after the init, so each copy or reset can
  // be seen.
  p->attack_level = 100;
  p->effect_state = 0xff;
  p->words[1] = 9;
  part_init_common(p);
  // The radius is the owner's, but the centre is the address of the translation row in the part's
  // own root matrix, so the bounds move with the part.
  EXPECT_EQ(m->bound_centre, emu::to_addr(&m->root.row[3]));
  EXPECT_FLOAT_EQ(m->bound_radius, 75.0f);
  EXPECT_TRUE(m->flags & kModelFlagViewTest);
  // 0xff without bit 1 is 0xfd.
  EXPECT_EQ(m->visible_groups, 0xfd);  // group 1 hidden
  EXPECT_TRUE(p->flags & kObjCastsShadow);
  EXPECT_EQ(p->attack_level, 130);
  EXPECT_EQ(p->effect_state, 0);
  EXPECT_EQ(p->words[1], 0u);
  EXPECT_EQ(p->player_side, 0);

  static_cast<ActorObject*>(owner)->attack_level = 0;  // no level of its own: the part keeps its
  p->attack_level = 110;
  part_init_common(p);
  EXPECT_EQ(p->attack_level, 110);
}

TEST_F(PartWorld, PartShowsTheDetailGroupsOfItsOwnersModel) {
  struct Case {
    // Only bits 2 and 3 follow the owner: 0x05 over 0x09 gives 0x05. In the last row both have
    // 0x04 there, so the part keeps its 0xc5 although the upper bits differ.
    uint8_t owner_groups, part_groups, expected;
  } cases[] = {
      {0x05, 0x09, 0x05}, {0x09, 0x05, 0x09}, {0x0d, 0x01, 0x0d},
      {0x01, 0x0d, 0x01}, {0x35, 0xc5, 0xc5},  // equal detail bits: nothing moves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << int(c.owner_groups) << " " << int(c.part_groups));
    GameObject* owner = actor(3);
    owner->model = bare_model();
    PartObject* p = attach(owner);
    part_dispatch(p);  // init
    // The models' groups are set after the init frame, so that the result comes from the main
    // routine alone.
    p->model = bare_model();
    p->model->visible_groups = c.part_groups;
    owner->model->visible_groups = c.owner_groups;
    part_dispatch(p);
    EXPECT_EQ(p->model->visible_groups, c.expected);
  }
}

TEST_F(PartWorld, MatricesUpdateRebuildsTheSkinningOfJointsNotDrivenByAChain) {
  Model* m = bare_model();
  m->joint_count = 2;
  auto* joints = emu::console_static<ModelJoint>(2);
  auto* world = emu::console_static<Mat4>(2);
  auto* skin = emu::console_static<Mat4>(2);
  m->joints = emu::to_addr(joints);
  m->world = emu::to_addr(world);
  // There are two skinning buffers and the low bit of buffer_index picks the current one, so the
  // matrices must hang on that one to be written.
  m->buffer[g_System.buffer_index & 1].skinning = emu::to_addr(skin);
  for (uint32_t j = 0; j < 2; ++j) {
    Vu0IdentityMatrix(joints[j].inverse_bind);
    // With both rotations the identity, the translations simply add up: 10 - 1, 20 - 2 and 30 - 3
    // give 9, 18 and 27.
    joints[j].inverse_bind.row[3] = Vec4{-1.0f, -2.0f, -3.0f, 1.0f};
    Vu0IdentityMatrix(world[j]);
    world[j].row[3] = Vec4{10.0f, 20.0f, 30.0f, 1.0f};
    // Starts as zeros, so that a matrix left alone can be told from a rebuilt one.
    skin[j] = Mat4{};
  }
  joints[1].flags = kJointChainDriven;
  PartObject* p = part(kLow);
  p->model = m;
  part_model_matrices_update(p);
  EXPECT_FLOAT_EQ(skin[0].row[3].x, 9.0f);
  EXPECT_FLOAT_EQ(skin[0].row[3].y, 18.0f);
  EXPECT_FLOAT_EQ(skin[0].row[3].z, 27.0f);
  EXPECT_FLOAT_EQ(skin[0].row[0].x, 1.0f);
  EXPECT_EQ(skin[1], Mat4{});  // its chain keeps it
}

}  // namespace
