// The foot soldier's thrown blade (kind 0x8a) and the special enemy's chain weapon (kind 0x90).
#include "game/part/wp8a_wp90.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/calc.h"
#include "class/c_jchain.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "diag/dbg_output.h"
#include "game/effect/effect_services.h"
#include "game/object/collision_probe.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/part/wp_enemy_util.h"
#include "game/part/wpa_internal.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace {

// Drives two enemy weapons, each an init and a main step run by part_kind_step. The blade hangs on
// its thrower's hand and polls the installed link; a release signal frees it, aims it and starts a
// flight that ends on a hit, a wall or a timer. For the chain, chain_main marks it active and sets
// the trail, while the frame hook steps the links, writes the joints and refreshes the hit
// volumes. Both keep their state in the part's extra work, which is checked before use.
constexpr const char* kModule = "game\\part\\wp8a_wp90";

BladeThrowerLink g_thrower;

// ---- The thrown blade

constexpr uint32_t kHum = 0x2f000202, kWallSound = 0x2b000202;
constexpr uint32_t kHumFollows = 0x4;
constexpr uint32_t kWallMask = kCollisionMaskFloors | kCollisionMaskThird;
constexpr uint8_t kHandBone = 12;
constexpr uint32_t kBladeRow = 10;
// Only fly counts this down. The release step and 179 flight steps of 25 units give a straight
// throw a reach of 4500.
constexpr uint16_t kFlightFrames = 180;
constexpr float kThrowSpeed = 25.0f, kLobReach = 800.0f, kLobRise = 0.00125f * 5.0f;
constexpr float kLobFall = 0.34f;
constexpr float kCull = 100.0f;
constexpr uint32_t kModelFlags = 0x220;
constexpr uint16_t kGlowScale = 0x400;
constexpr uint32_t kGlowColour = 0x20303030;
constexpr uint8_t kSparkleType = 5;
constexpr uint8_t kHeldState = 0, kReleased = 1, kFlying = 2;
constexpr uint8_t kThrowerGuardState = 3;
const Vec4 kTip{0, 0, 90, 1};

struct BladeWork {
  Vec4 velocity;
  float fall;  // taken off the velocity's y every frame
  uint16_t timer0;
};
static_assert(sizeof(BladeWork) <= kBladeFlightWork);

// Null when the part has no extra work or its descriptor reserves less than a BladeWork, so
// callers must test the result.
BladeWork* blade_work(GameObject* p) {
  const ObjectDescriptor* d = obj_descriptor_find(p->class_id, p->kind);
  if (!p->extra_work || d == nullptr || d->extra_size < sizeof(BladeWork)) return nullptr;
  return reinterpret_cast<BladeWork*>(p->extra_work.get());
}

Vec4 xyz1(const Vec4& v) { return Vec4{v.x, v.y, v.z, 1.0f}; }

// The tip of the blade (joint 0's matrix applied to the tip point), where its hum sounds.
Vec4 tip_point(const PartObject* p) {
  const Mat4* j0 = part_joint_frame(p, 0);
  if (j0 == nullptr) return xyz1(p->position);
  Vec4 out;
  Vu0ApplyMatrix(out, *j0, kTip);
  return xyz1(out);
}
// The part's address is the sound's key, so several blades each keep their own hum and hum_stop
// ends the right one.
void hum(PartObject* p, uint32_t flags) {
  const Vec4 at = tip_point(p);
  se_request(kHum, int32_t(emu::to_addr(p)), &at, flags, 0, 0, 0);
}
void hum_stop(PartObject* p) { se_stop(kHum, int32_t(emu::to_addr(p))); }

void blade_hit(GameObject* o) { part_hit_first(static_cast<PartObject*>(o)); }

