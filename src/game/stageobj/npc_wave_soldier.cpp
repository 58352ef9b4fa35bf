// The wave-battle soldier (room character kind 0x08): one action per state, a think that keeps
// or re-chooses its enemy and draws its next move from two tables, and a death that fades the
// body out before the soldier ends. Off screen it cannot be struck at all.
#include <array>

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_descriptor.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/stageobj/npc_fight_steps.h"
#include "game/stageobj/npc_fighters.h"
#include "game/stageobj/npc_figures.h"
#include "game/stageobj/stage_kinds.h"

using npcfight::motion_ended;
using npcfight::play;
using npcfight::rnd;

// Drawn at random with rnd() & 7, so the table must keep eight entries. Six of them are 1500.
const int16_t kNpc08HitPoints[8] = {1500, 1550, 1500, 1500, 1600, 1500, 1500, 1500};

namespace {

enum : uint8_t { kStand, kStep, kTurnStep, kAttack, kGuard, kRecoil, kFlinch, kDeath };

// ---- Init.
constexpr uint16_t kFigureFlags = 0x46;
constexpr uint16_t kFieldArea = 0xc0d, kFieldArea2 = 0xc0e;
// Only kFieldArea sets this flag and holds the height in npc08_main; the model and sphere flags
// below go to kFieldArea2 as well.
constexpr uint32_t kNoFloor = 0x1;
constexpr uint32_t kModelFlagField = 0x100, kSphereFlagField = 0x200;
constexpr uint32_t kControllerFlags = 0x472;
constexpr uint32_t kSphereFlagSoldier = 0x8, kSphereOff = 0x1;
constexpr float kVolumeRadius = 35.0f;
constexpr Vec4 kVolumePoint{0.0f, 0.0f, 0.0f, 1.0f};
constexpr uint32_t kBodyStrikeKind = 4, kVolumeFlags = 0x80000000;
constexpr float kFieldHeight = 500.0f;

// The trail of its blade: colour words stepped from a random one; this kind's own ramp.
constexpr uint16_t kTrailColours = 64;
// A grey ramp that rises and falls: the level goes from 0x40 at entry 0 to 0x9d at entries 31 and
// 32, then back to 0x40 at 63. It stays below 0x100, so no channel spills into the next.
constexpr std::array<uint32_t, kTrailColours> trail_colours() {
  std::array<uint32_t, kTrailColours> c{};
  for (uint32_t i = 0; i < kTrailColours; ++i) {
    const uint32_t v = 0x40 + (i < 32 ? i : 63 - i) * 3;
    c[i] = 0x40000000u | v << 16 | v << 8 | v;
  }
  return c;
}
SobjConsoleCopy<std::array<uint32_t, kTrailColours>> g_trail_colours{trail_colours()};
constexpr Vec4 kTrailOffset{0.0f, 0.0f, 100.0f, 1.0f};
constexpr uint8_t kTrailStyle = 0, kTrailAnchor = 5;
constexpr uint16_t kTrailScale = 160;

// ---- Actions.
constexpr uint16_t kStandA = 24, kStandB = 25;
constexpr uint32_t kStandBlendA = 8, kStandBlendB = 20;
constexpr uint16_t kStepFirst = 32;
constexpr uint32_t kStepBlend = 10;
constexpr float kStepSpeed = 15.0f, kSlowing = 0.1f;
// Added to the yaw by step direction, with 4096 to the turn: ahead, straight back, then the two
// quarter turns.
constexpr int32_t kStepTurns[4] = {0, 2048, 1024, 3072};
constexpr int32_t kStepRate = 32;
constexpr uint16_t kSlowFrames = 10;
constexpr uint16_t kTurnFirst = 0x24;
constexpr int32_t kTurnRate = 64;
constexpr uint32_t kLoop = 0x40, kSteerKey = 0x20000000;
constexpr uint16_t kGuardFirst = 0xc8, kRecoilMotion = 0xd0, kFlinchFirst = 0x80,
                   kDeathMotion = 0xb8;
constexpr uint32_t kBlend = 8;
constexpr uint8_t kStrikePart = 0x88;
// The fade takes 65 frames, at 128, 126 and so on down to 0; the next value, -2, ends the soldier.
constexpr int16_t kFadeFrom = 128, kFadeStep = 2;
constexpr float kFadeLevelStep = 1.0f / 64.0f;
constexpr uint32_t kAlphaBlend = 0x64;

// The attack chains: the first table holds five chains ten links apart, the other two three
// chains each. The motions are this kind's own choice.
constexpr FighterLink kEndLink{kFighterChainEnd, {0, 0}, 0, 0};
// The second value runs from 0 to 17 across the three tables without a repeat.
constexpr FighterLink link(uint16_t motion, uint8_t hit) {
  return FighterLink{motion, {hit, 0}, 32, 8};
}
constexpr uint32_t kFirstStride = 10;
// act_attack reaches a chain by multiplying its number by kFirstStride, so each must fill exactly
// ten slots, padding included, with kEndLink before the padding. Chain 2 starts at slot 20 and
// holds 0x43, 0x44 and 0x45.
constexpr FighterLink kFirstTable[5 * kFirstStride] = {
    link(0x40, 0),
    link(0x41, 1),
    kEndLink,
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    link(0x42, 2),
    kEndLink,
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    link(0x43, 3),
    link(0x44, 4),
    link(0x45, 5),
    kEndLink,
    {},
    {},
    {},
    {},
    {},
    {},
    link(0x46, 6),
    kEndLink,
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    link(0x47, 7),
    link(0x48, 8),
    kEndLink,
    {},
    {},
    {},
    {},
    {},
    {},
    {},
};
constexpr FighterLink kSecondTable[3][3] = {
    {link(0x50, 9), link(0x51, 10), kEndLink},
    {link(0x52, 11), kEndLink, {}},
    {link(0x53, 12), link(0x54, 13), kEndLink},
};
constexpr FighterLink kThirdTable[3][3] = {
    {link(0x58, 14), kEndLink, {}},
    {link(0x59, 15), link(0x5a, 16), kEndLink},
    {link(0x5b, 17), kEndLink, {}},
};

// ---- Hits.
constexpr uint32_t kStoppedStrike = 0x8, kGuardedVolume = 0x8;
constexpr uint32_t kRecoilSound = 0x803, kGuardSound = 0x17fe0803;
constexpr uint32_t kHurtVoice = 0xbfe0803, kDeathVoice = 0xafe0803;
// Compared with the damage summed so far: up to 200 the guard uses motion 0xc8, from 201 on 0xc9.
constexpr uint16_t kHeavyGuard = 201;
constexpr uint8_t kHitGuardFrames = 10;
constexpr uint32_t kActorDead = 0x4;

// ---- Think.
constexpr uint8_t kPlayerClass = 0;
constexpr uint8_t kFighterClass = 3;
constexpr uint32_t kEnemies = 2;
constexpr int32_t kOffFacing = 512;
constexpr float kFarBase = 500.0f, kStopBase = 300.0f, kNearBase = 200.0f, kSpread = 50.0f;
// Sixteen equal draws for close range: twelve are attacks, and one is a step back. Value 6 has no
// case of its own in think and lands in the default turn step.
constexpr uint8_t kNearDraws[16] = {0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 4, 6, 6};
// Six draws in sixteen give turn step 0, five a chain of the third table, three a stand and two
// turn step 3.
constexpr uint8_t kMidDraws[16] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3};

