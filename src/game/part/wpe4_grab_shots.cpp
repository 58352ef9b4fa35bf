// The grabbing caster's held weapon, body volume and shots, the struggle of a grab shot's hold,
// and the shots' glowing trail and puffs.
#include "game/part/wpe4_grab_shots.h"

#include <algorithm>
#include <cmath>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/effect/effect_core.h"
#include "game/effect/effect_services.h"
#include "game/effect/trail_buffer.h"
#include "game/object/collision_probe.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_util.h"
#include "game/part/part_volume.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace {

// One link serves all shots and the struggle. Its function entries may be empty, so each use tests
// the entry before calling it.
GrabShotLink g_link;

constexpr uint32_t kNoSound = 0xffffffff;
// Shared by the weapon, the body volume and the shots. The body volume picks its row by the
// owner's action code, a shot strikes with row 8 and a turned-back one with row 12.
constexpr AttackRecord kEm1aTable[] = {
    {0, 4, 220, 6, 10, 2, 2, 3, 0, 0x2f001a02, 0, 0},
    {1, 6, 220, 6, 10, 2, 2, 3, 0, 0x2f001a02, 0, 0},
    {2, 2, 260, 6, 10, 2, 2, 3, 1, 0x2f001a02, 0, 0},
    {3, 9, 280, 8, 10, 2, 2, 4, 15, 0x2f001a02, 8, 16},
    {4, 2, 300, 8, 10, 4, 4, 5, 16, 0x2c001a02, 8, 16},
    {5, 5, 280, 8, 10, 2, 2, 5, 2, 0x2f001a02, 8, 16},
    {6, 5, 300, 8, 10, 2, 2, 4, 16, 0x2f001a02, 0, 0},
    {7, 5, 340, 12, 10, 3, 3, 4, 16, 0x2f001a02, 0x400, 16},
    {8, 5, 150, 6, 30, 0, 0, 3, 1, kNoSound, 8, 0x50},
    {9, 8, 360, 12, 10, 0, 0, 4, 4, 0x2c001a02, 8, 16},
    {10, 5, 360, 12, 10, 0, 0, 4, 15, 0x2f001a02, 0x400, 16},
    {11, 5, 260, 12, 10, 0, 0, 4, 2, 0x2d001a02, 8, 16},
    {12, 5, 0, 0, 30, 0, 0, 0, 1, kNoSound, 0x404, 0},
    {13, 5, 340, 12, 10, 0, 0, 6, 2, 0x2d001a02, 8, 16},
    {14, 5, 400, 6, 10, 0, 0, 6, 1, kNoSound, 0, 0},
    kAttackEnd,
};

constexpr uint8_t kHitStrike = 2, kHitReturned = 5;
constexpr Vec4 kOrigin{0, 0, 0, 1};

Vec4 xyz1(const Vec4& v) { return Vec4{v.x, v.y, v.z, 1.0f}; }
float rnd() { return float(rand_real2()); }
// The class test guards the cast; a null or class 4 owner counts as action 0.
uint8_t owner_action(const GameObject* owner) {
  return owner != nullptr && owner->class_id != 4
             ? static_cast<const ActorObject*>(owner)->action_code
             : 0;
}
// The sound is filed under the address of key, or of the emitter without one. The struggle passes
// the partner as key so that se_stop with the same id and address can end the hold sound later.
void sound_at(GameObject* o, uint32_t id, const Vec4& at, GameObject* key) {
  se_request(id, int32_t(emu::to_addr(key != nullptr ? key : o)), &at, 0, 0, 0, 0);
}

// ---- Kind 0xe4: the held weapon

constexpr uint8_t kWeaponBone = 14;
constexpr PartVolume kWeaponVolume{0, 3, 3, {0, 0, -10, 1}, 12, {0, 0, 37, 1}, 12, kHitStrike};
constexpr Vec4 kWeaponTrailTip[2] = {{-2, 0, -1, 1}, {-2, 0, -1, 1}};
constexpr uint32_t kKeyShown = 0x80;

