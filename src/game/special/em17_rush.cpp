// em17's two rushes: the charge with its wall pin, the run loop, the stop, the recoils, the crash
// and the glowing rush's tint; and the pin test that decides when a player is held at a wall.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_motion_services.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/core/enemy_special_common.h"
#include "game/object/collision_probe.h"
#include "game/object/game_object.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/player/character_block.h"
#include "game/player/character_records.h"
#include "game/screenfx/screenfx_services.h"
#include "game/special/em17_fx.h"
#include "game/special/em17_internal.h"
#include "game/special/em17_layout.h"

namespace {

constexpr uint8_t kEntryRush = 8, kEntryRun = 10, kEntryStop = 11, kEntryRecoil = 12,
                  kEntryCrash = 21;
// The flash frames are tested for equality, while kStrikeAfter needs a greater frame, so the
// weapon first strikes on frame 186.
constexpr int32_t kFlashFirst = 124, kFlashSecond = 152, kStrikeAfter = 185;
constexpr int32_t kRecoilFrame = 27;
constexpr uint8_t kConditionSpecial = 5;
constexpr uint32_t kSoundCrush = 0x2e001702, kSoundStrike = 0x2c001702,
                   kSoundGlowStrike = 0x1b001702, kSoundSideA = 0x6001702, kSoundSideB = 0x8001702;
// The impact's packed word holds 16 bits: the style word's low half (style 2, row 0).
constexpr uint16_t kCrushSparks = uint16_t(0x10102 & 0xffff);
constexpr uint16_t kShakeAmplitude = 0x400;
constexpr int16_t kShakeFrames = 32;
constexpr uint8_t kStunState = 3, kStunSub = 33, kStunParam = 12;
constexpr uint32_t kColourA = 0x38b1d3d4, kColourATower = 0x3000c3d7;
constexpr uint32_t kColourB = 0x38f8e0cc, kColourBTower = 0x30dcc1ac;

enum Step : uint8_t {
  kStart,
  kCharge,
  kRun,
  kStop,
  kStopEnd,
  kRecoil,
  kRecoilWait,
  kRecoilTurn,
  kRecoilEnd,
  kCrash,
  kCrashEnd,
};

GameObject* weapon_of(EnemyObject* e) { return e->children[0].get(); }
void weapon_on(EnemyObject* e) {
  if (GameObject* w = weapon_of(e)) hit_volume_activate_all(w);
}
void weapon_off(EnemyObject* e) {
  if (GameObject* w = weapon_of(e)) hit_volume_deactivate_all(w);
}

// Angles run 4096 to a turn and the mask wraps a negative result: a yaw of 1000 gives -1048,
// stored as 3048.
void half_turn(EnemyObject* e) { obj_set_yaw_matrix(e, (e->angles.y - 2048) & 0xfff); }

void tint_fade(Em17Work* w) { std::memset(w->tint_target, 0, sizeof w->tint_target); }

// What the crush and the bounce end of the glow.
void glow_end(Em17Work* w) {
  w->glow_side = 0;
  w->glow_active = 0;
  w->no_stagger = 0;
}

// The crush's and the bounce's sparks, shake and em17's own stun.
void stun_self(EnemyObject* e, Em17Work* w, bool glowing) {
  fx12_spawn_spark_pair(&w->probe_hit[0], &w->probe_hit[1], kCrushSparks);
  enemy_shake_request(0, 0, kShakeAmplitude, kShakeFrames);
  enemy_state_set(e, kStunState, kStunSub, kStunParam);
  if (glowing) glow_end(w);
}

// The wall and hit rules of the charge and the run loop; smash is false when the step has
// smashed the shards already this frame. True when they ended the step.
bool wall_and_hit(EnemyObject* e, bool glowing, bool smash) {
  Em17Work* w = em17_work(e);
  // The wall is tested before the weapon, so a frame with both counts as a wall. The pinned count
  // must be this frame's, which is why both callers run em17_pin_test first.
  if (special::wall_contact(e)) {
    em17_sphere_large(e);
    if (w->pinned != 0) {
      if (!glowing) em17_sound_at(kSoundCrush, joint_world_point(e, 15));
      stun_self(e, w, glowing);
    } else {
      // A plain rush recoils from a wall met in the charge and crashes into one met in the run
      // loop. The glowing rush recoils from both, because rush_steps does nothing for it in
      // kCrash.
      e->step = (e->step == kCharge || glowing) ? kRecoil : kCrash;
    }
    return true;
  }
  if (smash) em17_shard_smash(e);
  if (!em17_weapon_hit(e)) return false;
  em17_sphere_large(e);
  em17_sound_at(kSoundStrike, joint_world_point(e, 15));
  GameObject* t = e->target.get();
  // The side drawn by glow_start decides the effect on the struck target: number 1 spawns one on
  // it, number 0 plays a sound at its joint 12.
  if (glowing && t != nullptr) {
    if (e->number == 1)
      em17fx_spawn_a6(t);
    else
      em17_sound_at(kSoundGlowStrike, joint_world_point(t, 12));
  }
  // A target in condition 5 stuns em17 as a crush would; other targets lead to the ordinary stop.
  if (em17_target_condition(e) == kConditionSpecial)
    stun_self(e, w, glowing);
  else
    e->step = kStop;
  return true;
}

// Shared by the end of the charge and the repeat after a recoil. It leaves the weapon's volumes
// alone; charge turns them on itself.
void run_loop_start(EnemyObject* e) {
  e->step = kRun;
  em17_play(e, kEntryRun);
  e->hit_state = act::kHsAttack;
}

// The pin must be cleared here: em17_pin_test returns early once pinned is set, so a count left
// from an earlier rush would hold for this one too.
void start(EnemyObject* e, uint8_t grab_tried, uint8_t attack_param, uint8_t repeats) {
  Em17Work* w = em17_work(e);
  e->step = kCharge;
  em17_play(e, kEntryRush);
  w->pinned = 0;
  w->pin_frames = 0;
  w->grab_tried = grab_tried;
  e->hit_param = attack_param;
  e->hit_state = act::kHsAttack;
  w->rush_repeats = repeats;
}

void charge(EnemyObject* e, bool glowing) {
  const int32_t frame = act::motion_frame(e);
  if (frame == kFlashFirst || frame == kFlashSecond) em17fx_spawn_a5(e, joint_world_point(e, 21));
  // From here the order matters: volumes on, small sphere, pin test, then the rules that read the
  // pin. When they end the step, the return skips steering and motion for this frame.
  if (frame > kStrikeAfter) {
    weapon_on(e);
    em17_sphere_small(e);
    em17_pin_test(e);
    if (wall_and_hit(e, glowing, true)) return;
  }
  int32_t turn = 0;
  act::steer(e, em17_work(e)->turn_speed, 0, &turn);
  if (!act::motion_advance(e)) return;
  em17_motion_next(e);
  if (e->busy != 0) return;
  run_loop_start(e);
  weapon_on(e);
}

void run(EnemyObject* e, bool glowing) {
  // Shards go first here, hence the false passed for smash below. Nothing steers the run, and its
  // motion restarts at its end until a wall or a hit ends the loop.
  em17_shard_smash(e);
  em17_pin_test(e);
  em17_sphere_small(e);
  if (wall_and_hit(e, glowing, false)) return;
  if (act::motion_advance(e)) em17_play(e, kEntryRun);
}

// Steps 1 to 10 of both rushes; the glowing rush has no crash.
void rush_steps(EnemyObject* e, bool glowing) {
  Em17Work* w = em17_work(e);
  switch (e->step) {
    case kCharge:
      charge(e, glowing);
      break;
    case kRun:
      run(e, glowing);
      break;
    case kStop:
      e->step = kStopEnd;
      em17_play(e, kEntryStop);
      weapon_off(e);
      em17_sphere_large(e);
      break;
    case kStopEnd:
      if (!act::motion_advance(e)) break;
      em17_motion_next(e);
      if (glowing) {
        tint_fade(w);
        w->glow_side = 0;
        w->glow_active = 0;
      }
      break;
    case kRecoil:
      e->step = kRecoilWait;
      // Stays set through the recoil and the turn; kRecoilEnd clears it.
      w->damage_immune = 1;
      em17_play(e, kEntryRecoil + (rand_int32() & 1));
      weapon_off(e);
      em17_sphere_large(e);
      break;
    case kRecoilWait:
      // A recoil shorter than its turning frame hands over at its end.
      if (act::motion_frame(e) >= kRecoilFrame || act::motion_advance(e)) {
        e->step = kRecoilTurn;
        e->busy = 1;
      }
      break;
    case kRecoilTurn:
      e->step = kRecoilEnd;
      half_turn(e);
      break;
    case kRecoilEnd:
      e->busy = 0;
      w->damage_immune = 0;
      if (glowing) {
        tint_fade(w);
        glow_end(w);
      }
      // em17_glow_rush gives one repeat outside the arena: the first recoil takes the count from 1
      // to 0 and starts another run loop, and the next recoil stops here. The glow was ended just
      // above, so that second run is made without it.
      if (w->rush_repeats != 0) {
        --w->rush_repeats;
        run_loop_start(e);
      }
      break;
    case kCrash:
      if (glowing) break;
      e->step = kCrashEnd;
      em17_play(e, kEntryCrash);
      e->hit_state = act::kHsAttack;
      break;
    case kCrashEnd:
      if (glowing || !act::motion_advance(e)) break;
      e->busy = 0;
      w->damage_immune = 0;
      break;
    default:
      break;
  }
}

void tint_on(uint32_t module, Em17Work* w, uint32_t colour) {
  if (module != 0) emu::to_ptr<ScreenEffectModule>(module)->enable = 1;
  std::memcpy(w->tint_target, &colour, sizeof w->tint_target);
}

// The glow's side: a broken front part decides it, else the draw.
void glow_start(EnemyObject* e) {
  Em17Work* w = em17_work(e);
  // number follows the effect side, 1 for side b, but glow_side does not: with front part 0 broken
  // side b goes with glow_side 1, in the draw with 2. With both parts broken the first test wins.
  bool side_b;
  if (em17_part_broken(w, 0)) {
    e->number = 1, w->glow_side = 1, side_b = true;
  } else if (em17_part_broken(w, 1)) {
    e->number = 0, w->glow_side = 2, side_b = false;
  } else if (rand_int32() & 1) {
    e->number = 0, w->glow_side = 1, side_b = false;
  } else {
    e->number = 1, w->glow_side = 2, side_b = true;
  }
  const bool tower = em17_in_area(kEm17AreaTower);
  if (side_b) {
    tint_on(w->tint_b, w, tower ? kColourBTower : kColourB);
    em17fx_spawn_b37(e);
    em17_sound_at(kSoundSideB, joint_world_point(e, 15));
  } else {
    tint_on(w->tint_a, w, tower ? kColourATower : kColourA);
    em17fx_spawn_b36(e);
    em17_sound_at(kSoundSideA, joint_world_point(e, 15));
  }
  w->glow_active = 1;
  w->no_stagger = 1;
}

// Three circles of radius 100, centred 250, 350 and 450 ahead of joint 10, together cover the line
// from 150 to 550 in front. A target 400 straight ahead lies 50 from two of them.
constexpr float kPinAhead[3] = {450.0f, 350.0f, 250.0f};
constexpr float kPinReach = 100.0f, kPinProbe = 200.0f;
constexpr uint32_t kPinMask = 0x10001100;
constexpr uint16_t kPinHold = 12;
constexpr uint32_t kNoGrab = 0x1;  // of the player's action flags

}  // namespace

