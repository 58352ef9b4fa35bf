/*
 * Connects the parts a player object already has: model, motion controllers, collision bodies, hit
 * volumes and spheres are looked up on the object or its character block and set up against one
 * another. The functions do not call each other, so the caller picks the order and acts on the two
 * that can return false. Positions, joint matrices and sphere vectors are handed over by address.
 */
#include "game/player/pl_body_setup.h"

#include "class/c_model.h"
#include "class/c_motion.h"
#include "diag/dbg_output.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/player/character_records.h"
#include "game/player/player_motion.h"
#include "game/player/player_object.h"

namespace {

constexpr const char* kModule = "game\\player\\pl_body";
constexpr uint32_t kMotionStatus = 0x36ffff;
// The masks share bit 0 and otherwise split the range: bits 1 to 8 are upper, 9 to 22 lower,
// 0x7fffff together.
constexpr uint32_t kMaskUpper = 0x1ff, kMaskLower = 0x7ffe01;
constexpr uint32_t kVolumeHitKind = 4;
constexpr uint32_t kRefJoint = 12;
constexpr float kDims[5] = {170.0f, -200.0f, 50.0f, 150.0f, -50.0f};

// The player's own sphere storage: the character record's bytes past the block.
constexpr uint32_t kSphereStorage = (sizeof(CharacterBlock) + 15) & ~15u;
// The offset is rounded up to 16 bytes, so a block of 0x1234 bytes would put the spheres at
// 0x1240. Growing the block or the sphere count past the record stops the build here.
static_assert(kSphereStorage + kPlayerSpheres * sizeof(CollisionSphere) <= kCharacterBlockBytes);

}  // namespace

bool pl_body_motion_setup(GameObject* player) {
  MotionController* c = player->motion_links.motion.get();
  Model* m = player->model.get();
  // Checked before anything is bound, so a false return leaves the player unchanged.
  if (c == nullptr || m == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    return false;
  }
  motion_bind_model(c, m, kMotionStatus);
  // The secondary controller and the layers are optional; without them the result is still true.
  if (MotionController* s = player->motion_links.motion_secondary.get()) motion_bind_model(s, m, 0);
  if (MotionControllerLayers* l = pl_layers(player)) motion_layers_assign(l, 0, 1, 2, 3);
  motion_set_joint_masks(c, kMaskUpper, 0, kMaskLower, 0);
  return true;
}

void pl_body_collision_setup(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  float* d = b->coll_dims;  // probe top and bottom, body radius and its two heights
  for (int i = 0; i < 5; ++i) d[i] = kDims[i];
  // The actor's body is the floor probe the frame reads; body 1 is the body sphere and body 2
  // the first segment probe. The player has no fourth body for the second segment.
  if (CollisionBody* body = pl_actor(player)->body.get()) {
    collision_probe_set_vertical(body, d[0], d[1], &player->position);
    collision_probe_set_owner(body, emu::to_addr(player));
  }
  // The array starts at body 1 of the comment above, so bodies[0] is body 1 and bodies[1] is body
  // 2.
  if (CollisionBody* body = b->bodies[0].get())
    collision_body_init(body, d[2], d[3], d[4], &player->position);
  if (CollisionBody* body = b->bodies[1].get())
    collision_probe_set_segment(body, Vec4{0.0f, -60.0f, 40.0f, 1.0f},
                                Vec4{0.0f, 100.0f, 40.0f, 1.0f}, &player->position);
}

bool pl_body_volumes_setup(GameObject* player, const PlVolumeShape (&volumes)[2]) {
  if (hit_volume_attach(player, 2) != 0) {
    DbgReportOnce(kModule, __LINE__);
    return false;
  }
  const Model* m = player->model.get();
  for (uint32_t i = 0; i < 2; ++i) {
    const PlVolumeShape& v = volumes[i];
    // Without a model the volume is still set up, with a null frame.
    const Mat4* frame = m ? model_world_matrix(m, v.joint) : nullptr;
    hit_volume_setup(player, i, 1, 1, frame, v.radius, &v.point, v.radius, &v.point,
                     kVolumeHitKind, v.flags);
  }
  return true;
}

void pl_body_spheres_setup(GameObject* player, const Vec4& body) {
  CharacterBlock* b = pl_block_of(player);
  // The cast below is unchecked, so only class 0 takes it; other classes keep the sphere pointer
  // they had.
  if (player->class_id == 0)
    player->spheres = emu::cptr<CollisionSphere>(
        emu::to_addr(static_cast<CharacterObject*>(player)->character + kSphereStorage));
  b->coll_spheres[0] = body;
  b->coll_spheres[1] = Vec4{50.0f, 165.0f, 0.0f, 1.0f};
  b->coll_spheres[2] = Vec4{40.0f, 165.0f, 0.0f, 1.0f};
  b->coll_spheres[3] = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  b->coll_spheres[4] = Vec4{0.0f, 0.0f, 20.0f, 1.0f};
  collision_spheres_clear(player);
  const Model* m = player->model.get();
  // Only vectors 0 and 3 feed the sphere; the others are just stored in the block.
  collision_sphere_add(player, &b->coll_spheres[0], m ? &m->root : nullptr, &b->coll_spheres[3]);
}

void pl_body_reference_setup(GameObject* player, float radius) {
  Model* m = player->model.get();
  if (m == nullptr) return;
  // This points into the live joint matrix, so a reader sees the joint's current translation, and
  // the pointer is good only as long as that matrix.
  if (Mat4* j = model_world_matrix(m, kRefJoint)) pl_block_of(player)->ref_point = &j->row[3];
  m->bound_radius = radius;
  if (Mat4* j = model_world_matrix(m, 0)) m->bound_centre = emu::to_addr(&j->row[3]);
}