void weapon_init(PartObject* p) {
  p->flags |= kObjVisible | kObjCameraTest;
  part_hang_on_bone(p, kWeaponBone, -9, -3, 6);
  part_volume_setup(p, kWeaponVolume, part_joint_frame(p, 0));
  p->effect_flag = 0;
  p->trail_mask = 1;
  p->trail_points =
      emu::cptr<Vec4>(part_console_copy(kWeaponTrailTip, uint32_t(sizeof kWeaponTrailTip)));
  fx07_spawn_part_trails(p, 0, 1, 0);
  p->attack_table = part_table_copy(kEm1aTable);
  p->frame_hook = obj_code_register(part_volumes_follow);
  p->routine = kRoutineMain;
}

void weapon_main(PartObject* p) {
  part_routine_main(p);
  // The shared step may just have moved the part on to another routine; its visibility is then
  // left alone.
  if (p->routine != kRoutineMain) return;
  // Shown only while the owner's motion of this frame asks for it.
  const GameObject* owner = part_owner_checked(p);
  const MotionController* c = owner != nullptr ? owner->motion_links.motion_current.get() : nullptr;
  // A missing owner or motion hides the weapon too.
  if (c != nullptr && (c->event & kKeyShown))
    p->flags |= kObjVisible;
  else
    p->flags &= uint16_t(~kObjVisible);
}

// ---- Kind 0xe6: the body volume

constexpr uint32_t kBodyJoint = 2;
constexpr uint32_t kBodyMask = 0x8000000;

void body_init(PartObject* p) {
  p->flags |= kObjCameraTest;
  part_volume_setup(p, {0, 1, 3, kOrigin, 80, kOrigin, 80, kHitStrike},
                    part_joint_frame(part_owner_checked(p), kBodyJoint));
  // The volume starts switched off, so it cannot strike before body_main has tested the owner's
  // motion for the window.
  hit_volume_deactivate_all(p);
  p->attack_table = part_table_copy(kEm1aTable);
  p->frame_hook = obj_code_register(part_volumes_follow);
  p->routine = kRoutineMain;
}

void body_main(PartObject* p) {
  GameObject* owner = part_owner_checked(p);
  // The volumes are switched off before the routine changes, so the part cannot strike while it
  // ends.
  if (owner == nullptr || owner->routine == kRoutineEnd || owner->routine == kRoutineFree) {
    hit_volume_deactivate_all(p);
    part_go_routine(p, kRoutineEnd);
    p->player_side = 1;  // it goes without fading
    return;
  }
  // Without a current motion the window is not tested and the volumes keep the state they had.
  if (const MotionController* c = owner->motion_links.motion_current.get())
    part_hit_window(p, part_motion_flags(c), kBodyMask, p->attack_table.get(), owner_action(owner));
}

// ---- Kind 0xe5: the shots

enum ShotParameter : uint8_t { kNoAttack = 0, kNormal = 1, kGrab = 2, kReturned = 3 };
constexpr uint8_t kHolding = 1;
constexpr uint16_t kShotLife = 120;
constexpr float kReturnSpeed = 25, kCull = 30;
constexpr uint32_t kShotModelFlags = 0x220;
constexpr uint32_t kShotRow = 8, kReturnedRow = 12;
constexpr uint32_t kGuarded = 0x8;
constexpr uint32_t kSegmentMask = kCollisionMaskFloors | kCollisionMaskThird;
constexpr uint32_t kSoundHold = 0x9001a02, kSoundHoldSecond = 0x7001a02;
constexpr uint32_t kSoundStrike = 0x1b001a02, kSoundWall = 0x1c001a02;
constexpr uint32_t kGlowColour = 0x70303030;
constexpr uint16_t kGlowSize = 1024;

// Shots keep their velocity in the part's destination field and their remaining frames in fade, so
// neither field can serve its usual purpose on this kind.
Vec4& velocity(PartObject* p) { return p->destination; }
uint16_t& life(PartObject* p) { return p->fade; }
// The firer keeps the shot's owner word; the shot is not among its children.
GameObject* creator_of(const PartObject* p) { return part_owner_checked(p); }

