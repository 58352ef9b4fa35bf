// The humanoid companions' body set-up: one routine over each kind's record of values.
#include "game/player/sb_body.h"

#include "class/c_model.h"
#include "class/c_motion.h"
#include "diag/dbg_output.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/pl_joint_points.h"
#include "game/player/player_motion.h"
#include "game/player/sb_work.h"

namespace {

// Gives a humanoid companion its joint controllers, collision bodies, hit volumes, spheres and own
// parts, so that kinds differ by data and not by code. sb00_body_setup runs the helpers one after
// another; they share the model and the character block and work round a missing model or body.
// Matrix addresses taken from the model tie the result to that model.
constexpr const char* kModule = "sb_body";
// As bits, 511 is 0-8 and 0x7fff01 is 0 and 8-22, so the two masks share bits 0 and 8.
constexpr uint32_t kMaskUpper = 511, kMaskLower = 0x7fff01;
constexpr float kDims[5] = {170.0f, -200.0f, 50.0f, 150.0f, -50.0f};
constexpr uint8_t kFootPhase = 4;
constexpr uint32_t kRefJoint = 12;
constexpr uint8_t kOwnPartKey = 255;
constexpr uint32_t kPartTextureArea = 9, kPartAsset = 2;

void controllers(SbWork* w, const SbBodyRecord& r) {
  MotionController* c = w->motion_links.motion.get();
  Model* m = w->model.get();
  if (c == nullptr || m == nullptr) return;
  // An unmasked record passes 0 whatever its joint_mask says; the secondary controller gets 0 in
  // either case.
  motion_bind_model(c, m, r.masked ? r.joint_mask : 0);
  if (MotionController* s = w->motion_links.motion_secondary.get()) motion_bind_model(s, m, 0);
  if (MotionControllerLayers* l = pl_layers(w)) motion_layers_assign(l, 0, 1, 2, 3);
  motion_set_joint_masks(c, kMaskUpper, 0, kMaskLower, 0);
}

// The floor probe on the actor's body and the body and first segment on the character's own
// bodies, where the character has them; the record has no body for the second segment.
void probes(SbWork* w, CharacterBlock* b) {
  for (int i = 0; i < 5; ++i) b->coll_dims[i] = kDims[i];
  if (CollisionBody* body = w->body.get()) {
    collision_probe_set_vertical(body, kDims[0], kDims[1], &w->position);
    collision_probe_set_owner(body, emu::to_addr(static_cast<GameObject*>(w)));
  }
  if (CollisionBody* body = b->bodies[0].get())
    collision_body_init(body, kDims[2], kDims[3], kDims[4], &w->position);
  if (CollisionBody* body = b->bodies[1].get())
    collision_probe_set_segment(body, Vec4{0.0f, -60.0f, 40.0f, 1.0f},
                                Vec4{0.0f, 100.0f, 40.0f, 1.0f}, &w->position);
}

void volumes(SbWork* w, const SbBodyRecord& r, uint32_t kind) {
  const Model* m = w->model.get();
  // The record describes two volumes, so a larger count is cut to 2 and a count of 0 sets up none.
  const uint32_t n = w->hit_volume_count < 2 ? w->hit_volume_count : 2;
  for (uint32_t i = 0; i < n; ++i) {
    const SbBodyVolume& v = r.volumes[i];
    // kSbRootFrame is a marker and no joint index, so it must be caught before the cast to
    // uint32_t.
    const Mat4* frame = m == nullptr              ? nullptr
                        : v.joint == kSbRootFrame ? &m->root
                                                  : model_world_matrix(m, uint32_t(v.joint));
    hit_volume_setup(w, i, 1, 1, frame, v.radius, &v.point, v.radius, &v.point, kind, v.flags);
  }
}

void spheres(SbWork* w, CharacterBlock* b, const SbBodyRecord& r) {
  b->coll_spheres[0] = r.sphere;
  b->coll_spheres[1] = Vec4{50.0f, 165.0f, 0.0f, 1.0f};
  b->coll_spheres[2] = Vec4{40.0f, 165.0f, 0.0f, 1.0f};
  b->coll_spheres[3] = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  b->coll_spheres[4] = r.sphere_aux;
  collision_spheres_clear(w);
  // The block's five entries are filled even for a character without spheres; of them just entry 0
  // is added, with entry 3 passed along.
  if (!w->spheres) return;
  const Model* m = w->model.get();
  collision_sphere_add(w, &b->coll_spheres[0], m ? &m->root : nullptr, &b->coll_spheres[3]);
}

void reference(SbWork* w, CharacterBlock* b, const SbBodyRecord& r) {
  Model* m = w->model.get();
  if (m == nullptr) return;
  // This stores the address of the translation row, not a copy, so the point moves with joint 12
  // and has to be set again if the model is replaced.
  if (Mat4* j = model_world_matrix(m, kRefJoint)) b->ref_point = &j->row[3];
  m->bound_radius = r.model_radius;
  if (Mat4* j = model_world_matrix(m, 0)) m->bound_centre = emu::to_addr(&j->row[3]);
}

}  // namespace

