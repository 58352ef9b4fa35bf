// em1a's grab: it reaches for the player, holds it while the player struggles and bites, or lets
// it go when the struggle was enough. The held player's side is an interaction step of em1a's
// that plays em1a's bank-1 motions on the player's own controller.
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_reception.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/player/player_object.h"
#include "game/player/player_states.h"
#include "game/record/game_record.h"
#include "game/special/em1a.h"
#include "game/special/em1a_attack.h"
#include "game/special/em1a_internal.h"

namespace {

using namespace em1a_step;

constexpr uint8_t kKind = 0x1a;
constexpr uint8_t kGrabSubState = 8;
constexpr uint16_t kHoldFrames[4] = {50, 60, 70, 75};
constexpr uint32_t kGrabJoints[2] = {24, 29};
constexpr uint32_t kPlayerGrabJoint = 9;
constexpr float kReach = 90.0f;
constexpr int32_t kAtOnce = 0xfff;
// em1a's steps.
enum : uint8_t { kReaching = 1, kSeized, kHolding, kBite = 9, kLetGo };
// The held player's steps.
enum : uint8_t { kTaken, kHeld, kFreed, kBitten };
constexpr int32_t kReachFirst = 30, kMissFrame = 34, kStruggleEnd = 232;
constexpr uint32_t kBiteFrame = 160, kBiteSettle = 300;
constexpr int32_t kBiteDamage = 400;
constexpr uint32_t kHoldsPlayer = kSphereSkipPlayer;  // em1a's push_flags while it holds
constexpr uint32_t kHeldPush = kSphereSkipEnemies;    // the held player's push_flags
constexpr uint32_t kPlayerHeld = 0x2, kControllerHeld = 0x2;
constexpr uint8_t kHeldNoHit = 10;
// The player's hit_state bits and state class in which it is never seized.
constexpr uint32_t kUnseizableHitState = 0x3;
constexpr int32_t kUnseizableClass = 7;

GameObject* player_of() {
  GameObject* p = obj_player();
  return p != nullptr && p->class_id == 0 ? p : nullptr;
}
void face_player(EnemyObject* e, GameObject* p, int32_t step) {
  if (p != nullptr) obj_turn_toward_point(e, p->position.x, p->position.z, step);
}
// Places o at the anchor's position plus the offset turned by the yaw.
void place(GameObject* o, const Vec4& anchor, const Vec4& offset, int32_t yaw) {
  o->position = Vec4{anchor.x, anchor.y, anchor.z, 1.0f};
  obj_offset_rotated(o->position, offset, yaw);
}

uint32_t held_record() {
  static const uint32_t record = pl_interact_routine_add(em1a_grab_player_step);
  return record;
}

bool seize(EnemyObject* e, GameObject* p) {
  // A player held by em1a's grab shot is let go of it first.
  if (em1a_player_held_by_shot(e)) pl_interact_end(p, 0);
  if (!pl_interact_begin(p, e, held_record(), true)) return false;
  start(e, 0x5c, 5, 34);
  face_player(e, p, kAtOnce);
  em1a_wall_radius(e, 2.0f);
  e->body_flags |= kHoldsPlayer;
  em1a_wall_radius(pl_actor(p), 2.0f);
  p->sphere_flags |= kHeldPush;
  pl_block_of(p)->countdown = kHeldNoHit;
  em1a_sound_at(0x23001a02, joint_world_point(e, 24));
  em1a_words(e)->kind_timer = kHoldFrames[game_record().difficulty & 3];
  e->step = kSeized;
  return true;
}

void end_grab(EnemyObject* e) {
  obj_yaw_from_model(e);
  start(e, 0x18, 8);
  e->body_flags &= ~kHoldsPlayer;
  e->hit_state = 0;
  e->busy = 0;
}

void bite(EnemyObject* e, GameObject* p) {
  Em1aWords* k = em1a_words(e);
  const bool done = ended(e);
  const uint32_t f = uint32_t(frame(e));
  // kind_timer2 remembers that the backing-off flag was up last frame.
  if (keys(e) & act::kKeySteer) {
    obj_offset_rotated(e->position, Vec4{0.0f, 0.0f, -1.3f, 1.0f}, e->angles.y);
    k->kind_timer2 = 1;
  } else if (k->kind_timer2 != 0) {
    k->kind_timer2 = 0;
    if (p != nullptr) place(e, p->position, Vec4{1.0f, 0.0f, 8.0f, 1.0f}, p->angles.y);
  }
  if (f == kBiteFrame) {
    em1a_sound_at(0x2e001a02, joint_world_point(e, 18));
    if (p != nullptr) pl_take_damage(p, kBiteDamage, 0, 0);
    pad_vibrate_preset(2, 3);
  }
  if (f == kBiteSettle) em1a_wall_radius(e, 50.0f, 30);
  if (done) end_grab(e);
}

}  // namespace