void orient(PartObject* p) {
  Model* m = p->model.get();
  if (m == nullptr) return;
  // One word carries two 16-bit angles, the low half for the first argument and the high half for
  // the second. Row 3 is written after the rotation so that it ends up holding the shot's
  // position.
  const uint32_t angles = calc_vec_to_angles(velocity(p));
  calc_rot_matrix_xy(m->root, int32_t(angles & 0xffff), int32_t(angles >> 16));
  m->root.row[3] = xyz1(p->position);
}

void shot_volume(PartObject* p, uint8_t hit_kind) {
  const Model* m = p->model.get();
  // The volume lies in the model's root, which orient turns and moves; orient therefore runs first
  // in shot_init and turn_back, and again after each move.
  part_volume_setup(p, {0, 1, 2, kOrigin, 40, kOrigin, 40, hit_kind},
                    m != nullptr ? &m->root : nullptr);
  part_volume_set(p, 0, true);
}

void shot_init(PartObject* p) {
  p->flags |= kObjVisible | kObjCameraTest;
  if (Model* m = p->model.get()) {
    m->flags |= kShotModelFlags;
    m->bound_radius = kCull;
    // The bound's centre is the address of the root's translation, so it follows the shot without
    // being written again.
    m->bound_centre = emu::to_addr(&m->root.row[3]);
  }
  p->prev_position = p->position;
  orient(p);
  shot_volume(p, kHitStrike);
  // The grab shot takes the trail and the hold data, the other shots the fx07 glow. The action is
  // copied now, so a link installed later does not alter a shot already in flight.
  if (p->number == kGrab) {
    wpe5_trail_spawn(p);
    p->grab_action = g_link.grab_action;
    p->grab_partner = creator_of(p);
  } else {
    fx07_spawn_by_flags(p, 0, 0, kGlowSize, kGlowColour, nullptr);
  }
  p->attack_table = part_table_copy(kEm1aTable);
  life(p) = kShotLife;
  p->state = 0;
  p->routine = kRoutineMain;
}

// A guarded grab shot flies back at the caster, harmless.
void turn_back(PartObject* p) {
  Vec4& v = velocity(p);
  const float n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  const float k = n > 0 ? -kReturnSpeed / n : 0.0f;
  v = Vec4{v.x * k, v.y * k, v.z * k, 0};
  orient(p);
  shot_volume(p, kHitReturned);
  p->number = kReturned;
  p->attack_latch = 0;
  wpe5_trail_spawn(p);
}

void shot_main(PartObject* p) {
  GameObject* player = obj_player();
  // While it holds, the hidden shot neither moves nor ages; it only waits for the interaction to
  // finish. If the link cannot confirm the interaction, or the creator is gone, the hold sound is
  // stopped and the shot freed.
  if (p->number == kGrab && p->state == kHolding) {
    GameObject* creator = creator_of(p);
    if (g_link.interact_is != nullptr && creator != nullptr &&
        g_link.interact_is(player, creator, p->grab_action))
      return;
    se_stop(kSoundHold, int32_t(p->owner.addr));
    part_go_routine(p, kRoutineFree);
    return;
  }
  if (p->hits_dealt != 0) {
    // Cleared so that one strike is handled once; a turned-back shot would otherwise take this
    // branch again on its next step.
    p->hits_dealt = 0;
    sound_at(p, kSoundStrike, p->position, nullptr);
    const GameObject* struck = p->struck.get();
    // Only a grab shot that struck an object of class 0 can hold or be turned back. Any other
    // strike hides the shot and frees it.
    if (p->number == kGrab && struck != nullptr && struck->class_id == 0) {
      if (p->struck_volume_flags & kGuarded) {
        turn_back(p);
      } else {
        p->state = kHolding;
        p->flags &= uint16_t(~kObjVisible);
      }
      return;
    }
    p->flags &= uint16_t(~kObjVisible);
    part_go_routine(p, kRoutineFree);
    return;
  }
  // Lowered before the test, so a life of 120 gives at most 119 moves.
  if (life(p) > 0) --life(p);
  if (life(p) == 0) {
    part_go_routine(p, kRoutineEnd);
    return;
  }
  // Saved before the move so that the segment test below covers the whole step and not just its
  // end point.
  p->prev_position = p->position;
  const Vec4& v = velocity(p);
  p->position = Vec4{p->position.x + v.x, p->position.y + v.y, p->position.z + v.z, 1};
  orient(p);
  Vec4 hit{}, normal{};
  if (part_segment_hit(p->prev_position, p->position, kSegmentMask, &hit, &normal)) {
    fx00_spawn_sparks_dir(hit, normal);
    sound_at(p, kSoundWall, p->position, nullptr);
    part_go_routine(p, kRoutineEnd);
    return;
  }
  if (p->number == kNoAttack) return;
  // Keys and mask are both 1, so no motion key is needed to open the window.
  part_hit_window(p, 1, 1, p->attack_table.get(), p->number == kReturned ? kReturnedRow : kShotRow);
  hit_volume_update(p);
}

