// The arena summoner's great weapon (part kind 0x98), held, thrown across the arena, stuck in its
// floor sending ground effects and called back to the hand; and its four body volumes (0x99).
#include <algorithm>
#include <cmath>

#include "base/calc.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/em1d_parts.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/screenfx/screenfx_services.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint8_t kHitKind = 2;
constexpr uint8_t kHandBone = 16;
constexpr Vec4 kHandOffset{-24.5f, -10.0f, 103.7f, 1.0f};
constexpr uint32_t kActionWhole = 5;  // the action that strikes with the whole weapon
constexpr uint8_t kThinkHand = 1, kThinkBody = 2;
constexpr uint8_t kTrailType = 40;
// Two points in joint 0's space, copied to console memory by weapon_init and used as the ends of
// the weapon's trail.
constexpr Vec4 kTrailTip[2] = {{-11.8f, 0, -32.1f, 1}, {12.8f, 0, 137.8f, 1}};
constexpr uint32_t kShownOwner = kObjActive | kObjVisible;
constexpr uint8_t kPlayerHeavyWeapon = 0x3a;  // while the player holds it the weapon is not shown

constexpr AttackRecord kWeaponTable[] = {
    {0, 4, 340, 10, 10, 1, 2, 4, 15, 0x1f001d02, 0x8, 0x10},
    {1, 6, 280, 8, 10, 1, 2, 4, 15, 0x1f001d02, 0x8, 0x10},
    {2, 8, 480, 12, 10, 1, 3, 6, 4, 0x1f001d02, 0x10, 0x10},
    {3, 2, 420, 12, 10, 1, 3, 5, 16, 0x1f001d02, 0x10, 0x10},
    {4, 5, 360, 12, 10, 1, 2, 5, 16, 0x21001d02, 0x10, 0x10},
    {6, 4, 500, 16, 10, 1, 3, 6, 15, 0x1f001d02, 0x8, 0x10},
    {7, 8, 500, 10, 30, 2, 0, 7, 4, 0x21001d02, 0x11, 0x10},
    {8, 8, 400, 10, 30, 2, 0, 7, 4, 0x1f001d02, 0x11, 0x10},
    {9, 4, 340, 10, 30, 2, 0, 7, 16, 0x1f001d02, 0x11, 0x10},
    {10, 6, 400, 10, 10, 1, 2, 4, 15, 0x1f001d02, 0x10, 0x10},
    {11, 8, 540, 12, 10, 1, 3, 5, 4, 0x1f001d02, 0x10, 0x10},
    kAttackEnd,
};
constexpr AttackRecord kBodyTable[] = {
    {0, 4, 390, 8, 10, 1, 1, 5, 16, 0x42001d02, 0x209, 0x10},
    {1, 6, 360, 9, 10, 1, 1, 5, 15, 0x43001d02, 0x209, 0x10},
    {2, 6, 480, 16, 10, 1, 1, 7, 4, 0x43001d02, 0x211, 0x10},
    {3, 5, 620, 24, 10, 1, 1, 8, 2, 0x2c001d02, 0x601, 0x10},
    {4, 1, 420, 12, 10, 1, 1, 7, 15, 0x43001d02, 0x211, 0x10},
    {5, 5, 200, 8, 10, 1, 1, 5, 2, 0x42001d02, 0x601, 0x10},
    kAttackEnd,
};

