// What em01's routines share: the work block, the running sequence, the limb joints, the hidden
// part, the lift flag, steering and the two shapes of sphere 0.
#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/kinds/em01_internal.h"
#include "game/object/collision_sphere.h"
#include "game/object/obj_angle_heading.h"
#include "game/record/game_record.h"

namespace em01 {

namespace {
// Passes requests for joints, parts, the motion controller and the work block through lookups that
// give null or an empty result when the thing is not there, and the setters then leave it alone.
// The running sequence is one packed word, the sequence number above a step number in the low
// byte; play writes it and em01_step_of unpacks it against the profile's tables. The profile,
// picked by kind, also says where the runs of the work block start, so the same routines serve two
// kinds with different layouts.
constexpr uint32_t kLimbA = 25, kLimbB = 26, kLimbC = 28, kLimbD = 29;
constexpr uint16_t kJointTranslation = 0x8000;
constexpr uint8_t kGlowKind = 1, kGlowJoint = 13;
constexpr uint16_t kGlowWidth = 512;
constexpr Vec4 kGlowOffsets[3] = {
    {-6.0f, 6.5f, 12.0f, 1.0f}, {6.0f, 6.5f, 12.0f, 1.0f}, {0.0f, 6.0f, 17.0f, 1.0f}};
// The 45 and 170 of kStanding also end kBody in em01_init.cpp.
const Vec4 kStanding{45.0f, 170.0f, 0.0f, 1.0f}, kLying{5.0f, 50.0f, 0.0f, 1.0f};

ModelJoint* joint_of(GameObject* o, uint32_t j) {
  Model* m = o->model.get();
  return m != nullptr && j < m->joint_count ? model_joint(m, j) : nullptr;
}
// Row 3 is the joint's translation; it is put back after the rotation is built, whatever the call
// leaves there.
void rebuild(ModelJoint* joint) {
  const Vec4 t = joint->local.row[3];
  calc_rot_matrix_xyz(joint->local, AngleVec{joint->angles[0], joint->angles[1], joint->angles[2]});
  joint->local.row[3] = t;
}
}  // namespace

uint8_t difficulty() { return game_record().difficulty & 3; }

// Null and kinds other than 0x32 fall back to em01's profile, so the reference can be used without
// a test.
const Profile& profile(const GameObject* o) {
  return o != nullptr && o->kind == 0x32 ? kEm32Profile : kEm01Profile;
}

MotionControllerLayers* layers(GameObject* o) {
  MotionController* c = act::controller(o);
  // The downcast holds only for a controller of kind 1, hence the test before it.
  return c != nullptr && c->kind == 1 ? static_cast<MotionControllerLayers*>(c) : nullptr;
}

void play(GameObject* o, uint32_t sequence, uint8_t state, uint8_t sub_state) {
  // Both words start at step 0: sequence 3 gives 0x300. The state is set even when there is no
  // work block.
  if (Em01Parts w = em01_parts(o)) w.s->seq_first = w.s->seq_cur = sequence << 8;
  enemy_state_set(o, state, sub_state);
}

void joint_z_set(GameObject* o, uint32_t j, int32_t z) {
  ModelJoint* joint = joint_of(o, j);
  if (joint == nullptr) return;
  // The mask wraps negative angles into 0-4095, so the -398 of limbs_open is stored as 3698.
  joint->angles[2] = int16_t(z & 0xfff);
  rebuild(joint);
}
void joint_z_add(GameObject* o, uint32_t j, int32_t delta) {
  // The sum passes through the mask of joint_z_set, so it wraps: 4000 plus 200 becomes 104.
  if (ModelJoint* joint = joint_of(o, j)) joint_z_set(o, j, joint->angles[2] + delta);
}

void limbs_open(GameObject* o) {
  joint_z_set(o, kLimbA, kLimbOpen);
  joint_z_set(o, kLimbC, kLimbOpen);
  joint_z_set(o, kLimbB, -kLimbOpen);
  joint_z_set(o, kLimbD, -kLimbOpen);
}

bool part_hidden(GameObject* o, uint32_t part) {
  Model* m = o->model.get();
  return m != nullptr && part < m->part_count && (model_part(m, part)->flags & kPartHidden);
}
void part_show(GameObject* o, uint32_t part, bool shown) {
  Model* m = o->model.get();
  if (m == nullptr || part >= m->part_count) return;
  ModelPart* p = model_part(m, part);
  p->flags = shown ? p->flags & ~kPartHidden : p->flags | kPartHidden;
}

// The work block's lift_hold and the controller's flag are set together here, yet em01_hit_step
// clears the flag alone while lift_hold is set.
void lift_set(GameObject* o, bool on) {
  if (Em01Parts w = em01_parts(o)) w.s->lift_hold = on ? 1 : 0;
  if (MotionController* c = act::controller(o))
    c->flags = on ? c->flags | kMotionLift : c->flags & ~kMotionLift;
}

void steer(GameObject* o, uint16_t step) {
  if (enemy_of(o)->hit_state & 0x2) return;
  int32_t turn = 0;
  act::steer(o, step, 0, &turn);
}

void shapes_set(GameObject* o) {
  enemy_shapes_set(o->kind, kStanding.x, kStanding.y, kLying.x, kLying.y);
}
void shape_standing(GameObject* o, int32_t frames) {
  collision_sphere_set(o, 0, kStanding, frames);
}
void shape_lying(GameObject* o, int32_t frames) { collision_sphere_set(o, 0, kLying, frames); }


}  // namespace em01

void em01_glow_on(GameObject* o, uint32_t colour) {
  for (const Vec4& offset : em01::kGlowOffsets)
    fx10_spawn_trail(o, em01::kGlowKind, em01::kGlowJoint, em01::kGlowWidth, colour, &offset);
}

// Stricter than em01_parts: an object of kind 0x32 gets null here, while em01_parts accepts it and
// uses its own offsets.
Em01Work* em01_work(GameObject* o) {
  if (o == nullptr || o->class_id != 2 || o->kind != 0x01) return nullptr;
  return emu::cptr<Em01Work>(enemy_of(o)->kind_work).get();
}

// The three pointers look into the enemy's own block and are no copies. kind_work must be set
// before the call, or the result is empty.
Em01Parts em01_parts(GameObject* o) {
  if (o == nullptr || o->class_id != 2) return {};
  uint8_t* block = emu::cptr<uint8_t>(enemy_of(o)->kind_work).get();
  if (block == nullptr) return {};
  const em01::Profile& p = em01::profile(o);
  return Em01Parts{reinterpret_cast<Em01SeqWork*>(block + p.seq_offset),
                   reinterpret_cast<Em01MoveWork*>(block + p.move_offset),
                   reinterpret_cast<Em01ViewWork*>(block + p.view_offset)};
}

const SeqStep* em01_step_of(GameObject* o, uint32_t word) {
  const em01::Profile& p = em01::profile(o);
  const uint32_t seq = word >> 8, step = word & 0xff;
  if (seq >= p.sequence_count) return nullptr;
  const SeqStep* s = p.sequences[seq];
  // The steps before the one asked for are tested, so the result may itself be the kSeqEnd entry
  // and the caller has to look for it. Word 0x302 means sequence 3, step 2; it gives null if step
  // 0 or 1 is the end mark.
  for (uint32_t i = 0; i < step; ++i)
    if (s[i].motion == kSeqEnd) return nullptr;
  return &s[step];
}