// ---- The struggle

constexpr uint32_t kActHeld = 0x8;
constexpr uint32_t kMotionLoopEnd = 0x4;
constexpr uint32_t kHoldMotion = motion_code(8, 4), kEscapeMotion = motion_code(9);
constexpr uint32_t kMotionFlags = 0x40;
constexpr uint8_t kHoldGuard = 12;
constexpr uint16_t kLoopsByDifficulty[4] = {3, 4, 6, 8};
constexpr uint16_t kMashesByDifficulty[4] = {20, 30, 45, 50};
constexpr uint32_t kVoice = 0x4000004;
constexpr uint32_t kHoldJoint = 10, kHoldSecondJoint = 11;

// The struggle's two counters on the player: the loop ends he still has to sit out, and the pad
// changes that cut them short.
uint16_t& loops_left(GameObject* player) { return static_cast<ActorObject*>(player)->think_timer; }
uint32_t& mashes_left(GameObject* player) {
  return static_cast<ActorObject*>(player)->think_words[0];
}

// Falls back on the object's position when the model has no such joint, so the hold sounds always
// have a place.
Vec4 joint_point(const GameObject* o, uint32_t j) {
  const Mat4* m = part_joint_frame(o, j);
  return m != nullptr ? xyz1(m->row[3]) : o->position;
}

void act_flag(GameObject* player, bool on) {
  uint32_t* flags = g_link.act_flags != nullptr ? g_link.act_flags(player) : nullptr;
  if (flags == nullptr) return;
  *flags = on ? *flags | kActHeld : *flags & ~kActHeld;
}

uint32_t motion_query(GameObject* player) {
  return g_link.motion_query != nullptr ? g_link.motion_query(player) : 0;
}

void motion_start(GameObject* player, GameObject* partner, uint32_t code) {
  if (g_link.motion_start_partner != nullptr)
    g_link.motion_start_partner(player, partner, code, kMotionFlags);
}

// Without the service the difficulty is 1, and higher values are capped at 3 to stay inside the
// two tables: 5 becomes 3 and gives 8 loops and 50 pad changes.
uint8_t difficulty() {
  const auto d = part_world().difficulty;
  return std::min<uint8_t>(d != nullptr ? d() : 1, 3);
}

}  // namespace

void grab_shot_link_install(const GrabShotLink& link) { g_link = link; }
const GrabShotLink& grab_shot_link() { return g_link; }

void wpe4_run(GameObject* part) { part_kind_step(part, weapon_init, weapon_main); }
void wpe5_run(GameObject* part) { part_kind_step(part, shot_init, shot_main); }
void wpe6_run(GameObject* part) { part_kind_step(part, body_init, body_main); }