// The throw.
constexpr float kApex = 10672.0f, kThrowGravity = -1.2f, kThrowReach = 200.0f;
// The three heights agree: kLandLevel + kStickDepth = 10235 + 65 = 10300 = kLowLanding. A weapon
// that misses the floor test therefore stands as high as one that met a floor at 10235. Change
// them together.
constexpr float kLandLevel = 10235.0f, kLowLanding = 10300.0f, kStickDepth = 65.0f;
constexpr float kArenaX = 11799.0f, kArenaZ = 11803.0f, kArenaCentreY = 10238.0f;
constexpr float kLandingReach = 650.0f;
constexpr int32_t kSpin = 365;
constexpr Vec4 kBladeTail{1, 0, -156, 1}, kBladeTip{-1, 0, 137, 1};
constexpr uint32_t kThrowSound = 0x05001d02, kLandSound = 0x06001d02;
constexpr uint32_t kRiseSound = 0x61001d02, kCatchSound = 0x63001d02;
// The return.
constexpr float kRiseSpeed = 35.0f, kRiseGravity = -5.0f, kRiseEnd = 8.0f, kHover = 8.0f;
// The hover angle grows by 56 a frame and the hover ends once it is past 2048. 36 steps give 2016
// and 37 give 2072, so it lasts 37 frames.
constexpr uint16_t kHoverStep = 56, kHoverEnd = 2048, kBlendFrames = 12;
// The ground effects of the lying weapon.
constexpr uint8_t kGroundVariant = 1, kGroundBig = 0, kGroundSmall = 2;
constexpr uint32_t kGroundCountSlot = 7;  // the manager's count of the variant-1 ground effects
constexpr uint16_t kGroundCountMax = 8;
// The collision sphere, upright and standing, and lying in the floor.
constexpr Vec4 kSphereHeld{0, 200, 0, 1}, kSphereLying{50, 200, 0, 1};
constexpr int32_t kSphereGrowFrames = 32, kSphereShrinkFrames = 8;
// The sphere starts switched off; lie() clears kSphereOff, and the return or an empty player meter
// sets it again.
constexpr uint32_t kWeaponSphereFlags = kSphereOff | kSphereFixed | kSphereOnGround;

// The usual round is held, flying, lying, returning, held. kStuck has no case in weapon_main, so
// nothing here leaves it and a recall no longer has an effect.
enum WeaponState : uint8_t { kHeld = 0, kFlying = 1, kLying = 2, kReturning = 3, kStuck = 4 };

