// Kinds 0xac and 0xad: em03's weapons. Key 0 is the staff held on the owner's bone 16, whose
// three rings spin while the owner's spin byte is 1, with six glow trails and a blade trail; key
// 1 is the ground wave that slides along the owner's yaw over the floor for up to 122 frames and
// strikes everything it passes.
#include "game/part/wpac.h"

#include "base/calc.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_services.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wp_enemy_util.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"

namespace {

// The extra work block is reinterpreted as a StaffWork, so the struct must keep exactly the size
// given by kStaffPartWork; a new field has to take its room from pad.
static_assert(sizeof(StaffWork) == kStaffPartWork);

constexpr uint8_t kWaveKind = 0xac;
constexpr uint8_t kEm03 = 0x03;
constexpr uint8_t kHandBone = 16;
constexpr Vec4 kHandOffset{-13.8f, -3.6f, 66.7f, 1.0f};
constexpr uint8_t kHitPlain = 2, kHitHeavy = 9;
constexpr int32_t kHeavyFrom = 62;
constexpr int16_t kRingStep = 660;
constexpr uint32_t kStill = 0x4000000;
constexpr float kWaveSpeed = 25.0f;
constexpr uint32_t kWaveWalls = 0x100;
constexpr uint16_t kAreaNoFloor = 0xd09;
constexpr uint32_t kWaveRow = 13;
constexpr int16_t kWaveFrames = 120;
constexpr uint32_t kGuarded = 0x8;
constexpr uint32_t kSoundWall = 0x38000302, kSoundStrike = 0x3a000302;

// Row ids run from 0 to 15 in order and kAttackEnd closes the table. wave_step loads row 13 from
// here whatever the owner's kind, so an edit to that row also reaches waves sent by other kinds.
constexpr AttackRecord kEm03Rows[] = {
    {0, 6, 180, 8, 10, 4, 5, 3, 1, 0x2c000302, 0x8, 0},
    {1, 8, 200, 10, 10, 4, 5, 4, 1, 0x2c000302, 0x188, 0},
    {2, 7, 200, 8, 10, 5, 5, 4, 1, 0x2c000302, 0x8, 0},
    {3, 5, 190, 10, 10, 6, 6, 4, 1, 0x2b000302, 0x4008, 0},
    {4, 6, 220, 14, 10, 2, 2, 5, 15, 0x2c000302, 0x8, 0},
    {5, 8, 260, 16, 10, 2, 2, 5, 4, 0x2c000302, 0x188, 0},
    {6, 7, 240, 14, 10, 5, 5, 5, 15, 0x2c000302, 0x8, 0},
    {7, 5, 220, 16, 10, 6, 6, 5, 16, 0x2b000302, 0x4008, 0},
    {8, 5, 190, 4, 10, 5, 5, 4, 1, 0x2b000302, 0x80, 0x10},
    {9, 5, 190, 4, 10, 5, 5, 4, 1, 0x2b000302, 0x80, 0x10},
    {10, 5, 30, 4, 10, 5, 5, 2, 2, 0x2c000302, 0x10, 0x10},
    {11, 5, 190, 4, 10, 5, 5, 4, 1, 0x2c000302, 0x80, 0x10},
    {12, 2, 200, 10, 10, 5, 5, 4, 1, 0x2c000302, 0x108, 0},
    {13, 5, 170, 4, 30, 1, 1, 2, 16, 0x2c000302, 0x8, 0x10},
    {14, 8, 190, 10, 10, 5, 5, 4, 1, 0x2c000302, 0x188, 0},
    {15, 8, 190, 10, 10, 5, 5, 4, 1, 0x2c000302, 0x188, 0},
    kAttackEnd,
};
constexpr AttackRecord kEm31Rows[] = {
    {0, 6, 230, 14, 10, 4, 4, 4, 1, 0x2c000302, 0x8, 0},
    {1, 8, 250, 16, 10, 5, 5, 5, 1, 0x2c000302, 0x188, 0},
    {2, 7, 250, 14, 10, 5, 5, 5, 1, 0x2c000302, 0x8, 0},
    {3, 5, 240, 16, 10, 6, 6, 5, 16, 0x2b000302, 0x4008, 0},
    {4, 6, 290, 20, 10, 2, 2, 6, 15, 0x2c000302, 0x10, 0x10},
    {5, 8, 350, 24, 10, 2, 2, 6, 4, 0x2c000302, 0x190, 0x10},
    {6, 7, 310, 22, 10, 5, 5, 6, 15, 0x2c000302, 0x10, 0x10},
    {7, 5, 330, 24, 10, 6, 6, 6, 16, 0x2b000302, 0x4010, 0x10},
    {8, 5, 250, 6, 10, 5, 5, 5, 1, 0x2b000302, 0x80, 0x10},
    {9, 5, 250, 6, 10, 5, 5, 5, 1, 0x2b000302, 0x80, 0x10},
    {10, 5, 50, 6, 10, 5, 5, 3, 2, 0x2c000302, 0x10, 0x10},
    {11, 5, 250, 6, 10, 5, 5, 5, 1, 0x2c000302, 0x80, 0x10},
    {12, 2, 250, 16, 10, 5, 5, 5, 1, 0x2c000302, 0x108, 0},
    {13, 5, 200, 6, 30, 1, 1, 3, 16, 0x2c000302, 0x8, 0x10},
    {14, 8, 240, 14, 10, 5, 5, 5, 1, 0x2c000302, 0x188, 0},
    {15, 8, 240, 14, 10, 5, 5, 5, 1, 0x2c000302, 0x188, 0},
    kAttackEnd,
};

constexpr PartVolume kStaff{0, 4, 3, {0, 0, 99, 1}, 20.0f, {0, 0, -10, 1}, 27.0f, kHitPlain, 1};
constexpr PartVolume kWave{0, 1, 1, {0, 120, 0, 1}, 40.0f, {0, 120, 0, 1}, 40.0f, kHitPlain, 1};
// These are the same two points that kStaff uses, z 99 and z -10; moving one pair without the
// other would part the drawn trail from the striking volume.
constexpr Vec4 kTrailEdge[2] = {{0, 0, 99, 1}, {0, 0, -10, 1}};

struct Glow {
  uint8_t joint;
  Vec4 offset;
};
constexpr Glow kGlows[6] = {
    {3, {6.5f, 0, 31.4f, 1}}, {3, {-6.5f, 0, 31.4f, 1}}, {2, {9.2f, 0, 5.3f, 1}},
    {2, {-9.2f, 0, 5.3f, 1}}, {1, {11, 0, -17.5f, 1}},   {2, {-11, 0, -17.5f, 1}},
};
constexpr uint16_t kGlowScale = 0x400;
constexpr uint32_t kGlowEm31 = 0x60825743, kGlowEm03 = 0x6000007f;

StaffWork* work(PartObject* p) { return wpen::work_of<StaffWork>(p, "game\\part\\wpac"); }

// Clears the ring angles and the wave matrix and nothing else: timer0 is zeroed by staff_frame at
// step 0 or by wave_start, and wave_vel is filled by wave_start.
void clear_work(StaffWork* w) {
  for (auto& ring : w->ring_angles)
    for (int16_t& a : ring) a = 0;
  Vu0IdentityMatrix(w->wave_matrix);
}

Vec4 wave_point(const StaffWork* w) {
  return Vec4{w->wave_matrix.row[3].x, w->wave_matrix.row[3].y, w->wave_matrix.row[3].z, 1.0f};
}

void sound(PartObject* p, uint32_t id, const Vec4& at) {
  se_request(id, int32_t(emu::to_addr(p)), &at, 0, 0, 0, 0);
}

// Kind 1 marks the layered controller, the one case where the cast is valid; its layer 0 gives the
// frame. Without a controller the result is 0, which is below kHeavyFrom, so staff_main treats
// rows 1 and 5 as plain.
int32_t owner_motion_frame(GameObject* o) {
  MotionController* c = o->motion_links.motion_current.get();
  if (c == nullptr) return 0;
  if (c->kind == 1) return motion_get_frame(static_cast<MotionControllerLayers*>(c), 0);
  return c->frame;
}

void glow_trails(PartObject* p, uint8_t owner_kind) {
  // The style depends on how many objects of the owner's kind obj_count finds: with none or one it
  // is 2, from two on it is 1. It is fixed at spawn and not revised when the count changes.
  const uint8_t style = obj_count(2, owner_kind, kObjMatchAny) < 2 ? 2 : 1;
  const uint32_t colour = owner_kind == 0x31 ? kGlowEm31 : kGlowEm03;
  for (const Glow& g : kGlows) fx10_spawn_trail(p, style, g.joint, kGlowScale, colour, &g.offset);
}

// The spun rings: each joint turned by its three angles about its rest place, under its parent.
void spin_rings(PartObject* p, StaffWork* w) {
  Model* m = p->model.get();
  Mat4* world = m != nullptr ? emu::to_ptr<Mat4>(m->world) : nullptr;
  Mat4* skin =
      m != nullptr ? emu::to_ptr<Mat4>(m->buffer[g_System.buffer_index & 1].skinning) : nullptr;
  for (uint32_t r = 1; r <= 3; ++r) {
    int16_t* a = w->ring_angles[r - 1];
    // Ring 2 turns against the other two. The angle advances before the matrix test below, so a
    // missing model skips the drawing work but not the spin.
    a[2] = int16_t((a[2] + (r == 2 ? -kRingStep : kRingStep)) & kAngleMask);
    if (world == nullptr || skin == nullptr || r >= m->joint_count) continue;
    const ModelJoint* joint = model_joint(m, r);
    Mat4 turn;
    calc_rot_matrix_xyz(turn, AngleVec{a[0], a[1], a[2]});
    // The turn matrix replaces the joint's rest rotation; only the rest translation is taken over,
    // so the ring stays at its place while it spins.
    turn.row[3] = joint->local.row[3];
    if (const Mat4* parent = emu::to_ptr<Mat4>(joint->parent_matrix))
      Vu0MultiplyMatrix(world[r], *parent, turn);
    else
      world[r] = turn;
    // Skinning needs the world matrix just written, and goes into the one of the two buffers that
    // buffer_index selects for this frame.
    Vu0MultiplyMatrix(skin[r], world[r], joint->inverse_bind);
  }
}

// Hook that spins the rings according to the step byte. Step 0 zeroes the count, step 1 spins and
// counts, and any other value, such as 2, holds both rings and count as they are. The freeze bit
// leaves before all of this, so the hit volumes are not updated either.
void staff_frame(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  if (g_System.freeze[0] & kStill) return;
  StaffWork* w = work(p);
  if (p->step == 0) {
    w->timer0 = 0;
  } else if (p->step == 1) {
    spin_rings(p, w);
    ++w->timer0;
    const GameObject* owner = part_owner_checked(p);
    // Owners of class 4 are ruled out before the cast to ActorObject. The test is for hp below 0,
    // so an owner at exactly 0 keeps the rings turning; once step is 0, the next unfrozen frame
    // clears the count.
    if (owner != nullptr && owner != p && owner->class_id != 4 &&
        static_cast<const ActorObject*>(owner)->hp < 0)
      p->step = 0;
  }
  part_hit_volumes_update(p);
}

void volumes_follow(GameObject* o) { part_hit_volumes_update(static_cast<PartObject*>(o)); }

void staff_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  part_volume_setup(p, kStaff, part_joint_frame(p, 0));
  p->state = p->sub_state = p->parameter = p->step = 0;
  p->effect_flag = 0;
  p->trail_mask = 1;
  p->trail_points = emu::cptr<Vec4>(part_console_copy(kTrailEdge, sizeof kTrailEdge));
  fx07_spawn_part_trails(p, 0, 1, 0);
  // Any owner kind other than em03 gets the em31 rows.
  p->attack_table = part_table_copy(p->owner_kind == kEm03 ? kEm03Rows : kEm31Rows);
  p->frame_hook = obj_code_register(staff_frame);
  GameObject* owner = part_owner_checked(p);
  Model* om = owner != nullptr ? owner->model.get() : nullptr;
  MotionController* c = owner != nullptr ? owner->motion_links.motion.get() : nullptr;
  // The attachment is made by the owner's controller and needs the models of both sides; if one of
  // the three is absent the staff is still set up, but not tied to the hand.
  if (c != nullptr && om != nullptr && p->model.get() != nullptr)
    motion_attach_to_bone(c, p->model.get(), om->joint_count, 0, om, kHandBone, kHandOffset.x,
                          kHandOffset.y, kHandOffset.z, 0, 0, 0);
  glow_trails(p, p->owner_kind);
  clear_work(work(p));
  p->routine = kRoutineMain;
}