// Runs once a frame on the player's sub_state: 0 starts the hold and sets the counters, 1 counts
// loop ends and pad changes, and 2 waits for the escape motion to end. The counters live on the
// player, so sub_state must be 0 on the first call or they keep old values.
int32_t wpe5_owner_action(GameObject* player) {
  if (player == nullptr || player->class_id > 1) return 0;
  GameObject* partner = g_link.partner != nullptr ? g_link.partner(player) : nullptr;
  // Chosen before the switch changes sub_state: the first call makes the large effect and each
  // later one the small.
  if (player->sub_state == 0)
    fx05_spawn_root_large(player);
  else
    fx05_spawn_root_small(player);
  switch (player->sub_state) {
    case 0: {
      motion_start(player, partner, kHoldMotion);
      motion_query(player);
      act_flag(player, true);
      player->sub_state = 1;
      player->countdown = kHoldGuard;
      const uint8_t d = difficulty();
      loops_left(player) = kLoopsByDifficulty[d];
      mashes_left(player) = kMashesByDifficulty[d];
      // Stopped first so that a hold sound still running under the partner's key is not doubled.
      se_stop(kSoundHold, int32_t(emu::to_addr(partner)));
      sound_at(player, kSoundHold, joint_point(player, kHoldJoint), partner);
      sound_at(player, kSoundHoldSecond, joint_point(player, kHoldSecondJoint), partner);
      return 0;
    }
    case 1: {
      // At difficulty 1 the thirtieth pad change clears the remaining loops. The escape still
      // waits for the next loop end, because the test below comes first.
      if (g_link.pad_changed != nullptr && g_link.pad_changed(player) != 0) {
        if (mashes_left(player) > 0) --mashes_left(player);
        if (mashes_left(player) == 0) loops_left(player) = 0;
      }
      if ((motion_query(player) & kMotionLoopEnd) == 0) return 0;
      // The loop end that finds the counter at 0 starts the escape, so 4 loops mean the fifth loop
      // end when the pad is left alone.
      if (loops_left(player) > 0) {
        --loops_left(player);
        return 0;
      }
      motion_start(player, partner, kEscapeMotion);
      player->sub_state = 2;
      se_stop(kSoundHold, int32_t(emu::to_addr(partner)));
      const uint8_t weapon = g_link.weapon_id != nullptr ? g_link.weapon_id(player) : 0;
      // The weapon fills bits 8 to 15 of the sound id: weapon 3 gives 0x4000304.
      sound_at(player, uint32_t(weapon) << 8 | kVoice, player->position, nullptr);
      return 0;
    }
    default:
      // The held flag is cleared before the interaction is ended, and only then does the caller
      // get 1.
      if (motion_query(player) == 0) return 0;
      act_flag(player, false);
      if (g_link.interact_end != nullptr) g_link.interact_end(player, 0);
      return 1;
  }
}

// ---- The effect set