Vec4 xyz1(const Vec4& v) { return Vec4{v.x, v.y, v.z, 1.0f}; }
Vec4 lerp(const Vec4& a, const Vec4& b, float t) {
  return Vec4{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
              a.w + (b.w - a.w) * t};
}
// w is cleared before the call so that it cannot add to the length, and again after it so that the
// result is a pure direction.
Vec4 unit(const Vec4& v) {
  Vec4 out{};
  Vu0NormalizeVector(out, Vec4{v.x, v.y, v.z, 0.0f});
  out.w = 0.0f;
  return out;
}
Vec4 cross(const Vec4& a, const Vec4& b) {
  return Vec4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
// w is forced to 1 on the way in so that the matrix's translation counts; a direction must not be
// passed here.
Vec4 through(const Mat4& m, const Vec4& p) {
  Vec4 out{};
  Vu0ApplyMatrix(out, m, Vec4{p.x, p.y, p.z, 1.0f});
  return xyz1(out);
}
void sound_at(PartObject* p, uint32_t id, const Vec4& at) {
  se_request(id, int32_t(emu::to_addr(p)), &at, 0, 0, 0, 0);
}
// Without the world hook the answer is 1, which still lets the lying weapon send its small ground
// effects.
uint8_t difficulty() {
  const PartWorld& w = part_world();
  return w.difficulty ? w.difficulty() : 1;
}
// Without the hook the answer is 0: the held weapon may strike, since it accepts anything up to
// kThinkHand, while the body volumes stay shut, since they need exactly kThinkBody.
uint8_t think_sub(const GameObject* owner) {
  const PartWorld& w = part_world();
  return w.owner_think_sub ? w.owner_think_sub(owner) : 0;
}
uint8_t action_code(const GameObject* owner) {
  return static_cast<const ActorObject*>(owner)->action_code;
}
// An owner with no current motion gives 0, so no key bit is set and no hit or effect window is
// asked for by the animation.
uint32_t key_flags(const GameObject* owner) {
  const MotionController* c = owner->motion_links.motion_current.get();
  return c != nullptr ? part_motion_flags(c) : 0;
}

// The owner while it is still the live summoner the part was made for and not ending; the part
// goes to its end without one (a summoner that is gone counts as hidden).
GameObject* live_owner(PartObject* p) {
  GameObject* owner = part_owner_checked(p);
  if (owner != nullptr && owner->routine != kRoutineEnd && owner->routine != kRoutineFree)
    return owner;
  // The volumes are shut before the routine changes, because weapon_frame no longer updates them
  // once it is kRoutineEnd. Callers must return at once on null.
  hit_volume_deactivate_all(p);
  part_go_routine(p, kRoutineEnd);
  return nullptr;
}

// ---- 0x98: the weapon

Em1dWeaponWork* work(PartObject* p) {
  // The extra block is only cast when the descriptor says it is large enough for Em1dWeaponWork;
  // otherwise the result is null and callers have to test it.
  const ObjectDescriptor* d = obj_descriptor_find(p->class_id, p->kind);
  if (!p->extra_work || d == nullptr || d->extra_size < sizeof(Em1dWeaponWork)) return nullptr;
  return reinterpret_cast<Em1dWeaponWork*>(p->extra_work.get());
}
// The flight speed, in units per frame, is kept in the part's destination field, so nothing else
// may use that field while the weapon flies.
Vec4& velocity(PartObject* p) { return p->destination; }

// Joint 0's local matrix, which holds the weapon's pose while it is free: the frame hook makes
// its world matrix from it and the model's root.
Mat4* joint0_local(PartObject* p) {
  Model* m = p->model.get();
  return m != nullptr && m->joint_count > 0 ? &model_joint(m, 0)->local : nullptr;
}
Mat4* joint0_world(PartObject* p) {
  Model* m = p->model.get();
  return m != nullptr ? model_world_matrix(m, 0) : nullptr;
}
// The states keep either the root or joint 0's local matrix at the identity while the weapon is
// free, so the product is simply the other one. In flight and on the return the pose is in the
// local matrix; while lying it is in the root.
void world_rebuild(PartObject* p) {
  Mat4* local = joint0_local(p);
  Mat4* world = joint0_world(p);
  if (local != nullptr && world != nullptr) Vu0MultiplyMatrix(*world, *local, p->model->root);
}
// The pose moves to joint 0's local matrix and the root to the identity: from here the weapon
// moves on its own.
void free_pose(PartObject* p) {
  // The world matrix has to be copied before the root is reset, since it is the only place that
  // holds the hand-driven pose at this point.
  Mat4* local = joint0_local(p);
  const Mat4* world = joint0_world(p);
  if (local == nullptr || world == nullptr) return;
  *local = *world;
  Vu0IdentityMatrix(p->model->root);
}

// The order matters: the world matrix is rebuilt first, because volume 0 hangs on joint 0 and
// hit_volume_update must see this frame's pose. An ending part skips all but the collision step.
void weapon_frame(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  if (p->sphere_count != 0) collision_object_resolve(p);
  if (p->routine == kRoutineEnd || p->routine == kRoutineFree) return;
  const Em1dWeaponWork* w = work(p);
  // aux_flag is 1 from the throw until the weapon is back in the hand. While it is 0 the
  // attachment to the owner's bone supplies the pose, and a rebuild from the local matrix would
  // overwrite it.
  if (w != nullptr && w->aux_flag == 1) world_rebuild(p);
  const PartWorld& world = part_world();
  GameObject* player = obj_player();
  // weapon_main sets the visible bit again from the owner on each step, so it has to be cleared
  // here every frame, not just once.
  if (player != nullptr && world.owner_weapon && world.owner_weapon(player) == kPlayerHeavyWeapon)
    p->flags &= uint16_t(~kObjVisible);
  hit_volume_update(p);
}

// Hangs the weapon on the owner's bone 16 and sets up its two volumes: number 0 runs along the
// blade in joint 0's frame, number 1 is a ball of radius 50 in the part's world frame. The
// collision sphere is added here but stays off until the weapon lies in the floor.
void weapon_init(PartObject* p) {
  p->flags |= kObjVisible | kObjCameraTest;
  GameObject* owner = p->owner.get();
  Model* om = owner != nullptr ? owner->model.get() : nullptr;
  Model* pm = p->model.get();
  MotionController* c = owner != nullptr ? owner->motion_links.motion.get() : nullptr;
  if (om != nullptr && pm != nullptr && c != nullptr)
    motion_attach_to_bone(c, pm, om->joint_count, 0, om, kHandBone, kHandOffset.x, kHandOffset.y,
                          kHandOffset.z, 0, 0, 0);
  part_volume_setup(p, {0, 5, 3, {-4, 0, -61, 1}, 33, {-0.2f, 0, 112.8f, 1}, 29, kHitKind},
                    part_joint_frame(p, 0));
  part_volume_setup(p, {1, 1, 1, {0, 0, 0, 1}, 50, {0, 0, 0, 1}, 50, kHitKind},
                    part_world_frame(p));
  Vec4 size = kSphereHeld;
  collision_sphere_add(p, &size, part_joint_frame(p, 0), nullptr);
  p->sphere_flags |= kWeaponSphereFlags;
  p->effect_flag = 0;
  p->trail_mask = 1;
  p->trail_points = emu::cptr<Vec4>(part_console_copy(kTrailTip, sizeof kTrailTip));
  fx07_spawn_part_trails(p, kTrailType, 1, 0);
  p->attack_table = part_table_copy(kWeaponTable);
  p->frame_hook = obj_code_register(weapon_frame);
  part_go_routine(p, kRoutineMain);
  if (Em1dWeaponWork* w = work(p)) w->aux_flag = 0;
}

void held(PartObject* p, GameObject* owner) {
  const Em1dPartFields* f = em1d_part_fields(owner);
  const Em1dWork* k = em1d_work_of(owner);
  const uint32_t command = f != nullptr ? f->command_flags : 0;
  // A throw is refused while the recall flag is set; otherwise the weapon would fly out only to be
  // called back as soon as it lay in the floor.
  if ((command & kEm1dThrow) && !(k != nullptr && (k->em1d_flags & kEm1dRecall))) {
    p->state = kFlying;
    p->sub_state = 0;
    return;
  }
  const uint32_t keys = key_flags(owner);
  // The hand's strikes belong to sub-states 0 and 1; sub-state 2 is left to the body volumes,
  // which test for it in body_main.
  if (think_sub(owner) <= kThinkHand &&
      part_hit_window(p, keys, kMotionAttackWindow, p->attack_table.get(), action_code(owner))) {
    // Only one volume strikes in a window: action 5 uses the ball, number 1, and other actions use
    // the blade, number 0.
    const bool whole = action_code(owner) == kActionWhole;
    part_volume_set(p, 0, !whole);
    part_volume_set(p, 1, whole);
  }
  const PartWorld& world = part_world();
  const uint8_t trail = world.owner_trail_type ? world.owner_trail_type(owner) : 0;
  part_effect_window(p, keys, kMotionEffectWindow, trail, 1, 0);
}

// Needs the pose after stand_upright. Joint 0's third axis then points straight down, so the point
// 100 along it lies 100 under the joint; with the joint 65 above the floor, the debris starts 35
// below floor level.
void land_effects(PartObject* p, const Mat4& j0) {
  screfc_shake_request(0, 0x300, 0x600, 10);
  const Vec4 at = through(j0, Vec4{0, 0, 100, 1});
  const Vec4 up{0, 1, 0, 0};
  fx08_spawn_debris(&at, &up, 0x7f081804, 8.0f, 6.0f, 50, 0x40000, 10, 11, 1, 0);
}

// Stood upright in the floor at the height: its length points down, its flat keeps its facing.
void stand_upright(Mat4& m, float height) {
  // Row 0 is the cross product of row 1 and the new row 2, which keeps the axes in the same
  // handedness as wp98_blend. For example, a row 1 of (0, 0, 1) gives a row 0 of (1, 0, 0).
  const Vec4 b = m.row[1];
  m.row[0] = Vec4{b.z, 0, -b.x, 0};
  m.row[2] = Vec4{0, -1, 0, 0};
  m.row[3].y = height;
}

// The first step frees the weapon from the hand and works out its speed, then falls through, so it
// already moves in that frame. Later steps only move, spin and test for a landing.
void fly(PartObject* p, Em1dWeaponWork* w) {
  Mat4* local = joint0_local(p);
  Model* m = p->model.get();
  if (local == nullptr) {
    p->state = kStuck;
    return;
  }
  if (p->sub_state == 0) {
    // This must come first: the start position below is read from joint 0's local matrix, which
    // holds a world position only after the pose has moved there.
    free_pose(p);
    m->flags |= kModelFlagWorldFrozen;
    w->aux_flag = 1;
    model_joint(m, 0)->flags |= kJointLocked;
    const Vec4 start = xyz1(local->row[3]);
    velocity(p) = wp98_throw_arc(start, wp98_landing_point(p->owner.get()), kApex, kThrowGravity);
    w->gravity = kThrowGravity;
    sound_at(p, kThrowSound, start);
    p->sub_state = 1;
  }
  Vec4& v = velocity(p);
  // Gravity is added to the speed first, and the height then moves by the new speed plus half of
  // gravity. A rise of 30 becomes 28.8 and the weapon climbs 28.2 in that frame.
  v.y += w->gravity;
  Vec4& t = local->row[3];
  t.x += v.x;
  t.y += v.y + w->gravity * 0.5f;
  t.z += v.z;
  Mat4 spin, turned;
  calc_rot_matrix_y(spin, kSpin);
  Mat4 rotation = *local;
  // The translation is taken out for the product and only the three axis rows are written back, so
  // the spin turns the weapon without swinging its position round the world's origin.
  rotation.row[3] = Vec4{0, 0, 0, 1};
  Vu0MultiplyMatrix(turned, rotation, spin);
  for (int r = 0; r < 3; ++r) local->row[r] = turned.row[r];
  Vec4 hit{}, normal{};
  float landing = 0.0f;
  // The blade's tail and tip can go through the local matrix alone because the root is the
  // identity in flight. The height test catches a blade that met no floor but has sunk below
  // 10235.
  if (part_segment_hit(through(*local, kBladeTail), through(*local, kBladeTip),
                       kCollisionMaskFloors, &hit, &normal))
    landing = hit.y + kStickDepth;
  else if (t.y < kLandLevel)
    landing = kLowLanding;
  else
    return;
  // t refers to the matrix's own translation row, so its height changes here too. The sound
  // therefore names kLandLevel itself, and the effects come last because they need the upright
  // pose.
  stand_upright(*local, landing);
  sound_at(p, kLandSound, Vec4{t.x, kLandLevel, t.z, 1});
  land_effects(p, *local);
  p->state = kLying;
  p->sub_state = 0;
}

// The first step only settles the weapon; from the second on it checks for recall, then for an
// empty player meter, and then sends ground effects on a beat of eight steps.
void lie(PartObject* p, Em1dWeaponWork* w, GameObject* owner) {
  if (p->sub_state == 0) {
    collision_sphere_set(p, 0, kSphereLying, kSphereGrowFrames);
    p->sphere_flags &= ~kSphereOff;
    // The root takes the pose, so the model is culled and drawn where it stands.
    if (Mat4* local = joint0_local(p)) {
      p->model->root = *local;
      Vu0IdentityMatrix(*local);
      // The ground effects below are placed by p->position, so it must follow the landing pose.
      p->position = xyz1(p->model->root.row[3]);
    }
    p->sub_state = 1;
    w->timer0 = 0;
    return;
  }
  Em1dPartFields* f = em1d_part_fields(owner);
  // Recall is tested before the meter, so a recall that arrives on the very step the meter runs
  // out still brings the weapon back.
  if (const Em1dWork* k = em1d_work_of(owner); k != nullptr && (k->em1d_flags & kEm1dRecall)) {
    p->state = kReturning;
    p->sub_state = 0;
    return;
  }
  const PartWorld& world = part_world();
  const int32_t room = world.player_meter_left ? world.player_meter_left() : 0;
  // A missing meter hook counts as no room left, so the weapon then goes to kStuck on its second
  // lying step.
  if (room <= 0) {
    p->sphere_flags |= kSphereOff;
    p->state = kStuck;
    return;
  }
  // At most one of these starts per step, and only while fewer run than both the room in the meter
  // and the limit of 8. With room for 3 and 3 running, none is added.
  const uint16_t running = g_EffectManager.work.ground_last[kGroundCountSlot];
  if (room > running && running < kGroundCountMax)
    fx06_spawn_variant(p->position, kGroundVariant, 200);
  // The big waves go out on beats 2 and 6, two per round of eight steps, and each uses up one of
  // the owner's waves_left. The small ones below fall on beats 0 and 4, so the two sorts never
  // start together, and they are not counted.
  if (f != nullptr && f->waves_left > 0 && (w->timer0 == 2 || w->timer0 == 6)) {
    fx06_spawn(p->position, kGroundBig, 400);
    --f->waves_left;
  }
  if (difficulty() <= 1 && (w->timer0 == 0 || w->timer0 == 4))
    fx06_spawn(p->position, kGroundSmall, 400);
  w->timer0 = uint16_t((w->timer0 + 1) & 7);
}

// The hand's pose: the owner's bone with the hand offset as its translation.
Mat4 hand_pose(const GameObject* owner) {
  // Without the bone the result is an unturned frame at the owner's position, so the return still
  // has a target to move to.
  Mat4 m;
  Vu0IdentityMatrix(m);
  const Model* om = owner->model.get();
  const Mat4* bone = om != nullptr ? model_world_matrix(om, kHandBone) : nullptr;
  if (bone == nullptr) {
    m.row[3] = owner->position;
    return m;
  }
  m = *bone;
  m.row[3] = through(*bone, kHandOffset);
  return m;
}

// Undoes what the first step of fly() set up: the weapon hangs on the bone again, the world matrix
// is no longer frozen, aux_flag stops the rebuild and joint 0 is unlocked. Leaving one of these
// out would keep the weapon from following the hand. The caller has already made sure that there
// is a model with a joint 0.
void back_in_hand(PartObject* p, Em1dWeaponWork* w, GameObject* owner) {
  Model* m = p->model.get();
  const Model* om = owner->model.get();
  if (om != nullptr)
    model_joint_attach_rotated(m, 0, om, kHandBone, kHandOffset.x, kHandOffset.y, kHandOffset.z, 0,
                               0, 0);
  m->flags &= ~kModelFlagWorldFrozen;
  w->aux_flag = 0;
  model_joint(m, 0)->flags &= uint16_t(~kJointLocked);
  sound_at(p, kCatchSound, hand_pose(owner).row[3]);
  p->state = kHeld;
  p->sub_state = 0;
}

// Runs in steps: take the pose back from the root, rise, hover, blend into the hand, attach. It
// counts on lie() having put the pose in the root.
void return_to_hand(PartObject* p, Em1dWeaponWork* w, GameObject* owner) {
  Mat4* local = joint0_local(p);
  if (local == nullptr) return;
  Vec4& t = local->row[3];
  switch (p->sub_state) {
    case 0:
      // The pose goes back to joint 0 from the root the lying weapon stood on.
      *local = p->model->root;
      // The pose must be copied out before this reset. t already refers to the copied translation,
      // so the sound below starts where the weapon stood.
      Vu0IdentityMatrix(p->model->root);
      w->saved_root = *local;
      w->rise_speed = kRiseSpeed;
      w->gravity = kRiseGravity;
      sound_at(p, kRiseSound, Vec4{t.x, kLandLevel, t.z, 1});
      p->sub_state = 1;
      break;
    case 1:
      // The weapon moves before its speed drops, so it climbs 35, 30, 25, 20, 15 and 10 units. The
      // speed is then 5, below kRiseEnd, and the rise ends after six frames and 135 units.
      t.y += w->rise_speed;
      w->rise_speed += w->gravity;
      if (w->rise_speed < kRiseEnd) {
        w->timer0 = 0;
        w->base_height = t.y;
        p->sub_state = 2;
      }
      break;
    case 2:
      // The height is set from the fixed base_height rather than added to, so the sway cannot
      // drift.
      t.y = w->base_height + kHover * calc_sin(w->timer0);
      w->timer0 = uint16_t(w->timer0 + kHoverStep);
      if (w->timer0 > kHoverEnd) {
        // The blend starts from this stored pose and not from the moving one, so each step's
        // fraction is of the whole way.
        w->saved_root = *local;
        w->timer0 = w->timer1 = kBlendFrames;
        collision_sphere_set(p, 0, kSphereHeld, kSphereShrinkFrames);
        p->sphere_flags |= kSphereOff;
        p->sub_state = 3;
      }
      break;
    case 3: {
      // timer0 runs from 12 down to 1, giving 1/12, 2/12 and so on up to 1 on the twelfth frame.
      // The hand's pose is read anew on each of them, so the weapon meets a hand that is still
      // moving.
      const float s = w->timer0 == 0 ? 1.0f : 1.0f - float(w->timer0 - 1) / float(kBlendFrames);
      if (w->timer0 > 0) --w->timer0;
      *local = wp98_blend(w->saved_root, hand_pose(owner), s);
      // 5 has no case of its own, so the next step takes the default branch, which attaches the
      // weapon.
      if (s >= 1.0f) p->sub_state = 5;
      break;
    }
    default:
      back_in_hand(p, w, owner);
      break;
  }
}

void weapon_main(PartObject* p) {
  GameObject* owner = live_owner(p);
  if (owner == nullptr) return;
  // Both bits are needed: an owner that is visible but not active, or the reverse, hides the
  // weapon too.
  if ((owner->flags & kShownOwner) == kShownOwner)
    p->flags |= kObjVisible;
  else
    p->flags &= uint16_t(~kObjVisible);
  Em1dWeaponWork* w = work(p);
  if (w == nullptr) return;
  switch (p->state) {
    case kHeld:
      held(p, owner);
      break;
    case kFlying:
      fly(p, w);
      break;
    case kLying:
      lie(p, w, owner);
      break;
    case kReturning:
      return_to_hand(p, w, owner);
      break;
    default:
      break;
  }
}

// ---- 0x99: the body volumes

struct BodyVolume {
  PartVolume volume;
  uint8_t joint;
  // The bit that the owner's motion flags must carry for the volume to open.
  uint32_t key;
  int8_t action;  // the only action it opens in, or one of the two rules below
};
constexpr uint32_t kKeyMain = 0x80000000, kKeyKick = 0x08000000;
// Any action but the two whose own volumes strike then; and any action at all.
constexpr int8_t kOtherActions = -1, kAnyAction = -2;
constexpr BodyVolume kBodyVolumes[4] = {
    {{0, 1, 1, {-7, 0, 0, 1}, 35, {-7, 0, 0, 1}, 35, kHitKind}, 16, kKeyMain, kOtherActions},
    {{0, 1, 1, {7, 0, 0, 1}, 35, {7, 0, 0, 1}, 35, kHitKind}, 20, kKeyKick, kAnyAction},
    {{0, 2, 1, {0, -30, 70, 1}, 110, {0, -30, -70, 1}, 110, kHitKind}, 12, kKeyMain, 3},
    {{0, 2, 1, {0, 30, 0, 1}, 170, {0, -70, -50, 1}, 130, kHitKind}, 0, kKeyMain, 5},
};
const BodyVolume& body_volume(const PartObject* p) {
  // A part number above 3 takes the last entry instead of reading past the table.
  return kBodyVolumes[std::min<uint8_t>(p->number, 3)];
}

// The key bit that opens the volume in the owner's current action (0: it stays shut).
uint32_t body_mask(const PartObject* p, uint8_t action) {
  // For the first volume, action 2 gives its key, while 3 and 5 give 0, because the last two
  // volumes strike in those.
  const BodyVolume& b = body_volume(p);
  if (b.action == kAnyAction) return b.key;
  if (b.action == kOtherActions) return action == 3 || action == 5 ? 0 : b.key;
  // The two negative rules have returned by now, so the cast only ever sees 3 or 5 and changes
  // nothing.
  return action == uint8_t(b.action) ? b.key : 0;
}

// Passes a strike on to the owner by setting kEm1dBodyStruck in its work. An owner that is gone or
// of another kind gives null and the strike is dropped.
void body_hit(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  if (part_hit_first(p) == nullptr) return;
  if (Em1dWork* k = em1d_work_of(part_owner_checked(p))) k->em1d_flags |= kEm1dBodyStruck;
}

// The volume hangs on a joint of the owner's model, not of the part's own, and part_volumes_follow
// keeps it there as the frame hook.
void body_init(PartObject* p) {
  p->flags |= kObjVisible | kObjCameraTest;
  const BodyVolume& b = body_volume(p);
  part_volume_setup(p, b.volume, part_joint_frame(p->owner.get(), b.joint));
  p->attack_table = part_table_copy(kBodyTable);
  p->frame_hook = obj_code_register(part_volumes_follow);
  p->hit_reaction = obj_code_register(body_hit);
  part_go_routine(p, kRoutineMain);
}

// Runs only in sub-state 2, where held() opens no window, so the weapon and the body do not start
// strikes in the same sub-state.
void body_main(PartObject* p) {
  GameObject* owner = live_owner(p);
  if (owner == nullptr || think_sub(owner) != kThinkBody) return;
  part_hit_window(p, key_flags(owner), body_mask(p, action_code(owner)), p->attack_table.get(),
                  action_code(owner));
}

}  // namespace

