// em26's set-up, main, hit step, thinks and steps.
#include "game/enemy/kinds/em26.h"

#include "base/rand.h"
#include "class/c_motion.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_player.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_kind.h"
#include "game/enemy/core/kind_common.h"
#include "game/enemy/kinds/kind_joint.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_reception.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "sdk/vu0_math.h"

const uint16_t Em26FixedAreas[18] = {0x303, 0x033, 0x30a, 0x601, 0x602, 0x603,
                                     0xb02, 0xb27, 0xb38, 0xb45, 0xb58, 0xb5d,
                                     0xb75, 0xb7a, 0xb94, 0xb9f, 0xb14, 0xffff};
const uint16_t Em26IdleMotions[4] = {0x19, 0x1a, 0x1b, 0x19};

namespace {

constexpr uint16_t kObjFlags = 0x400 | 0x4 | 0x2;
constexpr uint32_t kCollNoFloorNoPush = 3;
constexpr uint32_t kMotionOptions = 0xffe0f, kMotionFlags = 0x472;
constexpr float kRadius = 60.0f, kHeight = 170.0f, kVolumeRadius = 40.0f;
constexpr uint8_t kVolumeJoint = 2, kSoundJoint = 4;
constexpr uint32_t kVolumeFlag = 0x80000000;
constexpr uint32_t kBodyNoPush = 0x1, kBodySecond = 0x2, kBodyFixed = 0x244;
constexpr uint8_t kModes = 4;
constexpr float kWakeDistance = 300.0f, kFireDistance = 400.0f;
constexpr float kBlinkDistance = 500.0f, kFarDistance = 800.0f;
constexpr int32_t kFireWindow = 0x71;
constexpr uint8_t kWeaponBlockedA = 16, kWeaponBlockedB = 27, kBlockingCharacter = 1;
constexpr uint32_t kSoundBlocked = 0xf002602, kSoundFire = 0xa002602;
constexpr uint8_t kStateIdle = 0, kStateFire = 2, kStateHit = 3, kSubBlock = 0, kSubDie = 1;
constexpr uint32_t kHsReaction = 0x8;
constexpr uint8_t kBlockFrames = 120, kBlockEndFrame = 12;
constexpr uint16_t kHitMotion = 0xb8;
constexpr uint32_t kIdleBlend = 30, kModeIdle = 0x10;

constexpr ActMotion kFire{0x50, 0, 10};

// By spawn_mode's low nibble: target level, volume flags, body set-up by area.
struct ModeRow {
  uint8_t target_level;
  uint32_t volume_flags;
  bool by_area;
};
// Modes 0 and 1 are fixed only in the listed areas, 2 and 3 everywhere. In each pair the odd mode
// has target level 2 and the volume flag.
constexpr ModeRow kModeRows[kModes] = {
    {0, 0, true}, {2, kVolumeFlag, true}, {0, 0, false}, {2, kVolumeFlag, false}};

// The scan has no other bound than the closing 0xffff, which must stay last in the table.
bool fixed_area(uint16_t area) {
  for (const uint16_t* a = Em26FixedAreas; *a != 0xffff; ++a)
    if (*a == area) return true;
  return false;
}

void body_fixed(EnemyObject* e) {
  e->body_flags = (e->body_flags & ~kBodyNoPush) | kBodyFixed;
}

void sound_at_joint(GameObject* o, uint32_t id) {
  const Vec4 at = kind_joint_at(o, kSoundJoint);
  se_request(id, 0, &at, 0, 0, 0, 0);
}

// The measuring has to follow the choice of target, since both thinks read target_distance
// straight afterwards.
void target_player(EnemyObject* e) {
  target_set(e, obj_player());
  enemy_target_measure(e);
}

constexpr EnemyStep kHit[] = {em26_act_block, em26_act_die};
constexpr EnemyStepTable kHitSteps = enemy_steps(kHit);

void states(GameObject* o) {
  switch (o->state) {
    case kStateFire:
      em26_act_fire(o);
      break;
    case kStateHit:
      enemy_step_run(o, kHitSteps, o->sub_state);
      break;
    default:
      em26_act_idle(o);
      break;
  }
}

}  // namespace

void em26_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjFlags;
  e->coll_flags = kCollNoFloorNoPush;
  e->hit_state = 0;
  e->frame_hook = obj_code_register(kind_volumes_refresh);
  if (MotionController* c = e->motion_links.motion_current.get()) {
    if (Model* m = e->model.get()) motion_bind_model(c, m, kMotionOptions);
    c->flags |= kMotionFlags;
  }
  const uint8_t mode = e->spawn_mode & 15;
  bool by_area = true;
  // Modes of 4 and above get no volume and keep the target level they had, but still follow the
  // area list.
  if (mode < kModes) {
    const ModeRow& r = kModeRows[mode];
    e->target_level = r.target_level;
    const KindVolume v{kVolumeJoint, {0.0f, 0.0f, 0.0f, 1.0f}, kVolumeRadius, r.volume_flags};
    kind_volumes_setup(e, &v, 1);
    by_area = r.by_area;
  }
  Vec4 size{kRadius, kHeight, kRadius, 1.0f};
  collision_sphere_add(e, &size, nullptr, nullptr);
  enemy_shapes_set(e->kind, kRadius, kHeight, kRadius, kHeight);
  e->body_flags &= ~kBodySecond;
  // Mode 2 is fixed whatever the area. Mode 0 is fixed in area 0x303, which is listed, but in
  // 0x304 it gets the no-push flag instead.
  if (!by_area || fixed_area(area_current_code()))
    body_fixed(e);
  else
    e->body_flags |= kBodyNoPush;
  e->busy = 0;
  enemy_think_set(e, 0, 1);
  enemy_state_set(e, 0);
  // em26_act_idle uses this as a frame counter, and a random start keeps several em26s from
  // blinking and advancing in step.
  e->kind_bits = uint8_t(rand_int32());
  em26_blocked(e) = 0;
}