// ---- Frame callback.
constexpr uint32_t kGuardKey = 0x10000000;
constexpr int32_t kGuardArc = 1024;

ActorObject* soldier_of(GameObject* o) { return static_cast<ActorObject*>(o); }
// Without work this gives a shared dummy that is cleared on every call, so timers read 0 and
// writes are lost by the next call.
FighterThink& th(GameObject* o) {
  static FighterThink none;
  WaveSoldierWork* w = npc08_work(o);
  if (w != nullptr) return w->think;
  none = FighterThink{};
  return none;
}

void say(GameObject* o, uint8_t state, uint8_t parameter = 0, uint8_t third = 0) {
  npcfight::say(o, state, parameter, third);
}

const Mat4* joint0(const GameObject* o) {
  const Model* m = o->model.get();
  return m != nullptr ? model_world_matrix(m, 0) : nullptr;
}
const void* at_joint0(const GameObject* o) {
  const Mat4* w = joint0(o);
  return w != nullptr ? static_cast<const void*>(&w->row[3]) : &o->position;
}

// Without a controller it returns a value wider than 16 bits, which matches none of the motion
// numbers.
uint32_t current_motion(GameObject* o) {
  const MotionController* c = npcfight::controller(o);
  return c != nullptr ? c->motion : 0xffffffffu;
}
// One float with two uses: the walking speed in act_step and the effect level in act_death. The
// states do not overlap, and each sets it before reading it.
float& step_speed(ActorObject* e) { return th(e).speed; }