namespace {

constexpr uint32_t kFxCategory = 0x40000;
// The top byte of each id is its FxKind, which wpe5fx_update switches on; the two must stay in
// step.
constexpr uint32_t kTrailId = 0x00ff0001, kPuffId = 0x01ff0019;
enum FxKind : uint8_t { kTrail = 0, kPuff = 1 };
constexpr uint32_t kTrailColour = 0x4f2c0367, kPuffColour = 0x7f7f7f;
constexpr uint32_t kTrailBuffer = 0x7f0a03;  // draw kind 3, ten points, tail alpha 127
constexpr uint16_t kTrailFlags = 0x1f, kPuffFlags = 0x19;
constexpr uint8_t kTrailDraw = 3;
constexpr uint16_t kTrailSize = 4096, kTrailShrink = 10;
constexpr uint8_t kPuffPeak = 79;
// Parameter bytes of the set's instances.
enum : uint32_t { kStartedByte = 0, kLifeByte = 1, kPhaseByte = 2 };

void fx_end(EffectInstance* e) { e->flags |= kEffectKillAfter; }
// The object is checked for validity before its flags are read. kObjVisible is not tested, so a
// shot hidden by its hold does not end the trail for that reason.
GameObject* fx_shot(const EffectInstance* e) {
  GameObject* o = e->owner2.get();
  if (o == nullptr || !obj_is_valid(o) || (o->flags & (kObjTakenAway | kObjHidden))) return nullptr;
  return o;
}
EffectInstance* fx_new(uint32_t id, GameObject* shot) {
  EffectInstance* e = effect_create(id, kFxCategory);
  if (e == nullptr) return nullptr;
  e->update = effect_routine_id(wpe5fx_update);
  e->owner2 = shot;
  e->position = xyz1(shot->position);
  return e;
}

void trail_update(EffectInstance* e, const GameObject* shot) {
  // The first update does the set-up and then goes on into the normal step. If no trail buffer can
  // be made, the effect is marked for removal at once.
  if (e->parameters[kStartedByte] == 0) {
    e->parameters[kStartedByte] = 1;
    e->flags = kTrailFlags;
    e->draw_kind = kTrailDraw;
    e->colour = kTrailColour;
    e->scale = kTrailSize;
    e->parameters[kLifeByte] = uint8_t(kTrailColour >> 24);
    if (trail_create(e, kTrailBuffer) == 0) {
      fx_end(e);
      return;
    }
  }
  // The subtraction is done in int, so a size under 10 becomes 0 instead of wrapping round.
  e->scale = uint16_t(std::max(0, e->scale - kTrailShrink));
  e->position = xyz1(shot->position);
  trail_push(e, kTrailShift);
  uint8_t& life = e->parameters[kLifeByte];
  // Life starts at 79, the top byte of the colour, and loses 3 an update down to 1, then 1. It is
  // 0 on the 27th update, so a trail sheds at most 26 puffs.
  life = life >= 3 ? uint8_t(life - 3) : life > 0 ? uint8_t(life - 1) : 0;
  if (life == 0) {
    fx_end(e);
    return;
  }
  if (auto* trail = emu::to_ptr<TrailBuffer>(e->buffer)) trail->tail_alpha = life;
  fx_new(kPuffId, const_cast<GameObject*>(shot));
}

void puff_update(EffectInstance* e) {
  uint8_t& life = e->parameters[kLifeByte];
  if (e->parameters[kStartedByte] == 0) {
    e->parameters[kStartedByte] = 1;
    e->flags = kPuffFlags;
    e->colour = kPuffColour;
    // Adds 0 to 31 to the starting alpha so that puffs made one after another do not brighten in
    // step.
    life = uint8_t(life + (rand_int32() & 31));
    e->scale = uint16_t(63 + (rand_int32() & 63));
    e->rotation = uint16_t(rand_int32() & 0xfff);
    // Each axis is shifted by up to 10 units either way. The y velocity lies between 0.5 and 1.5
    // while x and z stay within 1, and the acceleration opposes the start velocity at a hundredth
    // of it.
    e->position = Vec4{e->position.x + (rnd() - 0.5f) * 20, e->position.y + (rnd() - 0.5f) * 20,
                       e->position.z + (rnd() - 0.5f) * 20, 1};
    e->velocity = Vec4{(rnd() - 0.5f) * 2, rnd() + 0.5f, (rnd() - 0.5f) * 2, 0};
    e->acceleration =
        Vec4{e->velocity.x * -0.01f, e->velocity.y * -0.01f, e->velocity.z * -0.01f, 0};
  }
  e->scale = uint16_t(e->scale + 3);
  // Alpha rises by 8 an update and is clamped at 79: from 20 it passes 76, then reaches 79 and the
  // phase turns. It falls by 8 nine times to 7, then by 1 seven times to 0, sixteen updates in
  // all.
  if (e->parameters[kPhaseByte] == 0) {
    life = uint8_t(std::min(kPuffPeak, uint8_t(life + 8)));
    if (life >= kPuffPeak) e->parameters[kPhaseByte] = 1;
  } else {
    life = life > 7 ? uint8_t(life - 8) : life > 0 ? uint8_t(life - 1) : 0;
    if (life == 0) fx_end(e);
  }
  // Only the top byte, the alpha, is replaced; the colour below it stays.
  e->colour = (e->colour & 0x00ffffff) | uint32_t(life) << 24;
}

}  // namespace

void wpe5_trail_spawn(GameObject* shot) {
  if (shot != nullptr) fx_new(kTrailId, shot);
}

void wpe5fx_update(EffectInstance* e) {
  if (e == nullptr) return;
  // Both kinds depend on the shot: once it is gone, its puffs are marked for removal as well as
  // its trail, whatever life they have left.
  const GameObject* shot = fx_shot(e);
  if (shot == nullptr) {
    fx_end(e);
    return;
  }
  switch (uint8_t(e->id >> 24)) {
    case kTrail:
      trail_update(e, shot);
      break;
    case kPuff:
      puff_update(e);
      break;
    default:
      fx_end(e);
      break;
  }
}