// Mixing two rotations row by row does not give a rotation, so the axes are rebuilt: the mixed
// third row is kept, row 0 is set square to it and to the mixed second row, and row 1 is made from
// those two. The position moves in a straight line.
Mat4 wp98_blend(const Mat4& from, const Mat4& to, float t) {
  Mat4 m;
  const Vec4 third = unit(lerp(from.row[2], to.row[2], t));
  const Vec4 second = unit(lerp(from.row[1], to.row[1], t));
  m.row[0] = unit(cross(second, third));
  m.row[1] = unit(cross(third, m.row[0]));
  m.row[2] = third;
  m.row[3] = xyz1(lerp(from.row[3], to.row[3], t));
  return m;
}

// Tries points 200 units from the owner on four sides, starting along its own z axis, and takes
// the first that lies within 650 of the arena's centre on the ground plane. An owner 500 from the
// centre and facing outward has its front point at 700, which is refused; the next, to the side,
// is about 539 away and is taken. If all four fail, the centre is used.
Vec4 wp98_landing_point(const GameObject* owner) {
  Mat4 frame;
  Vu0IdentityMatrix(frame);
  if (owner != nullptr) {
    const Model* om = owner->model.get();
    if (om != nullptr) {
      frame = om->root;
    } else {
      calc_rot_matrix_y(frame, owner->angles.y);
      frame.row[3] = xyz1(owner->position);
    }
  }
  for (int32_t yaw : {0, 3072, 2048, 1024}) {
    const Vec4 p =
        through(frame, Vec4{kThrowReach * calc_sin(yaw), 0, kThrowReach * calc_cos(yaw), 1});
    const float dx = p.x - kArenaX, dz = p.z - kArenaZ;
    if (std::sqrt(dx * dx + dz * dz) < kLandingReach) return p;
  }
  return Vec4{kArenaX, kArenaCentreY, kArenaZ, 1};
}