bool em17_weapon_hit(EnemyObject* e) {
  const GameObject* weapon = weapon_of(e);
  return weapon != nullptr && weapon->hits_dealt != 0;
}

void em17_rush(EnemyObject* e) {
  if (e->step == kStart) {
    start(e, 0, 0, 0);
    return;
  }
  rush_steps(e, false);
}

void em17_glow_rush(EnemyObject* e) {
  if (e->step == kStart) {
    start(e, 3, 4, em17_in_area(kEm17AreaArena) ? 0 : 1);
    glow_start(e);
    return;
  }
  rush_steps(e, true);
}

// The probe is a scratch body of em17's own set on the target's position, so that the push only
// asks the background and never moves the target.
void em17_pin_test(EnemyObject* e) {
  Em17Work* w = em17_work(e);
  Em17Layout* l = em17_layout(e);
  GameObject* t = e->target.get();
  // A pin latches: once pinned is set the test does nothing until start clears it.
  if (w->pinned != 0 || l == nullptr || t == nullptr) return;
  const Vec4 j10 = joint_world_point(e, 10);
  const int32_t yaw = e->angles.y;
  bool near = false;
  for (float ahead : kPinAhead) {
    const Vec4 p{j10.x + calc_sin(yaw) * ahead, j10.y, j10.z + calc_cos(yaw) * ahead, 1};
    near = near || em17_hdist(p, t->position) < kPinReach;
  }
  Vec4 offset{0, 0, 0, 0};
  uint32_t joint = 0;
  // For classes 0 and 1 the probe takes the offset and joint of the target's own body; other
  // targets are probed with a zero offset and joint 0.
  if (t->class_id <= 1) {
    if (const CollisionBody* b = static_cast<ActorObject*>(t)->body.get()) {
      offset = b->offset;
      joint = b->joint;
    }
  }
  l->pin_at = t->position;
  CollisionBody* body = &l->pin_body;
  collision_body_init(body, kPinProbe, 0.0f, 0.0f, &l->pin_at);
  collision_probe_set_sphere(body, kPinProbe, &l->pin_at, offset, joint);
  collision_set_mask(body, kPinMask);
  const bool wall = collision_sphere_push(body, collision_world(), &l->pin_at, t->prev_position);
  // Wall and closeness must hold in consecutive frames, since either one failing resets the count.
  // Twelve frames are not enough and the thirteenth pins; a player whose action flags carry
  // kNoGrab is pinned on the first.
  if (wall && near) {
    ++w->pin_frames;
    if (t->class_id <= 1 && (pl_block_of(t)->action_flags[0] & kNoGrab)) ++w->pinned;
  } else {
    w->pin_frames = 0;
  }
  if (w->pin_frames > kPinHold) ++w->pinned;
}