// The routine is chosen last: main normally, but the end routine when the work is unusable or the
// blade has already been hit.
void blade_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  Model* m = p->model.get();
  GameObject* thrower = part_owner_checked(p);
  Model* tm = thrower != nullptr ? thrower->model.get() : nullptr;
  MotionController* c = thrower != nullptr ? thrower->motion_links.motion.get() : nullptr;
  if (m != nullptr) {
    m->bound_radius = kCull;
    m->flags |= kModelFlags;
  }
  if (m != nullptr && tm != nullptr && c != nullptr)
    motion_attach_to_bone(c, m, tm->joint_count, 0, tm, kHandBone, 0, 0, 0, 0, 0xc00, 0);
  const Mat4* frame = part_joint_frame(p, 0);
  for (uint8_t slot = 0; slot < 2; ++slot) {
    part_volume_setup(
        p, {slot, 1, 3, {0, 0, 55, 1}, 30, {0, 0, 55, 1}, 30, uint8_t(slot == 0 ? 2 : 0)}, frame);
    // Both volumes start off, and neither held nor release turns one on.
    part_volume_set(p, slot, false);
  }
  p->attack_table = wpa::table(wpa::Table::WpA8);
  p->frame_hook = obj_code_register(part_volumes_follow);
  p->hit_reaction = obj_code_register(blade_hit);
  if (m != nullptr) model_show_only_group(m, 0);
  fx07_spawn_by_flags(p, 0, 0, kGlowScale, kGlowColour, nullptr);
  fx07_spawn_part_effect(p, kSparkleType);
  BladeWork* w = blade_work(p);
  if (w == nullptr) {
    DbgReportOnce(kModule, __LINE__);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  *w = BladeWork{};
  w->timer0 = kFlightFrames;
  part_go_routine(p, kRoutineMain);
  if (p->hits_taken != 0) part_go_routine(p, kRoutineEnd);
}

// The blade's model turned to its velocity and placed at its position.
void orient(PartObject* p, const Vec4& v) {
  Model* m = p->model.get();
  if (m == nullptr) return;
  // Two angles come packed in one word, x in the low half and y in the high: 0x04000200 gives
  // 0x200 and 0x400.
  const uint32_t angles = calc_vec_to_angles(v);
  calc_rot_matrix_xy(m->root, int32_t(angles & 0xffff), int32_t(angles >> 16));
  m->root.row[3] = xyz1(p->position);
}

void vanish(PartObject* p) {
  p->flags = uint16_t((p->flags & ~kObjVisible) | kObjHidden);
  hum_stop(p);
  part_go_routine(p, kRoutineEnd);
}

// False when the blade left its routine this frame.
bool held(PartObject* p) {
  GameObject* thrower = part_owner_checked(p);
  // A thrower that is gone counts as one that ended.
  if (thrower == nullptr) {
    vanish(p);
    return false;
  }
  const uint32_t bits = g_thrower.signals ? g_thrower.signals(thrower) : 0;
  if (bits & kBladeShow) p->flags |= kObjVisible;
  // Tested before the thrower's own state, so a release signalled in the frame the thrower ends
  // still frees the blade. The throw itself is made by release on the next blade_main call.
  if (bits & kBladeRelease) {
    hum(p, 0);
    p->state = kReleased;
    return true;
  }
  if ((thrower->routine == kRoutineMain && thrower->state == kThrowerGuardState) ||
      thrower->routine == kRoutineEnd || thrower->routine == kRoutineFree) {
    vanish(p);
    return false;
  }
  return true;
}