void once(ActorObject* e, uint16_t motion, uint32_t flags = 0) {
  npcfight::once(e, motion, kBlend, flags);
}

// Plays kStandA one to three times, then kStandB once, and frees the think when that ends. A draw
// of 5 gives 5 % 3 + 1 = 3 plays.
void act_stand(ActorObject* e) {
  // The wait count rides in the parameter byte.
  switch (e->step) {
    case 0:
      e->busy = 1;
      e->parameter = uint8_t(rnd() % 3 + 1);
      // A soldier already in kStandB just waits for its end instead of starting the round again.
      if (current_motion(e) == kStandB) {
        e->step = 2;
        return;
      }
      play(e, kStandA, kStandBlendA);
      e->step = 1;
      return;
    case 1:
      if (!motion_ended(e)) return;
      if (--e->parameter != 0) {
        play(e, kStandA, kStandBlendA);
        return;
      }
      play(e, kStandB, kStandBlendB);
      e->step = 2;
      return;
    case 2:
      if (motion_ended(e)) {
        e->busy = 0;
        e->step = 3;
      }
      return;
    default:
      return;
  }
}

// Walks until its goal is met, then slows to a halt. Busy stays set throughout, so the think
// cannot change the move halfway.
void act_step(ActorObject* e) {
  WaveSoldierWork* w = npc08_work(e);
  const uint8_t dir = e->sub_state & 3;
  switch (e->step) {
    case 0:
      play(e, uint16_t(kStepFirst + dir), kStepBlend, kLoop);
      e->busy = 1;
      step_speed(e) = kStepSpeed;
      e->step = 1;
      return;
    case 1: {
      obj_turn_toward(e, e->target_angle, kStepRate);
      obj_move_along_yaw(e, kStepTurns[dir], step_speed(e));
      const float stop = w != nullptr ? w->stop_distance : 0.0f;
      bool done = false;
      // Ahead ends when the target is within the stop distance, back when it is at least that far.
      // Sideways steps count frames instead; testing for 0 before the decrement keeps a zero count
      // from wrapping.
      if (dir == 0) done = e->target_distance <= stop;
      if (dir == 1) done = e->target_distance >= stop;
      if (dir >= 2) done = w == nullptr || w->side_countdown == 0 || --w->side_countdown == 0;
      if (done) {
        th(e).timer_a = kSlowFrames;
        e->step = 2;
      }
      return;
    }
    case 2:
      // Each slowing frame keeps a tenth of the speed, so 15 becomes 1.5, then 0.15. The timer of
      // 10 gives ten such frames before busy is cleared.
      step_speed(e) *= kSlowing;
      obj_move_along_yaw(e, kStepTurns[dir], step_speed(e));
      if (th(e).timer_a != 0 && --th(e).timer_a != 0) return;
      e->busy = 0;
      e->step = 3;
      return;
    default:
      return;
  }
}

void act_turn_step(ActorObject* e) {
  // Steering follows the motion's own keys. Step 0 is left out because the new motion only starts
  // in the call below, and the keys would still be those of the last one.
  if (e->step == 1 && (npcfight::motion_keys(e) & kSteerKey))
    obj_turn_toward(e, e->target_angle, kTurnRate);
  once(e, uint16_t(kTurnFirst + (e->sub_state & 3)), kLoop);
}