const SbBodyRecord kSb00Body = {
    true,
    0xfc0f,
    {{0, 17.0f, {0.0f, -10.0f, -2.0f, 1.0f}, 0}, {10, 18.0f, {0.0f, 11.0f, 0.0f, 1.0f}, 0x80000000}},
    {50.0f, 165.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, 20.0f, 1.0f},
    {0x0b, 0x0c},
    true,
    85.0f,
};
// Part kind 0 in the second place means no part, so the false after it changes nothing.
const SbBodyRecord kSb01Body = {
    true,
    0x20fcff,
    {{0, 20.0f, {0.0f, -10.0f, 0.0f, 1.0f}, 0}, {10, 22.0f, {0.0f, 12.0f, 0.0f, 1.0f}, 0x80000000}},
    {50.0f, 195.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, 20.0f, 1.0f},
    {0x0b, 0},
    false,
    100.0f,
};
const SbBodyRecord kSb03Body = {
    false,
    0,
    {{kSbRootFrame, 25.0f, {0.0f, -18.0f, -4.0f, 1.0f}, 0},
     {kSbRootFrame, 29.0f, {0.0f, 13.0f, -8.0f, 1.0f}, 0x80000000}},
    {50.0f, 165.0f, 0.0f, 1.0f},
    {10.0f, 10.0f, 0.0f, 1.0f},
    {0x0b, 0},
    false,
    85.0f,
};

// parts may be null, else it needs room for two entries. They get the created parts, or null for
// kind 0 and for a failed creation. A wrong object returns before parts is written, so the caller
// must not rely on it then. Each call creates new parts.
void sb00_body_setup(GameObject* o, const SbBodyRecord& r, uint32_t volume_kind,
                     PartObject** parts) {
  if (o == nullptr || o->class_id != kSbClass) return;
  SbWork* w = sb_of(o);
  CharacterBlock* b = sb_block(w);
  controllers(w, r);
  probes(w, b);
  b->foot_phase = kFootPhase;
  volumes(w, r, volume_kind);
  spheres(w, b, r);
  for (uint32_t i = 0; i < 2; ++i) {
    if (parts) parts[i] = nullptr;
    if (r.part_kinds[i] == 0) continue;
    PartObject* p = part_create(w, r.part_kinds[i], 0, kPartTextureArea, kPartAsset, 0, 0);
    if (p == nullptr) {
      DbgReportOnce(kModule, __LINE__);
      continue;
    }
    p->part_key = kOwnPartKey;
    // Among the records here this applies to kSb00Body's second part, 0x0c.
    if (i == 1 && r.second_parented) p->owner = static_cast<GameObject*>(w);
    if (parts) parts[i] = p;
  }
  reference(w, b, r);
  pl_joint_points_set(w);
}
