/*
 * Turns the joints of a model from 1 up into free pieces and moves them frame by frame.
 * shatter_prepare detaches the joints and fills the records in the object's work area, so it has
 * to run before shatter_fly, which advances one piece and refreshes its world sample. The floor
 * and wall tests read that stored sample, and a hit changes the velocity the next flight step
 * uses. The remaining helpers handle part ranges, game flags, the sound and the hit volumes.
 */
#include "game/stageobj/shatter.h"

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_motion_services.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/flow/progress.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/object_descriptor.h"
#include "game/sound/sound_services.h"
#include "game/stageobj/stage_kinds.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint8_t kJointPosedByObject = 8;
constexpr uint32_t kPartPiece = 0x8;
constexpr uint8_t kWallPause = 4;
// The floor searches look from this far above the point to this far below it.
constexpr float kSearchAbove = 150.0f, kSearchBelow = 1000.0f;

}  // namespace

bool shatter_group_under(const Vec4& point) {
  CollisionWorld* world = collision_world();
  if (world == nullptr) return false;
  // A point at y 200 is searched from 350 down to -800.
  const Vec4 top{point.x, point.y + kSearchAbove, point.z, 1.0f};
  const Vec4 bottom{point.x, point.y - kSearchBelow, point.z, 1.0f};
  float height = 0.0f;
  Vec4 plane;
  return collision_group_floor(&world->probe, world, top, bottom, &height, &plane) == 1;
}

namespace {

uint32_t clamp_parts(GameObject* o, uint32_t last) {
  const Model* m = o->model.get();
  const uint32_t n = m != nullptr ? m->part_count : 0;
  return last < n ? last : n;
}

}  // namespace

// Null unless the descriptor reserves at least a whole ShatterWork, which keeps the cast from
// reaching past a smaller area.
ShatterWork* shatter_work(GameObject* o) {
  const ObjectDescriptor* d = obj_descriptor_find(o->class_id, o->kind);
  if (d == nullptr || d->extra_size < sizeof(ShatterWork)) return nullptr;
  return reinterpret_cast<ShatterWork*>(o->extra_work.get());
}

uint32_t shatter_piece_count(GameObject* o) {
  const Model* m = o->model.get();
  // Joint 0 is not a piece, so a model needs two joints to have one: 10 joints give 9 pieces, and
  // a missing work area gives 0.
  if (m == nullptr || m->joint_count < 2 || m->joints == 0 || shatter_work(o) == nullptr) return 0;
  const uint32_t joints = m->joint_count - 1u;
  if (joints <= kShatterPieces) return joints;
  DbgReportOnce("shatter", __LINE__);  // more joints than the work area has records
  return kShatterPieces;
}

// Each step advances the shared generator state, so adding or reordering draws changes the later
// values. With steps 0 the result is 0 and the state stays put.
uint32_t shatter_draw(int steps) {
  uint32_t x = 0;
  for (int i = 0; i < steps; ++i) x = frand_step(g_System.fast_random[0]);
  return x >> 8;
}

// Bit 0 of v feeds both the size and the sign: with base 16 and mask 15, v 0x35 gives +21 and v
// 0x34 gives -20.
int16_t shatter_spin(uint32_t base, uint32_t mask, int steps) {
  const uint32_t v = shatter_draw(steps);
  const auto size = int16_t(base + (v & mask));
  return (v & 1) != 0 ? size : int16_t(-size);
}

void shatter_spins(ShatterPiece& p, uint32_t base, uint32_t mask, int steps) {
  for (int16_t& s : p.spin) s = shatter_spin(base, mask, steps);
}

Vec4 shatter_rest(const Model* m, uint32_t j) {
  const ModelJoint* joint = model_joint(m, j);
  const Vec4& t = joint->local.row[3];
  return Vec4{t.x, t.y, t.z, 1.0f};
}

// This overwrites the rest offset, so shatter_rest has to be read before it.
void shatter_joint_free(Model* m, uint32_t j, const Vec4& at) {
  if (m->types != 0) emu::to_ptr<uint8_t>(m->types)[j] = kJointPosedByObject;
  ModelJoint* joint = model_joint(m, j);
  joint->parent_matrix = 0;
  joint->local.row[3] = Vec4{at.x, at.y, at.z, 1.0f};
}

void shatter_prepare(GameObject* o, float scale, float fall, uint32_t base, uint32_t mask,
                     int steps) {
  Model* m = o->model.get();
  ShatterWork* w = shatter_work(o);
  const uint32_t n = shatter_piece_count(o);
  if (m == nullptr || w == nullptr) return;
  Mat4 r;
  calc_rot_matrix_xyz(r, o->angles);
  r.row[3] = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  for (uint32_t j = 1; j <= n; ++j) {
    Vec4 t = shatter_rest(m, j);
    t.w = 0.0f;
    Vec4 u;
    Vu0ApplyMatrix(u, r, t);
    shatter_joint_free(m, j, Vec4{u.x + o->position.x, u.y + o->position.y, u.z + o->position.z});
    ModelJoint* joint = model_joint(m, j);
    joint->angles[0] = o->angles.x;
    joint->angles[1] = o->angles.y;
    joint->angles[2] = o->angles.z;
    ShatterPiece& p = w->pieces[j - 1];
    p.velocity[0] = u.x * scale;
    p.velocity[1] = u.y * scale;
    p.velocity[2] = u.z * scale;
    p.accel[0] = p.accel[2] = 0.0f;
    // With scale 0.1 and fall 0.05, a turned offset of (10, 40, 0) launches at (1, 4, 0) with a y
    // acceleration of -0.2, so the piece stops rising after 20 frames.
    p.accel[1] = -(p.velocity[1] * fall);
    shatter_spins(p, base, mask, steps);
  }
}