void release(PartObject* p, BladeWork* w) {
  GameObject* thrower = part_owner_checked(p);
  Model* m = p->model.get();
  // Joint 0 is tied to the model's own root, so the matrix orient writes drives it from here on.
  if (m != nullptr) model_joint_attach(m, 0, m, kModelBoneRoot, 0, 0, 0);
  if (thrower != nullptr) p->position = wpen::joint_point(thrower, kHandBone);
  const Vec4* target =
      thrower != nullptr && g_thrower.throw_target ? g_thrower.throw_target(thrower) : nullptr;
  Vec4 d{};
  if (target != nullptr) {
    d = Vec4{target->x - p->position.x, target->y - p->position.y, target->z - p->position.z, 0};
  } else {
    DbgReportOnce(kModule, __LINE__);
    const int16_t yaw = thrower != nullptr ? thrower->angles.y : p->angles.y;
    d = Vec4{calc_sin(yaw), 0, calc_cos(yaw), 0};
  }
  const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  Vec4& v = w->velocity;
  // A target exactly at the hand gives length 0 and a zero velocity, which avoids the division. An
  // offset of (30, 0, 40) has length 50 and becomes (15, 0, 20).
  v = n > 0 ? Vec4{d.x / n * kThrowSpeed, d.y / n * kThrowSpeed, d.z / n * kThrowSpeed, 0}
            : Vec4{0, 0, 0, 0};
  const float ground = std::sqrt(d.x * d.x + d.z * d.z);
  // Only x and z count for the distance. At 1600 units v.y becomes 10, and losing 0.34 a frame
  // brings the blade back to its starting height after about 59 frames. The rise is capped at 25,
  // reached at 4000 units. Nearer throws keep fall at 0 and fly straight.
  if (target != nullptr && ground > kLobReach) {
    v.y = std::min(ground * kLobRise, kThrowSpeed);
    w->fall = kLobFall;
  }
  orient(p, v);
  p->state = kFlying;
  p->position = Vec4{p->position.x + v.x, p->position.y + v.y, p->position.z + v.z, 1};
  // The blade becomes its own owner, so its owner field no longer leads to the thrower. This has
  // to follow the lookup above, which still needs the thrower.
  p->owner = p;
}

// False when the blade left its routine this frame.
bool fly(PartObject* p, BladeWork* w) {
  // A hit counted since the last step ends the flight before the blade moves again, through the
  // free routine and not through vanish.
  if (p->hits_dealt != 0) {
    hum_stop(p);
    part_go_routine(p, kRoutineFree);
    return false;
  }
  // The zero test comes first, because decrementing a spent timer would wrap it to 65535.
  if (w->timer0 == 0 || --w->timer0 == 0) {
    vanish(p);
    return false;
  }
  Vec4& v = w->velocity;
  v.y -= w->fall;
  // Kept as the start of the segment tested below: the whole step is swept, so a thin wall is not
  // jumped over.
  p->prev_position = p->position;
  p->position = Vec4{p->position.x + v.x, p->position.y + v.y, p->position.z + v.z, 1};
  orient(p, v);
  Vec4 hit{}, normal{};
  if (part_segment_hit(p->prev_position, p->position, kWallMask, &hit, &normal)) {
    fx00_spawn_sparks_dir(hit, normal);
    se_request(kWallSound, int32_t(emu::to_addr(p)), &p->position, 0, 0, 0, 0);
    vanish(p);
    return false;
  }
  // Keys and mask are both 1, so the window matches on each flight frame; the chain passes real
  // motion keys instead.
  part_hit_window(p, 1, 1, p->attack_table.get(), kBladeRow);
  hit_volume_update(p);
  return true;
}

// The helpers return false once they have changed the routine and stopped the hum; the early
// returns then keep the hum from being requested again.
void blade_main(PartObject* p) {
  BladeWork* w = blade_work(p);
  if (w == nullptr) return;
  switch (p->state) {
    case kHeldState:
      if (!held(p)) return;
      break;
    case kReleased:
      release(p, w);
      break;
    default:
      if (!fly(p, w)) return;
      break;
  }
  hum(p, kHumFollows);
}

// ---- The chain weapon

constexpr uint8_t kChainBone = 16;
constexpr uint32_t kChainVolumes = 10;
constexpr uint8_t kChainTrail = 39, kChainGlow = 30;
constexpr uint32_t kTrailKey = 0x40000000;
constexpr uint32_t kAttackKey = 0x80000000;
constexpr uint8_t kGlowingOwner = 1;
constexpr uint32_t kOwnerHitStopped = 0x4;
constexpr uint32_t kWindowsHeld = 0x820000;
constexpr uint8_t kOwnSlot = 5;
// A reach ends by itself: when its blend is done, enemy_chain_frame moves the settling mode on to
// the follow mode, the same value that stands for slack.
constexpr uint32_t kSlack = kChainModeFollow, kReaching = kChainModeSettleFollow;
constexpr uint32_t kReachFrames = 12;
constexpr uint32_t kMirroredSkins = 10;
// Entry i belongs to link i + 1, so the springs weaken from 0.65 at link 1 to 0.01 at link 9.
constexpr float kLinkSprings[9] = {0.65f, 0.55f, 0.45f, 0.35f, 0.25f, 0.15f, 0.07f, 0.05f, 0.01f};