// Chooses the strike kind of volume 0 before the common routine runs. Rows 1 and 5 turn heavy late
// in the swing: at motion frame 61 the kind is 2, from frame 62 it is 9. Row 11 is heavy from its
// first frame.
void staff_main(PartObject* p) {
  GameObject* owner = part_owner_checked(p);
  if (owner != nullptr && owner != p && p->hit_volume_count != 0) {
    const uint8_t action = part_owner_attack_row(owner);
    const bool heavy =
        ((action == 1 || action == 5) && owner_motion_frame(owner) >= kHeavyFrom) || action == 11;
    p->hit_volumes[0]->kind = heavy ? kHitHeavy : kHitPlain;
  }
  part_routine_main(p);
}

// Leaves state at 0, which makes the first wave_step call wave_start. Position and yaw are not
// read here, because wpac_spawn writes them after part_spawn returns.
void wave_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  p->state = p->sub_state = p->parameter = p->step = 0;
  p->frame_hook = obj_code_register(volumes_follow);
  clear_work(work(p));
  part_volume_set(p, 0, false);
  p->routine = kRoutineMain;
}

void wave_start(PartObject* p, StaffWork* w) {
  p->state = 1;
  part_volume_setup(p, kWave, &w->wave_matrix);
  part_volume_set(p, 0, true);
  w->timer0 = 0;
  calc_rot_matrix_y(w->wave_matrix, p->angles.y);
  // The velocity is 25 along local z turned by the matrix, so the yaw must already be in it; the
  // translation row is written afterwards.
  w->wave_vel = wpen::turned(w->wave_matrix, Vec4{0, 0, kWaveSpeed, 0});
  w->wave_matrix.row[3] = Vec4{p->position.x, p->position.y, p->position.z, 1.0f};
  p->destination = w->wave_vel;
  em03_wave_effects(p);
}