// Sub-state picks the table and parameter the chain, with the modulo guarding the lookup. The
// strike part is created only on frames where the chain step returns nonzero.
void act_attack(ActorObject* e) {
  const FighterLink* chain = nullptr;
  switch (e->sub_state) {
    case 0:
      chain = &kFirstTable[(e->parameter % 5) * kFirstStride];
      break;
    case 1:
      chain = kSecondTable[e->parameter % 3];
      break;
    default:
      chain = kThirdTable[e->parameter % 3];
      break;
  }
  if (npcfight::chain(e, chain, th(e)) != 0) part_create(e, kStrikePart, 0, 1, 0, 0, 0);
}

void act_death(ActorObject* e) {
  switch (e->step) {
    case 0:
      play(e, kDeathMotion, kBlend);
      // The stun of the killing blow becomes the hit stop, so the fall begins with it.
      e->hit_stop = e->last_hit.hit_stun;
      e->busy = 1;
      e->step = 1;
      return;
    case 1:
      if (!motion_ended(e)) return;
      // The fade starts only after the fall has ended. Timer and level are both set here because
      // the default step lowers them on each later frame.
      th(e).down_timer = kFadeFrom;
      step_speed(e) = 1.0f;
      obj_set_fx_level(e, 1.0f);
      e->step = 2;
      return;
    default: {
      // The alpha is applied before the timer drops, so the first fade frame shows 128 and the
      // last shows 0.
      if (Model* m = e->model.get())
        model_set_alpha_blend_all(m, kAlphaBlend, uint32_t(th(e).down_timer));
      th(e).down_timer = int16_t(th(e).down_timer - kFadeStep);
      // The effect level rides in the step speed, the action's own float.
      step_speed(e) = step_speed(e) > kFadeLevelStep ? step_speed(e) - kFadeLevelStep : 0.0f;
      obj_set_fx_level(e, step_speed(e));
      // The level reaches 0 on the 64th fade frame and the timer passes below 0 on the 65th, so
      // the effect is gone before the routine ends.
      if (th(e).down_timer < 0) e->routine = kRoutineEnd;
      return;
    }
  }
}

void run_action(ActorObject* e) {
  switch (e->state) {
    case kStand:
      act_stand(e);
      return;
    case kStep:
      act_step(e);
      return;
    case kTurnStep:
      act_turn_step(e);
      return;
    case kAttack:
      act_attack(e);
      return;
    case kGuard:
      // take_hits has just pointed target_angle at the attacker, so the guard snaps to face the
      // blow.
      if (e->step == 0) e->angles.y = int16_t(e->target_angle);
      once(e, uint16_t(kGuardFirst + e->sub_state));
      return;
    case kRecoil:
      if (e->step == 0) {
        e->angles.y = int16_t(e->target_angle);
        e->hit_stop = e->last_hit.hit_stun;
      }
      once(e, kRecoilMotion);
      return;
    case kFlinch:
      if (e->step == 0) e->hit_stop = e->last_hit.hit_stun;
      // The low two bits of the hit's direction choose among motions 0x80 to 0x83.
      once(e, uint16_t(kFlinchFirst + (e->last_hit.direction_class & 3)));
      return;
    case kDeath:
      act_death(e);
      return;
    default:
      return;
  }
}

PartObject* strike_part(GameObject* o) { return part_find(o, kStrikePart, kPartKeyAny); }