// Rows are asked for by the owner's action code. The leading numbers skip 4 and 13 to 18, so they
// are not array positions: row 5 sits at index 4.
constexpr AttackRecord kChainTable[] = {
    {0, 8, 240, 8, 5, 0, 2, 4, 1, 0x1f001c02, 0x2000, 0x10},
    {1, 6, 260, 8, 5, 0, 2, 4, 1, 0x1f001c02, 0x2000, 0x10},
    {2, 1, 280, 8, 5, 0, 2, 5, 1, 0x1f001c02, 0x2008, 0x10},
    {3, 8, 380, 10, 5, 0, 3, 6, 4, 0x1f001c02, 0x2010, 0x10},
    {5, 7, 320, 8, 5, 0, 2, 4, 16, 0x1f001c02, 0x2008, 0x10},
    {6, 8, 440, 10, 5, 0, 3, 6, 4, 0x1f001c02, 0x2010, 0x10},
    {7, 3, 380, 12, 5, 0, 3, 6, 15, 0x1f001c02, 0x2010, 0x10},
    {8, 4, 500, 12, 5, 0, 3, 6, 15, 0x1f001c02, 0x2011, 0x10},
    {9, 5, 180, 10, 0, 0, 0, 6, 0, 0x21001c02, 0x8010, 0x10},
    {10, 4, 280, 8, 5, 0, 2, 4, 1, 0x1f001c02, 0x2000, 0x10},
    {11, 2, 340, 8, 5, 0, 2, 5, 1, 0x1f001c02, 0x2000, 0x10},
    {12, 3, 440, 12, 5, 0, 2, 5, 15, 0x1f001c02, 0x10, 0x10},
    {19, 4, 180, 10, 0, 0, 0, 6, 0, 0x21001c02, 0x8010, 0x10},
    kAttackEnd,
};
constexpr Vec4 kChainEdge[2] = {{0, 0, 14, 1}, {0, 0, 108.2f, 1}};

// The chain's record in the part's work, set up or not.
JointChain* chain_block(GameObject* p) {
  if (p == nullptr || p->class_id != 4 || p->kind != 0x90) return nullptr;
  const ObjectDescriptor* d = obj_descriptor_find(p->class_id, p->kind);
  if (!p->extra_work || d == nullptr || d->extra_size < sizeof(JointChain)) return nullptr;
  return reinterpret_cast<JointChain*>(p->extra_work.get());
}

// The chain once its set-up has run: a part whose model is too short for it has none.
JointChain* chain_of(GameObject* p) {
  // The model pointer tells whether chain_setup has run, since chain_init returns before it when
  // the joints are too few.
  JointChain* c = chain_block(p);
  return c != nullptr && c->model ? c : nullptr;
}

// The owner's ground plane of its motion, or none.
const Vec4* motion_plane(const GameObject* owner, Vec4& storage) {
  // The plane is given out only while plane_valid is 0. The result points into the caller's
  // storage, which must outlive its use.
  const MotionController* c = owner->motion_links.motion_current.get();
  if (c == nullptr || c->plane_valid != 0) return nullptr;
  storage = Vec4{c->plane[0], c->plane[1], c->plane[2], c->plane[3]};
  return &storage;
}

void restore_links(JointChain* c, uint32_t frames) {
  for (int32_t s : {kChainJoints, kChainTip}) {
    chain_restore_length(c, s, frames);
    chain_restore_spring(c, s, frames);
  }
}