bool shatter_parity(uint32_t j) { return (j & 1u) == (g_System.frame_count & 1u); }

void shatter_fly(GameObject* o, uint32_t j, ShatterPiece& p) {
  Model* m = o->model.get();
  ModelJoint* joint = model_joint(m, j);
  if (shatter_parity(j))
    if (const Mat4* world = model_world_matrix(m, j)) p.sample = world->row[3];
  Vec4& t = joint->local.row[3];
  t.x += p.velocity[0];
  t.y += p.velocity[1];
  t.z += p.velocity[2];
  for (int a = 0; a < 3; ++a) {
    // The velocity changes after the move, so this frame's acceleration first shows in the next
    // step. The mask below wraps the angles to 12 bits: 4090 + 10 becomes 4.
    p.velocity[a] += p.accel[a];
    joint->angles[a] = int16_t((joint->angles[a] + p.spin[a]) & 0xfff);
  }
  const Vec4 keep = t;
  calc_rot_matrix3_xyz(joint->local,
                       AngleVec{joint->angles[0], joint->angles[1], joint->angles[2]});
  joint->local.row[3] = keep;
}

bool shatter_floor_above(GameObject* o, uint32_t j, const ShatterPiece& p, float* floor) {
  if (!shatter_parity(j)) return false;
  float height = 0.0f;
  const Vec4 at{p.sample.x, p.sample.y, p.sample.z, 1.0f};
  if (collision_ground_height(collision_world(), at, &height, nullptr) != 0) return false;
  // The piece has no parent, so its local y is a world height. A floor level with it or below is
  // no hit, and *floor is left untouched.
  if (height <= model_joint(o->model.get(), j)->local.row[3].y) return false;
  *floor = height;
  return true;
}

void shatter_land(GameObject* o, uint32_t j, ShatterPiece& p, float floor, float damping) {
  model_joint(o->model.get(), j)->local.row[3].y = floor;
  // A fall of -12 with damping 0.5 becomes a rise of 6; the acceleration is left as it was.
  p.velocity[1] = -p.velocity[1] * damping;
}

void shatter_wall(ShatterPiece& p) {
  if (p.pause != 0) {
    --p.pause;
    return;
  }
  if (!shatter_group_under(p.sample)) return;
  p.velocity[0] = -p.velocity[0];
  p.velocity[2] = -p.velocity[2];
  // The next four calls only count down and the fifth tests again. Without the pause a piece still
  // over the group would reverse on consecutive frames and stay there.
  p.pause = kWallPause;
}

uint32_t shatter_part_count(GameObject* o) {
  const Model* m = o->model.get();
  return m != nullptr ? m->part_count : 0;
}

void shatter_parts_alpha(GameObject* o, uint32_t first, uint32_t last, int32_t alpha) {
  last = clamp_parts(o, last);
  for (uint32_t i = first; i < last; ++i)
    model_part_set_alpha_blend(o->model.get(), i, 0x64, uint32_t(alpha));
}

void shatter_parts_show(GameObject* o, uint32_t first, uint32_t last) {
  last = clamp_parts(o, last);
  for (uint32_t i = first; i < last; ++i) {
    ModelPart* p = model_part(o->model.get(), i);
    p->flags = (p->flags & ~kPartHidden) | kPartPiece;
  }
}

void shatter_parts_hide(GameObject* o, uint32_t first, uint32_t last) {
  last = clamp_parts(o, last);
  for (uint32_t i = first; i < last; ++i) model_part(o->model.get(), i)->flags |= kPartHidden;
}

// The no-flag value is ruled out before the lookup, so a placement without a flag reads as not
// set.
bool shatter_flag_test(uint32_t n) { return n != kNoFlag && game_flag_test(n); }
void shatter_flag_set(uint32_t n) { sobj_flag_bit_set(progress().game_flags, n); }

Vec4 shatter_model_position(GameObject* o) {
  const Model* m = o->model.get();
  return m != nullptr ? m->root.row[3] : o->position;
}

void shatter_sound(GameObject* o, uint32_t id) {
  const Model* m = o->model.get();
  const Vec4* at = m != nullptr ? &m->root.row[3] : &o->position;
  se_request(id, int32_t(emu::to_addr(o)), at, 0, 0, 0, 0);
}

// The guard is read here and not counted down.
void sobj_hit_guard_frame(GameObject* o) {
  // The breakables keep their guard in their work area, the other kinds in the object's own byte.
  const ShatterWork* w = shatter_work(o);
  const uint8_t guard = w != nullptr ? w->guard : o->countdown;
  if (guard != 0)
    hit_volume_disable_all(o);
  else
    hit_volume_enable_all(o);
  hit_volume_update(o);
}

void sobj_volume_frame(GameObject* o) { hit_volume_update(o); }