// Gravity must be negative, as its opposite divides the flight time. The rise is the speed that
// just reaches the apex. From there to kLandLevel is 437 units, a fall of about 27 frames at 1.2,
// so a start at that level flies about 54 frames and a landing 540 away needs 10 a frame. Only the
// landing's x and z are used.
Vec4 wp98_throw_arc(const Vec4& start, const Vec4& landing, float apex, float gravity) {
  const float g = -gravity;
  // A start above the apex has no rise left: it only falls.
  const float up = std::sqrt(std::max(0.0f, 2.0f * g * (apex - start.y)));
  const float down = std::sqrt(std::max(0.0f, 2.0f * g * (apex - kLandLevel)));
  const float t = (up + down) / g;
  return Vec4{(landing.x - start.x) / t, up, (landing.z - start.z) / t, 0.0f};
}

Em1dWork* em1d_work_of(GameObject* o) {
  // Accepts null and objects of any kind, so callers can pass an unchecked owner and need only
  // test the result.
  if (o == nullptr || !obj_is_valid(o) || o->class_id != 2 || o->kind != kEm1dKind) return nullptr;
  return reinterpret_cast<Em1dWork*>(o->extra_work.get());
}

// The fields lie inside the same extra block as Em1dWork, at a fixed offset, and the result is
// null whenever em1d_work_of gives null.
Em1dPartFields* em1d_part_fields(GameObject* o) {
  uint8_t* extra = reinterpret_cast<uint8_t*>(em1d_work_of(o));
  return extra != nullptr ? reinterpret_cast<Em1dPartFields*>(extra + kEm1dPartFieldsAt) : nullptr;
}

void wp98_run(GameObject* part) { part_kind_step(part, weapon_init, weapon_main); }
void wp99_run(GameObject* part) { part_kind_step(part, body_init, body_main); }