// One frame of the wave. The first call only starts it; each later call moves it, tests walls,
// sets it on the floor, reloads its attack and then decides whether it ends.
void wave_step(PartObject* p) {
  StaffWork* w = work(p);
  if (p->state == 0) {
    wave_start(p, w);
    return;
  }
  if (p->hit_volume_count != 0) p->hit_volumes[0]->kind = kHitPlain;
  // The old point is copied before the reference below moves the matrix row; the wall test needs
  // both ends of the step.
  const Vec4 from = wave_point(w);
  Vec4& at = w->wave_matrix.row[3];
  at.x += w->wave_vel.x;
  at.z += w->wave_vel.z;
  Vec4 hit{}, normal{};
  // The segment is tested before the floor height is applied, so it runs level at the height of
  // the previous frame.
  const bool wall = wpen::segment_hit(from, wave_point(w), kWaveWalls, &hit, &normal);
  if (wall) {
    sound(p, kSoundWall, wave_point(w));
    em03_wave_burst(p, hit, normal);
    p->flags |= kObjHidden;
  }
  if (g_AreaState.area != kAreaNoFloor) {
    float h = 0.0f;
    // A failed probe leaves floor_y alone, so the wave goes on at the last height found.
    if (wpen::ground_height(wave_point(w), &h)) w->floor_y = h;
    // A floor of exactly -1.0 stands for none found by the probe: the wave keeps its height.
    if (w->floor_y == -1.0f)
      w->floor_y = at.y;
    else
      at.y = w->floor_y;
  }
  p->position = wave_point(w);
  if (const AttackRecord* t = part_table_copy(kEm03Rows))
    part_attack_load(p, &p->attack, t, kWaveRow);
  const bool guarded = (p->struck_volume_flags & kGuarded) != 0;
  // The increment stands first so that a wall or guard cannot short-circuit it. The count passes
  // 120 on the 121st moving call, after 121 * 25 = 3025 units of level travel; with the starting
  // call that makes 122 frames.
  if (++w->timer0 > kWaveFrames || wall || guarded) {
    part_go_routine(p, kRoutineFree);
    // A wall has already asked for its burst above, so a frame that meets both a wall and a guard
    // records two.
    if (guarded) {
      em03_wave_burst(p, wave_point(w), Vec4{0, 1, 0, 0});
      p->flags |= kObjHidden;
    }
  }
  if (p->hits_dealt != 0 && p->hits_taken == 0) sound(p, kSoundStrike, wave_point(w));
}