void em1a_act_grab(EnemyObject* e) {
  Em1aWords* k = em1a_words(e);
  if (k == nullptr) return;
  GameObject* p = player_of();
  switch (e->step) {
    case 0:
      start(e, 0x5d, 5);
      e->hit_state = act::kHsAttack;
      e->busy = 1;
      e->hit_param = 10;
      k->kind_timer2 = 0;
      e->step = kReaching;
      return;
    case kReaching: {
      ended(e);
      face_player(e, p, 0x18);
      const int32_t f = frame(e);
      if (f >= kMissFrame) {
        e->step = kLetGo;
      } else if (f >= kReachFirst && p != nullptr && em1a_grab_in_reach(e)) {
        seize(e, p);
      }
      return;
    }
    case kSeized:
      e->no_hit_frames = 2;
      face_player(e, p, kAtOnce);
      if (ended(e)) {
        start(e, 0x5a, 5, 106);
        e->step = kHolding;
      }
      return;
    case kHolding: {
      e->no_hit_frames = 2;
      ended(e);
      if (frame(e) < kStruggleEnd) {
        if (p != nullptr && pl_block_of(p)->input_analog_changed != 0 && k->kind_timer != 0)
          --k->kind_timer;
        return;
      }
      if (k->kind_timer == 0) {
        em1a_wall_radius(e, 50.0f, 60);
        e->step = kLetGo;
      } else {
        start(e, 0x5b, 0);
        e->step = kBite;
      }
      return;
    }
    case kBite:
      bite(e, p);
      return;
    default:
      if (ended(e)) end_grab(e);
      return;
  }
}

bool em1a_grab_in_reach(EnemyObject* e) {
  GameObject* p = obj_player();
  if (p == nullptr || p->class_id != 0) return false;
  if (pl_state_query(p, 0) == kUnseizableClass || pl_actor(p)->hp < 0) return false;
  const CharacterBlock* b = pl_block_of(p);
  if ((b->hit_state & kUnseizableHitState) != 0 || b->countdown != 0) return false;
  const Vec4 at = joint_world_point(p, kPlayerGrabJoint);
  for (uint32_t j : kGrabJoints) {
    const Vec4 from = joint_world_point(e, j);
    const float dx = from.x - at.x, dy = from.y - at.y, dz = from.z - at.z;
    if (dx * dx + dy * dy + dz * dz <= kReach * kReach) return true;
  }
  return false;
}

namespace {

// The em1a of the interaction while it is still there, whatever it is doing.
EnemyObject* live_em1a(GameObject* p) {
  GameObject* o = pl_interact_object(p);
  if (o == nullptr || !obj_is_valid(o) || o->class_id != 2 || o->kind != kKind ||
      o->routine != kRoutineMain)
    return nullptr;
  return enemy_of(o);
}
// em1a while it still holds the player: a live em1a in its grab. A double freed in its grab, or
// an em1a whose grab was replaced, never reaches the steps that let the player go.
EnemyObject* holder(GameObject* p) {
  EnemyObject* e = live_em1a(p);
  return e != nullptr && e->state == 2 && e->sub_state == kGrabSubState ? e : nullptr;
}

// The player's controller plays em1a's bank-1 motion: em1a's controller holds that bank.
void held_motion(GameObject* p, GameObject* e, uint32_t motion, uint32_t blend) {
  MotionController* c = act::controller(p);
  const MotionController* ce = e != nullptr ? act::controller(e) : nullptr;
  if (c == nullptr || ce == nullptr) return;
  motion_ops(c).start(c, ce->motion_bank[1], motion_code(motion, blend, 0), act::kModeRoot);
}

void controller_held(GameObject* p, bool on) {
  MotionController* c = act::controller(p);
  if (c != nullptr) c->flags = (c->flags & ~kControllerHeld) | (on ? kControllerHeld : 0u);
}

void unhold(GameObject* p) {
  CharacterBlock* b = pl_block_of(p);
  b->hit_state &= ~kPlayerHeld;
  controller_held(p, false);
  p->sphere_flags &= ~kHeldPush;
  em1a_wall_radius(pl_actor(p), b->coll_dims[2], 32);
}

int32_t release(GameObject* p, int32_t next) {
  unhold(p);
  pl_interact_end(p, next);
  return 1;
}

void held_sound(GameObject* p, int32_t f, int32_t at, uint32_t id, uint32_t joint) {
  if (f == at) em1a_sound_at(id, joint_world_point(p, joint));
}

}  // namespace

int32_t em1a_grab_player_step(GameObject* p) {
  CharacterBlock* b = pl_block_of(p);
  b->countdown = kHeldNoHit;
  if (p->sub_state == kTaken || p->sub_state == kHeld) {
    EnemyObject* e = holder(p);
    if (e == nullptr) return release(p, 0);
    if (p->sub_state == kTaken) {
      held_motion(p, e, 1, 8);
      act::motion_advance(p);
      controller_held(p, true);
      b->hit_state |= kPlayerHeld;
      p->sphere_flags |= kHeldPush;
      obj_turn_toward_point(p, e->position.x, e->position.z, kAtOnce);
      place(p, e->position, Vec4{15.0f, 0.0f, 215.0f, 1.0f}, e->angles.y);
      p->sub_state = kHeld;
      return 0;
    }
    act::motion_advance(p);
    if (e->step == kLetGo) {
      p->sub_state = kFreed;
    } else if (e->step == kBite) {
      held_motion(p, e, 2, 0);
      place(p, e->position, Vec4{1.0f, 0.0f, 40.0f, 1.0f}, e->angles.y);
      p->sub_state = kBitten;
    }
    return 0;
  }
  if (p->sub_state == kFreed) return act::motion_advance(p) ? release(p, 0) : 0;
  const bool done = act::motion_advance(p);
  const int32_t f = act::motion_frame(p);
  EnemyObject* e = live_em1a(p);
  if (f == 62 && e != nullptr) place(p, e->position, Vec4{9.0f, 0.0f, -26.0f, 1.0f}, e->angles.y);
  if (f == 155) fx05_spawn_on_hit(p, e, (p->effect_params[2] & 0x3fu) | 0xc0080u);
  held_sound(p, f, 160, 0x04000004 | uint32_t(p->kind) << 8, 12);
  held_sound(p, f, 207, 0x0800050f, 6);
  held_sound(p, f, 313, 0x0a00050f, 10);
  return done ? release(p, 1) : 0;
}