// The enemy owner's chain step: its attack window on the owner's keys with the row of its
// action, then the chain's own step. The wrap and the pull are the player's weapon modes; this
// owner only reaches and goes slack.
void enemy_chain_frame(JointChain* c, PartObject* p, GameObject* owner, const Vec4* plane) {
  if ((c->flags & kChainActive) == 0 || !obj_is_valid(p)) return;
  const auto* actor = static_cast<const ActorObject*>(owner);
  // In a hit stop with this flag up, all volumes go off and chain_update is skipped, though
  // chain_frame still writes the joints.
  if (owner->hit_stop_prev != 0 && (actor->actor_flags & kOwnerHitStopped) != 0) {
    hit_volume_deactivate_all(p);
    return;
  }
  const MotionController* mc = owner->motion_links.motion_current.get();
  const bool own_slot = (c->flags & kChainGrabPending) != 0;
  if ((c->flags & kWindowsHeld) == 0) {
    // A pending grab adds the attack key itself, so it does not depend on the motion carrying that
    // key in this frame.
    const uint32_t keys = part_motion_flags(mc) | (own_slot ? kAttackKey : 0);
    part_hit_window(p, keys, kAttackKey, p->attack_table.get(), actor->action_code);
  }
  // A one-time request, so its flag is cleared. It follows part_hit_window because it replaces
  // whatever volumes that call left on with slot 5 alone.
  if (own_slot) {
    c->flags &= ~kChainGrabPending;
    hit_volume_deactivate_all(p);
    part_volume_set(p, kOwnSlot, true);
  }
  if (chain_update(c, plane) != 2) return;
  switch (c->mode) {
    case kChainModeSettleFree:
      // The mode changes once all links have blended, but this frame is still simulated, so no
      // step is skipped.
      if (chain_blend_done(c, kChainAll)) c->mode = kChainModeSimulate;
      chain_simulate(c, plane);
      return;
    case kChainModeSettleFollow:
      if (chain_blend_done(c, kChainAll)) c->mode = kChainModeFollow;
      chain_simulate(c, plane);
      return;
    default:
      return;
  }
}

bool owner_ending(const GameObject* o) {
  return o->routine == kRoutineEnd || o->routine == kRoutineFree;
}

// The order matters: step, settle, write the joints, then refresh the volumes, which should see
// this frame's joints. A part without a chain still gets its volumes refreshed.
void chain_frame(GameObject* o) {
  auto* p = static_cast<PartObject*>(o);
  GameObject* owner = part_owner_checked(p);
  if (owner == nullptr || owner_ending(owner) || !owner->motion_links.motion_current) return;
  if (JointChain* c = chain_of(p)) {
    Vec4 storage;
    const Vec4* plane = motion_plane(owner, storage);
    enemy_chain_frame(c, p, owner, plane);
    chain_links_settle(c, plane);
    chain_write_joints(c);
    Model* m = p->model.get();
    // Skin matrices 0 to 9 are repeated as 10 to 19, hence the need for at least 20 joints.
    if (m != nullptr && m->skinning != 0 && m->joint_count >= 2 * kMirroredSkins) {
      Mat4* skin = emu::to_ptr<Mat4>(m->skinning);
      std::memcpy(skin + kMirroredSkins, skin, kMirroredSkins * sizeof(Mat4));
    }
  }
  hit_volume_update(p);
}