// 1 when the frame went to a hit.
int32_t take_hits(ActorObject* e) {
  // The soldier's own stopped strike comes before any hit on it. This path returns with hits_taken
  // untouched, leaving such a hit for a later call.
  if (PartObject* p = strike_part(e);
      p != nullptr && p->hits_dealt != 0 && (p->struck_volume_flags & kStoppedStrike)) {
    se_request(kRecoilSound, 0, &p->position, 0, 0, 0, 0);
    say(e, kRecoil);
    return 1;
  }
  if (e->hits_taken == 0) return 0;
  e->hits_taken = 0;
  GameObject* attacker = e->last_hit.attacker.get();
  if (attacker != nullptr && obj_is_valid(attacker)) ++attacker->hits_dealt;
  target_retaliate(e);
  const Vec4& from = e->last_hit.attacker_position;
  // Distance and angle are measured to where the blow came from, after target_retaliate, because
  // the guard and recoil actions turn to this angle.
  e->target_distance = npcfight::distance_to(e, from);
  e->target_angle = uint16_t(obj_angle_to_point(e, from.x, from.z));
  const HitVolume* own = e->last_hit.own_volume.get();
  // A hit on a guarded volume costs no hit points and adds nothing to damage_sum; it only chooses
  // the lighter or heavier guard.
  if (own != nullptr && (own->flags & kGuardedVolume)) {
    say(e, kGuard, e->damage_sum < kHeavyGuard ? 0 : 1);
    se_request(kGuardSound, int32_t(emu::to_addr(e)), at_joint0(e), 0, 0, 0, 0);
    fx00_spawn_sparks(own->contact_points[0]);
  } else {
    const int32_t damage = e->last_hit.damage;
    e->hp -= damage;
    // While this count runs, npc08_frame keeps the volumes off, so one swing cannot strike again
    // at once.
    e->countdown = kHitGuardFrames;
    // Death needs hp below 0: a hit of 1500 on a soldier with 1500 leaves 0, and it flinches and
    // fights on. npc08_main uses the same limit.
    if (e->hp >= 0) {
      e->damage_sum = uint16_t(e->damage_sum + damage);
      say(e, kFlinch);
      se_request(kHurtVoice, int32_t(emu::to_addr(e)), at_joint0(e), 0, 0, 0, 0);
    } else {
      hit_volume_disable_all(e);
      e->actor_flags |= kActorDead;
      say(e, kDeath);
      se_request(kDeathVoice, int32_t(emu::to_addr(e)), at_joint0(e), 0, 0, 0, 0);
    }
  }
  // This sound belongs to the hit, not the soldier, and plays for guarded and unguarded blows
  // alike; -1 means none.
  if (const int32_t se = int32_t(e->last_hit.param20); se != -1)
    se_request(uint32_t(se), 0, &from, 0, 0, 0, 0);
  return 1;
}

// From 0 to just under 50: a draw of 0x8000 gives 25.
float spread() { return kSpread * float(rnd() & 0xffff) / 65536.0f; }

void turn_step(ActorObject* e, uint8_t parameter) { say(e, kTurnStep, parameter); }
void step(ActorObject* e, uint8_t parameter, float stop) {
  if (WaveSoldierWork* w = npc08_work(e)) w->stop_distance = stop;
  say(e, kStep, parameter);
}

// Runs only when no action is busy and no hit took the frame. It settles the enemy first, then
// faces it, then closes in, and draws a move from the tables only once angle and range allow.
void think(ActorObject* e) {
  const GameObject* t = e->target.get();
  // The target is kept in seven draws of eight, and only if it is not the player's class and its
  // target class is high enough. Otherwise a new enemy is chosen.
  const bool keep = t != nullptr && (rnd() & 7) != 0 && t->class_id != kPlayerClass &&
                    t->target_class >= kFighterClass;
  if (!keep) target_select(e, kEnemies);
  t = e->target.get();
  if (t != nullptr) e->target_point = &e->target->position;
  // With no enemy found, or with the player as target, the soldier only stands.
  if (t == nullptr || t->class_id == kPlayerClass) {
    say(e, kStand);
    return;
  }
  // One draw shifts all the ranges together, so they keep their order. With 25 it advances beyond
  // 525, counts as near below 225 and stops stepping at 325, inside the middle band.
  const float extra = spread();
  // The masked difference tells the side: target 100 and yaw 4000 give -3900, masked to 196, which
  // is below 2048 and takes turn step 3.
  const int32_t off = (int32_t(e->target_angle) - e->angles.y) & 0xfff;
  if (obj_angle_off_point(e, t->position.x, t->position.z) > kOffFacing) {
    turn_step(e, off < 2048 ? 3 : 2);
  } else if (e->target_distance > extra + kFarBase) {
    step(e, 0, extra + kStopBase);
  } else if (e->target_distance < extra + kNearBase) {
    switch (kNearDraws[rnd() & 15]) {
      case 0:
        say(e, kAttack, 0, uint8_t(rnd() % 5));
        break;
      case 1:
        say(e, kAttack, 1, uint8_t(rnd() % 3));
        break;
      case 2:
        say(e, kAttack, 2, uint8_t(rnd() % 3));
        break;
      case 3:
        turn_step(e, 1);
        break;
      case 4:
        step(e, 1, extra + kStopBase);
        break;
      default:
        turn_step(e, 2);
        break;
    }
  } else {
    switch (kMidDraws[rnd() & 15]) {
      case 0:
        turn_step(e, 0);
        break;
      case 1:
        say(e, kAttack, 2, uint8_t(rnd() % 3));
        break;
      case 2:
        say(e, kStand);
        break;
      default:
        turn_step(e, 3);
        break;
    }
  }
}

}  // namespace