void init(PartObject* p) {
  if (p->part_key == 0)
    staff_init(p);
  else if (p->part_key == 1)
    wave_init(p);
}

void main_step(PartObject* p) {
  if (p->part_key == 0)
    staff_main(p);
  else if (p->part_key == 1)
    wave_step(p);
  // The staff ends with its owner and lets go of the owner's other parts; the wave is its own
  // owner and ends by itself.
  GameObject* parent = p->owner.get();
  // The owner is read after the step has run. A wave whose owner is itself leaves here, as does a
  // part already released.
  if (parent == nullptr || parent == p || !wpen::ending(parent)) return;
  p->flags &= uint16_t(~kObjVisible);
  part_go_routine(p, kRoutineEnd);
  // Once the owner is null, later calls stop at the test above and the parent's slots are not
  // cleared again.
  p->owner = nullptr;
  for (auto& slot : parent->children) slot = nullptr;
}

}  // namespace

void wpac_run(GameObject* part) { part_kind_step(part, init, main_step); }

// init chooses between staff and wave by part_key, so the key has to be set before the part first
// runs; yaw and position are in turn read by wave_start.
PartObject* wpac_spawn(GameObject* owner) {
  PartObject* p = part_spawn(owner, kWaveKind, 0, 1, 0, 0);
  if (p == nullptr) return nullptr;
  p->part_key = 1;
  p->angles.y = owner->angles.y;
  p->position = owner->position;
  return p;
}

// Reads the work directly and gives 0 when there is none. On a wave the same field holds the
// frames it has travelled, so the result means spin frames on a staff alone.
int16_t wpac_turn_count(const PartObject* part) {
  const auto* w = reinterpret_cast<const StaffWork*>(part->extra_work.get());
  return w != nullptr ? w->timer0 : 0;
}
uint8_t wpac_throw_mode(const PartObject* part) { return part->step; }
// Writing 2 pauses the rings and keeps the count, writing 1 again carries on from it, and writing
// 0 makes staff_frame clear it.
void wpac_throw_mode_set(PartObject* part, uint8_t mode) { part->step = mode; }