void em26_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (em26_hit_step(o) == 0 && e->busy == 0) {
    if (e->think_mode == 0)
      em26_think_idle(o);
    else
      em26_think(o);
  }
  states(o);
}

// Any hit wakes the enemy, even one that is then blocked. A block discards the hit and leaves hp
// alone; every other hit is fatal without a damage calculation.
int32_t em26_hit_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->hits_taken == 0) return 0;
  enemy_think_set(e, 1);
  GameObject* player = obj_player();
  // Character and weapon must both match: weapon kind 16 is blocked in the hands of character 1
  // but kills when another character uses it.
  const bool blocked_weapon = player != nullptr && player->kind == kBlockingCharacter &&
                              (player_weapon_kind(player) == kWeaponBlockedA ||
                               player_weapon_kind(player) == kWeaponBlockedB);
  if (hit_source(e) != kHitFromPlayer || blocked_weapon) {
    e->hits_taken = 0;
    enemy_state_set(e, kStateHit, kSubBlock);
    // Makes em26_act_idle skip its distance and visibility tests, so that the next idle motion
    // plays through to its end.
    em26_blocked(e) = 1;
    sound_at_joint(e, kSoundBlocked);
    return 0;
  }
  e->hp = -1;
  const GameObject* attacker = hit_attacker(e);
  // The pad shakes only for a kill by the player or by an object the player owns.
  if (player != nullptr && attacker != nullptr &&
      (attacker == player || attacker->owner.get() == player))
    pad_vibrate_preset(5, 1);
  enemy_se_hit(e);
  enemy_se_voice(e, 0);
  enemy_state_set(e, kStateHit, kSubDie);
  return 1;
}

void em26_think_idle(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  target_player(e);
  if (e->target_distance < kWakeDistance) enemy_think_set(e, 1);
}

void em26_think(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  target_player(e);
  // The order matters: the part is created last, once distance, an even chance and the facing test
  // have all passed, so none is made without a shot. If creation fails, the enemy idles instead.
  if (e->target_distance < kFireDistance && (rand_int32() & 1) != 0 &&
      obj_turn_step(e, e->target_angle, kFireWindow) == 0 &&
      part_create(e, kEm26AttackPart, 0, 1, 0, 0, 0) != nullptr) {
    em26_blocked(e) = 0;
    sound_at_joint(e, kSoundFire);
    enemy_state_set(e, kStateFire);
    return;
  }
  enemy_state_set(e, kStateIdle);
}

// Plays one idle motion while holding busy, then releases it so that em26_main thinks again.
// Unless a hit was just blocked, distance and visibility decide whether the motion advances at all
// in this frame.
void em26_act_idle(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::motion_start(e, kind_record(Em26IdleMotions, e->place_param), kIdleBlend, 0, kModeIdle);
    e->busy = 1;
    e->step = 1;
    return;
  }
  if (em26_blocked(e) == 0) {
    // Far from the player the volumes blink and the idle never ends, so it never re-thinks.
    if (e->target_distance > kBlinkDistance) {
      // The low bit alternates with each call, so the volumes can be hit only on every second one.
      ++e->kind_bits;
      e->no_hit_frames = e->kind_bits & 1;
    }
    if (e->target_distance > kFarDistance) return;
    // Between 500 and 800 the motion advances on one call in eight: a counter going from 7 to 8
    // passes, while 9 to 15 return here.
    if (e->target_distance > kBlinkDistance && (e->kind_bits & 7) != 0) return;
    Vec4 at = kind_joint_at(e, kSoundJoint);
    at.w = 0.0f;
    // Out of view the motion is held and the enemy cannot be hit.
    if (Vu0SphereOutsideClipPlanes(at)) {
      e->no_hit_frames = 1;
      return;
    }
  }
  if (act::motion_advance(e)) {
    e->busy = 0;
    em26_blocked(e) = 0;
  }
}

void em26_act_fire(GameObject* o) { enemy_act_motion(o, &kFire); }

// Plays only the start of the motion that em26_act_die plays to its end: from frame 12 it gives up
// busy, and em26_main can choose again.
void em26_act_block(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::motion_start(e, kHitMotion, 0, 0, act::kModeNoRoot);
    e->hit_state |= kHsReaction;
    e->busy = 1;
    // Set once, and far longer than the 12 frames of the block, so the protection can outlast the
    // reaction.
    e->no_hit_frames = kBlockFrames;
    e->step = 1;
    return;
  }
  act::motion_advance(e);
  if (act::motion_frame(e) >= kBlockEndFrame) {
    e->busy = 0;
    e->hit_state = 0;
  }
}

void em26_act_die(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Renewed on each call, so that no second hit can restart the death.
  e->no_hit_frames = 1;
  if (e->step == 0) {
    act::motion_start(e, kHitMotion, 0, 0, act::kModeNoRoot);
    e->busy = 1;
    e->target_level = 0;
    e->step = 1;
    return;
  }
  if (act::motion_advance(e)) {
    enemy_death_start(e);
    enemy_state_set(e, 1);
    // Set only when the motion has ended; until then busy keeps em26_main from choosing another
    // state.
    e->routine = 2;
  }
}