// The joint chain comes last, after the main routine is set, so a model with fewer than ten joints
// still runs as a weapon part, only without a chain.
void chain_init(PartObject* p) {
  p->flags |= kObjVisible | kObjCameraTest;
  GameObject* owner = part_owner_checked(p);
  Model* m = p->model.get();
  Model* om = owner != nullptr ? owner->model.get() : nullptr;
  MotionController* mc = owner != nullptr ? owner->motion_links.motion.get() : nullptr;
  if (m != nullptr && om != nullptr && mc != nullptr)
    motion_attach_to_bone(mc, m, om->joint_count, 0, om, kChainBone, -9, -3, 12, 0, 0, 0);
  for (uint8_t i = 0; i < kChainVolumes; ++i) {
    const uint8_t columns = (i == 4 || i == 6 || i == 8) ? 3 : 2;
    part_volume_setup(p, {i, 1, columns, {0, 0, 0, 1}, 30, {0, 0, 0, 1}, 30, 2},
                      part_joint_frame(p, i));
  }
  p->effect_flag = 1;
  p->effect_state |= kPartEffectSpawned;
  p->trail_mask = 1;
  p->trail_points = emu::cptr<Vec4>(part_console_copy(kChainEdge, sizeof kChainEdge));
  fx07_spawn_part_trails(p, kChainTrail, 1, 0);
  p->attack_table = part_table_copy(kChainTable);
  p->frame_hook = obj_code_register(chain_frame);
  part_go_routine(p, kRoutineMain);
  JointChain* c = chain_block(p);
  if (c == nullptr || m == nullptr || m->joint_count < kChainVolumes) {
    DbgReportOnce(kModule, __LINE__);
    return;
  }
  chain_setup(c, m, 1, 9, Vec4{0, 0, 24, 0}, 1.0f, 10.0f, 0, 0.43f, 10);
  c->owner = ChainOwnerBlock{};
  c->owner.character = owner;
  c->owner.part = p;
  c->owner.first_path_link = 8;
  c->owner.last_path_link = 9;
  c->owner.hit_slot = kOwnSlot;
  for (int32_t link = 1; link <= 9; ++link) chain_set_base_spring(c, link, kLinkSprings[link - 1]);
  chain_set_base_spring(c, kChainTip, 0.01f);
  chain_set_link_flags(c, kChainAll, kLinkNoGround | kLinkNoFinalPass);
  chain_set_link_flags(c, kChainRoot, kLinkNoOrient);
  chain_set_damping(c, kChainAll, 0.9f);
  for (uint32_t j = 1; j < m->joint_count; ++j)
    if (ModelJoint* mj = model_joint(m, j)) mj->flags |= kJointChainDriven;
  // Not yet stepped, as the set-up leaves it: slack, at rest, and posed once.
  if ((c->flags & kChainInitialised) == 0) {
    c->mode = kSlack;
    restore_links(c, 0);
    Vec4 storage;
    chain_update(c, owner != nullptr ? motion_plane(owner, storage) : nullptr);
  }
}

void chain_main(PartObject* p) {
  GameObject* owner = part_owner_checked(p);
  // An owner that is gone ends the chain with it.
  if (owner == nullptr) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  if (owner_ending(owner)) part_go_routine(p, kRoutineEnd);
  p->position = owner->position;
  const MotionController* mc = owner->motion_links.motion_current.get();
  const uint32_t now = mc != nullptr ? mc->event : 0, before = part_motion_flags(mc);
  // effect_flag is 0 without the trail key, 1 with it, and 2 with it for owner number 1. The glow
  // is spawned only when the event word has the key and part_motion_flags does not.
  if (now & kTrailKey) {
    if (owner->number == kGlowingOwner) {
      p->effect_flag = 2;
      if ((before & kTrailKey) == 0) fx07_spawn_part_glow(p, kChainGlow, 0);
    } else {
      p->effect_flag = 1;
    }
  } else {
    p->effect_flag = 0;
  }
  if (JointChain* c = chain_of(p)) c->flags |= kChainActive;
}

}  // namespace

void wp8a_thrower_link_install(const BladeThrowerLink& link) { g_thrower = link; }

void wp8a_run(GameObject* part) {
  part_kind_step(part, blade_init, blade_main);
  auto* p = static_cast<PartObject*>(part);
  // While held, the position is taken from joint 0 after the step. In the release frame the state
  // has already moved on, and release sets the position itself.
  if (p->state == kHeldState && p->routine == kRoutineMain) p->position = part_joint0_point(p);
}

void wp90_run(GameObject* part) { part_kind_step(part, chain_init, chain_main); }

JointChain* wp90_chain(GameObject* part) { return chain_of(part); }

void wp90_trail_set(GameObject* part, int32_t on) {
  JointChain* c = chain_of(part);
  if (c == nullptr) return;
  // A finished reach has become slack, so asking to reach again then only restores the links and
  // leaves the mode alone.
  if (on != 0 && c->mode != kSlack) {
    c->mode = kReaching;
    restore_links(c, kReachFrames);
  } else {
    c->mode = kSlack;
    restore_links(c, 0);
  }
}