// The descriptor's extra size is checked before the cast, so a kind with a smaller work is never
// read past its end. Callers must be ready for null.
WaveSoldierWork* npc08_work(GameObject* o) {
  const ObjectDescriptor* row = obj_descriptor_find(o->class_id, o->kind);
  uint8_t* extra = o->extra_work.get();
  if (extra == nullptr || row == nullptr || row->extra_size < sizeof(WaveSoldierWork))
    return nullptr;
  return reinterpret_cast<WaveSoldierWork*>(extra);
}

void npc08_init(GameObject* o) {
  ActorObject* e = soldier_of(o);
  const uint16_t area = g_AreaState.area;
  o->flags |= kFigureFlags;
  e->actor_flags = 0;
  e->busy = 0;
  o->target_class = kFighterClass;
  o->frame_hook = obj_code_register(npc08_frame);
  e->actor_flag_word = area == kFieldArea ? kNoFloor : 0;
  Model* m = o->model.get();
  if ((area == kFieldArea || area == kFieldArea2) && m != nullptr) {
    m->flags |= kModelFlagField;
    o->sphere_flags |= kSphereFlagField;
  }
  MotionController* c = o->motion_links.motion_current.get();
  if (c != nullptr && m != nullptr) motion_bind_model(c, m, 0);
  if (c != nullptr) c->flags |= kControllerFlags;
  npc_character_collision(o, kStandardCollisionMask, kStandardSphere, kFighterBodyOffset);
  o->sphere_flags |= kSphereFlagSoldier;
  if (o->hit_volume_count != 0) {
    hit_volume_setup(o, 0, 1, 1, joint0(o), kVolumeRadius, &kVolumePoint, kVolumeRadius,
                     &kVolumePoint, kBodyStrikeKind, kVolumeFlags);
    hit_volume_activate_all(o);
  }
  if (const auto* colours = g_trail_colours.get())
    fx10_spawn_trail_npc(o, kTrailStyle, kTrailAnchor, kTrailScale, &kTrailOffset,
                         emu::to_addr(colours->data()), kTrailColours);
  // Until on_screen is set, npc08_frame holds the volumes off, even though they were activated
  // above.
  if (WaveSoldierWork* w = npc08_work(o)) w->on_screen = 0;
  say(o, kStand);
  e->hp_max = e->hp = kNpc08HitPoints[rnd() & 7];
  obj_lod_set(o, 0);
}

void npc08_main(GameObject* o) {
  ActorObject* e = soldier_of(o);
  target_check(o);
  // A hit or a busy action suppresses the think, but the push and the action still run, so a state
  // set by take_hits starts in the same frame.
  if (take_hits(e) == 0 && e->busy == 0) think(e);
  obj_push_step(o);
  run_action(e);
  // act_death may have ended the routine just above; nothing more is done to the object then.
  if (o->routine != kRoutineMain) return;
  // In the field area a living soldier is held at a fixed height, and its sphere works only while
  // it is on screen. A dying one is left out of both.
  if (g_AreaState.area == kFieldArea && e->hp >= 0) {
    const WaveSoldierWork* w = npc08_work(o);
    if (w != nullptr && w->on_screen)
      o->sphere_flags &= ~kSphereOff;
    else
      o->sphere_flags |= kSphereOff;
    o->position.y = kFieldHeight;
  }
  obj_lod_update(o);
}

void npc08_frame(GameObject* o) {
  const WaveSoldierWork* w = npc08_work(o);
  if (o->countdown != 0 || w == nullptr || w->on_screen == 0) {
    hit_volume_disable_all(o);
  } else {
    hit_volume_enable_all(o);
    // Guarding is worked out after the volumes are enabled and before the update, and is skipped
    // on frames when they are off.
    npcfight::guard_volumes(o, kGuardKey, kGuardArc);
  }
  hit_volume_update(o);
}
