// The two breakable parts coming off: the enemy's side (bits, sounds, model parts, trails) and
// the class-5 object that carries the broken pieces.
#include <initializer_list>

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "game/effect/joint_position.h"
#include "game/enemy/kinds/em00_broken_part.h"
#include "game/enemy/kinds/em00_internal.h"
#include "game/object/object_manager.h"
#include "game/sound/sound_services.h"

// Row, joint and model-part numbers run together here: row r names joint r of the carrier's model,
// and hide_row uses the same r as a model part. A row out of step would hide one piece and throw
// another. The three floats are the offsets given to model_joint_attach.
const BreakJoint kBreakPartJoints[kBrokenRows] = {
    {0, 12, 0.0f, 8.9f, -0.4f},    {1, 12, 0.0f, 8.9f, -0.4f},    {2, 14, 7.9f, 5.7f, 1.5f},
    {3, 19, 5.0f, 8.7f, 1.5f},     {4, 10, -12.0f, 25.0f, 18.6f}, {5, 10, -12.0f, 8.0f, 19.6f},
    {6, 10, -12.0f, -9.9f, 18.6f}, {7, 10, -12.0f, 18.0f, -14.0f}, {8, 10, -12.0f, -7.0f, -13.0f},
    {9, 10, 12.0f, 25.0f, 18.6f},  {10, 10, 12.0f, 8.0f, 19.6f},  {11, 10, 12.0f, -9.9f, 18.6f},
    {12, 10, 12.0f, 18.0f, -14.0f}, {13, 10, 12.0f, -7.0f, -13.0f},
};

namespace {

constexpr uint8_t kBrokenClass = 5, kBrokenKind = 0x44;
constexpr uint32_t kRowHidden = 0x8000000;
constexpr uint32_t kTrailsEnd = 0xc;
constexpr uint32_t kSoundFirst = 0x24000002, kSoundSecond = 0x25000002;
constexpr uint16_t kJointFirst = 0x8000 | 12, kJointSecond = 0x8000 | 11;

void hide_row(Model* m, uint32_t row) {
  if (row < m->part_count) model_part(m, row)->flags |= kRowHidden;
}

// The carrier's number and owner are set before any early return, because its release step reads
// the number to choose the rows and the owner for the bones, yaw and floor height. Rows of the
// other part are hidden; rows of this one are hung on the enemy's bones.
void make_broken_part(EnemyObject* e, uint32_t which) {
  GameObject* o = obj_create(ObjectCreateParams{kBrokenClass, kBrokenKind, 0, 1, 0, 0, 1});
  if (o == nullptr) return;
  o->number = uint8_t(which);
  o->owner = static_cast<GameObject*>(e);
  Model* m = o->model.get();
  const Model* body = e->model.get();
  if (m == nullptr) return;
  const BrokenRows other = kBrokenPartRows[which ^ 1];
  for (uint32_t r = other.first; r <= other.last; ++r) hide_row(m, r);
  if (body == nullptr) return;
  const BrokenRows own = kBrokenPartRows[which];
  for (uint32_t r = own.first; r <= own.last; ++r) {
    const BreakJoint& j = kBreakPartJoints[r];
    if (j.joint < m->joint_count && j.bone < body->joint_count)
      model_joint_attach(m, j.joint, body, j.bone, j.x, j.y, j.z);
  }
}

void sound_at_joint(EnemyObject* e, uint32_t id, uint16_t joint) {
  Vec4 at = e->position;
  joint_world_position(e, joint, &at);
  se_request(id, 0, &at, 0, 0, 0, 0);
}

void set_opaque(Model* m, uint32_t part) {
  if (m != nullptr && part < m->part_count) model_part_clear_translucent(m, part);
}

}  // namespace

// Callers test the gone bits first, as a repeat call would make another carrier and play the sound
// again.
void em00_break_part(GameObject* o, uint32_t which) {
  EnemyObject* e = enemy_of(o);
  // Keeps the index inside the two-entry row table, so 2 acts as 0 and 3 as 1.
  which &= 1;
  make_broken_part(e, which);
  Model* m = e->model.get();
  if (which == 0) {
    e->kind_bits |= kEm00FirstGone;
    sound_at_joint(e, kSoundFirst, kJointFirst);
    set_opaque(m, 1);
  } else {
    e->kind_bits |= kEm00SecondGone;
    e->trail_flags |= kTrailsEnd;
    if (Em00Work* w = em00_work(e)) w->flags |= kEm00NewTrails;
    sound_at_joint(e, kSoundSecond, kJointSecond);
    for (uint32_t part : {8u, 14u, 4u}) set_opaque(m, part);
    // Reverses the clearing that em00_init does on part 19.
    if (m != nullptr && 19 < m->part_count) model_part_set_translucent(m, 19);
  }
  // Has to follow the change to kind_bits, which it reads to hide the groups.
  em00::apply_part_groups(e);
}
